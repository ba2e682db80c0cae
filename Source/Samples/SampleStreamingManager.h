#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <semaphore.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace orvella::engine
{
/** What the streaming manager needs of a paged sample: load a page on the streaming thread,
    drop it when the page cache wants room, and tell a page's last-use stamp. */
class StreamingSamplePageClient
{
public:
    virtual ~StreamingSamplePageClient() = default;
    virtual void loadPage (int page) = 0;
    virtual void evictPage (int page) = 0;
    virtual uint64_t pageStamp (int page) const = 0;
};

using WeakPageClient = std::weak_ptr<StreamingSamplePageClient>;

/** A bounded multi-producer-by-turns, single-consumer ring of page requests. One producer at a
    time holds the ring: a second one (or a full ring) is refused at once, never kept waiting. */
class StreamingRequestRing
{
public:
    static constexpr int capacity = 8192;

    StreamingRequestRing();

    /** Any thread, audio thread included: never blocks, never allocates, frees nothing. */
    bool push (WeakPageClient&& client, int page) noexcept;

    /** Consumer only: hands up to limit waiting requests to handler, oldest first, and returns how
        many it took. Slots are emptied before the read position moves on. */
    template <typename Handler> int drain (int limit, Handler&& handler)
    {
        int start1, size1, start2, size2;
        fifo.prepareToRead (limit, start1, size1, start2, size2);
        for (int i = 0; i < size1; ++i)
            take (start1 + i, handler);
        for (int i = 0; i < size2; ++i)
            take (start2 + i, handler);
        fifo.finishedRead (size1 + size2);
        return size1 + size2;
    }

    int getNumWaiting() const noexcept { return fifo.getNumReady(); }

    /** The producer flag; push takes it itself. Public so a test can stand in for a producer. */
    bool tryAcquireProducer() noexcept;
    void releaseProducer() noexcept;

private:
    struct PageRequest
    {
        WeakPageClient client;
        int page = -1;
    };

    template <typename Handler> void take (int index, Handler& handler)
    {
        auto& slot = slots[(size_t)index];
        auto client = std::move (slot.client);
        slot.client.reset();
        handler (client, slot.page);
    }

    juce::AbstractFifo fifo{ capacity };
    std::vector<PageRequest> slots;
    std::atomic<int> producer{ 0 };
};

/** Records every decoded page with its size and last-use stamp and makes the least recently used
    pages drop their audio when the total passes the budget. Holds no audio itself. */
class SamplePageCache
{
public:
    void insert (WeakPageClient client, const void* owner, int page, uint64_t bytes, uint64_t stamp);
    void removeByOwner (const void* owner);
    void setBudget (uint64_t bytes);

    uint64_t getTotalBytes() const;
    uint64_t getBudgetBytes() const;
    size_t getNumEntries() const;

private:
    struct Entry
    {
        WeakPageClient client;
        const void* owner = nullptr;
        int page = 0;
        uint64_t bytes = 0;
        uint64_t stamp = 0;
    };

    void trim (std::vector<std::shared_ptr<StreamingSamplePageClient>>& touched);
    void erase (size_t index);

    juce::CriticalSection lock;
    std::vector<Entry> entries;
    uint64_t totalBytes = 0;
    uint64_t budgetBytes = 0;
};

/** A decoded page of a streamed or mapped sample. */
struct PagePayload : std::enable_shared_from_this<PagePayload>
{
    juce::AudioBuffer<float> audio;
    int64_t frames = 0;
    int64_t bytes = 0;
};

/** The thread ("Orvella sample streaming") that decodes the pages of streamed and memory-mapped
    samples, with its page cache. Requests come in through two lock-free rings: the demand ring
    (misses, prefetches) is served in bulk before the background ring (warm-up of new samples).

    Page payloads are never freed by a reader: a page's audio that is dropped goes to the release
    queue, which this thread empties once no reader can still be inside it. */
class SampleStreamingManager : private juce::Thread
{
public:
    /** startThread false is for tests that want to watch the rings fill up. */
    explicit SampleStreamingManager (bool startThread = true);
    ~SampleStreamingManager() override;

    // Any thread, audio thread included: never block.
    bool enqueueDemand (WeakPageClient client, int page) noexcept;
    bool enqueueBackground (WeakPageClient client, int page) noexcept;
    uint64_t nextStamp() noexcept { return stampCounter.fetch_add (1); }

    void addCachedPage (WeakPageClient client, const void* owner, int page, uint64_t bytes, uint64_t stamp);
    void removeClientEntries (const void* owner);
    void setPageCacheBudget (uint64_t bytes);
    SamplePageCache& getPageCache() noexcept { return pageCache; }
    int getNumWaitingDemand() const noexcept { return demandRing.getNumWaiting(); }
    int getNumWaitingBackground() const noexcept { return backgroundRing.getNumWaiting(); }

    /** Hands a dropped payload over for freeing once readerCount (the page's count of reads in
        progress, may be null) is 0 and nobody else holds it. */
    void retirePayload (std::shared_ptr<const PagePayload> payload, const void* owner,
                        const std::atomic<int>* readerCount);
    /** A sample being destroyed: no read of it can run any more. */
    void forgetRetiredReaders (const void* owner);
    size_t getNumRetiredPayloads() const;
    /** Frees what the release queue may free now; run by the streaming thread. */
    void releaseRetiredPayloads();

    /** Asks the thread to end and waits for it, at most 1500 ms. */
    void stop();

    /** Test hook: runs one pass of the thread body on the caller's thread. Returns requests served. */
    int runOnePass();

private:
    void run() override;
    bool enqueueRequest (StreamingRequestRing& ring, WeakPageClient&& client, int page) noexcept;
    void wake() noexcept;
    int drainRing (StreamingRequestRing& ring, int limit);

    StreamingRequestRing demandRing;
    StreamingRequestRing backgroundRing;
    sem_t wakeSemaphore;
    std::atomic<bool> wakePending{ false };
    SamplePageCache pageCache;
    std::atomic<uint64_t> stampCounter{ 1 };

    struct RetiredPayload
    {
        std::shared_ptr<const PagePayload> payload;
        const void* owner = nullptr;
        const std::atomic<int>* readers = nullptr;
    };
    mutable std::mutex retiredLock;
    std::vector<RetiredPayload> retired;
};
} // namespace orvella::engine
