#pragma once

#include <memory>
#include <mutex>
#include <vector>

namespace orvella::engine
{
/** Keeps a reference to every object the engine publishes to the audio thread (snapshots and
    prepared loads), so that the audio thread, which may replace or drop them, never holds the
    last one. releaseUnused frees those nobody else refers to any more; it runs on the message
    thread (the engine's timer and its operations), never on the audio thread.

    Any thread but the audio thread may call retain; the mutex is never taken by the audio thread. */
class EngineReleaseQueue
{
public:
    template <typename T> void retain (const std::shared_ptr<T>& object)
    {
        if (object == nullptr)
            return;

        const std::lock_guard<std::mutex> lock (mutex);
        held.push_back (std::static_pointer_cast<const void> (std::const_pointer_cast<const T> (object)));
    }

    /** Frees every held object whose only reference is the queue's own; returns how many. */
    int releaseUnused();

    /** Objects the queue still keeps; for tests and diagnostics. */
    size_t size() const;

private:
    int releasePass();

    mutable std::mutex mutex;
    std::vector<std::shared_ptr<const void>> held;
};
} // namespace orvella::engine
