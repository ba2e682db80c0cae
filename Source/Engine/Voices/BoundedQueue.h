#pragma once

#include <array>
#include <cstddef>
#include <atomic>
#include <cstdint>

namespace orvella::engine
{
/** A bounded lock-free queue with a sequence number per cell, safe for any number of
    producers and consumers. Push drops the value when the queue is full; neither side ever
    blocks or allocates. T must be trivially copyable. */
template <typename T, int Capacity> class BoundedQueue
{
    static_assert (Capacity > 0, "a queue holds at least one value");

public:
    BoundedQueue() noexcept { clear(); }

    /** Only while no other thread uses the queue. */
    void clear() noexcept
    {
        for (int i = 0; i < Capacity; ++i)
            cells[(size_t)i].sequence.store (i, std::memory_order_relaxed);
        enqueuePosition.store (0, std::memory_order_relaxed);
        dequeuePosition.store (0, std::memory_order_relaxed);
    }

    bool push (const T& value) noexcept
    {
        auto position = enqueuePosition.load (std::memory_order_relaxed);
        for (;;)
        {
            auto& cell = cells[(size_t)(position % Capacity)];
            const auto sequence = cell.sequence.load (std::memory_order_acquire);
            if (sequence == position)
            {
                if (enqueuePosition.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
                {
                    cell.value = value;
                    cell.sequence.store (position + 1, std::memory_order_release);
                    return true;
                }
            }
            else if (sequence < position)
            {
                return false;
            }
            else
            {
                position = enqueuePosition.load (std::memory_order_relaxed);
            }
        }
    }

    bool pop (T& value) noexcept
    {
        auto position = dequeuePosition.load (std::memory_order_relaxed);
        for (;;)
        {
            auto& cell = cells[(size_t)(position % Capacity)];
            const auto sequence = cell.sequence.load (std::memory_order_acquire);
            if (sequence == position + 1)
            {
                if (dequeuePosition.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
                {
                    value = cell.value;
                    cell.sequence.store (position + Capacity, std::memory_order_release);
                    return true;
                }
            }
            else if (sequence < position + 1)
            {
                return false;
            }
            else
            {
                position = dequeuePosition.load (std::memory_order_relaxed);
            }
        }
    }

private:
    struct Cell
    {
        std::atomic<std::int64_t> sequence{ 0 };
        T value{};
    };

    std::array<Cell, static_cast<std::size_t> (Capacity)> cells;
    std::atomic<std::int64_t> enqueuePosition{ 0 };
    std::atomic<std::int64_t> dequeuePosition{ 0 };
};

/** The engine's queue of region indices that have just started to sound: written by the audio
    thread, drained by the editor every 33 ms. */
class PlayedRegionQueue
{
public:
    static constexpr int capacity = 4096;

    void push (int regionIndex) noexcept { queue.push (regionIndex); }

    bool pop (int& regionIndex) noexcept { return queue.pop (regionIndex); }

    /** Pops and drops every waiting value. */
    void discardAll() noexcept
    {
        int ignored = 0;
        while (queue.pop (ignored))
        {
        }
    }

private:
    BoundedQueue<int, capacity> queue;
};
} // namespace orvella::engine
