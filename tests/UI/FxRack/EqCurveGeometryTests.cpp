#include <gtest/gtest.h>

#include "FX/EqualiserCurve.h"
#include "UI/FxRack/EqCurveGeometry.h"

#include <cmath>

using namespace orvella;
using namespace orvella::ui;

namespace
{
fx::EqSettings defaults()
{
    return fx::eqSettingsFromParameters (fx::getDefaultEffectParameters (fx::EffectType::equaliser));
}
} // namespace

TEST (EqCurveGeometry, EdgesAreTheEndsOfTheAxes)
{
    const int width = 601, height = 201;
    const auto [leftFrequency, topGain] = eqDragTarget ({ -50.0f, -50.0f }, width, height);
    EXPECT_EQ (leftFrequency, 20.0f);
    EXPECT_EQ (topGain, 24.0f);

    const auto [rightFrequency, bottomGain] = eqDragTarget ({ 600.0f, 200.0f }, width, height);
    EXPECT_NEAR (rightFrequency, 20000.0f, 0.01f);
    EXPECT_EQ (bottomGain, -24.0f);

    const auto [midFrequency, midGain] = eqDragTarget ({ 300.0f, 100.0f }, width, height);
    EXPECT_NEAR (midFrequency, 20.0f * std::sqrt (1000.0f), 0.01f);
    EXPECT_NEAR (midGain, 0.0f, 1e-5f);

    // The OUT box dragged up by the full height from 0 dB: +24, however far beyond.
    EXPECT_EQ (eqOutputDragGain (0.0f, 200.0f, 0.0f, height), 24.0f);
    EXPECT_EQ (eqOutputDragGain (0.0f, 200.0f, -400.0f, height), 24.0f);
    EXPECT_NEAR (eqOutputDragGain (0.0f, 100.0f, 150.0f, height), -12.0f, 1e-5f);
}

