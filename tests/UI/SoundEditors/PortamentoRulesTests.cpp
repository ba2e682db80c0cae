#include "UI/SoundEditors/PortamentoRules.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace orvella;
using namespace orvella::ui;

TEST (PortamentoRules, StateClamps)
{
    struct Case
    {
        const char* what;
        std::function<void (PortamentoControlState&)> set;
        std::function<double (const PortamentoControlState&)> get;
        double expected;
    };
    const std::vector<Case> cases = {
        { "time 0.5 is mono", [] (auto& s) { s.timeMs = 0.5f; }, [] (auto& s) { return s.timeMs; }, 0.001f },
        { "time 0.00005 stays", [] (auto& s) { s.timeMs = 0.00005f; }, [] (auto& s) { return s.timeMs; }, 0.00005f },
        { "time 600", [] (auto& s) { s.timeMs = 600.0f; }, [] (auto& s) { return s.timeMs; }, 500.0f },
        { "time NaN", [] (auto& s) { s.timeMs = NAN; }, [] (auto& s) { return s.timeMs; }, 0.0f },
        { "limit 30", [] (auto& s) { s.limit = 30; }, [] (auto& s) { return s.limit; }, 127 },
        { "limit 24", [] (auto& s) { s.limit = 24; }, [] (auto& s) { return s.limit; }, 127 },
        { "limit 23", [] (auto& s) { s.limit = 23; }, [] (auto& s) { return s.limit; }, 23 },
        { "limit 0", [] (auto& s) { s.limit = 0; }, [] (auto& s) { return s.limit; }, 1 },
        { "velocity 5", [] (auto& s) { s.velocitySource = 5; }, [] (auto& s) { return s.velocitySource; }, 3 },
        { "type 0", [] (auto& s) { s.type = 0; }, [] (auto& s) { return s.type; }, 1 },
        { "mode 7", [] (auto& s) { s.mode = 7; }, [] (auto& s) { return s.mode; }, 2 },
        { "curve -300", [] (auto& s) { s.curve = -300.0f; }, [] (auto& s) { return s.curve; }, -100.0f },
        { "depth 101", [] (auto& s) { s.velocityToTime = 101.0f; }, [] (auto& s) { return s.velocityToTime; }, 100.0f },
        { "reference 7.25", [] (auto& s) { s.referenceMs = 7.25f; }, [] (auto& s) { return s.referenceMs; }, 7.3f },
        { "reference 1234.4", [] (auto& s) { s.referenceMs = 1234.4f; }, [] (auto& s) { return s.referenceMs; },
          1234.0f },
        { "reference 9000", [] (auto& s) { s.referenceMs = 9000.0f; }, [] (auto& s) { return s.referenceMs; },
          5000.0f },
        { "reference 0", [] (auto& s) { s.referenceMs = 0.0f; }, [] (auto& s) { return s.referenceMs; }, 0.1f },
    };
    for (const auto& c : cases)
    {
        PortamentoControlState s;
        c.set (s);
        EXPECT_FLOAT_EQ ((float)c.get (clampPortamentoState (s)), (float)c.expected) << c.what;
    }
}

TEST (PortamentoRules, ReferencePoint)
{
    EXPECT_EQ (formatReferenceMs (0.0f), "0.1 ms");
    EXPECT_EQ (formatReferenceMs (5.5f), "5.5 ms");
    EXPECT_EQ (formatReferenceMs (120.2f), "120 ms");
    EXPECT_FLOAT_EQ (normalisedToReferenceMs (0.0f), 0.1f);
    EXPECT_FLOAT_EQ (normalisedToReferenceMs (1.0f), 5000.0f);
    EXPECT_FLOAT_EQ (normalisedToReferenceMs (2.0f), 5000.0f);
    for (float ms : { 0.1f, 3.4f, 55.0f, 1234.0f, 5000.0f })
        EXPECT_FLOAT_EQ (normalisedToReferenceMs (referenceMsToNormalised (ms)), ms) << ms;
}

