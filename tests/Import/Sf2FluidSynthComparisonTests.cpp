#include "Plugin/OrvellaAudioProcessor.h"

#include "../Plugin/PluginTestFolder.h"
#include "Import/Sf2Reader.h"
#include "ImportTestFolder.h"
#include "Sf2TestWriter.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_dsp/juce_dsp.h>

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
    double length = noteLength; // seconds held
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
        track.addEvent (juce::MidiMessage::noteOff (channel, n.key), (n.time + n.length) * ticksPerSecond);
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

/** Both channels of a render. */
struct Stereo
{
    std::vector<float> left, right;

    std::vector<float> mono() const
    {
        std::vector<float> m (left.size());
        for (size_t i = 0; i < m.size(); ++i)
            m[i] = 0.5f * (left[i] + right[i]);
        return m;
    }
};

Stereo readStereo (const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> audio ((int)reader->numChannels, (int)reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    Stereo out;
    out.left.assign (audio.getReadPointer (0), audio.getReadPointer (0) + audio.getNumSamples());
    const auto right = audio.getNumChannels() > 1 ? 1 : 0;
    out.right.assign (audio.getReadPointer (right), audio.getReadPointer (right) + audio.getNumSamples());
    return out;
}

Stereo renderWithFluidSynth (const juce::File& fluidsynth, const juce::File& soundFont, const juce::File& midi,
                             const juce::File& out)
{
    // Reverb and chorus off: their tails would mask the next onset and blur the pitch. Both sides
    // interpolate band-limited (FluidSynth's seven points, our high setting): the normal settings,
    // four points and linear, treat the highs of a low-rate or far-shifted sample differently.
    const auto commands = out.getSiblingFile (out.getFileNameWithoutExtension() + ".commands");
    commands.replaceWithText ("interp 7\n");
    juce::ChildProcess process;
    const juce::StringArray args{ fluidsynth.getFullPathName(),
                                  "-ni",
                                  "-f",
                                  commands.getFullPathName(),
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
                                  soundFont.getFullPathName(),
                                  midi.getFullPathName() };
    if (!process.start (args, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return {};
    process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    return readStereo (out);
}

/** `stopEachNote`: every voice is stopped before the next note, whatever its release. */
Stereo renderWithProcessor (const juce::File& soundFont, int presetIndex, const std::vector<Note>& notes,
                            juce::String& error, bool stopEachNote)
{
    constexpr int block = 256;
    const test::PluginTestFolder settings;
    OrvellaAudioProcessor processor;
    processor.setNonRealtime (true);
    processor.setRateAndBufferSizeDetails (rate, block);
    processor.prepareToPlay (rate, block);
    if (!processor.loadSf2Preset (soundFont, presetIndex, nullptr, &error, nullptr, {}))
        return {};
    processor.getEngine().setInterpolationMode (SampleInterpolationMode::High);

    juce::MidiMessageSequence events;
    for (const auto& n : notes)
    {
        events.addEvent (juce::MidiMessage::noteOn (1, n.key, (juce::uint8)n.velocity), n.time * rate);
        events.addEvent (juce::MidiMessage::noteOff (1, n.key), (n.time + n.length) * rate);
    }
    events.sort();

    const auto total = (int)((notes.back().time + noteSpacing) * rate);
    Stereo out;
    out.left.reserve ((size_t)total);
    out.right.reserve ((size_t)total);
    int next = 0;
    size_t nextReset = 0;
    for (int start = 0; start < total; start += block)
    {
        if (stopEachNote && nextReset < notes.size() &&
            start >= (int)((notes[nextReset].time + noteSpacing - 0.3) * rate))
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
        {
            out.left.push_back (buffer.getSample (0, i));
            out.right.push_back (buffer.getSample (1, i));
        }
    }
    return out;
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
        const auto reference = renderWithFluidSynth (fluidsynth, timGM6mb, midi, folder.file (c.label + ".wav")).mono();
        ASSERT_FALSE (reference.empty()) << c.label << ": FluidSynth rendered nothing";

        juce::String error;
        const auto ours = renderWithProcessor (timGM6mb, index, notes, error, true).mono();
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

namespace
{
constexpr double silentDb = -150.0;

/** The level of both channels over [from, to) seconds, in dBFS. */
double levelDb (const Stereo& x, double from, double to)
{
    const auto a = std::max (0, (int)(from * rate)), b = std::min ((int)x.left.size(), (int)(to * rate));
    double sum = 0.0;
    for (int i = a; i < b; ++i)
        sum += 0.5 * ((double)x.left[(size_t)i] * x.left[(size_t)i] + (double)x.right[(size_t)i] * x.right[(size_t)i]);
    return b > a && sum > 0.0 ? std::max (silentDb, 10.0 * std::log10 (sum / (b - a))) : silentDb;
}

/** Seconds from `off` until the level (10 ms windows) is 20 dB under the level just before it; -1
    when it is not within 2.5 s or nothing sounded. */
double releaseSeconds (const Stereo& x, double off)
{
    const auto before = levelDb (x, off - 0.03, off);
    if (before < -70.0)
        return -1.0;
    for (double t = off; t < off + 2.5; t += 0.0025)
        if (levelDb (x, t, t + 0.01) <= before - 20.0)
            return t + 0.005 - off;
    return -1.0;
}

/** The spectral centroid in Hz of 8192 samples from `from` seconds, Hann-windowed. */
double centroidHz (const Stereo& x, double from)
{
    constexpr int order = 13, size = 1 << order;
    const auto start = (int)(from * rate);
    if (start + size > (int)x.left.size())
        return 0.0;
    std::vector<float> data (2 * size, 0.0f);
    for (int i = 0; i < size; ++i)
    {
        const auto w = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * i / (size - 1));
        data[(size_t)i] = (float)(w * 0.5 * (x.left[(size_t)(start + i)] + x.right[(size_t)(start + i)]));
    }
    juce::dsp::FFT fft (order);
    fft.performFrequencyOnlyForwardTransform (data.data());
    double weighted = 0.0, total = 0.0;
    for (int bin = 1; bin < size / 2; ++bin)
    {
        const auto hz = bin * rate / size;
        if (hz < 20.0 || hz > 20000.0)
            continue;
        weighted += hz * data[(size_t)bin];
        total += data[(size_t)bin];
    }
    return total > 0.0 ? weighted / total : 0.0;
}

/** The correlation of the left and right channels over [from, to) seconds. */
double correlationOf (const Stereo& x, double from, double to)
{
    const auto a = (int)(from * rate), b = std::min ((int)x.left.size(), (int)(to * rate));
    double l = 0.0, r = 0.0, ll = 0.0, rr = 0.0, lr = 0.0;
    const auto n = std::max (1, b - a);
    for (int i = a; i < b; ++i)
    {
        const double u = x.left[(size_t)i], v = x.right[(size_t)i];
        l += u, r += v, ll += u * u, rr += v * v, lr += u * v;
    }
    const auto cov = lr / n - (l / n) * (r / n);
    const auto var = (ll / n - (l / n) * (l / n)) * (rr / n - (r / n) * (r / n));
    return var > 1.0e-18 ? cov / std::sqrt (var) : 1.0;
}

/** What one note measures: levels early and late in the hold, the release, the centroid and the
    stereo correlation. */
struct NoteMeasures
{
    double early = silentDb, late = silentDb, release = -1.0, centroid = 0.0, correlation = 1.0, after = silentDb;
};

NoteMeasures measure (const Stereo& x, const Note& n)
{
    NoteMeasures m;
    m.early = levelDb (x, n.time + 0.1, n.time + std::min (0.4, n.length));
    if (n.length > 0.9)
        m.late = levelDb (x, n.time + 0.7, n.time + n.length);
    m.release = releaseSeconds (x, n.time + n.length);
    m.centroid = m.early > -60.0 ? centroidHz (x, n.time + 0.1) : 0.0;
    m.correlation = correlationOf (x, n.time + 0.1, n.time + std::min (0.4, n.length));
    m.after = levelDb (x, n.time + noteSpacing - 0.35, n.time + noteSpacing - 0.05);
    return m;
}

/** What a row compares; nothing sounding after its slot is always compared. */
enum Measures : int
{
    levelMeasure = 1,
    releaseMeasure = 2,
    centroidMeasure = 4,
    correlationMeasure = 8,
    allMeasures = levelMeasure | releaseMeasure | centroidMeasure | correlationMeasure,
    quietLevels = 16 // levels compared down to -120 dBFS (FluidSynth's), not only above -60

};

/** The rows of one file: every measured note of every preset, ours against FluidSynth's. */
struct Row
{
    juce::String what;
    Note note;
    NoteMeasures ours, theirs;
    int measures = allMeasures;
};

struct PresetRun
{
    juce::String label;
    int bank, program;
    std::vector<Note> notes;
    int measures = allMeasures;
};

std::vector<Row> renderRuns (const juce::File& fluidsynth, const juce::File& soundFont, const std::vector<PresetRun>& runs,
                             test::ImportTestFolder& folder)
{
    std::vector<Row> rows;
    const auto list = engine::listSf2Presets (soundFont);
    EXPECT_TRUE (list.error.isEmpty()) << list.error;
    for (const auto& run : runs)
    {
        const auto index = presetIndexOf (list, run.bank, run.program);
        EXPECT_GE (index, 0) << run.label;
        if (index < 0)
            continue;
        const auto name = juce::File::createLegalFileName (run.label);
        const auto midi = writeMidi (folder.file (name + ".mid"), run.notes, run.bank == 128 ? 10 : 1, run.program);
        const auto theirs = renderWithFluidSynth (fluidsynth, soundFont, midi, folder.file (name + ".wav"));
        juce::String error;
        const auto ours = renderWithProcessor (soundFont, index, run.notes, error, false);
        EXPECT_FALSE (theirs.left.empty() || ours.left.empty()) << run.label << ": " << error;
        if (theirs.left.empty() || ours.left.empty())
            continue;
        for (const auto& n : run.notes)
            rows.push_back ({ run.label, n, measure (ours, n), measure (theirs, n), run.measures });
    }
    return rows;
}

/** Checks every row against FluidSynth's: one constant gain for the file, then each note's level
    within 1.5 dB, its release to -20 dB within 20 % (or both under 60 ms), its centroid within 15 %,
    its left/right correlation within 0.1, and nothing sounding at the end of its slot that does not
    in FluidSynth's. Returns the figures as text. */
juce::String compareRows (const juce::String& file, const std::vector<Row>& rows)
{
    std::vector<double> differences;
    for (const auto& r : rows)
        if ((r.measures & levelMeasure) != 0 && r.theirs.early > -60.0 && r.ours.early > -60.0)
            differences.push_back (r.ours.early - r.theirs.early);
    EXPECT_FALSE (differences.empty()) << file;
    if (differences.empty())
        return {};
    std::sort (differences.begin(), differences.end());
    const auto gain = differences[differences.size() / 2];

    double worstLevel = 0.0, worstRelease = 0.0, worstCentroid = 0.0, worstCorrelation = 0.0;
    int releases = 0, centroids = 0;
    for (const auto& r : rows)
    {
        const auto context = file + " " + r.what + " key " + juce::String (r.note.key) + " velocity " +
                             juce::String (r.note.velocity);
        const auto& a = r.ours;
        const auto& b = r.theirs;

        // A note FluidSynth plays audibly sounds here at its level, early and late in the hold.
        const auto compared = [&r] (int m) { return (r.measures & m) != 0; };
        const auto audible = (r.measures & quietLevels) != 0 ? -120.0 : -60.0;
        if (compared (levelMeasure) && b.early > audible)
        {
            EXPECT_NEAR (a.early - gain, b.early, 1.5) << context << ": early level";
            worstLevel = std::max (worstLevel, std::abs (a.early - gain - b.early));
        }
        if (compared (levelMeasure) && b.late > audible)
        {
            EXPECT_NEAR (a.late - gain, b.late, 1.5) << context << ": late level";
            worstLevel = std::max (worstLevel, std::abs (a.late - gain - b.late));
        }

        if (compared (releaseMeasure) && b.release > 0.06)
        {
            ++releases;
            EXPECT_NEAR (a.release, b.release, 0.2 * b.release) << context << ": release to -20 dB";
            worstRelease = std::max (worstRelease, std::abs (a.release / b.release - 1.0));
        }
        else if (compared (releaseMeasure) && b.release > 0.0)
        {
            EXPECT_GT (a.release, 0.0) << context << ": ours does not fall 20 dB";
            EXPECT_LT (a.release, 0.06) << context << ": release to -20 dB, FluidSynth " << b.release;
        }

        if (compared (centroidMeasure) && a.centroid > 0.0 && b.centroid > 0.0)
        {
            ++centroids;
            EXPECT_NEAR (a.centroid, b.centroid, 0.15 * b.centroid) << context << ": spectral centroid";
            worstCentroid = std::max (worstCentroid, std::abs (a.centroid / b.centroid - 1.0));
        }

        if (compared (correlationMeasure) && b.early > -60.0)
        {
            EXPECT_NEAR (a.correlation, b.correlation, 0.1) << context << ": left/right correlation";
            worstCorrelation = std::max (worstCorrelation, std::abs (a.correlation - b.correlation));
        }

        // Nothing rings on after the note has died away.
        EXPECT_LE (a.after - gain, std::max (b.after + 6.0, -70.0)) << context << ": still sounding";
    }

    return file + ": " + juce::String ((int)rows.size()) + " notes, gain " + juce::String (gain, 2) +
           " dB, worst level " + juce::String (worstLevel, 2) + " dB, " + juce::String (releases) +
           " releases worst " + juce::String (100.0 * worstRelease, 1) + " %, " + juce::String (centroids) +
           " centroids worst " + juce::String (100.0 * worstCentroid, 1) + " %, correlation worst " +
           juce::String (worstCorrelation, 3);
}

std::vector<Note> notesAt (std::initializer_list<int> keys, std::initializer_list<int> velocityList, double length)
{
    std::vector<Note> notes;
    double time = leadIn;
    for (auto key : keys)
        for (auto velocity : velocityList)
        {
            notes.push_back ({ time, key, velocity, length });
            time += noteSpacing;
        }
    return notes;
}

/** Builds the test's SoundFonts: looped waves of 8000 frames (441 Hz at key 69 for the saw), and
    presets of one instrument each. */
struct TestSoundFont
{
    using W = test::Sf2TestWriter;

    template <typename ValueAt> int addWave (const std::string& name, ValueAt valueAt)
    {
        W::Sample s;
        s.name = name;
        s.start = (std::uint32_t)w.sampleData.size();
        for (int i = 0; i < 8000; ++i)
            w.sampleData.push_back ((std::int16_t)valueAt (i));
        s.end = (std::uint32_t)w.sampleData.size();
        s.loopStart = s.start + 2000;
        s.loopEnd = s.start + 6000;
        s.key = 69;
        w.samples.push_back (s);
        for (int i = 0; i < 46; ++i)
            w.sampleData.push_back (0);
        return (int)w.samples.size() - 1;
    }

    int addSaw()
    {
        return addWave ("Saw", [] (int i) { return (i % 100) * 300 - 15000; });
    }

    static W::Zone looped (int sample, W::Zone zone)
    {
        zone.push_back (W::gen (54, 1));
        zone.push_back (W::gen (53, sample));
        return zone;
    }

    /** A preset of one instrument; the modulators are those of the instrument's zones, by zone. */
    void preset (const std::string& name, std::vector<W::Zone> zones, int bank = 0,
                 std::vector<std::vector<W::Modulator>> modulators = {})
    {
        const auto instrument = (int)w.instruments.size();
        w.instruments.push_back ({ name, std::move (zones) });
        for (size_t z = 0; z < modulators.size(); ++z)
            w.instrumentZoneModulators[{ instrument, (int)z }] = modulators[z];
        w.presets.push_back ({ name, bank == 0 ? (int)w.presets.size() : 0, bank, { { W::gen (41, instrument) } } });
    }

    W w;
};

/** A small SoundFont with one changed generator per preset over a looped sawtooth (441 Hz at key
    69), stereo pairs of sawtooth and noise, and a drum kit with a choke group. */
test::Sf2TestWriter generatorSoundFont()
{
    using W = test::Sf2TestWriter;
    TestSoundFont font;
    auto& w = font.w;
    const auto addWave = [&font] (const std::string& name, auto valueAt) { return font.addWave (name, valueAt); };
    const auto saw = [] (int i) { return (i % 100) * 300 - 15000; };
    std::uint32_t seed = 1;
    const auto noise = [&seed] (int)
    {
        seed = seed * 1664525u + 1013904223u;
        return (int)(seed >> 16) % 20000 - 10000;
    };
    const auto sawSample = font.addSaw();
    const auto noiseSample = addWave ("Noise", noise);
    const auto left = addWave ("Pair L", saw), right = addWave ("Pair R", noise);
    w.samples[(size_t)left].type = 4;
    w.samples[(size_t)left].link = (std::uint16_t)right;
    w.samples[(size_t)right].type = 2;
    w.samples[(size_t)right].link = (std::uint16_t)left;
    const auto silence = addWave ("Silence", [] (int) { return 0; });

    const auto looped = &TestSoundFont::looped;
    const auto preset = [&font] (const std::string& name, std::vector<W::Zone> zones, int bank = 0)
    { font.preset (name, std::move (zones), bank); };

    preset ("plain", { looped (sawSample, {}) });
    preset ("release 1 s", { looped (sawSample, { W::gen (38, 0) }) });
    preset ("release 2.4 s", { looped (sawSample, { W::gen (38, 1500) }) });
    preset ("attenuation 15 dB", { looped (sawSample, { W::gen (48, 150) }) });
    preset ("decay 1 s to 30 dB under", { looped (sawSample, { W::gen (36, 0), W::gen (37, 300) }) });
    preset ("attack 0.3 s", { looped (sawSample, { W::gen (34, -2084) }) });
    preset ("low-pass 1.5 kHz", { looped (sawSample, { W::gen (8, 9027) }) });
    preset ("resonant low-pass 1.5 kHz", { looped (sawSample, { W::gen (8, 9027), W::gen (9, 120) }) });
    preset ("pan left", { looped (sawSample, { W::gen (17, -350) }) });
    preset ("linked pair", { looped (left, { W::gen (17, -500) }), looped (right, { W::gen (17, 500) }) });
    preset ("unlinked pair panned hard", { looped (sawSample, { W::gen (17, -500) }),
                                           looped (noiseSample, { W::gen (17, 500) }) });
    preset ("tremolo", { looped (sawSample, { W::gen (13, 60), W::gen (22, -1200) }) });
    preset ("tremolo after 0.3 s", { looped (sawSample, { W::gen (13, -60), W::gen (22, -1200), W::gen (21, -2084) }) });
    preset ("tremolo over a sustain 12 dB down",
            { looped (sawSample, { W::gen (13, 60), W::gen (22, -1200), W::gen (37, 125) }) });
    // Drums: a looped note that stops on note-off, and an open hat (62) a closed one (64) chokes.
    preset ("kit",
            { looped (sawSample, { W::range (43, 60, 60), W::gen (38, -2400) }),
              looped (sawSample, { W::range (43, 62, 62), W::gen (57, 1), W::gen (38, 0) }),
              looped (silence, { W::range (43, 64, 64), W::gen (57, 1) }) },
            128);
    return w;
}

juce::File writeGeneratorSoundFont (const juce::File& file)
{
    return generatorSoundFont().writeTo (file);
}
} // namespace

/** One preset per modulator case over the looped sawtooth, a level curve set by an instrument
    modulator, and a drum kit whose zone spans two keys. */
juce::File writeModulatorSoundFont (const juce::File& file)
{
    using W = test::Sf2TestWriter;
    TestSoundFont font;
    const auto saw = font.addSaw();
    const auto looped = &TestSoundFont::looped;
    // Source words: the input, then 0x100 falling, 0x200 bipolar, 0x400 concave.
    constexpr std::uint16_t velocity = 0x0002, keyBipolar = 0x0203, keyFalling = 0x0103;
    constexpr std::uint16_t velocityConcaveFalling = 0x0502;

    font.preset ("velocity to the filter envelope", { looped (saw, { W::gen (8, 6237), W::gen (11, -2350) }) }, 0,
                 { { { velocity, 11, 10000, 0, 0 } } });
    font.preset ("velocity to a filter envelope of no depth", { looped (saw, { W::gen (8, 6237) }) }, 0,
                 { { { velocity, 11, 10000, 0, 0 } } });
    font.preset ("key to the cutoff", { looped (saw, { W::gen (8, 7000) }) }, 0, { { { keyBipolar, 8, 1929, 0, 0 } } });
    font.preset ("velocity to Q", { looped (saw, { W::gen (8, 9027), W::gen (9, 60) }) }, 0,
                 { { { velocity, 9, -160, 0, 0 } } });
    font.preset ("key times velocity to the release", { looped (saw, { W::gen (38, 0) }) }, 0,
                 { { { keyFalling, 38, 2500, velocity, 0 } } });
    font.preset ("velocity to level, 80 dB", { looped (saw, {}) }, 0,
                 { { { velocityConcaveFalling, 48, 800, 0, 0 } } });
    font.preset ("kit", { looped (saw, { W::range (43, 35, 36), W::gen (58, 36) }) }, 128);
    return font.w.writeTo (file);
}

// Modulators of every kind the conversion meets, each a one-zone preset against FluidSynth: the
// velocity and the key through their lines and curves, alone and as a product, into the filter, its
// envelope, the Q, the release and the level; and a drum zone over two keys, each of which follows the
// velocity.
TEST (Sf2FluidSynthComparison, ModulatorsAndMultiKeyDrumZonesMatch)
{
    const auto fluidsynth = findFluidSynth();
    if (fluidsynth == juce::File())
        GTEST_SKIP() << "fluidsynth is not installed";

    test::ImportTestFolder folder;
    const auto written = writeModulatorSoundFont (folder.file ("modulators.sf2"));
    const auto levelAndSpectrum = levelMeasure | centroidMeasure;
    const std::vector<PresetRun> runs{
        { "velocity to the filter envelope", 0, 0, notesAt ({ 57, 69 }, { 30, 60, 90, 127 }, 1.0), levelAndSpectrum },
        { "velocity to a filter envelope of no depth", 0, 1, notesAt ({ 57, 69 }, { 30, 60, 90, 127 }, 1.0),
          levelAndSpectrum },
        { "key to the cutoff", 0, 2, notesAt ({ 40, 64, 88 }, { 100 }, 1.0), levelAndSpectrum },
        { "velocity to Q", 0, 3, notesAt ({ 57 }, { 20, 40, 60, 127 }, 1.0), levelAndSpectrum },
        { "key times velocity to the release", 0, 4, notesAt ({ 36, 60, 84 }, { 40, 80, 110 }, 1.0),
          levelMeasure | releaseMeasure },
        { "velocity to level, 80 dB", 0, 5, notesAt ({ 69 }, { 1, 2, 4, 8, 16, 32, 64, 127 }, 1.0),
          levelMeasure | quietLevels },
        { "kit", 128, 0, notesAt ({ 35, 36 }, { 20, 64, 127 }, 1.0), levelMeasure },
    };
    std::cout << compareRows ("modulators", renderRuns (fluidsynth, written, runs, folder)) << "\n";
}

// Levels, envelopes, filter and stereo image of converted presets against FluidSynth's, on a
// SoundFont the test writes with one changed generator per preset, and on a program of each General
// MIDI family of TimGM6mb and every note of its drum kit.
TEST (Sf2FluidSynthComparison, LevelsReleasesFilterAndStereoMatch)
{
    const auto fluidsynth = findFluidSynth();
    if (fluidsynth == juce::File())
        GTEST_SKIP() << "fluidsynth is not installed";

    test::ImportTestFolder folder;
    const auto written = writeGeneratorSoundFont (folder.file ("generators.sf2"));

    const char* names[] = { "plain",
                            "release 1 s",
                            "release 2.4 s",
                            "attenuation 15 dB",
                            "decay 1 s to 30 dB under",
                            "attack 0.3 s",
                            "low-pass 1.5 kHz",
                            "resonant low-pass 1.5 kHz",
                            "pan left",
                            "linked pair",
                            "unlinked pair panned hard",
                            "tremolo",
                            "tremolo after 0.3 s",
                            "tremolo over a sustain 12 dB down" };
    std::vector<PresetRun> runs;
    for (int program = 0; program < (int)std::size (names); ++program)
        runs.push_back ({ names[program], 0, program, notesAt ({ 57, 69 }, { 40, 80, 127 }, 1.0) });
    runs.push_back ({ "kit", 128, 0, notesAt ({ 60, 62 }, { 40, 80, 127 }, 1.0) });
    std::cout << compareRows ("written", renderRuns (fluidsynth, written, runs, folder)) << "\n";

    if (!timGM6mb.existsAsFile())
        GTEST_SKIP() << "the TimGM6mb sound font is not installed";

    std::vector<Note> kit;
    for (int key = 35; key <= 81; ++key)
        for (auto velocity : { 40, 80, 127 })
            kit.push_back ({ leadIn + noteSpacing * (double)kit.size(), key, velocity, noteLength });
    const auto at = [] (std::initializer_list<int> keys) { return notesAt (keys, { 40, 80, 127 }, 1.0); };
    // One program of each General MIDI family, at keys inside its range. The string ensemble's
    // layers meet at one pitch after glides of +-1190 cents, so their sum, its fall and its stereo
    // image follow the phases the glides leave between them: only its spectrum is compared. The
    // choir's layers are different samples a few cents apart, whose beats can put the release's
    // 20 dB point on a beat's null.
    const std::vector<PresetRun> general{ { "piano", 0, 0, at ({ 36, 48, 60, 72, 84 }) },
                                          { "vibraphone", 0, 11, at ({ 53, 65, 77 }) },
                                          { "church organ", 0, 19, at ({ 36, 55, 72 }) },
                                          { "nylon guitar", 0, 24, at ({ 45, 57, 69 }) },
                                          { "finger bass", 0, 33, at ({ 31, 40, 52 }) },
                                          { "violin", 0, 40, at ({ 57, 69, 81 }) },
                                          { "string ensemble", 0, 48, at ({ 48, 60, 72 }), centroidMeasure },
                                          { "choir", 0, 52, at ({ 48, 60, 72 }), allMeasures & ~releaseMeasure },
                                          { "brass section", 0, 61, at ({ 48, 60, 72 }) },
                                          { "alto sax", 0, 65, at ({ 50, 62, 74 }) },
                                          { "flute", 0, 73, at ({ 62, 74, 86 }) },
                                          { "saw lead", 0, 81, at ({ 48, 60, 72 }) },
                                          { "warm pad", 0, 89, at ({ 48, 60, 72 }) },
                                          { "drum kit", 128, 0, kit, allMeasures & ~centroidMeasure } };
    std::cout << compareRows ("TimGM6mb", renderRuns (fluidsynth, timGM6mb, general, folder)) << "\n";
}

// A SoundFont 3 (its samples Ogg Vorbis streams) plays as FluidSynth plays it, and the same file
// named .sf2 plays the same: what the file holds decides, not its name.
TEST (Sf2FluidSynthComparison, ASoundFont3PlaysAsFluidSynthPlaysItUnderEitherName)
{
    const auto fluidsynth = findFluidSynth();
    if (fluidsynth == juce::File())
        GTEST_SKIP() << "fluidsynth is not installed";

    test::ImportTestFolder folder;
    auto w = generatorSoundFont();
    w.compressSamples();
    const auto compressed = w.writeTo (folder.file ("generators.sf3"));
    const auto renamed = w.writeTo (folder.file ("compressed.sf2"));

    std::vector<PresetRun> runs;
    for (const auto& [name, program] : { std::pair<const char*, int>{ "plain", 0 },
                                         { "release 1 s", 1 },
                                         { "low-pass 1.5 kHz", 6 },
                                         { "linked pair", 9 } })
        runs.push_back ({ name, 0, program, notesAt ({ 57, 69 }, { 40, 127 }, 1.0) });
    runs.push_back ({ "kit", 128, 0, notesAt ({ 60, 62 }, { 80 }, 1.0) });
    std::cout << compareRows ("SoundFont 3", renderRuns (fluidsynth, compressed, runs, folder)) << "\n";
    std::cout << compareRows ("SoundFont 3 named .sf2", renderRuns (fluidsynth, renamed, runs, folder)) << "\n";
}

// An open hi-hat a closed one chokes is silent within 50 ms. FluidSynth chokes too, more slowly (its
// choke is a fast release, 96 dB over 0.9 s).
TEST (Sf2FluidSynthComparison, AChokedHiHatIsSilentWithin50Milliseconds)
{
    const auto fluidsynth = findFluidSynth();
    if (fluidsynth == juce::File())
        GTEST_SKIP() << "fluidsynth is not installed";

    test::ImportTestFolder folder;
    const auto written = writeGeneratorSoundFont (folder.file ("generators.sf2"));
    const std::vector<Note> notes{ { leadIn, 62, 100, 2.0 }, { leadIn + 0.5, 64, 100, 0.2 } };
    const auto index = presetIndexOf (engine::listSf2Presets (written), 128, 0);
    ASSERT_GE (index, 0);
    const auto midi = writeMidi (folder.file ("choke.mid"), notes, 10, 0);
    const auto theirs = renderWithFluidSynth (fluidsynth, written, midi, folder.file ("choke.wav"));
    juce::String error;
    const auto ours = renderWithProcessor (written, index, notes, error, false);
    ASSERT_FALSE (ours.left.empty()) << error;

    const auto open = levelDb (ours, leadIn + 0.2, leadIn + 0.5);
    EXPECT_GT (open, -40.0);
    EXPECT_LT (levelDb (ours, leadIn + 0.55, leadIn + 0.65), open - 60.0);
    const auto theirsOpen = levelDb (theirs, leadIn + 0.2, leadIn + 0.5);
    EXPECT_LT (levelDb (theirs, leadIn + 0.55, leadIn + 0.65), theirsOpen - 6.0);
}
