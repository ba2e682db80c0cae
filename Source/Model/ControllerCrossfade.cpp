#include "Model/ControllerCrossfade.h"

#include <cmath>

namespace orvella
{
float crossfadeGain (const ControllerCrossfade& crossfade, float value) noexcept
{
    auto share = 1.0f;
    if (const auto& in = crossfade.fadeIn; in.enabled)
    {
        if (value <= in.low)
            share = in.high <= in.low && value >= in.high ? 1.0f : 0.0f;
        else if (value < in.high)
            share = (value - (float)in.low) / (float)(in.high - in.low);
    }
    if (const auto& out = crossfade.fadeOut; out.enabled)
    {
        if (value >= out.high)
            share *= out.high <= out.low && value <= out.low ? 1.0f : 0.0f;
        else if (value > out.low)
            share *= ((float)out.high - value) / (float)(out.high - out.low);
    }
    return crossfade.curve == CrossfadeCurve::Gain ? share : std::sqrt (share);
}
} // namespace orvella
