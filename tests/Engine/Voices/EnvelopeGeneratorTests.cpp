#include "Engine/Voices/EnvelopeGenerator.h"

#include <gtest/gtest.h>

namespace orvella::engine::voices
{
TEST (EnvelopeGenerator, SecondDecayRunsOnlyWhenItHasATime)
{
    struct Case
    {
        double decay2, sustain2, expectedHeld;
    };
    for (const auto& c : { Case{ 0.0, 0.2, 0.5 }, Case{ 0.1, 0.2, 0.2 } })
    {
        EnvelopeGenerator::Parameters p;
        p.decay1 = 0.1;
        p.sustain1 = 0.5;
        p.decay2 = c.decay2;
        p.sustain2 = c.sustain2;
        EnvelopeGenerator e;
        e.start (p, 1000.0);
        EXPECT_NEAR (e.advance (100), 0.5, 1e-9) << c.decay2; // decay 1 done
        EXPECT_NEAR (e.advance (100), c.expectedHeld, 1e-9) << c.decay2;
        EXPECT_NEAR (e.advance (1000), c.expectedHeld, 1e-9) << c.decay2;
        EXPECT_EQ (e.getStage(), EnvelopeGenerator::Stage::sustain);
    }
}

TEST (EnvelopeGenerator, CurvedStagesFollowTheSharedCurveAndReleaseFromTheCurrentLevel)
{
    EnvelopeGenerator::Parameters p;
    p.attack = 0.1;
    p.attackShape = 3.0;
    p.release = 0.2;
    p.releaseShape = -4.0;
    EnvelopeGenerator e;
    e.start (p, 1000.0);
    EXPECT_NEAR (e.advance (50), dsp::shapeCurve (0.5, 3.0), 1e-9);
    e.release();
    const auto from = e.getValue();
    EXPECT_NEAR (e.advance (100), from * (1.0 - dsp::shapeCurve (0.5, -4.0)), 1e-9);
    e.advance (101);
    EXPECT_TRUE (e.isDone());
    EXPECT_EQ (e.advance (10), 0.0);

    // Hostile times and levels are made finite.
    p.attack = std::numeric_limits<double>::quiet_NaN();
    p.sustain1 = std::numeric_limits<double>::infinity();
    e.start (p, 1000.0);
    EXPECT_TRUE (std::isfinite (e.advance (10)));
}
TEST (EnvelopeGenerator, EveryControlPointOfALongStageMatchesTheSharedCurve)
{
    // The curve is carried from point to point; it must not drift from the shared curve, also
    // when the step changes inside a stage.
    EnvelopeGenerator::Parameters p;
    p.decay1 = 20.0;
    p.decay1Shape = -9.0;
    p.sustain1 = 0.0;
    EnvelopeGenerator e;
    e.start (p, 48000.0);
    const auto length = 20.0 * 48000.0;
    double elapsed = 0.0, worst = 0.0;
    for (int i = 0; elapsed + 64.0 < length; ++i)
    {
        const auto n = i == 1000 ? 7 : 32;
        elapsed += n;
        const auto expected = 1.0 - dsp::shapeCurve (elapsed / length, -9.0);
        worst = std::max (worst, std::abs (e.advance (n) - expected));
    }
    EXPECT_LT (worst, 1e-9);
}
} // namespace orvella::engine::voices
