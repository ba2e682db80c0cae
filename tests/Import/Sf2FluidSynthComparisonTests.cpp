#include "Plugin/OrvellaAudioProcessor.h"

#include "../Plugin/PluginTestFolder.h"
#include "Import/Sf2Reader.h"
#include "ImportTestFolder.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <set>

using namespace orvella;

// The same notes rendered by the processor and by FluidSynth: a converted preset must map every
// key to the same sample at the same pitch and start it at the same time. Levels and envelopes are
// not converted, so they are not compared.
namespace
{
const juce::File timGM6mb ("/usr/share/sounds/sf2/TimGM6mb.sf2");
constexpr double rate = 48000.0;
constexpr double noteSpacing = 3.0; // seconds, so that a tail has faded before the next note
constexpr double noteLength = 0.6;  // seconds held
constexpr double leadIn = 0.25;     // seconds before the first note
const int velocities[] = { 40, 80, 120 };

juce::File findFluidSynth()
{
    for (const auto* path : { "/usr/bin/fluidsynth", "/usr/local/bin/fluidsynth" })
        if (juce::File (path).existsAsFile())
            return juce::File (path);
    return {};
}

struct Note
{
    double time;
    int key, velocity;
};

std::vector<Note> chromaticRun (int lowKey, int highKey, int step)
{
    std::vector<Note> notes;
    double time = leadIn;
    for (int key = lowKey; key <= highKey; key += step)
        for (auto velocity : velocities)
        {
            notes.push_back ({ time, key, velocity });
            time += noteSpacing;
        }
    return notes;
}

juce::File writeMidi (const juce::File& file, const std::vector<Note>& notes, int channel, int program)
{
    constexpr int ticksPerSecond = 960; // 120 bpm at 480 ticks a beat
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0.0);
    track.addEvent (juce::MidiMessage::programChange (channel, program), 0.0);
    for (const auto& n : notes)
    {
        track.addEvent (juce::MidiMessage::noteOn (channel, n.key, (juce::uint8)n.velocity), n.time * ticksPerSecond);
        track.addEvent (juce::MidiMessage::noteOff (channel, n.key), (n.time + noteLength) * ticksPerSecond);
    }
    track.updateMatchedPairs();

    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (480);
    midi.addTrack (track);
    file.deleteFile();
    juce::FileOutputStream out (file);
    midi.writeTo (out);
    return file;
}

