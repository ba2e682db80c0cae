#include "Plugin/OrvellaAudioProcessor.h"

#include "PluginTestFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <thread>

using namespace orvella;

namespace
{
/** A prepared processor and two instruments to switch between. */
struct StressRig
{
    StressRig() { processor.prepareToPlay (48000.0, 256); }

    test::PluginTestFolder folder;
    OrvellaAudioProcessor processor;
    juce::File instruments = folder.root.getChildFile ("Instruments");
    std::array<juce::File, 2> files{ test::writeLevelInstrument (instruments, "A", 0.3f, 48000.0, 4800),
                                     test::writeLevelInstrument (instruments, "B", 0.2f, 48000.0, 4800) };
};
} // namespace

// Blocks rendered on one thread while the message thread parks instruments, takes switches,
// moves the trim and drains the editor's reports.
TEST (ProcessorStress, RenderWhileMessageThreadSwitchesAndPolls)
{
    StressRig rig;
    auto& processor = rig.processor;
    const auto& files = rig.files;

    std::atomic<bool> done{ false };
    std::thread render (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 256);
            for (int i = 0; i < 3000; ++i)
            {
                juce::MidiBuffer midi;
                if (i % 7 == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 60 + i % 12, (juce::uint8)100), i % 256);
                if (i % 7 == 3)
                    midi.addEvent (juce::MidiMessage::noteOff (1, 60 + (i - 3) % 12), 0);
                if (i % 5 == 0)
                    midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, i % 128), 10);
                processor.processBlock (buffer, midi);
                for (int c = 0; c < 2; ++c)
                    for (int s = 0; s < 256; ++s)
                        ASSERT_LE (std::abs (buffer.getSample (c, s)), 2.0f);
            }
            done = true;
        });

    int round = 0;
    while (!done)
    {
        if (round % 10 == 0)
            processor.prepareSfzFileForDeferredActivation (files[(size_t)(round % 2)], InstrumentPlaybackMode::Tone, nullptr,
                                                           nullptr, {}, {}, {});
        processor.takeActivatedInstrument();
        processor.setOutputTrim (-(round % 20), (round % 200) - 100);
        processor.takeNoteEvents();
        processor.takeControllerEvents();
        processor.takeEngineEvents();
        juce::ignoreUnused (processor.getSfzPath(), processor.getCpuLoad(), processor.getOutputLevelLeft());
        ++round;
        std::this_thread::sleep_for (std::chrono::microseconds (200));
    }

    render.join();
    processor.takeActivatedInstrument();
}

// The editor's switch without audio races an audio thread that starts again: every parked instrument is
// taken over exactly once, by one side or the other.
TEST (ProcessorStress, ParkedInstrumentIsSwitchedInOnceByEitherThread)
{
    StressRig rig;
    auto& processor = rig.processor;
    const auto& files = rig.files;

    std::atomic<bool> stop{ false };
    std::thread render (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 256);
            while (!stop)
            {
                juce::MidiBuffer midi;
                processor.processBlock (buffer, midi);
                std::this_thread::yield();
            }
        });

    int byAudio = 0, byMessageThread = 0;
    for (int round = 0; round < 40; ++round)
    {
        ASSERT_TRUE (processor.prepareSfzFileForDeferredActivation (files[(size_t)(round % 2)], InstrumentPlaybackMode::Tone,
                                                                    nullptr, nullptr, {}, {}, {}));
        if (round % 2 == 0)
            std::this_thread::sleep_for (std::chrono::microseconds (50 * (round % 7)));

        int takes = 0;
        const auto deadline = juce::Time::getMillisecondCounter() + 5000;
        while (takes == 0 && juce::Time::getMillisecondCounter() < deadline)
        {
            if (processor.takeActivatedInstrument())
            {
                ++takes;
                ++byAudio;
            }
            else if (processor.activateParkedInstrumentNow())
            {
                ++takes;
                ++byMessageThread;
            }
        }
        ASSERT_EQ (takes, 1) << round;
        EXPECT_FALSE (processor.activateParkedInstrumentNow());
        EXPECT_FALSE (processor.takeActivatedInstrument());
        EXPECT_EQ (processor.getSfzPath(), files[(size_t)(round % 2)].getFullPathName());
    }

    stop = true;
    render.join();
    EXPECT_EQ (byAudio + byMessageThread, 40);
}

// A conversion between Tone and Drums resets the racks with the swap: no block plays the converted
// instrument through the racks of the one it replaced.
TEST (ProcessorStress, ConversionNeverPlaysThroughTheOldRacks)
{
    StressRig rig;
    auto& processor = rig.processor;
    ASSERT_TRUE (processor.loadSfzFile (rig.files[0], InstrumentPlaybackMode::Tone, nullptr, nullptr));
    fx::FxState delayed;
    delayed.reset();
    delayed.getSlot (fx::RackType::master, 0).effectType = fx::EffectType::delay;

    std::atomic<bool> done{ false };
    std::atomic<int> conversionsSeen{ 0 }, oldRacksHeard{ 0 };
    std::thread render (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 64);
            auto lastMode = InstrumentPlaybackMode::Tone;
            while (!done)
            {
                juce::MidiBuffer midi;
                const juce::ScopedLock lock (processor.getCallbackLock()); // as the host's wrapper renders
                processor.processBlock (buffer, midi);
                const auto state = processor.getCurrentGroupState();
                if (state == nullptr || state->mode == lastMode)
                    continue;
                lastMode = state->mode;
                const auto rack = processor.getFxRackHost().getRackStates();
                if (rack.getSlot (fx::RackType::master, 0).effectType != fx::EffectType::none)
                    ++oldRacksHeard;
                ++conversionsSeen;
            }
        });

    for (int round = 0; round < 60; ++round)
    {
        {
            const juce::ScopedLock lock (processor.getCallbackLock());
            processor.getFxRackHost().applyRackStates (delayed);
        }
        const auto seen = conversionsSeen.load();
        juce::String error;
        ASSERT_TRUE (processor.convertPlaybackMode (round % 2 == 0 ? InstrumentPlaybackMode::Drums
                                                                   : InstrumentPlaybackMode::Tone,
                                                    &error))
            << error;
        // The next round sets the delay again only once the audio thread has played the converted instrument.
        for (int wait = 0; wait < 2000 && conversionsSeen.load() == seen; ++wait)
            std::this_thread::sleep_for (std::chrono::microseconds (100));
    }
    done = true;
    render.join();

    EXPECT_EQ (conversionsSeen.load(), 60);
    EXPECT_EQ (oldRacksHeard.load(), 0);
}
