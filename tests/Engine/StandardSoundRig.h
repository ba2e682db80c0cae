#pragma once

// Renders small instruments written as other SFZ players' files are (no "// Orvella:" line) through the
// engine, sample-accurately, and measures what comes out.

#include "../UniqueTempFolder.h"
#include "Engine/SamplerEngine.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace orvella::test
{
constexpr double standardRate = 48000.0;

/** One channel pair of rendered audio. */
struct Rendered
{
    std::vector<float> left, right;

    int frames() const { return (int)left.size(); }
    int at (double seconds) const { return juce::jlimit (0, frames(), (int)std::lround (seconds * standardRate)); }

    /** RMS level of a channel (0 left, 1 right, 2 both) between two times, in dB; -200 for silence. */
    double levelDb (double from, double to, int channel = 0) const
    {
        double sum = 0.0;
        int count = 0;
        for (int i = at (from); i < at (to); ++i)
        {
            if (channel != 1)
                sum += (double)left[(size_t)i] * left[(size_t)i], ++count;
            if (channel != 0)
                sum += (double)right[(size_t)i] * right[(size_t)i], ++count;
        }
        return count > 0 && sum > 0.0 ? 10.0 * std::log10 (sum / count) : -200.0;
    }

    /** The first time after `from` at which the level over 10 ms windows has fallen `dropDb` below its
        value just before `from`; -1 when it never does. */
    double timeToFall (double from, double dropDb) const
    {
        const auto reference = levelDb (from - 0.01, from);
        for (auto t = from; t + 0.002 < frames() / standardRate; t += 0.0005)
            if (levelDb (t, t + 0.002) <= reference - dropDb)
                return t - from;
        return -1.0;
    }

    /** Frequency from rising zero crossings of the left channel between two times. */
    double frequency (double from, double to) const
    {
        int first = -1, last = -1, count = 0;
        for (int i = juce::jmax (1, at (from)); i < at (to); ++i)
            if (left[(size_t)i - 1] < 0.0f && left[(size_t)i] >= 0.0f)
            {
                if (first < 0)
                    first = i;
                last = i;
                ++count;
            }
        return count > 1 ? (count - 1) * standardRate / (last - first) : 0.0;
    }
};

/** The largest difference of two renders, sample by sample; 1 when their lengths differ. */
inline double largestDifference (const Rendered& a, const Rendered& b)
{
    double largest = a.frames() == b.frames() ? 0.0 : 1.0;
    for (int i = 0; i < std::min (a.frames(), b.frames()); ++i)
        largest = std::max ({ largest, (double)std::abs (a.left[(size_t)i] - b.left[(size_t)i]),
                              (double)std::abs (a.right[(size_t)i] - b.right[(size_t)i]) });
    return largest;
}

struct MidiAt
{
    double seconds;
    juce::MidiMessage message;
};

inline std::vector<MidiAt> noteHeld (int note, int velocity, double offAt)
{
    return { { 0.0, juce::MidiMessage::noteOn (1, note, (juce::uint8)velocity) },
             { offAt, juce::MidiMessage::noteOff (1, note) } };
}

/** A sample folder and an engine that loads whole samples, at 48 kHz. */
struct StandardRig
{
    StandardRig() : StandardRig (makeUniqueTempFolder ("orvella-standard-sound"), true) {}

    /** A rig over another rig's folder, which it leaves in place. */
    explicit StandardRig (const juce::File& existing) : StandardRig (existing, false) {}

    StandardRig (const juce::File& samples, bool owned)
        : folder (samples)
        , ownsFolder (owned)
    {
        juce::String error;
        engine.setSampleLoadingMode (engine::profileForMode (engine::fullLoad), &error);
        engine.prepare (standardRate, block, 2);
    }

    /** A 32-bit float WAV file of the channels, at the given rate. */
    juce::File writeWav (const juce::String& name, const juce::AudioBuffer<float>& audio,
                         double rate = standardRate) const
    {
        const auto file = folder.getChildFile (name);
        file.deleteFile();
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (new juce::FileOutputStream (file), rate, (unsigned int)audio.getNumChannels(), 32,
                                    {}, 0));
        EXPECT_NE (writer, nullptr);
        if (writer != nullptr)
            writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
        return file;
    }

    juce::File writeSine (const juce::String& name, double frequency, double seconds, float level = 0.5f,
                          int channels = 1) const
    {
        juce::AudioBuffer<float> audio (channels, (int)(seconds * standardRate));
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                audio.setSample (c, i,
                                 level * (float)std::sin (juce::MathConstants<double>::twoPi * frequency * i /
                                                          standardRate));
        return writeWav (name, audio);
    }

    /** White noise, the same for a seed. */
    juce::AudioBuffer<float> noise (double seconds, int channels = 1, unsigned seed = 7, float level = 0.3f) const
    {
        std::mt19937 random (seed);
        std::uniform_real_distribution<float> value (-level, level);
        juce::AudioBuffer<float> audio (channels, (int)(seconds * standardRate));
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                audio.setSample (c, i, value (random));
        return audio;
    }

    /** Loads the text (a file written elsewhere, unless it says otherwise) as a Tone instrument. */
    bool load (const juce::String& sfz, InstrumentPlaybackMode mode = InstrumentPlaybackMode::Tone)
    {
        const auto file = folder.getChildFile ("instrument" + juce::String (++loads) + ".sfz");
        file.replaceWithText (sfz.replace (" <", "\n<"));
        juce::String error, warnings;
        const auto loaded = engine.loadSfzFile (file, mode, &error, &warnings, {}, {});
        EXPECT_TRUE (loaded) << error;
        return loaded;
    }

    /** Renders the loaded instrument for `seconds` with the events at their sample positions. */
    Rendered render (const std::vector<MidiAt>& events, double seconds)
    {
        Rendered out;
        const auto total = (int)std::lround (seconds * standardRate);
        for (int done = 0; done < total; done += block)
        {
            juce::AudioBuffer<float> buffer (2, block);
            buffer.clear();
            juce::MidiBuffer midi;
            if (volumeFaderUp && done == 0)
                midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 127), 0);
            for (const auto& event : events)
            {
                const auto position = (int)std::lround (event.seconds * standardRate);
                if (position >= done && position < done + block)
                    midi.addEvent (event.message, position - done);
            }
            engine.renderBlock (buffer, midi, {}, false);
            for (int i = 0; i < block && done + i < total; ++i)
            {
                out.left.push_back (buffer.getSample (0, i));
                out.right.push_back (buffer.getSample (1, i));
            }
        }
        return out;
    }

    // The player's volume (CC7) at full before each render, as the levels the tests compute assume;
    // off where a test looks at the volume the format starts with (100 of 127).
    bool volumeFaderUp = true;
    static constexpr int block = 256;
    juce::File folder;
    bool ownsFolder = true;
    engine::SamplerEngine engine;
    int loads = 0;

    ~StandardRig()
    {
        if (ownsFolder)
            folder.deleteRecursively();
    }
};
} // namespace orvella::test
