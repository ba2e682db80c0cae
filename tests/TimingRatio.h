#pragma once

#include <algorithm>
#include <chrono>

namespace orvella::test
{
/** The shortest of a few runs of f, in seconds. A ratio of two such times tells how the work grows with the
    size of its input, on a shared machine where any one time says little. */
template <typename Function>
double shortestSeconds (Function&& f, int runs = 3)
{
    double best = 1.0e9;
    for (int i = 0; i < runs; ++i)
    {
        const auto start = std::chrono::steady_clock::now();
        f();
        best = std::min (best, std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
    }
    return best;
}
} // namespace orvella::test
