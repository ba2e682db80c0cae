#include "UI/SoundEditors/EnvelopeGeometry.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace orvella::ui;

namespace
{
using Handle = EnvelopeCurveHandle;

constexpr int width = 300, height = 200;

EnvelopeShape shapeWith (float decay2, float sustain1 = 0.6f, float sustain2 = 0.3f)
{
    EnvelopeShape shape;
    shape.attack = 0.05f;
    shape.hold = 0.2f;
    shape.decay1 = 0.5f;
    shape.sustain1 = sustain1;
    shape.decay2 = decay2;
    shape.sustain2 = decay2 > 0.0f ? sustain2 : sustain1;
    shape.release = 0.4f;
    return shape;
}

EnvelopeGeometry geometryOf (const EnvelopeShape& shape, float scale = 1.0f)
{
    return computeEnvelopeGeometry (shape, width, height, scale);
}

juce::Point<float> atLevel (const EnvelopeGeometry& g, float nx, float level)
{
    return plotToPixel (g.layout.plot, nx, level);
}
} // namespace

TEST (EnvelopeGeometry, LayoutSplitsGraphAndStrip)
{
    const auto layout = computeEnvelopeLayout (width, height, 1.0f);
    EXPECT_EQ (layout.controls[0], juce::Rectangle<int> (4, 170, 38, 26));
    EXPECT_EQ (layout.controls[1].getX(), 46);
    EXPECT_EQ (layout.controls[6], juce::Rectangle<int> (258, 170, 38, 26)) << "the last control ends the strip";

    // Fields as wide as they need, sharing the spare room, or their share of a strip too narrow for them.
    for (const auto& needs : { std::array<float, 7>{ 30, 30, 34, 26, 34, 26, 30 },
                               std::array<float, 7>{ 60, 60, 70, 50, 70, 50, 60 } })
    {
        const auto weighted = computeEnvelopeLayout (width, height, 1.0f, needs);
        const auto total = std::accumulate (needs.begin(), needs.end(), 0.0f);
        const auto fields = 292.0f - 6.0f * 4.0f;
        for (size_t i = 0; i < 7; ++i)
        {
            const auto expected = total < fields ? needs[i] + (fields - total) / 7.0f : needs[i] * fields / total;
            EXPECT_NEAR ((float)weighted.controls[i].getWidth(), expected, 1.0f) << i;
            if (i > 0)
            {
                EXPECT_EQ (weighted.controls[i].getX(), weighted.controls[i - 1].getRight() + 4) << i;
            }
        }
        EXPECT_EQ (weighted.controls[6].getRight(), 4 + 292);
    }
    EXPECT_EQ (layout.graph, juce::Rectangle<float> (4.0f, 4.0f, 292.0f, 162.0f));
    EXPECT_EQ (layout.plot, juce::Rectangle<float> (10.0f, 10.0f, 280.0f, 150.0f));

    const auto tiny = computeEnvelopeLayout (6, 6, 1.0f);
    EXPECT_FLOAT_EQ (tiny.graph.getHeight(), 0.0f);
    EXPECT_GE (tiny.plot.getWidth(), 0.0f);
    EXPECT_EQ (computeEnvelopeLayout (width, height, 3.0f).controls[0].getX(), 8) << "scale clamps to 2";
}

TEST (EnvelopeGeometry, ControlsMapTimesBothWays)
{
    struct Row
    {
        EnvelopeControl control;
        float bottom, top;
    };
    const Row rows[] = {
        { EnvelopeControl::attack, 0.001f, 10.0f },      { EnvelopeControl::hold, 0.1f, 10.0f },
        { EnvelopeControl::decay1, 0.13333334f, 30.0f }, { EnvelopeControl::decay2, 0.13333334f, 30.0f },
        { EnvelopeControl::release, 0.009f, 10.0f },
    };
    for (const auto& row : rows)
    {
        EXPECT_FLOAT_EQ (envelopeControlToTime (row.control, 0.0f), 0.0f) << "the bottom is exactly 0";
        EXPECT_NEAR (envelopeControlToTime (row.control, 1.0e-7f), row.bottom, row.bottom * 1e-3f);
        EXPECT_NEAR (envelopeControlToTime (row.control, 1.5f), row.top, 1e-3f);
        EXPECT_NEAR (envelopeControlToTime (row.control, envelopeTimeToControl (row.control, 1.3f)), 1.3f, 1e-4f);
        EXPECT_FLOAT_EQ (envelopeTimeToControl (row.control, 100.0f), 1.0f);
        EXPECT_FLOAT_EQ (envelopeTimeToControl (row.control, -1.0f), 0.0f);
    }

    // Typed times: 500 at 200 ms is 0.5 s; at 2 s it is 500 s, kept at 100 s with the control at its top.
    EnvelopeShape shape;
    shape.attack = 0.2f;
    EXPECT_FLOAT_EQ (applyTimeEntry (shape, EnvelopeControl::attack, "500").attack, 0.5f);
    shape.attack = 2.0f;
    const auto typed = applyTimeEntry (shape, EnvelopeControl::attack, "500");
    EXPECT_FLOAT_EQ (typed.attack, 100.0f);
    EXPECT_FLOAT_EQ (envelopeControlValue (typed, EnvelopeControl::attack), 1.0f);
}

