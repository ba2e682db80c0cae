#include "Model/PortamentoCurve.h"

#include <algorithm>
#include <cmath>

namespace orvella
{
namespace
{
constexpr float maxPortamentoMs = 500.0f;
constexpr float maxGlideMs = 5291.6665f;

// NaN fails every comparison, so it would slip through std::clamp.
float clampFinite (float value, float low, float high) noexcept
{
    if (std::isnan (value))
        return low;
    return std::clamp (value, low, high);
}
} // namespace

float shapeCurve (float x, float amount) noexcept
{
    x = clampFinite (x, 0.0f, 1.0f);
    amount = std::isnan (amount) ? 0.0f : std::clamp (amount, -100.0f, 100.0f);

    if (std::abs (amount) <= 0.0001f || x <= 0.0f || x >= 1.0f)
        return x;

    return std::pow (x, std::pow (4.0f, amount / 100.0f));
}

float clampPortamentoTime (float timeMs) noexcept
{
    return clampFinite (timeMs, 0.0f, maxPortamentoMs);
}

float glideTimeForInterval (float timeMs, float intervalSemitones, bool scaled) noexcept
{
    const float t = clampPortamentoTime (timeMs);

    if (! scaled || t <= 0.0001f)
        return t;

    const float interval = std::isnan (intervalSemitones) ? 1.0f : std::max (std::abs (intervalSemitones), 1.0f);
    return clampGlideTime (t * interval / 12.0f);
}

float clampGlideTime (float glideMs) noexcept
{
    return clampFinite (glideMs, 0.0f, maxGlideMs);
}

float clampPortamentoCurve (float amount) noexcept
{
    return std::isnan (amount) ? 0.0f : std::clamp (amount, -100.0f, 100.0f);
}

int normalisePortamentoLimit (int limit) noexcept
{
    if (limit >= 24)
        return 127;
    return std::max (limit, 1);
}
} // namespace orvella
