#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace orvella::engine::voices
{
/** Samples between two modulation updates; values are ramped linearly inside one period. */
constexpr int controlPeriod = 32;
constexpr double pi = 3.14159265358979323846;

/** Left and right of one sample side by side, so that both channels of a filter step run as
    one vector operation. */
#if defined(__GNUC__)
using StereoPair = float __attribute__ ((vector_size (16)));
inline StereoPair makePair (float l, float r) noexcept
{
    return StereoPair{ l, r, 0.0f, 0.0f };
}
inline StereoPair splat (float v) noexcept
{
    return StereoPair{ v, v, v, v };
}
inline float leftOf (StereoPair p) noexcept
{
    return p[0];
}
inline float rightOf (StereoPair p) noexcept
{
    return p[1];
}
#else
struct StereoPair
{
    float l = 0.0f, r = 0.0f;
    friend StereoPair operator+ (StereoPair a, StereoPair b) noexcept { return { a.l + b.l, a.r + b.r }; }
    friend StereoPair operator- (StereoPair a, StereoPair b) noexcept { return { a.l - b.l, a.r - b.r }; }
    friend StereoPair operator* (StereoPair a, StereoPair b) noexcept { return { a.l * b.l, a.r * b.r }; }
};
inline StereoPair makePair (float l, float r) noexcept
{
    return { l, r };
}
inline StereoPair splat (float v) noexcept
{
    return { v, v };
}
inline float leftOf (StereoPair p) noexcept
{
    return p.l;
}
inline float rightOf (StereoPair p) noexcept
{
    return p.r;
}
#endif

/** std::floor for finite values of magnitude below 2^31: the same result, without the long
    sequence that std::floor compiles to on processors without a rounding instruction. */
inline double floorOfSmall (double x) noexcept
{
    const auto t = (double)(std::int32_t)x;
    return t > x ? t - 1.0 : t;
}
inline float floorOfSmall (float x) noexcept
{
    const auto t = (float)(std::int32_t)x;
    return t > x ? t - 1.0f : t;
}

/** fastExp2 for an x the caller has already kept within -1000..1000. */
inline double fastExp2InRange (double x) noexcept
{
    const auto whole = floorOfSmall (x);
    const auto f = x - whole;
    const auto p =
        1.0 +
        f * (0.6931471806 +
             f * (0.2402265070 + f * (0.0555041087 + f * (0.0096181291 + f * (0.0013333558 + f * 0.0001540353)))));
    // Scaling by a power of two built from its bits gives exactly what ldexp gives here (the
    // exponent stays well inside the normal range) without the library call.
    const auto bits = (std::uint64_t) ((std::int64_t)whole + 1023) << 52;
    double scale;
    std::memcpy (&scale, &bits, sizeof scale);
    return p * scale;
}

/** 2 to the power x to about 2e-6 relative: for gains and cutoffs computed at control rate.
    x must not be NaN. */
inline double fastExp2 (double x) noexcept
{
    return fastExp2InRange (std::clamp (x, -1000.0, 1000.0));
}

/** sin (2 pi x) for x in 0..1, to about 0.1 %: the LFO shape. */
inline float fastSinCycle (float x) noexcept
{
    auto z = 2.0f * x - 1.0f; // sin (2 pi x) = -sin (pi z)
    // Folds z into -1..1; for x in 0..1 the half is below 1 except at x = 1, so the floor is
    // skipped where it would give 0.
    const auto half = (z + 1.0f) * 0.5f;
    if (half >= 1.0f || half < 0.0f)
        z = z - 2.0f * floorOfSmall (half);
    auto y = 4.0f * z * (1.0f - std::abs (z));
    y = 0.225f * (y * std::abs (y) - y) + y;
    return -y;
}

/** Replaces NaN and infinities by a fallback, so that a bad setting cannot poison the DSP. */
inline double finiteOr (double value, double fallback) noexcept
{
    return std::isfinite (value) ? value : fallback;
}
inline float finiteOr (float value, float fallback) noexcept
{
    return std::isfinite (value) ? value : fallback;
}
} // namespace orvella::engine::voices
