#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <semaphore.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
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

/** A request for a page. ahead is how far the page lies past the one its reader is in: 0 for the
    page a reader needs now, more for a page read ahead of time, which can wait. */
struct PageRequest
{
    WeakPageClient client;
    int page = -1;
    int ahead = 0;
};

/** A bounded multi-producer-by-turns, single-consumer ring of page requests. One producer at a
    time holds the ring: a second one (or a full ring) is refused at once, never kept waiting. */
class StreamingRequestRing
{
public:
    static constexpr int capacity = 8192;

    StreamingRequestRing();

    /** Any thread, audio thread included: never blocks, never allocates, frees nothing. */
    bool push (WeakPageClient&& client, int page, int ahead = 0) noexcept;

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
    template <typename Handler> void take (int index, Handler& handler)
    {
        auto& slot = slots[(size_t)index];
        PageRequest request{ std::move (slot.client), slot.page, slot.ahead };
        slot.client.reset();
        handler (request);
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

/** The thread ("Orvella sample streaming") that serves requests for the pages of streamed and
    memory-mapped samples, with its page cache. Requests come in through two lock-free rings: the
    demand ring (misses, prefetches) is served in bulk before the background ring (warm-up of new
    samples).

    A few more threads serve the rings alike, so that the pages of several samples decode at once,
    as a whole load decodes several files at once, and a new request never waits behind a long
    decode. The pages readers need now go before those read ahead of time. One sample's pages are
    decoded by one thread at a time: a sample's reader is not shared.

    Page payloads are never freed by a reader: a page's audio that is dropped goes to the release
    queue, which this thread empties once no reader can still be inside it. */
class SampleStreamingManager : private juce::Thread
{
public:
    /** startThread false is for tests that want to watch the rings fill up: no thread serves
        them but runOnePass's caller. */
    explicit SampleStreamingManager (bool startThread = true);
    ~SampleStreamingManager() override;

    // Any thread, audio thread included: never block.
    bool enqueueDemand (WeakPageClient client, int page, int ahead = 0) noexcept;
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

    /** How many page loads have ended, ready or failed. */
    uint64_t getFinishedLoadCount() const noexcept { return finishedLoads.load (std::memory_order_seq_cst); }
    /** Called by the decoding thread once a page's state is final. */
    void noteLoadFinished() noexcept;
    /** Blocks until a page load ends after getFinishedLoadCount gave seen, or timeoutMs passes.
        Only an offline render waits so; a real-time thread never calls it. */
    void waitForLoadAfter (uint64_t seen, double timeoutMs);

    /** Asks the threads to end and waits for them, at most 1500 ms each. */
    void stop();

    /** Test hook: runs one pass of the thread body on the caller's thread. Returns requests served. */
    int runOnePass();

    static constexpr int maxThreads = 4;
    /** The threads serving the rings: the streaming thread and its helpers. */
    int getNumThreads() const noexcept { return isThreadRunning() ? 1 + (int)helpers.size() : 0; }

private:
    class DecodingThread;

    void run() override;
    bool enqueueRequest (StreamingRequestRing& ring, WeakPageClient&& client, int page, int ahead) noexcept;
    void wake() noexcept;
    /** Moves waiting requests into the job list: every demand, or one background request when
        nothing else waits. Returns how many. */
    int queueRequests();
    /** Decodes jobs on the calling thread until none is left that no other thread is on. */
    int runJobs();
    void serveUntilStopped (juce::Thread& thread, bool freesRetired);
    // Every request wakes a thread, so the idle wait only bounds how late a lost wake-up is noticed.
    static constexpr int idleWaitMs = 500;
    static constexpr int retiredCheckMs = 10;
    /** Under jobLock: takes the nearest, then oldest, job of a sample no thread is busy with, and
        marks the sample busy. False when there is none. */
    bool takeJob (PageRequest& taken);
    bool isBusy (const WeakPageClient& client) const noexcept;
    bool hasJobToTake() const noexcept;

    StreamingRequestRing demandRing;
    StreamingRequestRing backgroundRing;
    sem_t wakeSemaphore;
    std::atomic<bool> wakePending{ false };
    SamplePageCache pageCache;
    std::atomic<uint64_t> stampCounter{ 1 };

    static constexpr int jobQueues = 4; // by how far ahead the page lies, the last for 3 and more
    std::mutex jobLock;
    std::array<std::deque<PageRequest>, jobQueues> jobs;
    std::vector<WeakPageClient> busy; // the samples a thread is decoding now
    std::vector<std::unique_ptr<DecodingThread>> helpers;

    std::atomic<uint64_t> finishedLoads{ 0 };
    std::atomic<int> loadWaiters{ 0 };
    std::mutex loadWaitLock;
    std::condition_variable loadFinished;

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
