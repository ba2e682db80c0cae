#pragma once

#include <algorithm>
#include <cmath>

namespace orvella::dsp
{
/** The curve of an envelope stage: progress x (0..1) bent by shape (-9..9), linear near 0.
    Pure; the voices' envelopes and the envelope editor share it. Audio-thread safe. */
inline double shapeCurve (double x, double shape) noexcept
{
    // NaN passes std::clamp; pin it to the stage start / a straight line instead.
    x = std::isnan (x) ? 0.0 : std::clamp (x, 0.0, 1.0);
    shape = std::isnan (shape) ? 0.0 : std::clamp (shape, -9.0, 9.0);

    if (std::abs (shape) < 1.0e-6)
        return x;

    return std::expm1 (shape * x) / std::expm1 (shape);
}
} // namespace orvella::dsp
