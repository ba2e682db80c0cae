#include "UI/MainView/GlobalControlValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace orvella::ui;

namespace
{
constexpr auto notANumber = std::numeric_limits<float>::quiet_NaN();

::testing::AssertionResult parsesTo (const std::optional<float>& actual, std::optional<float> expected)
{
    if (actual.has_value() != expected.has_value())
        return ::testing::AssertionFailure() << (actual ? "a value" : "no value") << " where "
                                             << (expected ? "a value" : "no value") << " was wanted";
    if (actual && std::abs (*actual - *expected) > 1.0e-6f)
        return ::testing::AssertionFailure() << *actual << " where " << *expected << " was wanted";
    if (actual && !std::isfinite (*actual))
        return ::testing::AssertionFailure() << "a value that is not a number";
    return ::testing::AssertionSuccess();
}
} // namespace

TEST (GlobalControlValues, ValuesMeanDecibelsPanAndSemitones)
{
    EXPECT_NEAR (volumeDbOfValue (volumeZeroDbValue), 0.0, 1.0e-5);
    EXPECT_DOUBLE_EQ (volumeDbOfValue (1.0f), 6.0);
    EXPECT_DOUBLE_EQ (volumeDbOfValue (0.0f), -96.0);
    EXPECT_DOUBLE_EQ (volumeDbOfValue (notANumber), -96.0);
    EXPECT_DOUBLE_EQ (panOfValue (0.25f), -50.0);
    EXPECT_DOUBLE_EQ (panOfValue (1.5f), 100.0);

    const std::pair<float, int> bends[] = { { 0.5f, 6 },  { 0.04f, 0 },      { 1.0f, 12 },
                                            { 2.0f, 12 }, { notANumber, 0 }, { pitchBendStartValue, 2 },
                                            { -1.0f, 0 }, { 0.0417f, 1 } };
    for (const auto& [value, semitones] : bends)
        EXPECT_EQ (pitchBendSemitonesOfValue (value), semitones) << value;

    EXPECT_FLOAT_EQ (valueOfVolumeDb (-6.0), 90.0f / 102.0f);
    EXPECT_FLOAT_EQ (valueOfVolumeDb (40.0), 1.0f);
    EXPECT_FLOAT_EQ (valueOfPan (-300.0), 0.0f);
    EXPECT_FLOAT_EQ (valueOfPitchBendSemitones (24.0), 1.0f);
    EXPECT_FLOAT_EQ (valueOfPitchBendSemitones (std::nan ("")), 0.0f);
}

TEST (GlobalControlValues, ShownTexts)
{
    const std::pair<double, const char*> volumes[] = {
        { volumeDbOfValue (0.0f), "-inf" },
        { volumeDbOfValue (volumeZeroDbValue), "0.0dB" },
        { volumeDbOfValue (1.0f), "6.0dB" },
        { -95.9, "-inf" },
        { -95.8, "-95.8dB" },
        { -120.0, "-inf" },
        { 12.0, "6.0dB" },
        { -6.04, "-6.0dB" },
        { -0.01, "0.0dB" },
        { std::nan (""), "-inf" },
    };
    for (const auto& [db, text] : volumes)
        EXPECT_EQ (formatVolumeText (db), text) << db;

    const std::pair<double, const char*> pans[] = {
        { panOfValue (0.5f), "C" },
        { panOfValue (0.25f), "50L" },
        { panOfValue (1.0f), "100R" },
        { 0.49, "C" },
        { -0.5, "1L" },
        { 150.0, "100R" },
        { std::nan (""), "C" },
        { 30.4, "30R" },
    };
    for (const auto& [pan, text] : pans)
        EXPECT_EQ (formatPanText (pan), text) << pan;

    struct Bend
    {
        float value;
        const char *down, *up, *downEdit, *upEdit;
    };
    const Bend bends[] = { { 0.0f, "0st", "0st", "0", "0" },
                           { 1.0f, "-12st", "12st", "-12", "12" },
                           { pitchBendStartValue, "-2st", "2st", "-2", "2" } };
    for (const auto& b : bends)
    {
        EXPECT_EQ (formatPitchBendText (b.value, true), b.down);
        EXPECT_EQ (formatPitchBendText (b.value, false), b.up);
        EXPECT_EQ (formatPitchBendEditText (b.value, true), b.downEdit);
        EXPECT_EQ (formatPitchBendEditText (b.value, false), b.upEdit);
    }
}

TEST (GlobalControlValues, TypedTexts)
{
    const std::optional<float> none;
    const std::pair<const char*, std::optional<float>> volumes[] = {
        { "-6 dB", 90.0f / 102.0f },
        { "-6", 90.0f / 102.0f },
        { "-6DB", 90.0f / 102.0f },
        { "-INF", 0.0f },
        { "inf", 0.0f },
        { "0dB", volumeZeroDbValue },
        { "12", 1.0f },
        { "-200", 0.0f },
        { "", none },
        { "   ", none }, // blanks leave the value alone, not silence
        { "nan", none },
        { "NaN dB", none },
        { "1e999", none },
    };
    for (const auto& [text, expected] : volumes)
        EXPECT_TRUE (parsesTo (parseVolumeText (text), expected)) << text;

    const std::pair<const char*, std::optional<float>> pans[] = {
        { "30l", 0.35f },  { "L30", 0.35f },   { "-30", 0.35f },   { "30R", 0.65f }, { "R 30", 0.65f },
        { "30", 0.65f },   { "centre", 0.5f }, { "Center", 0.5f }, { " c ", 0.5f },  { "50%", 0.75f },
        { "LR30", 0.35f }, { "200R", 1.0f },   { "L", 0.5f },      { "", none },     { "  ", none },
        { "nan", none },   { "NaNL", none },   { "-1e999", none },
    };
    for (const auto& [text, expected] : pans)
        EXPECT_TRUE (parsesTo (parsePanText (text), expected)) << text;

    const std::pair<const char*, std::optional<float>> bends[] = {
        { "-3", 0.25f },         { "15", 1.0f }, { "abc", 0.0f }, { "7.9", 7.0f / 12.0f }, { "+5st", 5.0f / 12.0f },
        { " 4 ", 4.0f / 12.0f }, { "", none },   { "   ", none }, { "nan", none },         { "inf", none },
    };
    for (const auto& [text, expected] : bends)
        EXPECT_TRUE (parsesTo (parsePitchBendText (text), expected)) << text;
}

TEST (GlobalControlValues, MidiVolumeAndPanControllers)
{
    EXPECT_DOUBLE_EQ (volumeDbOfValue (volumeValueOfController (127)), 6.0);
    EXPECT_EQ (formatVolumeText (volumeDbOfValue (volumeValueOfController (0))), "-inf");
    EXPECT_FLOAT_EQ (volumeValueOfController (400), 1.0f);

    const std::pair<int, double> pans[] = { { 0, -100.0 },  { 64, 0.0 },    { 127, 100.0 },      { 32, -50.0 },
                                            { 200, 100.0 }, { -5, -100.0 }, { 65, 100.0 / 63.0 } };
    for (const auto& [value, pan] : pans)
        EXPECT_DOUBLE_EQ (panOfController (value), pan) << value;
}
