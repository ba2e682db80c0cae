#include "UI/SoundEditors/SoundEditorTexts.h"

#include <gtest/gtest.h>

using namespace orvella::ui;

TEST (SoundEditorTexts, ValuesReadAsTheEditorsShowThem)
{
    struct Row
    {
        juce::String shown, expected;
    };
    const Row rows[] = {
        { timeToText (0.0), "0ms" },
        { timeToText (-1.0), "0ms" },
        { timeToText (0.0004), "0ms" },
        { timeToText (0.25), "250ms" },
        { timeToText (0.9994), "999ms" },
        { timeToText (1.0), "1.0s" },
        { timeToText (2.5), "2.5s" },
        { timeToText (9.94), "9.9s" },
        { timeToText (10.0), "10s" },
        { timeToText (12.4), "12s" },
        { timeToText (100.0), "100s" },
        { volumeToText (-120.0), "-inf dB" },
        { volumeToText (-130.0), "-inf dB" },
        { volumeToText (-6.0), "-6.0 dB" },
        { volumeToText (-0.01), "0.0 dB" },
        { volumeToText (6.0), "6.0 dB" },
        { panToText (0.0), "C" },
        { panToText (-0.49), "C" },
        { panToText (-0.5), "1% L" },
        { panToText (-50.0), "50% L" },
        { panToText (100.0), "100% R" },
        { cutoffToText (20.0), "20 Hz" },
        { cutoffToText (999.4), "999 Hz" },
        { cutoffToText (1000.0), "1.0 kHz" },
        { cutoffToText (2500.0), "2.5 kHz" },
        { cutoffToText (20000.0), "20.0 kHz" },
        { resonanceToText (5.0), "5.00 Q" },
        { pitchTrackToText (0.0), "Fixed" },
        { pitchTrackToText (0.5), "Normal" },
        { pitchTrackToText (0.25), "50" },
        { pitchTrackToText (2.0), "200" },
        { percentToText (0.75), "75%" },
        { percentToText (1.5), "100%" },
        { curveValueToText (-5.0), "-5.0" },
        { curveValueToText (-0.00001), "0.0" },
        { curveValueToText (12.0), "9.0" },
        { matrixDepthToText (0.5), "0%" },
        { matrixDepthToText (0.25), "-50%" },
        { matrixDepthToText (1.0), "100%" },
        { matrixDepthToText (1.7), "100%" },
        { matrixDepthToText (0.0), "-100%" },
        { formatLfoRate (0.05f), "0.05Hz" },
        { formatLfoRate (5.0f), "5.0Hz" },
        { formatLfoRate (9.96f), "10.0Hz" },
        { formatLfoRate (12.4f), "12Hz" },
        { formatLfoRate (50.0f), "20Hz" },
        { formatLfoRate (0.0f), "0.01Hz" },
        { formatLfoTime (0.25f), "250ms" },
        { formatLfoTime (10.0f), "10s" },
    };
    for (const auto& row : rows)
        EXPECT_EQ (row.shown, row.expected);
}

TEST (SoundEditorTexts, TypedTimesDependOnTheirUnitAndTheCurrentValue)
{
    struct Row
    {
        const char* text;
        double current, expected;
    };
    const Row rows[] = {
        { "250", 0.1, 0.25 }, // below 1 s a bare number is milliseconds
        { "2", 1.5, 2.0 },    // from 1 s on it is seconds
        { "2", 0.5, 0.002 },     { "2s", 0.5, 2.0 },    { "300ms", 5.0, 0.3 },
        { " 1.5 S ", 0.0, 1.5 }, { "500", 2.0, 500.0 }, // not clamped here; the envelope clamps to 100 s
        { "abc", 0.5, 0.0 },
    };
    for (const auto& row : rows)
        EXPECT_DOUBLE_EQ (parseTimeEntry (row.text, row.current), row.expected) << row.text << " at " << row.current;

    EXPECT_DOUBLE_EQ (parseDelayText ("  ", 0.7), 0.7);
    EXPECT_DOUBLE_EQ (parseDelayText ("250", 0.1), 0.25);
}

