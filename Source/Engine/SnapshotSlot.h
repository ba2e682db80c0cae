#pragma once

#include <atomic>
#include <memory>
#include <thread>

namespace orvella::engine
{
/** A shared pointer that several threads load and replace, the audio thread included.

    Each operation copies or swaps one pointer under a flag held for a few instructions; no
    object is freed while the flag is held, so nobody waits on a destructor. Replacing a value
    hands the old one back to the caller (or drops it there): the engine keeps every published
    object in its release queue as well, so a replacement made on the audio thread never drops
    the last reference. */
template <typename T> class SnapshotSlot
{
public:
    using Pointer = std::shared_ptr<T>;

    Pointer load() const noexcept
    {
        Guard guard (busy);
        return value;
    }

    /** Replaces the value; returns the previous one. */
    Pointer exchange (Pointer next) noexcept
    {
        {
            Guard guard (busy);
            value.swap (next);
        }
        return next;
    }

    void store (Pointer next) noexcept { exchange (std::move (next)); }

    bool isEmpty() const noexcept
    {
        Guard guard (busy);
        return value == nullptr;
    }

private:
    struct Guard
    {
        explicit Guard (std::atomic_flag& f) noexcept
            : flag (f)
        {
            for (int spins = 0; flag.test_and_set (std::memory_order_acquire); ++spins)
                if (spins > 64)
                    std::this_thread::yield();
        }
        ~Guard() { flag.clear (std::memory_order_release); }
        std::atomic_flag& flag;
    };

    mutable std::atomic_flag busy = ATOMIC_FLAG_INIT;
    Pointer value;
};
} // namespace orvella::engine
