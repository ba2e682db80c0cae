#include "UI/Common/UiRounding.h"

#include <cmath>
#include <limits>

namespace orvella::ui
{
namespace
{
int saturateToInt (double value) noexcept
{
    if (std::isnan (value))
        return 0;
    if (value >= static_cast<double> (std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= static_cast<double> (std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int> (value);
}
} // namespace

int roundHalfAwayFromZero (double value) noexcept
{
    return saturateToInt (std::round (value));
}

int roundHalfToEven (double value) noexcept
{
    if (!std::isfinite (value))
        return saturateToInt (value);

    const auto below = std::floor (value);
    const auto fraction = value - below;
    auto result = below;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod (below, 2.0) != 0.0))
        result = below + 1.0;
    return saturateToInt (result);
}

int scaledLength (float length, float scale) noexcept
{
    const auto rounded = roundHalfAwayFromZero (static_cast<double> (length * scale));
    return rounded < 1 ? 1 : rounded;
}

float clampUiScale (float scale) noexcept
{
    if (std::isnan (scale))
        return 1.0f;
    return scale < 0.5f ? 0.5f : (scale > 2.0f ? 2.0f : scale);
}
} // namespace orvella::ui