TEST (SoundEditorTexts, TypedCutoffSemitonesAndPitchTrack)
{
    struct Row
    {
        double got, expected;
        const char* what;
    };
    const Row rows[] = {
        { parseCutoffText ("2.5", 1000.0), 2500.0, "bare number at 1 kHz is kHz" },
        { parseCutoffText ("2.5", 999.0), 2.5, "bare number below 1 kHz is Hz" },
        { parseCutoffText ("2.5 kHz", 100.0), 2500.0, "khz" },
        { parseCutoffText ("3k", 100.0), 3000.0, "trailing k" },
        { parseCutoffText ("440 Hz", 5000.0), 440.0, "hz" },
        { parseCutoffText ("", 5000.0), 5000.0, "empty keeps" },
        { parseSemitoneText ("1oct", 0.0), 12.0, "octaves" },
        { parseSemitoneText ("-1 okt", 0.0), -12.0, "okt" },
        { parseSemitoneText ("150", 0.0), 1.5, "above 120 is cents" },
        { parseSemitoneText ("120", 0.0), 120.0, "120 stays semitones" },
        { parseSemitoneText ("-30c", 0.0), -0.3, "trailing c" },
        { parseSemitoneText ("50 cents", 0.0), 0.5, "cents" },
        { parseSemitoneText ("7", 0.0), 7.0, "semitones" },
        { parseSemitoneText (" ", 3.0), 3.0, "empty keeps" },
        { *parsePitchTrackText ("normal"), 0.5, "normal" },
        { *parsePitchTrackText ("Fixed"), 0.0, "fixed" },
        { *parsePitchTrackText ("250"), 1.0, "clamped to 200 cents" },
        { *parsePitchTrackText ("50 c/key"), 0.25, "units stripped" },
        { *parsePitchTrackText ("150 cents per note"), 0.75, "long units stripped" },
    };
    for (const auto& row : rows)
        EXPECT_NEAR (row.got, row.expected, 1e-9) << row.what;
    EXPECT_FALSE (parsePitchTrackText ("  ").has_value());
    EXPECT_EQ (pitchTrackCents (0.4999), 100);
}

TEST (SoundEditorTexts, TypedLevelsDepthsCurvesAndLfoValues)
{
    struct Row
    {
        std::optional<double> got, expected;
        const char* what;
    };
    const Row rows[] = {
        { parsePercentEntry ("50"), 0.5, "number above 1 is percent" },
        { parsePercentEntry ("50%"), 0.5, "percent sign" },
        { parsePercentEntry ("0.5"), 0.5, "fraction" },
        { parsePercentEntry ("1"), 1.0, "1 is full" },
        { parsePercentEntry ("0.5%"), 0.005, "percent sign divides small numbers" },
        { parsePercentEntry ("250"), 1.0, "clamped" },
        { parsePercentEntry (" "), std::nullopt, "empty" },
        { parseMatrixDepthEntry ("150"), 1.0, "clamped to 100 %" },
        { parseMatrixDepthEntry ("-30"), 0.35, "negative depth" },
        { parseMatrixDepthEntry ("0"), 0.5, "no modulation" },
        { parseMatrixDepthEntry (""), std::nullopt, "empty" },
        { parseCurveEntry ("-12"), -9.0, "clamped curve" },
        { parseCurveEntry ("x"), 0.0, "no number reads 0" },
        { parseCurveEntry (""), std::nullopt, "empty" },
    };
    for (const auto& row : rows)
    {
        ASSERT_EQ (row.got.has_value(), row.expected.has_value()) << row.what;
        if (row.got)
        {
            EXPECT_NEAR (*row.got, *row.expected, 1e-9) << row.what;
        }
    }

    EXPECT_NEAR (lfoNormalisedToRate (0.0f), 0.01f, 1e-6f);
    EXPECT_NEAR (lfoNormalisedToRate (1.0f), 20.0f, 1e-4f);
    EXPECT_NEAR (lfoNormalisedToRate (lfoRateToNormalised (5.0f)), 5.0f, 1e-4f);
    EXPECT_FLOAT_EQ (lfoRateToNormalised (50.0f), 1.0f);
    EXPECT_FLOAT_EQ (lfoNormalisedToTime (0.0f), 0.0f);
    EXPECT_NEAR (lfoNormalisedToTime (1e-6f), 0.001f, 1e-6f);
    EXPECT_NEAR (lfoNormalisedToTime (2.0f), 10.0f, 1e-4f);
    EXPECT_FLOAT_EQ (lfoTimeToNormalised (0.0005f), 0.0f);
    EXPECT_NEAR (*parseLfoRate ("5 hz"), lfoRateToNormalised (5.0f), 1e-6f);
    EXPECT_NEAR (*parseLfoTime ("2", false), lfoTimeToNormalised (0.002f), 1e-6f);
    EXPECT_NEAR (*parseLfoTime ("2", true), lfoTimeToNormalised (2.0f), 1e-6f);
    EXPECT_NEAR (*parseLfoTime ("250ms", true), lfoTimeToNormalised (0.25f), 1e-6f);
    EXPECT_FALSE (parseLfoRate (" ").has_value());
    EXPECT_FALSE (parseLfoTime ("", true).has_value());
}
