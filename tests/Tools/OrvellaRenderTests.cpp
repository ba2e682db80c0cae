#include "../Plugin/PluginTestFolder.h"
#include "RenderToolSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#if defined(ORVELLA_RENDER_BINARY)

using namespace orvella;

namespace
{
constexpr double rate = 48000.0;

/** A chord of four notes of a constant 0.6 each: well above full scale together. */
struct LoudChord
{
    LoudChord()
    {
        instrument = test::writeLevelInstrument (folder.root, "Loud", 0.6f, rate, (int)rate * 2);
        test::writeSong (
            song, { { 0.1, 0.6, 60, 127 }, { 0.1, 0.6, 64, 127 }, { 0.1, 0.6, 67, 127 }, { 0.1, 0.6, 72, 127 } });
    }

    test::ProgramRun render (const juce::File& output, const juce::StringArray& options = {}) const
    {
        juce::StringArray command{ ORVELLA_RENDER_BINARY, instrument.getFullPathName(), song.getFullPathName(),
                                   output.getFullPathName() };
        command.addArray (options);
        return test::runProgram (command);
    }

    test::PluginTestFolder folder;
    juce::File instrument, song = folder.root.getChildFile ("chord.mid");
};

float peakOf (const std::vector<float>& audio)
{
    float peak = 0.0f;
    for (const auto sample : audio)
        peak = std::max (peak, std::abs (sample));
    return peak;
}
} // namespace

// Float files keep what integer ones must clip, and the renderer says when it clipped.
TEST (OrvellaRender, FloatFilesKeepLevelsAboveFullScaleAndIntegerFilesWarn)
{
    const LoudChord chord;
    struct Case
    {
        juce::StringArray options;
        unsigned int bits;
        bool floatingPoint;
    };
    for (const auto& c : { Case{ {}, 32, true }, Case{ { "--bits", "24" }, 24, false },
                           Case{ { "--bits", "16" }, 16, false }, Case{ { "--bits", "32" }, 32, true } })
    {
        SCOPED_TRACE (c.bits);
        const auto output = chord.folder.root.getChildFile ("out.wav");
        const auto run = chord.render (output, c.options);
        ASSERT_TRUE (test::succeeds (run)) << run.output;

        const auto written = test::readWav (output);
        ASSERT_TRUE (written.opened);
        EXPECT_EQ (written.bitsPerSample, c.bits);
        EXPECT_EQ (written.floatingPoint, c.floatingPoint);
        const auto peak = peakOf (written.mono);
        EXPECT_TRUE (run.output.contains ("Peak level: ")) << run.output;
        if (c.floatingPoint)
        {
            EXPECT_GT (peak, 1.2f);
            EXPECT_FALSE (run.output.contains ("clipped")) << run.output;
        }
        else
        {
            EXPECT_LE (peak, 1.0f);
            EXPECT_GT (peak, 0.99f);
            EXPECT_TRUE (run.output.contains ("clipped in the " + juce::String (c.bits) + "-bit file")) << run.output;
        }
    }
}

