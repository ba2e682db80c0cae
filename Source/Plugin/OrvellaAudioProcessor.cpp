#include "Plugin/OrvellaAudioProcessor.h"
#include "UI/Editor/OrvellaAudioProcessorEditor.h"

OrvellaAudioProcessor::OrvellaAudioProcessor()
    : AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
}

OrvellaAudioProcessor::~OrvellaAudioProcessor() = default;

void OrvellaAudioProcessor::prepareToPlay (double, int) {}

void OrvellaAudioProcessor::releaseResources() {}

bool OrvellaAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (! layouts.inputBuses.isEmpty() && ! layouts.getMainInputChannelSet().isDisabled())
        return false;

    const auto out = layouts.getMainOutputChannelSet();
    return out == juce::AudioChannelSet::stereo() || out == juce::AudioChannelSet::mono();
}

void OrvellaAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    buffer.clear();
    midi.clear();
}

juce::AudioProcessorEditor* OrvellaAudioProcessor::createEditor()
{
    return new OrvellaAudioProcessorEditor (*this);
}

void OrvellaAudioProcessor::getStateInformation (juce::MemoryBlock&) {}

void OrvellaAudioProcessor::setStateInformation (const void*, int) {}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new OrvellaAudioProcessor();
}
