#include "Model/PortamentoCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace orvella;

namespace
{
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();
} // namespace

TEST (PortamentoCurve, ShapeCurve)
{
    struct Case { float x, amount, expected; };
    for (const auto& c : { Case { 0.5f, 0.0f, 0.5f },
                           Case { 0.5f, 100.0f, 0.0625f },
                           Case { 0.5f, -100.0f, 0.8408964f },
                           Case { 0.5f, 1000.0f, 0.0625f },
                           Case { 0.5f, -1000.0f, 0.8408964f },
                           Case { 0.5f, 50.0f, 0.25f },
                           Case { 1.5f, 50.0f, 1.0f },
                           Case { -0.2f, 50.0f, 0.0f },
                           Case { 0.0f, -100.0f, 0.0f },
                           Case { 1.0f, 100.0f, 1.0f },
                           Case { 0.3f, 0.00005f, 0.3f },
                           Case { 0.3f, notANumber, 0.3f },
                           Case { notANumber, 50.0f, 0.0f } })
        EXPECT_NEAR (shapeCurve (c.x, c.amount), c.expected, 1.0e-6f) << c.x << " / " << c.amount;
}

TEST (PortamentoCurve, GlideTimes)
{
    struct Case { float timeMs, interval; bool scaled; float expected; };
    for (const auto& c : { Case { 120.0f, 7.0f, false, 120.0f },
                           Case { 120.0f, 24.0f, true, 240.0f },
                           Case { 120.0f, 0.5f, true, 10.0f },
                           Case { 120.0f, -24.0f, true, 240.0f },
                           Case { 600.0f, 127.0f, true, 5291.6665f },
                           Case { 600.0f, 7.0f, false, 500.0f },
                           Case { 0.0f, 12.0f, true, 0.0f },
                           Case { -30.0f, 12.0f, true, 0.0f },
                           Case { 100.0f, infinity, true, 5291.6665f },
                           Case { notANumber, 12.0f, true, 0.0f } })
        EXPECT_FLOAT_EQ (glideTimeForInterval (c.timeMs, c.interval, c.scaled), c.expected)
            << c.timeMs << " ms, " << c.interval << " st, scaled " << c.scaled;

    EXPECT_EQ (clampGlideTime (9000.0f), 5291.6665f);
    EXPECT_EQ (clampPortamentoTime (-1.0f), 0.0f);
    EXPECT_EQ (clampPortamentoCurve (-250.0f), -100.0f);
    EXPECT_EQ (clampPortamentoCurve (42.0f), 42.0f);
}

TEST (PortamentoCurve, NormaliseLimit)
{
    struct Case { int limit, expected; };
    for (const auto& c : { Case { 24, 127 }, Case { 127, 127 }, Case { 1000, 127 }, Case { 23, 23 },
                           Case { 1, 1 }, Case { 0, 1 }, Case { -3, 1 },
                           Case { std::numeric_limits<int>::min(), 1 } })
        EXPECT_EQ (normalisePortamentoLimit (c.limit), c.expected) << c.limit;
}
