#pragma once

#include "FX/FxSlotProcessor.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <mutex>
#include <tuple>
#include <vector>

namespace orvella::fx
{
/** The process-wide thread ("SFZ FX preparation") that builds, prepares and recycles effect
    processors for every registered slot. Created and started on first use, deleted at shutdown.

    A slot whose configuration sequence has moved on gets a processor of its current type,
    prepared for its format and given its parameters, in its `pending` cell; processors the audio
    thread retires are collected and kept for reuse, keyed by effect type and format. A slot that
    marked itself removed is never touched again. Registration runs on any non-audio thread. */
class FxPreparationWorker final : private juce::Thread, private juce::DeletedAtShutdown
{
public:
    ~FxPreparationWorker() override;

    void registerSlot (std::shared_ptr<FxSlotProcessor::AsyncState> slot);
    void unregisterSlot (const FxSlotProcessor::AsyncState* slot);

    /** Wakes the thread; any thread but the audio thread. */
    using juce::Thread::notify;

    /** Runs one pass over the slots now, on the calling thread (the thread itself does this whenever it
        is woken, every 50 ms while an effect is being swapped in, and every second otherwise). Returns
        whether a slot still waits on the audio thread to take or give back a prepared effect. */
    bool serviceSlots();

    /** Processors kept for reuse (of one effect and format), for tests and diagnostics. */
    int getNumRecycled() const;
    int getNumRecycled (EffectType type, double sampleRate, int blockSize) const;

    JUCE_DECLARE_SINGLETON (FxPreparationWorker, false)

private:
    FxPreparationWorker();
    void run() override;

    using RecycleKey = std::tuple<int, double, int>; // type, sample rate, block size
    void prepareSlot (FxSlotProcessor::AsyncState& slot, std::int64_t sequence);
    void recycle (PreparedEffect* retired);
    std::unique_ptr<FxProcessor> takeRecycled (EffectType type, double sampleRate, int blockSize);

    std::mutex slotsLock;
    std::vector<std::shared_ptr<FxSlotProcessor::AsyncState>> slots;

    std::mutex serviceLock; // one pass at a time
    struct Recycled
    {
        RecycleKey key;
        std::unique_ptr<FxProcessor> processor;
        std::uint64_t age = 0; // when it was shelved; the oldest make way first
    };

    mutable std::mutex recycleLock;
    std::vector<Recycled> recycled;
    std::uint64_t shelvedCount = 0;

    static constexpr int maximumRecycledPerKey = 2;
    static constexpr int maximumRecycled = 32;
};
} // namespace orvella::fx
