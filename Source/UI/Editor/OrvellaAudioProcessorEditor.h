#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class OrvellaAudioProcessor;

/** The editor window of the plug-in and the standalone program. Message thread only. */
class OrvellaAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit OrvellaAudioProcessorEditor (OrvellaAudioProcessor&);
    ~OrvellaAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvellaAudioProcessorEditor)
};
