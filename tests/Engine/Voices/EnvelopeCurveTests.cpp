#include "Engine/Voices/EnvelopeCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST (EnvelopeCurve, ShapeCurve)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const auto curve = [] (double x, double k) { return std::expm1 (k * x) / std::expm1 (k); };

    struct Case { double x, shape, expected; };
    for (const auto& c : { Case { 0.25, 0.0, 0.25 },
                           Case { 0.25, 5.0e-7, 0.25 }, // below 1e-6: linear
                           Case { 0.25, -5.0, curve (0.25, -5.0) },
                           Case { 0.25, 5.0, curve (0.25, 5.0) },
                           Case { 0.25, 20.0, curve (0.25, 9.0) }, // shape clamped to 9
                           Case { 0.25, -20.0, curve (0.25, -9.0) },
                           Case { 0.0, -5.0, 0.0 },
                           Case { 1.0, -5.0, 1.0 },
                           Case { 2.0, 3.0, 1.0 },
                           Case { -1.0, 3.0, 0.0 },
                           Case { 0.5, nan, 0.5 },
                           Case { nan, 3.0, 0.0 } })
        EXPECT_NEAR (orvella::dsp::shapeCurve (c.x, c.shape), c.expected, 1.0e-12) << c.x << " / " << c.shape;

    // Negative shapes rise fast first: the decay and release stages' default bend.
    EXPECT_GT (orvella::dsp::shapeCurve (0.25, -5.0), 0.25);
    EXPECT_LT (orvella::dsp::shapeCurve (0.25, 5.0), 0.25);
}
