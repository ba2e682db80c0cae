#include "Model/ControllerCrossfade.h"

#include <gtest/gtest.h>

#include <cmath>

using orvella::ControllerCrossfade;
using orvella::CrossfadeCurve;
using orvella::CrossfadeZone;

TEST (ControllerCrossfade, GainAlongZones)
{
    const auto zones = [] (CrossfadeZone in, CrossfadeZone out, CrossfadeCurve curve)
    {
        ControllerCrossfade c;
        c.fadeIn = in;
        c.fadeOut = out;
        c.curve = curve;
        return c;
    };
    const CrossfadeZone off{ false, 0, 0 }, in{ true, 20, 60 }, out{ true, 80, 100 };
    struct Row
    {
        ControllerCrossfade crossfade;
        int value;
        float expected;
    } rows[] = {
        { zones (off, { false, 127, 127 }, CrossfadeCurve::Power), 0, 1.0f },
        { zones (in, { false, 127, 127 }, CrossfadeCurve::Gain), 20, 0.0f },
        { zones (in, { false, 127, 127 }, CrossfadeCurve::Gain), 30, 0.25f },
        { zones (in, { false, 127, 127 }, CrossfadeCurve::Power), 30, 0.5f },
        { zones (in, { false, 127, 127 }, CrossfadeCurve::Gain), 60, 1.0f },
        { zones (in, out, CrossfadeCurve::Gain), 90, 0.5f },
        { zones (in, out, CrossfadeCurve::Gain), 100, 0.0f },
        { zones (off, out, CrossfadeCurve::Gain), 10, 1.0f },
        // A reversed or empty zone is a step at its ends.
        { zones ({ true, 50, 50 }, { false, 127, 127 }, CrossfadeCurve::Gain), 49, 0.0f },
        { zones ({ true, 50, 50 }, { false, 127, 127 }, CrossfadeCurve::Gain), 50, 1.0f },
        { zones ({ true, 50, 40 }, { false, 127, 127 }, CrossfadeCurve::Gain), 45, 1.0f },
        { zones (off, { true, 70, 70 }, CrossfadeCurve::Gain), 70, 1.0f },
        { zones (off, { true, 70, 70 }, CrossfadeCurve::Gain), 71, 0.0f },
        // A stored curve number outside the named ones plays as power.
        { zones (in, { false, 127, 127 }, orvella::fromStored<CrossfadeCurve> (7)), 30, 0.5f },
    };

    for (const auto& row : rows)
        EXPECT_FLOAT_EQ (crossfadeGain (row.crossfade, row.value), row.expected)
            << "value " << row.value << " in " << row.crossfade.fadeIn.low << ".." << row.crossfade.fadeIn.high
            << " out " << row.crossfade.fadeOut.low << ".." << row.crossfade.fadeOut.high;
}
