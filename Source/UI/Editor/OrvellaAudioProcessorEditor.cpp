#include "UI/Editor/OrvellaAudioProcessorEditor.h"
#include "Plugin/OrvellaAudioProcessor.h"

OrvellaAudioProcessorEditor::OrvellaAudioProcessorEditor (OrvellaAudioProcessor& p)
    : AudioProcessorEditor (p)
{
    setSize (1125, 755);
}

OrvellaAudioProcessorEditor::~OrvellaAudioProcessorEditor() = default;

void OrvellaAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff15171c));
    g.setColour (juce::Colours::white);
    g.setFont (28.0f);
    g.drawFittedText ("Orvella", getLocalBounds(), juce::Justification::centred, 1);
}
