#include "PluginTestFolder.h"
#include "../Tools/RenderToolSupport.h"

#include <gtest/gtest.h>

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

#if defined(ORVELLA_RENDER_BINARY)

namespace
{
const juce::File soundFont ("/usr/share/sounds/sf2/TimGM6mb.sf2");
constexpr double rate = 48000.0;

juce::File findPolyphone()
{
    for (const auto* path : { "/usr/bin/polyphone", "/usr/local/bin/polyphone" })
        if (juce::File (path).existsAsFile())
            return juce::File (path);
    return {};
}

bool run (const juce::StringArray& command, juce::String& output)
{
    const auto result = orvella::test::runProgram (command);
    output = result.output;
    return orvella::test::succeeds (result);
}

/** The fundamental between a fifth below and a fifth above the guess, by normalised
    autocorrelation (parabolic peak); 0 when nothing periodic is found there. */
double fundamentalNear (const std::vector<float>& audio, int from, int length, double guess)
{
    const auto minLag = (int)std::floor (rate / (guess * 1.5));
    const auto maxLag = (int)std::ceil (rate * 1.5 / guess);
    if (from + length + maxLag + 1 >= (int)audio.size())
        return 0.0;

    std::vector<double> score ((size_t)maxLag + 2, 0.0);
    for (int lag = minLag - 1; lag <= maxLag + 1; ++lag)
    {
        double cross = 0.0, a = 0.0, b = 0.0;
        for (int i = from; i < from + length; ++i)
        {
            cross += (double)audio[(size_t)i] * audio[(size_t)(i + lag)];
            a += (double)audio[(size_t)i] * audio[(size_t)i];
            b += (double)audio[(size_t)(i + lag)] * audio[(size_t)(i + lag)];
        }
        score[(size_t)lag] = a > 0.0 && b > 0.0 ? cross / std::sqrt (a * b) : 0.0;
    }

    auto best = minLag;
    for (int lag = minLag; lag <= maxLag; ++lag)
        if (score[(size_t)lag] > score[(size_t)best])
            best = lag;
    if (score[(size_t)best] < 0.8)
        return 0.0;

    const auto l = score[(size_t)best - 1], c = score[(size_t)best], r = score[(size_t)best + 1];
    const auto shift = (l - 2.0 * c + r) != 0.0 ? 0.5 * (l - r) / (l - 2.0 * c + r) : 0.0;
    return rate / (best + shift);
}

float peakBetween (const std::vector<float>& audio, int from, int to)
{
    float peak = 0.0f;
    for (int i = juce::jmax (0, from); i < juce::jmin (to, (int)audio.size()); ++i)
        peak = std::max (peak, std::abs (audio[(size_t)i]));
    return peak;
}
} // namespace

// The General MIDI piano exported by another program, rendered by orvella-render from a MIDI file.
TEST (RenderedPiano, TimGm6mbPianoPlaysTheRightPitchesAtTheRightTimes)
{
    const auto polyphone = findPolyphone();
    if (polyphone == juce::File() || !soundFont.existsAsFile())
        GTEST_SKIP() << "polyphone or the TimGM6mb sound font is not installed";

    orvella::test::PluginTestFolder folder;
    juce::String output;
    // The exporter needs no display: Qt's offscreen platform, set for the child only.
    ASSERT_TRUE (run ({ "/usr/bin/env", "QT_QPA_PLATFORM=offscreen", polyphone.getFullPathName(), "-3", "-i",
                        soundFont.getFullPathName(), "-d", folder.root.getFullPathName(), "-o", "timgm", "-c", "100" },
                      output))
        << output;
    const auto piano = folder.root.getChildFile ("timgm").getChildFile ("000_Piano 1.sfz");
    ASSERT_TRUE (piano.existsAsFile());

    // Low, middle and high keys, each left to ring out before the next.
    const std::vector<orvella::test::SongNote> notes = {
        { 0.25, 0.75, 45 }, { 1.75, 2.25, 60 }, { 3.25, 3.75, 69 }, { 4.75, 5.25, 81 }
    };
    const auto song = folder.root.getChildFile ("song.mid");
    orvella::test::writeSong (song, notes);
    const auto rendered = folder.root.getChildFile ("out.wav");
    ASSERT_TRUE (run ({ ORVELLA_RENDER_BINARY, piano.getFullPathName(), song.getFullPathName(),
                        rendered.getFullPathName(), "--rate", "48000", "--block", "333" },
                      output))
        << output;

    const auto audio = orvella::test::readWav (rendered).mono;
    ASSERT_GT (audio.size(), (size_t)(5.25 * rate));
    for (const auto& note : notes)
    {
        SCOPED_TRACE (note.key);
        const auto start = (int)std::lround (note.on * rate);
        const auto peak = peakBetween (audio, start, start + (int)(0.2 * rate));
        ASSERT_GT (peak, 0.01f);

        // Nothing before the note's time (-40 dB of its peak); a tenth of its peak within 10 ms
        // (the recordings' own starts differ: the A4 one rises over its first 3 ms and is played
        // at a fifth of its speed).
        EXPECT_LT (peakBetween (audio, start - (int)(0.5 * rate), start), 0.01f * peak);
        const auto firstReaching = [&] (float level)
        {
            int i = start;
            while (i < (int)audio.size() && std::abs (audio[(size_t)i]) < level)
                ++i;
            return i - start;
        };
        EXPECT_LT (firstReaching (0.1f * peak), (int)(0.01 * rate));

        const auto expected = 440.0 * std::pow (2.0, (note.key - 69) / 12.0);
        const auto measured = fundamentalNear (audio, start + (int)(0.1 * rate), (int)(0.1 * rate), expected);
        EXPECT_NEAR (measured, expected, expected * 0.01); // a sixth of a semitone
    }
}

#endif
