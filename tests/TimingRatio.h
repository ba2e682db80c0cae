#pragma once

#include <algorithm>
#include <chrono>

namespace orvella::test
{
/** The shortest of a few runs of f, in seconds. A ratio of two such times tells how the work grows with the
    size of its input, on a shared machine where any one time says little. Each run repeats f until it has
    taken a few milliseconds, so that a short f is not measured against the clock's and the scheduler's noise. */
template <typename Function>
double shortestSeconds (Function&& f, int runs = 3)
{
    using Clock = std::chrono::steady_clock;
    constexpr double leastPerRun = 0.005;
    double best = 1.0e9;
    for (int i = 0; i < runs; ++i)
    {
        int calls = 0;
        const auto start = Clock::now();
        double elapsed = 0.0;
        do
        {
            f();
            ++calls;
            elapsed = std::chrono::duration<double> (Clock::now() - start).count();
        } while (elapsed < leastPerRun);
        best = std::min (best, elapsed / calls);
    }
    return best;
}

/** How many times longer slow takes than fast: each timed as shortestSeconds does, the two taken in turn so
    that a busy spell of the machine falls on both. */
template <typename Slow, typename Fast>
double timeRatio (Slow&& slow, Fast&& fast, int rounds = 5)
{
    double slowBest = 1.0e9, fastBest = 1.0e9;
    for (int i = 0; i < rounds; ++i)
    {
        fastBest = std::min (fastBest, shortestSeconds (fast, 1));
        slowBest = std::min (slowBest, shortestSeconds (slow, 1));
    }
    return slowBest / fastBest;
}
} // namespace orvella::test
