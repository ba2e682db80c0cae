#pragma once

#include <Eigen/Dense>

#include <algorithm>
#include <cstring>

namespace orvella::fx
{
/** A signal of several channels (rows) over time (columns) that keeps the last `lookback` frames
    before the block being written, so causal convolutions can read them as plain column ranges.
    When the buffer fills, the kept frames are moved to the front. */
class NamHistory
{
public:
    /** Off the audio thread. */
    void allocate (int channels, int lookbackFrames, int maximumBlockSize)
    {
        lookback = lookbackFrames;
        const int room = std::max (maximumBlockSize, std::max (4096, 2 * lookbackFrames));
        data.setZero (channels, lookback + room);
        position = lookback;
    }


    /** Audio thread: makes room for n frames at the write position. */
    void ensureRoom (int n) noexcept
    {
        if (position + n <= data.cols())
            return;
        const auto rows = data.rows();
        std::memmove (data.data(), data.data() + (position - lookback) * rows, sizeof (float) * (size_t) (lookback * rows));
        position = lookback;
    }

    /** The n frames being written. */
    auto block (int n) noexcept { return data.middleCols (position, n); }

    /** The n frames that lie `delay` frames before the block (delay <= lookback). */
    auto delayed (int delay, int n) const noexcept { return data.middleCols (position - delay, n); }

    void commit (int n) noexcept { position += n; }

    /** The newest written frame. */
    Eigen::VectorXf newest() const { return data.col (position - 1); }

    /** Audio thread: every kept frame takes the given value; writing restarts after them. */
    void fill (const Eigen::VectorXf& frame) noexcept
    {
        position = lookback;
        for (int c = 0; c < lookback; ++c)
            data.col (c) = frame;
    }

    void clear() noexcept
    {
        data.setZero();
        position = lookback;
    }

    int channels() const noexcept { return (int) data.rows(); }

private:
    Eigen::MatrixXf data;
    int lookback = 0;
    int position = 0;
};

/** Frames of memory a history of this shape allocates, for checking budgets before allocating. */
inline long long namHistoryFloats (long long channels, long long lookback, long long maximumBlockSize)
{
    return channels * (lookback + std::max (maximumBlockSize, std::max (4096LL, 2 * lookback)));
}
} // namespace orvella::fx