TEST (EqCurveGeometry, HitTestGrabsWithinThirteenScaledPixelsAndPrefersTheLaterBand)
{
    for (const float scale : { 0.5f, 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        auto settings = defaults();
        const auto centre = eqBandPosition (settings.bands[2], 800, 300);
        const float radius = 13.0f * scale;
        EXPECT_EQ (findEqBandAt (settings, centre.translated (0.0f, radius), 800, 300, scale), 2);
        EXPECT_EQ (findEqBandAt (settings, centre.translated (0.0f, radius + 1.0f), 800, 300, scale), -1);

        // Two handles on one point: the higher band.
        settings.bands[4] = settings.bands[2];
        EXPECT_EQ (findEqBandAt (settings, centre, 800, 300, scale), 4);
        // Equally far from both of two different points: the higher band.
        settings.bands[4].gainDb = settings.bands[2].gainDb - 1.0f;
        const auto other = eqBandPosition (settings.bands[4], 800, 300);
        EXPECT_EQ (findEqBandAt (settings, (centre + other) / 2.0f, 800, 300, scale), 4);
    }

    auto off = defaults();
    off.bands[0].on = false;
    EXPECT_EQ (findEqBandAt (off, eqBandPosition (off.bands[0], 800, 300), 800, 300, 1.0f), 0);
}

TEST (EqCurveGeometry, FrequencyAndGainTexts)
{
    const std::tuple<double, bool, const char*> frequencies[] = {
        { 20.0, true, "20" },   { 80.0, false, "80Hz" },       { 999.4, false, "999Hz" },
        { 1000.0, true, "1k" }, { 1250.0, false, "1.25kHz" },  { 1250.0, true, "1.25kHz" },
        { 2040.0, true, "2k" }, { 12500.0, false, "12.5kHz" }, { 20000.0, true, "20k" },
    };
    for (const auto& [f, compact, text] : frequencies)
        EXPECT_EQ (formatEqFrequency (f, compact), text) << f;

    const std::pair<double, const char*> gains[] = {
        { 0.0, "0.0dB" }, { 3.5, "+3.5dB" }, { -6.0, "-6.0dB" }, { -0.04, "0.0dB" }, { 24.0, "+24.0dB" }
    };
    for (const auto& [g, text] : gains)
        EXPECT_EQ (formatEqGain (g), text) << g;

    fx::EqBandSettings band{ true, 1250.0f, 3.5f, 0.63f };
    EXPECT_EQ (formatEqReadout (band), "1.25kHz  +3.5dB  Q 0.63");
}

TEST (EqCurveGeometry, BandEditorTextsAreStrict)
{
    const std::tuple<EqField, const char*, std::optional<double>> cases[] = {
        { EqField::frequency, "1.5k", 1500.0 },
        { EqField::frequency, "1.5 kHz", 1500.0 },
        { EqField::frequency, "1500", 1500.0 }, // the prefilled text committed as it is
        { EqField::frequency, "1500hz", 1500.0 },
        { EqField::frequency, "5", 20.0 },
        { EqField::frequency, "abc", std::nullopt },
        { EqField::frequency, "1e3", std::nullopt },
        { EqField::frequency, "k", std::nullopt },
        { EqField::frequency, "1.2.3", std::nullopt },
        { EqField::gain, "3 dB", 3.0 },
        { EqField::gain, "+3", 3.0 },
        { EqField::gain, "-6.5dB", -6.5 },
        { EqField::gain, "99", 24.0 },
        { EqField::gain, "--3", std::nullopt },
        { EqField::gain, "", std::nullopt },
        { EqField::q, "0.63", 0.63 },
        { EqField::q, "50", 10.0 },
        { EqField::q, "1e3", std::nullopt },
    };
    for (const auto& [field, text, expected] : cases)
    {
        const auto position = parseEqFieldText (field, text);
        ASSERT_EQ (position.has_value(), expected.has_value()) << text;
        if (position)
        {
            EXPECT_NEAR (eqFieldValue (field, *position), *expected, 1.0 + 1e-9) << text;
        }
    }

    // Whole hertz, tenths of a dB, hundredths of Q.
    EXPECT_EQ (eqFieldValue (EqField::frequency, *parseEqFieldText (EqField::frequency, "1.5k")), 1500.0);
    EXPECT_EQ (eqFieldValue (EqField::gain, *parseEqFieldText (EqField::gain, "3 dB")), 3.0);
    EXPECT_EQ (eqFieldEditText (EqField::frequency, eqFieldProportion (EqField::frequency, 1500.0)), "1500");
    EXPECT_EQ (eqFieldEditText (EqField::gain, 0.5f), "0.0");
    EXPECT_EQ (eqFieldEditText (EqField::q, (float)(std::log (3.15) / std::log (50.0))), "0.63");
}

TEST (EqCurveGeometry, ReadoutStaysTwoPixelsInside)
{
    const auto nearTopRight = eqReadoutBounds ({ 590.0f, 5.0f }, 24, 600, 200, 1.0f);
    EXPECT_EQ (nearTopRight.getY(), 2.0f);
    EXPECT_EQ (nearTopRight.getRight(), 598.0f);

    const auto nearBottom = eqReadoutBounds ({ 100.0f, 400.0f }, 24, 600, 200, 1.0f);
    EXPECT_EQ (nearBottom.getBottom(), 198.0f);
    EXPECT_EQ (nearBottom.getX(), 110.0f);
    EXPECT_EQ (nearBottom.getWidth(), 24 * 6.5f);
}

TEST (EqCurveGeometry, CurveFollowsTheSharedResponseAndClipsAtTheEdges)
{
    auto settings = defaults();
    settings.bands[2].gainDb = 12.0f;
    settings.bands[3].gainDb = 20.0f;
    settings.bands[3].frequencyHz = 600.0f;
    settings.bands[5].on = false;

    const int width = 241, height = 97;
    const auto points = computeEqCurvePoints (settings, width, height);
    ASSERT_EQ ((int)points.size(), numEqCurvePoints);
    EXPECT_EQ (points.front().x, 0.0f);
    EXPECT_EQ (points.back().x, 240.0f);
    for (int k = 0; k < numEqCurvePoints; ++k)
    {
        const auto level = fx::getEqualiserCurveLevelDb (settings, proportionToFrequency (k / 240.0));
        const auto expectedY = 96.0 - gainToProportion (level) * 96.0;
        EXPECT_NEAR (points[(size_t)k].y, expectedY, 1e-3) << k;
        EXPECT_GE (points[(size_t)k].y, 0.0f); // +32 dB at the overlap is drawn at the top edge
    }
}
