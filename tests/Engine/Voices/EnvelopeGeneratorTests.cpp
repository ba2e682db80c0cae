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
} // namespace orvella::engine::voices