std::vector<float> readMono (const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> audio ((int)reader->numChannels, (int)reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    std::vector<float> mono ((size_t)audio.getNumSamples());
    for (int c = 0; c < audio.getNumChannels(); ++c)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            mono[(size_t)i] += audio.getSample (c, i) / (float)audio.getNumChannels();
    return mono;
}

std::vector<float> renderWithFluidSynth (const juce::File& fluidsynth, const juce::File& midi, const juce::File& out)
{
    // Reverb and chorus off: their tails would mask the next onset and blur the pitch.
    juce::ChildProcess process;
    const juce::StringArray args{ fluidsynth.getFullPathName(),
                                  "-ni",
                                  "-q",
                                  "-R",
                                  "0",
                                  "-C",
                                  "0",
                                  "-o",
                                  "audio.file.format=float",
                                  "-F",
                                  out.getFullPathName(),
                                  "-r",
                                  "48000",
                                  timGM6mb.getFullPathName(),
                                  midi.getFullPathName() };
    if (!process.start (args, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return {};
    process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    return readMono (out);
}

std::vector<float> renderWithProcessor (int presetIndex, const std::vector<Note>& notes, juce::String& error)
{
    constexpr int block = 256;
    const test::PluginTestFolder settings;
    OrvellaAudioProcessor processor;
    processor.setNonRealtime (true);
    processor.setRateAndBufferSizeDetails (rate, block);
    processor.prepareToPlay (rate, block);
    if (!processor.loadSf2Preset (timGM6mb, presetIndex, nullptr, &error, nullptr, {}))
        return {};

    juce::MidiMessageSequence events;
    for (const auto& n : notes)
    {
        events.addEvent (juce::MidiMessage::noteOn (1, n.key, (juce::uint8)n.velocity), n.time * rate);
        events.addEvent (juce::MidiMessage::noteOff (1, n.key), (n.time + noteLength) * rate);
    }
    events.sort();

    const auto total = (int)((notes.back().time + noteSpacing) * rate);
    std::vector<float> mono;
    mono.reserve ((size_t)total);
    int next = 0;
    size_t nextReset = 0;
    for (int start = 0; start < total; start += block)
    {
        // Release envelopes are not converted, so a looped drum sample would ring on; every voice is
        // stopped well before the next note.
        if (nextReset < notes.size() && start >= (int)((notes[nextReset].time + noteSpacing - 0.3) * rate))
        {
            processor.getEngine().resetVoices();
            ++nextReset;
        }

        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        for (; next < events.getNumEvents() && events.getEventTime (next) < start + block; ++next)
            midi.addEvent (events.getEventPointer (next)->message, (int)events.getEventTime (next) - start);
        processor.processBlock (buffer, midi);
        for (int i = 0; i < block; ++i)
            mono.push_back (0.5f * (buffer.getSample (0, i) + buffer.getSample (1, i)));
    }
    return mono;
}

float peakIn (const std::vector<float>& x, int from, int to)
{
    float peak = 0.0f;
    for (int i = std::max (0, from); i < std::min ((int)x.size(), to); ++i)
        peak = std::max (peak, std::abs (x[(size_t)i]));
    return peak;
}

/** The first sample after `scheduled` (less a little) that rises clearly above what sounded just
    before it; -1 when the note stays silent. */
int onsetNear (const std::vector<float>& x, int scheduled)
{
    const auto ms = (int)(rate / 1000.0);
    const auto background = peakIn (x, scheduled - 20 * ms, scheduled - 5 * ms);
    const auto peak = peakIn (x, scheduled - 5 * ms, scheduled + 100 * ms);
    if (peak < std::max (2.0e-4f, 4.0f * background))
        return -1;
    // 60 dB under the note's early peak: independent of the level, and reached within a fraction of
    // a millisecond even by a slow attack.
    const auto threshold = std::max (1.0e-3f * peak, 4.0f * background);
    for (int i = scheduled - 5 * ms; i < std::min ((int)x.size(), scheduled + 100 * ms); ++i)
        if (std::abs (x[(size_t)i]) > threshold)
            return i;
    return -1;
}

/** YIN over a window: the fundamental in Hz, or 0 when the window's aperiodicity is not below
    `threshold`. */
double pitchOf (const std::vector<float>& x, int start, int length, double threshold)
{
    const auto minLag = (int)(rate / 4500.0), maxLag = (int)(rate / 25.0);
    if (start < 0 || start + length + maxLag + 2 > (int)x.size())
        return 0.0;

    std::vector<double> d ((size_t)maxLag + 2, 0.0);
    for (int lag = 1; lag <= maxLag + 1; ++lag)
    {
        double sum = 0.0;
        for (int i = 0; i < length; ++i)
        {
            const double diff = x[(size_t)(start + i)] - x[(size_t)(start + i + lag)];
            sum += diff * diff;
        }
        d[(size_t)lag] = sum;
    }

    // Cumulative mean normalised difference.
    std::vector<double> cmnd (d.size(), 1.0);
    double running = 0.0;
    for (size_t lag = 1; lag < d.size(); ++lag)
    {
        running += d[lag];
        cmnd[lag] = running > 0.0 ? d[lag] * (double)lag / running : 1.0;
    }

    for (int lag = minLag; lag <= maxLag; ++lag)
    {
        if (cmnd[(size_t)lag] >= threshold)
            continue;
        while (lag + 1 <= maxLag && cmnd[(size_t)(lag + 1)] < cmnd[(size_t)lag])
            ++lag;
        const auto a = cmnd[(size_t)(lag - 1)], b = cmnd[(size_t)lag], c = cmnd[(size_t)(lag + 1)];
        const auto denominator = a - 2.0 * b + c;
        const auto shift = std::abs (denominator) > 1.0e-12 ? 0.5 * (a - c) / denominator : 0.0;
        return rate / ((double)lag + juce::jlimit (-0.5, 0.5, shift));
    }
    return 0.0;
}

/** Whether more than one region sounds the note at different tunings: the pitch of such a mix
    follows the layers' levels, which are not converted. */
bool isDetunedLayer (const engine::PlaybackInstrument& instrument, int key, int velocity)
{
    std::set<std::pair<int, double>> tunings;
    for (const auto& r : instrument.regions)
        if (r.trigger == TriggerMode::Attack && key >= r.keyLow && key <= r.keyHigh && velocity >= r.velocityLow &&
            velocity <= r.velocityHigh)
            tunings.insert ({ r.keyCenter, r.tune + 100.0 * r.transpose });
    return tunings.size() > 1;
}

struct Comparison
{
    int compared = 0, pitched = 0;
    std::vector<int> referenceDelays; // FluidSynth's onset less ours, in samples
};

/** Drum sounds are mostly inharmonic: only clearly periodic ones are compared. Tuned presets are
    compared where the estimate resolves 5 cents (a fundamental of 30 Hz to 3 kHz at 48 kHz). */
Comparison compare (const juce::String& label, const std::vector<Note>& notes, const std::vector<float>& ours,
                    const std::vector<float>& reference, bool tuned, const engine::PlaybackInstrument& instrument)
{
    Comparison result;
    const auto ms = rate / 1000.0;

    for (const auto& n : notes)
    {
        const auto context = label + " key " + juce::String (n.key) + " velocity " + juce::String (n.velocity);
        const auto scheduled = (int)std::lround (n.time * rate);
        const auto a = onsetNear (ours, scheduled), b = onsetNear (reference, scheduled);

        // A key one side plays and the other does not is a wrong key map.
        EXPECT_EQ (a < 0, b < 0) << context << ": ours " << a << ", FluidSynth " << b;
        if (a < 0 || b < 0)
            continue;

        ++result.compared;
        result.referenceDelays.push_back (b - a);

        const auto nominal = 440.0 * std::pow (2.0, (n.key - 69) / 12.0);
        if ((tuned && (nominal < 30.0 || nominal > 3000.0)) || isDetunedLayer (instrument, n.key, n.velocity))
            continue;

        // A steady window once pitch envelopes (not converted) have settled, long enough for the
        // lowest keys.
        const auto start = (int)(120.0 * ms);
        const auto length = (int)(120.0 * ms);
        const auto threshold = tuned ? 0.12 : 0.05;
        const auto ourPitch = pitchOf (ours, a + start, length, threshold);
        const auto theirPitch = pitchOf (reference, b + start, length, threshold);
        // Pitch envelopes are not converted: a reference that still glides is no steady window.
        const auto laterPitch = pitchOf (reference, b + 2 * start, length, threshold);
        if (ourPitch <= 0.0 || theirPitch <= 0.0 || laterPitch <= 0.0 ||
            std::abs (1200.0 * std::log2 (laterPitch / theirPitch)) > 2.0)
            continue;

        ++result.pitched;
        const auto cents = 1200.0 * std::log2 (ourPitch / theirPitch);
        EXPECT_LE (std::abs (cents), 5.0) << context << ": " << ourPitch << " Hz against " << theirPitch << " Hz";
    }
    return result;
}

int presetIndexOf (const engine::Sf2PresetList& list, int bank, int program)
{
    for (const auto& preset : list.presets)
        if (preset.bank == bank && preset.program == program)
            return preset.index;
    return -1;
}
} // namespace

// Keys are taken in steps (every third key of a piano, every second of the others) to keep the
// run short; each key is played at three velocities.
TEST (Sf2FluidSynthComparison, PianoStringsAndDrumsMatchInPitchAndOnset)
{
    const auto fluidsynth = findFluidSynth();
    if (!timGM6mb.existsAsFile() || fluidsynth == juce::File())
        GTEST_SKIP() << "fluidsynth or the TimGM6mb sound font is not installed";

    const auto list = engine::listSf2Presets (timGM6mb);
    ASSERT_TRUE (list.error.isEmpty()) << list.error;

    struct Case
    {
        juce::String label;
        int bank, program, channel, step;
        bool pitched;
        int minimumPitched; // notes with a steady, single-tuned pitch in the range the estimate resolves
    };
    // Every key of the strings sounds two layers at different tunings, whose mix follows their
    // unconverted levels, so the strings are compared for key map and onset only.
    const Case cases[] = { { "piano", 0, 0, 1, 3, true, 60 },
                           { "strings", 0, 48, 1, 2, true, 0 },
                           { "drum kit", 128, 0, 10, 1, false, 3 } };

    test::ImportTestFolder folder;

    for (const auto& c : cases)
    {
        const auto index = presetIndexOf (list, c.bank, c.program);
        ASSERT_GE (index, 0) << c.label;

        // The preset's whole range, as its converted regions cover it.
        int low = 127, high = 0;
        std::shared_ptr<const engine::PlaybackInstrument> converted;
        {
            const test::PluginTestFolder settings;
            OrvellaAudioProcessor probe;
            juce::String error;
            ASSERT_TRUE (probe.loadSf2Preset (timGM6mb, index, nullptr, &error, nullptr, {})) << error;
            converted = probe.getCurrentInstrument();
            for (const auto& region : converted->regions)
            {
                low = std::min (low, (int)region.keyLow);
                high = std::max (high, (int)region.keyHigh);
            }
        }
        ASSERT_LE (low, high) << c.label;

        const auto notes = chromaticRun (low, high, c.step);
        const auto midi = writeMidi (folder.file (c.label + ".mid"), notes, c.channel, c.program);
        const auto reference = renderWithFluidSynth (fluidsynth, midi, folder.file (c.label + ".wav"));
        ASSERT_FALSE (reference.empty()) << c.label << ": FluidSynth rendered nothing";

        juce::String error;
        const auto ours = renderWithProcessor (index, notes, error);
        ASSERT_FALSE (ours.empty()) << c.label << ": " << error;

        const auto result = compare (c.label, notes, ours, reference, c.pitched, *converted);
        EXPECT_GE (result.compared, (int)notes.size() / 2) << c.label;

        // FluidSynth starts every note a fixed delay late (its block scheduling); that delay, the
        // median it shows, is taken off. Its volume envelopes also start slow attacks from
        // silence, which can move its threshold crossing later still: nine notes in ten must agree
        // within 2 ms.
        ASSERT_FALSE (result.referenceDelays.empty()) << c.label;
        auto sorted = result.referenceDelays;
        std::sort (sorted.begin(), sorted.end());
        const auto latency = sorted[sorted.size() / 2];
        EXPECT_LT (latency, (int)(3.0 * rate / 1000.0)) << c.label << ": FluidSynth latency " << latency;
        int agreeing = 0;
        juce::StringArray late;
        for (size_t i = 0; i < result.referenceDelays.size(); ++i)
        {
            if (std::abs (result.referenceDelays[i] - latency) <= (int)(2.0 * rate / 1000.0))
                ++agreeing;
            else
                late.add (juce::String (result.referenceDelays[i] - latency));
        }
        EXPECT_GE (agreeing * 10, (int)result.referenceDelays.size() * 9)
            << c.label << ": later by " << late.joinIntoString (", ") << " samples";
        EXPECT_GE (result.pitched, c.minimumPitched) << c.label;
        std::cout << c.label << ": keys " << low << ".." << high << ", " << result.compared << " onsets and "
                  << result.pitched << " pitches compared, " << agreeing << " onsets agree (FluidSynth " << latency
                  << " samples late)\n";
    }
}
