#include "UI/Editor/OrvellaAudioProcessorEditor.h"

namespace orvella::ui
{
// Opening an instrument file of any kind, by menu, picker, library click or drop.

void OrvellaAudioProcessorEditor::openSfzFile() {}

void OrvellaAudioProcessorEditor::openImportFile (ImportFormat) {}

void OrvellaAudioProcessorEditor::loadInstrumentFile (const juce::File&) {}

void OrvellaAudioProcessorEditor::locateMissingSamples() {}

bool OrvellaAudioProcessorEditor::isInterestedInFileDrag (const juce::StringArray&)
{
    return false;
}

void OrvellaAudioProcessorEditor::filesDropped (const juce::StringArray&, int, int) {}
} // namespace orvella::ui
