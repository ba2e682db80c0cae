#include "UI/Common/PopupHost.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace orvella::ui
{
juce::Component* findPopupHost (juce::Component* component)
{
    if (component == nullptr)
        return nullptr;
    if (auto* editor = dynamic_cast<juce::AudioProcessorEditor*> (component))
        return editor;
    return component->findParentComponentOfClass<juce::AudioProcessorEditor>();
}
} // namespace orvella::ui