TEST (OrvellaRender, ExitCodesTellFailureFromSuccess)
{
    const LoudChord chord;
    const auto missingFolder = chord.folder.root.getChildFile ("missing");
    const auto root = chord.folder.root;
    chord.folder.writeText ("notaudio.wav", "not audio at all");
    const auto commandFor = [&] (const juce::String& name, const juce::String& text) -> juce::StringArray
    {
        return { chord.folder.writeText (name, text).getFullPathName(), chord.song.getFullPathName(),
                 root.getChildFile ("out.wav").getFullPathName() };
    };
    struct Case
    {
        const char* what;
        juce::StringArray command; // after the program; empty: render into the given output
        juce::File output;
        bool succeeds;
        const char* message;
    };
    const std::vector<Case> cases = {
        { "help", { "--help" }, {}, true, "usage: orvella-render" },
        { "missing folder", {}, missingFolder.getChildFile ("out.wav"), false, "Could not write " },
        { "odd bit depth",
          { chord.instrument.getFullPathName(), chord.song.getFullPathName(), "x.wav", "--bits", "12" },
          {},
          false,
          "usage: orvella-render" },
        { "unknown option", { "--loud" }, {}, false, "usage: orvella-render" },
        { "every sample missing",
          commandFor ("Gone.sfz", "<region> sample=gone.wav\n"),
          {},
          false,
          "Samples not found." },
        { "no sample is audio",
          commandFor ("Text.sfz", "<region> sample=notaudio.wav\n"),
          {},
          false,
          "Samples not found." },
        { "no regions", commandFor ("Empty.sfz", "<group> volume=-3\n"), {}, false, "Could not load " },
        { "partly loaded",
          commandFor ("Part.sfz", "<region> sample=gone.wav key=60\n<region> sample=Loud.wav key=64\n"),
          {},
          true,
          "Some samples could not be loaded and were skipped." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto command = c.command;
        command.insert (0, ORVELLA_RENDER_BINARY);
        const auto run = c.command.isEmpty() ? chord.render (c.output) : test::runProgram (command);
        ASSERT_TRUE (run.finished);
        EXPECT_EQ (run.exitCode == 0, c.succeeds) << run.output;
        EXPECT_TRUE (run.output.contains (c.message)) << run.output;
    }
    EXPECT_FALSE (missingFolder.exists());
}

// A tail is rendered until it has fallen below -90 dBFS, however long that takes, up to 30 s past the
// last event: a long release is not cut at a fixed length, and a note that never dies ends at the limit.
TEST (OrvellaRender, TailRunsUntilTheOutputIsSilentOrThirtySecondsHavePassed)
{
    test::PluginTestFolder folder;
    test::writeSineWav (folder.root.getChildFile ("Sine.wav"), 0.5f, 440.0, (int)rate, rate);
    const auto song = folder.root.getChildFile ("note.mid");
    test::writeSong (song, { { 0.1, 0.5, 69 } });
    constexpr double lastEvent = 0.5;
    const auto silent = juce::Decibels::decibelsToGain (-90.0f);

    struct Case
    {
        const char* what;
        const char* opcodes;
        double lowest, highest; // seconds after the last event the file may end
    };
    // A release of 5 s falls below -90 dBFS well after the 3 s an earlier renderer stopped at.
    const Case cases[] = { { "short release", "ampeg_release=0.05", 0.1, 0.5 },
                           { "release past the old three seconds", "ampeg_release=5", 3.5, 8.0 },
                           { "a loop that never dies", "loop_mode=loop_continuous ampeg_release=100", 30.0, 30.01 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto sfz = folder.writeText ("Sine.sfz", juce::String ("<region> sample=Sine.wav pitch_keycenter=69 "
                                                                     "loop_start=0 loop_end=47999 ") +
                                                           c.opcodes + "\n");
        const auto output = folder.root.getChildFile ("out.wav");
        const auto run = test::runProgram (
            { ORVELLA_RENDER_BINARY, sfz.getFullPathName(), song.getFullPathName(), output.getFullPathName() });
        ASSERT_TRUE (test::succeeds (run)) << run.output;

        const auto audio = test::readWav (output).mono;
        const auto seconds = (double)audio.size() / rate - lastEvent;
        EXPECT_GE (seconds, c.lowest);
        EXPECT_LE (seconds, c.highest);
        // The tail is whole: what is cut off was already below -90 dBFS, and the file ends on silence
        // unless it reached the limit.
        auto lastSounding = audio.size();
        while (lastSounding > 0 && std::abs (audio[lastSounding - 1]) < silent)
            --lastSounding;
        if (c.highest < 30.0)
            EXPECT_GE ((double)(audio.size() - lastSounding) / rate, 0.1);
        else
            EXPECT_EQ (lastSounding, audio.size());
    }
}

// A key played again while it sounds: the song's notes reach the instrument as written, and both
// sound (a file Orvella did not write lets them ring on together).
TEST (OrvellaRender, AKeyPlayedAgainWhileItSoundsRingsOn)
{
    test::PluginTestFolder folder;
    const auto instrument = test::writeLevelInstrument (folder.root, "Level", 0.25f, rate, (int)rate * 2);
    const auto song = folder.root.getChildFile ("again.mid");
    test::writeSong (song, { { 0.1, 1.0, 60 }, { 0.4, 1.2, 60 } });
    const auto output = folder.root.getChildFile ("out.wav");
    const auto run = test::runProgram (
        { ORVELLA_RENDER_BINARY, instrument.getFullPathName(), song.getFullPathName(), output.getFullPathName() });
    ASSERT_TRUE (test::succeeds (run)) << run.output;

    const auto written = test::readWav (output);
    ASSERT_TRUE (written.opened);
    const auto levelAt = [&written] (double seconds) { return written.mono[(size_t)(seconds * rate)]; };
    ASSERT_GT (levelAt (0.3), 0.01f);
    EXPECT_NEAR (levelAt (0.7) / levelAt (0.3), 2.0, 0.01);
}

// The renderer opens a file in the mode its mark gives, by the rule the editor and a host's state use: only
// the leading comment lines count.
TEST (OrvellaRender, TheFileMarkChoosesTheMode)
{
    test::PluginTestFolder folder;
    test::writeSineWav (folder.root.getChildFile ("s.wav"), 0.4f, 440.0, (int)rate, rate);
    const auto song = folder.root.getChildFile ("note.mid");
    test::writeSong (song, { { 0.0, 0.5, 72, 100 } });
    const juce::String body = "<group>\n<region> sample=s.wav lokey=60 hikey=72 pitch_keycenter=60\n";

    const auto renderOf = [&] (const juce::String& name, const juce::String& text)
    {
        const auto output = folder.root.getChildFile (name + ".wav");
        const auto run = test::runProgram ({ ORVELLA_RENDER_BINARY, folder.writeText (name + ".sfz", text).getFullPathName(),
                                             song.getFullPathName(), output.getFullPathName() });
        EXPECT_TRUE (test::succeeds (run)) << run.output;
        return test::readWav (output).mono;
    };

    // A file of another player plays alike in both modes; Orvella's own kit plays with the mode's defaults.
    const auto tone = renderOf ("tone", "// Orvella: Tone (standard SFZ)\n" + body);
    const auto drums = renderOf ("drums", "// Orvella: Drums\n" + body);
    ASSERT_NE (tone, drums) << "the two modes must sound apart for this test to tell them";

    EXPECT_EQ (renderOf ("header", "<control>\n// Orvella: Drums\n" + body), tone);
    EXPECT_EQ (renderOf ("unmarked", body), tone);
    EXPECT_EQ (renderOf ("noted", "// from the old kit\n// orvella: drums\n" + body), drums);
}

// The models shipped beside the renderer reach an amplifier that the instrument puts in its master rack.
TEST (OrvellaRender, ShippedAmplifierModelChangesTheSound)
{
    test::PluginTestFolder folder;
    test::writeSineWav (folder.root.getChildFile ("Sine.wav"), 0.5f, 440.0, (int)rate * 2, rate);
    const auto song = folder.root.getChildFile ("note.mid");
    test::writeSong (song, { { 0.1, 0.6, 69 } });
    // Marked as our own file, so that its racks apply rather than the user's mode defaults.
    const juce::String region = "<group>\n<region> sample=Sine.wav lokey=0 hikey=127 pitch_keycenter=69\n";

    std::vector<std::vector<float>> renders;
    for (const auto& global :
         { juce::String ("<global> kelvane_master_fx1=amplifier kelvane_master_fx1_enabled=1\n"), juce::String() })
    {
        const auto sfz = folder.writeText ("Sine.sfz", "// Orvella: Tone\n" + global + region);
        const auto output = folder.root.getChildFile ("out.wav");
        const auto run = test::runProgram (
            { ORVELLA_RENDER_BINARY, sfz.getFullPathName(), song.getFullPathName(), output.getFullPathName() });
        ASSERT_TRUE (test::succeeds (run)) << run.output;
        renders.push_back (test::readWav (output).mono);
    }

    const auto from = (size_t)(0.2 * rate), to = (size_t)(0.5 * rate);
    ASSERT_GE (std::min (renders[0].size(), renders[1].size()), to);
    double difference = 0.0, level = 0.0, amplified = 0.0;
    for (auto i = from; i < to; ++i)
    {
        difference += std::pow ((double)renders[0][i] - renders[1][i], 2.0);
        level += std::pow ((double)renders[1][i], 2.0);
        amplified += std::pow ((double)renders[0][i], 2.0);
    }
    EXPECT_GT (level, 0.0);
    EXPECT_GT (std::sqrt (amplified / (double)(to - from)), 1.0e-3);
    EXPECT_GT (10.0 * std::log10 (difference / level), -20.0);
}

#endif
