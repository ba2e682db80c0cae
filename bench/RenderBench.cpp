#include "BenchRegistry.h"

#include "FX/EffectParameters.h"
#include "Library/SettingsFolders.h"
#include "Plugin/OrvellaAudioProcessor.h"
#include "Plugin/UiSettings.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <iostream>

// Real-time factor of the whole processor: 500 regions, about 32 sounding notes, a send reverb,
// a delay and an equaliser on the Master rack, 48 kHz in blocks of 256.
namespace
{
constexpr double rate = 48000.0;
constexpr int block = 256;
constexpr int numSampleFiles = 25;
constexpr double noteSeconds = 2.0;
constexpr double notesPerSecond = 16.0; // with 2 s notes, 32 sound at once on average
constexpr double renderSeconds = 20.0;

void writeSine (const juce::File& file, double hz, int frames)
{
    juce::AudioBuffer<float> audio (2, frames);
    for (int i = 0; i < frames; ++i)
    {
        const auto phase = 2.0 * juce::MathConstants<double>::pi * hz * i / rate;
        audio.setSample (0, i, 0.2f * (float)std::sin (phase));
        audio.setSample (1, i, 0.2f * (float)std::sin (phase * 1.01));
    }
    juce::WavAudioFormat wav;
    file.deleteFile();
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), rate, 2, 24, {}, 0));
    if (writer != nullptr)
        writer->writeFromAudioSampleBuffer (audio, 0, frames);
}

/** 125 keys x 4 velocity layers, in five groups that send to the reverb. */
juce::File writeInstrument (const juce::File& folder)
{
    const auto frames = (int)rate * 3 / 2;
    for (int s = 0; s < numSampleFiles; ++s)
        writeSine (folder.getChildFile ("s" + juce::String (s) + ".wav"), 110.0 * std::pow (2.0, s / 12.0), frames);

    juce::String text;
    int region = 0;
    for (int group = 0; group < 5; ++group)
    {
        text << "<group> effect1=30\n";
        for (int key = group * 25; key < (group + 1) * 25; ++key)
            for (int layer = 0; layer < 4; ++layer)
            {
                text << "<region> sample=s" << ((region++) % numSampleFiles) << ".wav key=" << key
                     << " lovel=" << (layer * 32 + 1) << " hivel=" << (layer * 32 + 32)
                     << " loop_mode=loop_continuous loop_start=1000 loop_end=" << (frames - 1000)
                     << " ampeg_release=0.2\n";
            }
    }
    const auto sfz = folder.getChildFile ("Bench.sfz");
    sfz.replaceWithText (text);
    return sfz;
}
} // namespace

ORVELLA_BENCH (render)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("orvella-render-bench-" + juce::Uuid().toString());
    folder.createDirectory();
    orvella::library_settings::setApplicationDataFolderOverride (folder.getChildFile ("Data"));
    {
        orvella::UiSettings settings;
        settings.sampleLoading = orvella::engine::fullLoad;
        orvella::UiSettings::save (settings);
    }

    const auto sfz = writeInstrument (folder);
    {
        OrvellaAudioProcessor processor;
        processor.setRateAndBufferSizeDetails (rate, block);
        processor.prepareToPlay (rate, block);

        juce::String error, warnings;
        if (!processor.loadSfzFile (sfz, orvella::InstrumentPlaybackMode::Tone, &error, &warnings))
        {
            std::cerr << "render bench: " << error << "\n";
            return;
        }
        if (processor.getCurrentInstrument() == nullptr || processor.getCurrentInstrument()->regions.size() != 500)
        {
            std::cerr << "render bench: the instrument did not compile to 500 regions\n";
            return;
        }

        orvella::fx::FxState racks;
        racks.setDefaultReverb (0.6f, 0.4f, 0.2f);
        auto& delay = racks.getSlot (orvella::fx::RackType::master, 0);
        delay.effectType = orvella::fx::EffectType::delay;
        delay.parameters = orvella::fx::getDefaultEffectParameters (orvella::fx::EffectType::delay);
        delay.amount = 0.5f;
        auto& eq = racks.getSlot (orvella::fx::RackType::master, 1);
        eq.effectType = orvella::fx::EffectType::equaliser;
        eq.parameters = orvella::fx::getDefaultEffectParameters (orvella::fx::EffectType::equaliser);
        eq.amount = 1.0f;
        processor.getFxRackHost().applyRackStates (racks);
        processor.getFxRackHost().requestPreparationForAllSlots();
        processor.getFxRackHost().waitUntilPrepared (orvella::fx::FxRackHost::nonRealtimePreparationTimeoutMs);

        // Notes on a fixed pseudo-random walk over the keys and velocities.
        juce::MidiMessageSequence song;
        juce::Random random (42);
        for (double t = 0.0; t < renderSeconds - noteSeconds; t += 1.0 / notesPerSecond)
        {
            const auto key = random.nextInt (125);
            const auto velocity = (juce::uint8) (1 + random.nextInt (127));
            song.addEvent (juce::MidiMessage::noteOn (1, key, velocity).withTimeStamp (t));
            song.addEvent (juce::MidiMessage::noteOff (1, key).withTimeStamp (t + noteSeconds));
        }
        song.sort();

        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        const auto totalBlocks = (int)(renderSeconds * rate / block);
        int next = 0;
        double held = 0.0;
        std::chrono::nanoseconds busy{ 0 };
        std::uint32_t checksum = 2166136261u; // FNV-1a over the output's bits: equal renders, equal sums
        for (int b = 0; b < totalBlocks; ++b)
        {
            midi.clear();
            const auto blockEnd = (double)(b + 1) * block / rate;
            for (; next < song.getNumEvents() && song.getEventPointer (next)->message.getTimeStamp() < blockEnd; ++next)
            {
                const auto& message = song.getEventPointer (next)->message;
                midi.addEvent (message, juce::jlimit (0, block - 1, (int)(message.getTimeStamp() * rate) - b * block));
            }

            const auto start = std::chrono::steady_clock::now();
            processor.processBlock (buffer, midi);
            busy += std::chrono::steady_clock::now() - start;
            held += processor.getHeldNoteCount();
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                {
                    std::uint32_t bits = 0;
                    const auto value = buffer.getSample (c, i);
                    std::memcpy (&bits, &value, sizeof (bits));
                    checksum = (checksum ^ bits) * 16777619u;
                }
        }

        const auto seconds = std::chrono::duration<double> (busy).count();
        orvella::bench::report ("render_realtime_factor", renderSeconds / seconds, "x");
        orvella::bench::report ("render_held_notes_average", held / totalBlocks, "notes");
        orvella::bench::report ("render_block_average", seconds / totalBlocks * 1e6, "us");
        orvella::bench::report ("render_output_checksum", checksum % 999983u, ""); // six digits print exactly
    }

    orvella::library_settings::setApplicationDataFolderOverride ({});
    folder.deleteRecursively();
}
