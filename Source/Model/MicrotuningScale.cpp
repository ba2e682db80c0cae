#include "Model/MicrotuningScale.h"

#include <algorithm>
#include <cmath>

namespace orvella
{
namespace
{
constexpr double activeThreshold = 1.0e-4;

template <typename Container>
bool anyOffsetInUse (const Container& cents) noexcept
{
    return std::any_of (cents.begin(), cents.end(), [] (double c) { return std::abs (c) > activeThreshold; });
}
} // namespace

bool MicrotuningScale::isActive() const noexcept
{
    if (perNote && anyOffsetInUse (noteCents))
        return true;

    return anyOffsetInUse (pitchClassCents);
}

double MicrotuningScale::getNoteOffset (int note) const noexcept
{
    if (! enabled || ! isActive())
        return 0.0;

    const int n = std::clamp (note, 0, 127);

    if (perNote)
        return noteCents[(size_t) n];

    const int k = std::clamp (key, 0, 127);
    return pitchClassCents[(size_t) (((n % 12) - (k % 12) + 12) % 12)];
}
} // namespace orvella
