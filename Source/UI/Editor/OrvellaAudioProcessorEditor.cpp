#include "UI/Editor/OrvellaAudioProcessorEditor.h"

#include "UI/Editor/DrumKeyboardComponent.h"

// The processor sits below the interface, so the editor it creates is made here.
juce::AudioProcessorEditor* OrvellaAudioProcessor::createEditor()
{
    return new orvella::ui::OrvellaAudioProcessorEditor (*this);
}

namespace orvella::ui
{
OrvellaAudioProcessorEditor::OrvellaAudioProcessorEditor (OrvellaAudioProcessor& processor)
    : juce::AudioProcessorEditor (processor)
    , audioProcessor (processor)
{
    setOpaque (true);
    mainView = std::make_unique<MainView>();
    addAndMakeVisible (*mainView);
    confirmDialog = std::make_unique<SfzConfirmDialog>();
    addChildComponent (*confirmDialog);
    wireMainViewCallbacks();
    setSize (1500, 1006);
}

OrvellaAudioProcessorEditor::~OrvellaAudioProcessorEditor()
{
    stopTimer();
    if (jobThread.joinable())
        jobThread.join();
    if (versionCheckThread.joinable())
        versionCheckThread.join();
}

void OrvellaAudioProcessorEditor::parentHierarchyChanged() {}

void OrvellaAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff141414));
}

void OrvellaAudioProcessorEditor::resized()
{
    for (auto* child : { static_cast<juce::Component*> (mainView.get()),
                         static_cast<juce::Component*> (confirmDialog.get()),
                         static_cast<juce::Component*> (sf2PresetDialog.get()) })
        if (child != nullptr)
            child->setBounds (getLocalBounds());
}

void OrvellaAudioProcessorEditor::setInterfaceSizePercent (int) {}

int OrvellaAudioProcessorEditor::defaultInterfaceSizePercent()
{
    return 100;
}

void OrvellaAudioProcessorEditor::timerCallback() {}

void OrvellaAudioProcessorEditor::wireMainViewCallbacks() {}
} // namespace orvella::ui