TEST (EnvelopeGeometry, SustainsMoveTogetherOnlyWhileTheSecondDecayIsOff)
{
    struct Row
    {
        const char* path;
        std::function<EnvelopeShape (EnvelopeShape)> edit;
    };
    const Row rows[] = {
        { "S1 control", [] (EnvelopeShape s) { return applyControlValue (s, EnvelopeControl::sustain1, 0.8f); } },
        { "S2 control", [] (EnvelopeShape s) { return applyControlValue (s, EnvelopeControl::sustain2, 0.8f); } },
        { "decay-1 point",
          [] (EnvelopeShape s)
          {
              const auto g = geometryOf (s);
              return applyPointDrag (s, g, Handle::decay1Point, atLevel (g, g.axis.decay1X, 0.8f));
          } },
        { "release-start point",
          [] (EnvelopeShape s)
          {
              const auto g = geometryOf (s);
              return applyPointDrag (s, g, Handle::releaseStartPoint, atLevel (g, g.axis.releaseStart, 0.8f));
          } },
    };
    for (const auto& row : rows)
    {
        const auto coupled = sanitiseShape (row.edit (shapeWith (0.0f)));
        EXPECT_NEAR (coupled.sustain1, 0.8f, 1e-4f) << row.path;
        EXPECT_NEAR (coupled.sustain2, 0.8f, 1e-4f) << row.path;

        const auto apart = sanitiseShape (row.edit (shapeWith (1.0f)));
        EXPECT_NE (apart.sustain1, apart.sustain2) << row.path;
    }

    // Resetting D2 to 0 switches the second decay off and sustain2 follows sustain1.
    const auto off = applyControlValue (shapeWith (1.0f), EnvelopeControl::decay2, 0.0f);
    EXPECT_FLOAT_EQ (off.decay2, 0.0f);
    EXPECT_FLOAT_EQ (off.sustain2, off.sustain1);
}

TEST (EnvelopeGeometry, TheDecay2PointSwitchesTheStageOffAtTheStartOfItsSpan)
{
    const auto shape = shapeWith (1.0f);
    const auto g = geometryOf (shape);
    const auto q = decay2OffShare();
    EXPECT_NEAR (q, 0.1497f, 1e-3f);

    struct Row
    {
        float shareOfSpan;
        bool off;
    };
    for (const auto& row : { Row{ 0.0f, true }, Row{ 0.14f, true }, Row{ 0.2f, false }, Row{ 1.0f, false } })
    {
        const auto x = g.axis.decay1X + row.shareOfSpan * g.axis.decayUnit;
        const auto dragged = sanitiseShape (applyPointDrag (shape, g, Handle::decay2Point, atLevel (g, x, 0.9f)));
        EXPECT_EQ (dragged.decay2 <= 0.0f, row.off) << row.shareOfSpan;
        EXPECT_NEAR (dragged.sustain2, row.off ? dragged.sustain1 : 0.9f, 1e-5f) << row.shareOfSpan;
        if (row.off)
        {
            EXPECT_FLOAT_EQ (geometryOf (dragged).alphas[(size_t)Handle::decay2Curve], 0.0f);
        }
    }
}