TEST (PortamentoRules, KnobTexts)
{
    EXPECT_EQ (portamentoTimeKnobText (0.0), "Off");
    EXPECT_EQ (portamentoTimeKnobText (1.0), "Mono");
    EXPECT_EQ (portamentoTimeKnobText (501.0), "500 ms");
    EXPECT_EQ (portamentoCurveText (0.04), "Linear");
    EXPECT_EQ (portamentoCurveText (-12.34), "-12.3");
    EXPECT_EQ (portamentoVelocityTimeText (0.0), "0.0%");
    EXPECT_EQ (portamentoVelocityTimeText (25.0), "+25.0%");
    EXPECT_EQ (portamentoVelocityTimeText (-25.0), "-25.0%");
    EXPECT_EQ (portamentoLimitKnobText (24.0), "All");
    EXPECT_EQ (portamentoLimitKnobText (23.0), "23 st");
    EXPECT_EQ (portamentoLimitFromKnob (24.0), 127);
    EXPECT_EQ (portamentoLimitFromKnob (23.0), 23);
}

TEST (PortamentoRules, TypedTexts)
{
    struct Case
    {
        const char* typed;
        double time, curve, limit;
    };
    const std::vector<Case> cases = {
        { "Off", 0, 0, 0 },     { " mono ", 1, 0, 0 },        { "0", 1, 0, 0 },
        { "0.4", 1, 0.4, 0.4 }, { "250", 251, 250, 250 },     { "linear", 1, 0, 0 },
        { "ALL", 1, 0, 24 },    { "-12.5", 1, -12.5, -12.5 }, { "12 st", 13, 12, 12 },
    };
    for (const auto& c : cases)
    {
        EXPECT_DOUBLE_EQ (parsePortamentoTimeKnob (c.typed), c.time) << c.typed;
        EXPECT_DOUBLE_EQ (parsePortamentoCurve (c.typed), c.curve) << c.typed;
        EXPECT_DOUBLE_EQ (parsePortamentoLimitKnob (c.typed), c.limit) << c.typed;
    }
    EXPECT_FLOAT_EQ (portamentoTimeFromKnob (0.4), 0.0f);
    EXPECT_FLOAT_EQ (portamentoTimeFromKnob (1.0), 0.001f);
    EXPECT_FLOAT_EQ (portamentoTimeFromKnob (251.0), 250.0f);
    EXPECT_DOUBLE_EQ (portamentoTimeToKnob (0.00005f), 0.0);
    EXPECT_DOUBLE_EQ (portamentoTimeToKnob (0.001f), 1.0);
    EXPECT_DOUBLE_EQ (portamentoTimeToKnob (500.0f), 501.0);
}

TEST (PortamentoRules, MarkerTexts)
{
    struct Case
    {
        int mode;
        float time;
        int interval;
        const char* text;
    };
    const std::vector<Case> cases = {
        { 1, 120.0f, 24, "120 ms" }, { 2, 120.0f, 6, "60 ms" },   { 2, 120.0f, 12, "120 ms" },
        { 2, 120.0f, 24, "240 ms" }, { 2, 250.0f, 24, "500 ms" }, { 1, 0.0f, 24, "Off" },
        { 2, 0.001f, 6, "Mono" },    { 2, 25.0f, 6, "12.5 ms" },  { 1, 600.0f, 24, "500 ms" },
    };
    for (const auto& c : cases)
    {
        PortamentoControlState s;
        s.mode = c.mode;
        s.timeMs = c.time;
        EXPECT_EQ (portamentoMarkerText (s, c.interval), c.text) << c.mode << " " << c.time << " " << c.interval;
    }
}

TEST (PortamentoRules, CurveThroughPoint)
{
    EXPECT_NEAR (curveThroughPlotPoint (0.3f, 0.3f), 0.0f, 1e-4f) << "the diagonal is linear";
    EXPECT_GT (curveThroughPlotPoint (0.7f, 0.3f), 0.0f) << "lower right starts slowly";
    EXPECT_LT (curveThroughPlotPoint (0.3f, 0.7f), 0.0f);
    EXPECT_FLOAT_EQ (curveThroughPlotPoint (0.99f, 0.0f), 100.0f);
    EXPECT_FLOAT_EQ (curveThroughPlotPoint (-1.0f, 2.0f), -100.0f);
}
