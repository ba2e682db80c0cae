#include <gtest/gtest.h>

#include "Plugin/OrvellaAudioProcessor.h"

#include <thread>

// Blocks rendered on one thread while another prepares and queries the processor.
TEST (ProcessorStress, RenderWhileMessageThreadQueries)
{
    OrvellaAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);

    std::atomic<bool> done { false };
    std::thread render ([&] {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        for (int i = 0; i < 2000; ++i)
            processor.processBlock (buffer, midi);
        done = true;
    });

    while (! done)
        juce::ignoreUnused (processor.getName(), processor.getTailLengthSeconds());

    render.join();
    SUCCEED();
}