TEST (EnvelopeGeometry, CurveDragsBendTowardThePointerAndDoubleClicksReset)
{
    struct Row
    {
        Handle handle;
        int pixelsDown;
        float sustain2, expected;
    };
    const Row rows[] = {
        { Handle::attackCurve, 200, 0.3f, 9.0f },  { Handle::attackCurve, -200, 0.3f, -9.0f },
        { Handle::decay1Curve, 200, 0.3f, -9.0f }, { Handle::releaseCurve, -200, 0.3f, 9.0f },
        { Handle::decay2Curve, 200, 0.3f, -9.0f }, // falling second decay
        { Handle::decay2Curve, 200, 0.9f, 9.0f },  // rising second decay
        { Handle::decay1Curve, 30, 0.3f, -3.0f },  // 0.1 per pixel from 0
    };
    for (const auto& row : rows)
    {
        const auto shape = shapeWith (1.0f, 0.6f, row.sustain2);
        EXPECT_NEAR (curveValue (applyCurveDrag (shape, row.handle, 0.0f, row.pixelsDown), row.handle), row.expected,
                     1e-5f)
            << (int)row.handle << " by " << row.pixelsDown;
    }

    auto bent = shapeWith (1.0f);
    bent.attackShape = bent.decay1Shape = bent.decay2Shape = bent.releaseShape = 3.0f;
    EXPECT_FLOAT_EQ (resetCurve (bent, Handle::attackCurve).attackShape, 0.0f);
    EXPECT_FLOAT_EQ (resetCurve (bent, Handle::decay1Curve).decay1Shape, -5.0f);
    EXPECT_FLOAT_EQ (resetCurve (bent, Handle::decay2Curve).decay2Shape, -5.0f);
    EXPECT_FLOAT_EQ (resetCurve (bent, Handle::releaseCurve).releaseShape, -5.0f);
    const auto untouched = resetCurve (bent, Handle::decay1Point);
    EXPECT_FLOAT_EQ (untouched.attackShape, 3.0f);
    EXPECT_FLOAT_EQ (untouched.decay1Shape, 3.0f);
}

TEST (EnvelopeGeometry, HitTestingPrefersTheLowerIdAndSkipsFaintCurveHandles)
{
    EnvelopeGeometry g;
    g.scale = 1.0f;
    for (size_t i = 0; i < 10; ++i)
    {
        g.handles[i] = { 1000.0f + 100.0f * (float)i, 1000.0f };
        g.alphas[i] = 1.0f;
    }
    g.handles[2] = g.handles[3] = { 50.0f, 50.0f };  // two points on top of each other
    g.handles[7] = g.handles[8] = { 200.0f, 50.0f }; // two curve handles on top of each other
    g.handles[6] = { 300.0f, 50.0f };                // a faint curve handle
    g.alphas[6] = 0.05f;
    g.handles[9] = { 400.0f, 50.0f };
    g.handles[5] = { 412.0f, 50.0f }; // a point 12 px right of a curve handle

    struct Row
    {
        juce::Point<float> at;
        Handle expected;
    };
    const Row rows[] = {
        { { 50.0f, 50.0f }, Handle::decay1Point },
        { { 61.0f, 50.0f }, Handle::decay1Point },
        { { 61.5f, 50.0f }, Handle::none },             // points reach 11 px
        { { 212.0f, 50.0f }, Handle::decay1Curve },     // curves reach 13 px
        { { 300.0f, 50.0f }, Handle::none },            // too faint to grab
        { { 406.0f, 50.0f }, Handle::releaseEndPoint }, // equal distance: the lower id
        { { 405.0f, 50.0f }, Handle::releaseCurve },
    };
    for (const auto& row : rows)
        EXPECT_EQ (hitTestHandle (g, row.at), row.expected) << row.at.toString();

    // On a real shape every visible handle is found at its own place.
    const auto real = geometryOf (shapeWith (1.0f));
    EXPECT_EQ (hitTestHandle (real, real.handles[(size_t)Handle::releaseEndPoint]), Handle::releaseEndPoint);
    EXPECT_EQ (hitTestHandle (real, real.handles[(size_t)Handle::attackPoint]), Handle::attackPoint);
}

TEST (EnvelopeGeometry, SanitisingClampsAndCouples)
{
    EnvelopeShape wild;
    wild.attack = 500.0f;
    wild.hold = -2.0f;
    wild.attackShape = 20.0f;
    wild.releaseShape = std::numeric_limits<float>::quiet_NaN();
    wild.sustain1 = 1.7f;
    wild.decay2 = 0.0f;
    wild.sustain2 = 0.2f;
    const auto clean = sanitiseShape (wild);
    EXPECT_FLOAT_EQ (clean.attack, 100.0f);
    EXPECT_FLOAT_EQ (clean.hold, 0.0f);
    EXPECT_FLOAT_EQ (clean.attackShape, 9.0f);
    EXPECT_FLOAT_EQ (clean.releaseShape, 0.0f);
    EXPECT_FLOAT_EQ (clean.sustain1, 1.0f);
    EXPECT_FLOAT_EQ (clean.sustain2, 1.0f);
}
