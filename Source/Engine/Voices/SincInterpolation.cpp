#include "Engine/Voices/SincInterpolation.h"

#include <algorithm>
#include <cmath>

namespace orvella::engine::voices
{
namespace
{
double besselI0 (double x)
{
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 40; ++k)
    {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
    }
    return sum;
}
} // namespace

SincTable::SincTable()
{
    // A cutoff at half the rate and a Kaiser window of beta 6 keep the passband within 0.1 dB to 0.445
    // of the rate; each row is scaled to unity at DC.
    constexpr double cutoff = 0.5, beta = 6.0, pi = 3.14159265358979323846;
    const auto half = (double)taps / 2.0;
    for (int row = 0; row <= positions; ++row)
    {
        const auto t = (double)row / positions;
        double values[taps], sum = 0.0;
        for (int k = 0; k < taps; ++k)
        {
            const auto n = (double)(k - before) - t;
            const auto x = n / half;
            const auto window = besselI0 (beta * std::sqrt (std::max (0.0, 1.0 - x * x))) / besselI0 (beta);
            const auto argument = 2.0 * cutoff * n;
            const auto sinc = std::abs (argument) < 1.0e-12 ? 1.0 : std::sin (pi * argument) / (pi * argument);
            values[k] = 2.0 * cutoff * sinc * window;
            sum += values[k];
        }
        for (int k = 0; k < taps; ++k)
            coefficients[(size_t)(row * taps + k)] = (float)(values[k] / sum);
    }
}

const SincTable& sincTable() noexcept
{
    static const SincTable table;
    return table;
}
} // namespace orvella::engine::voices
