#include "Samples/SampleStreamingManager.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>

namespace orvella::engine
{
//==============================================================================
StreamingRequestRing::StreamingRequestRing()
    : slots ((size_t)capacity)
{
}

bool StreamingRequestRing::tryAcquireProducer() noexcept
{
    int expected = 0;
    return producer.compare_exchange_strong (expected, 1, std::memory_order_acquire);
}

void StreamingRequestRing::releaseProducer() noexcept
{
    producer.store (0, std::memory_order_release);
}

bool StreamingRequestRing::push (WeakPageClient&& client, int page, int ahead) noexcept
{
    if (page < 0 || !tryAcquireProducer())
        return false;

    int start1, size1, start2, size2;
    fifo.prepareToWrite (1, start1, size1, start2, size2);
    if (size1 + size2 == 0)
    {
        releaseProducer();
        return false;
    }

    auto& slot = slots[(size_t)(size1 > 0 ? start1 : start2)];
    slot.client = std::move (client); // the consumer left the slot empty: nothing is freed here
    slot.page = page;
    slot.ahead = ahead;
    fifo.finishedWrite (1);
    releaseProducer();
    return true;
}

//==============================================================================
void SamplePageCache::insert (WeakPageClient client, const void* owner, int page, uint64_t bytes, uint64_t stamp)
{
    if (owner == nullptr || page < 0 || bytes == 0)
        return;

    std::vector<std::shared_ptr<StreamingSamplePageClient>> touched;
    {
        const juce::ScopedLock sl (lock);
        bool found = false;
        for (auto& entry : entries)
        {
            if (entry.owner == owner && entry.page == page)
            {
                totalBytes -= juce::jmin (totalBytes, entry.bytes);
                entry.client = std::move (client);
                entry.bytes = bytes;
                entry.stamp = stamp;
                found = true;
                break;
            }
        }

        if (!found)
            entries.push_back ({ std::move (client), owner, page, bytes, stamp });

        totalBytes += bytes;
        trim (touched);
    }
    // Dropping the last reference destroys a sample, whose destructor takes the lock again.
    touched.clear();
}

void SamplePageCache::trim (std::vector<std::shared_ptr<StreamingSamplePageClient>>& touched)
{
    if (budgetBytes == 0)
    {
        for (auto i = entries.size(); i-- > 0;)
        {
            auto client = entries[i].client.lock();
            const auto page = entries[i].page;
            erase (i);
            if (client != nullptr)
            {
                client->evictPage (page);
                touched.push_back (std::move (client));
            }
        }
        return;
    }

    while (totalBytes > budgetBytes && !entries.empty())
    {
        size_t victim = 0;
        for (size_t i = 0; i < entries.size(); ++i)
        {
            if (auto client = entries[i].client.lock())
            {
                entries[i].stamp = client->pageStamp (entries[i].page);
                touched.push_back (std::move (client));
            }
            if (entries[i].stamp < entries[victim].stamp)
                victim = i;
        }

        auto client = entries[victim].client.lock();
        const auto page = entries[victim].page;
        erase (victim);
        if (client != nullptr)
        {
            client->evictPage (page);
            touched.push_back (std::move (client));
        }
    }
}

void SamplePageCache::erase (size_t index)
{
    totalBytes -= juce::jmin (totalBytes, entries[index].bytes);
    entries.erase (entries.begin() + (std::ptrdiff_t)index);
}

void SamplePageCache::removeByOwner (const void* owner)
{
    const juce::ScopedLock sl (lock);
    for (auto i = entries.size(); i-- > 0;)
        if (entries[i].owner == owner)
            erase (i);
}

void SamplePageCache::setBudget (uint64_t bytes)
{
    std::vector<std::shared_ptr<StreamingSamplePageClient>> touched;
    {
        const juce::ScopedLock sl (lock);
        budgetBytes = bytes;
        trim (touched);
    }
    touched.clear();
}

uint64_t SamplePageCache::getTotalBytes() const
{
    const juce::ScopedLock sl (lock);
    return totalBytes;
}

uint64_t SamplePageCache::getBudgetBytes() const
{
    const juce::ScopedLock sl (lock);
    return budgetBytes;
}

size_t SamplePageCache::getNumEntries() const
{
    const juce::ScopedLock sl (lock);
    return entries.size();
}

//==============================================================================
namespace
{
bool sameClient (const WeakPageClient& a, const WeakPageClient& b) noexcept
{
    return !a.owner_before (b) && !b.owner_before (a);
}
} // namespace

/** One more thread that serves the rings as the streaming thread does. */
class SampleStreamingManager::DecodingThread : public juce::Thread
{
public:
    DecodingThread (SampleStreamingManager& m, int index)
        : juce::Thread ("Orvella sample streaming " + juce::String (index + 2))
        , manager (m)
    {
    }

    void run() override { manager.serveUntilStopped (*this, false); }

private:
    SampleStreamingManager& manager;
};

SampleStreamingManager::SampleStreamingManager (bool startNow)
    : juce::Thread ("Orvella sample streaming")
{
    sem_init (&wakeSemaphore, 0, 0);
    if (!startNow)
        return;

    // As many threads as a whole load decodes on, leaving a core to the audio.
    const auto count = juce::jlimit (1, maxThreads, juce::SystemStats::getNumCpus() - 1);
    for (int i = 1; i < count; ++i)
        helpers.push_back (std::make_unique<DecodingThread> (*this, i - 1));
    for (auto& helper : helpers)
        helper->startThread (juce::Thread::Priority::normal);
    startThread (juce::Thread::Priority::normal);
}

SampleStreamingManager::~SampleStreamingManager()
{
    stop();
    {
        const std::lock_guard<std::mutex> sl (retiredLock);
        retired.clear();
    }
    sem_destroy (&wakeSemaphore);
}

void SampleStreamingManager::stop()
{
    signalThreadShouldExit();
    for (auto& helper : helpers)
        helper->signalThreadShouldExit();
    for (size_t i = 0; i <= helpers.size(); ++i)
        sem_post (&wakeSemaphore);
    for (auto& helper : helpers)
        helper->stopThread (1500);
    stopThread (1500);
}

void SampleStreamingManager::wake() noexcept
{
    // sem_post takes no lock, so the audio thread can wake the streaming thread.
    if (!wakePending.exchange (true, std::memory_order_acq_rel))
        sem_post (&wakeSemaphore);
}

bool SampleStreamingManager::enqueueRequest (StreamingRequestRing& ring, WeakPageClient&& client, int page,
                                             int ahead) noexcept
{
    if (!ring.push (std::move (client), page, ahead))
        return false;
    wake();
    return true;
}

bool SampleStreamingManager::enqueueDemand (WeakPageClient client, int page, int ahead) noexcept
{
    return enqueueRequest (demandRing, std::move (client), page, ahead);
}

bool SampleStreamingManager::enqueueBackground (WeakPageClient client, int page) noexcept
{
    return enqueueRequest (backgroundRing, std::move (client), page, 0);
}

void SampleStreamingManager::addCachedPage (WeakPageClient client, const void* owner, int page, uint64_t bytes,
                                            uint64_t stamp)
{
    pageCache.insert (std::move (client), owner, page, bytes, stamp);
}

void SampleStreamingManager::removeClientEntries (const void* owner)
{
    pageCache.removeByOwner (owner);
}

void SampleStreamingManager::setPageCacheBudget (uint64_t bytes)
{
    pageCache.setBudget (bytes);
}

void SampleStreamingManager::retirePayload (std::shared_ptr<const PagePayload> payload, const void* owner,
                                            const std::atomic<int>* readerCount)
{
    if (payload == nullptr)
        return;
    const std::lock_guard<std::mutex> sl (retiredLock);
    retired.push_back ({ std::move (payload), owner, readerCount });
}

void SampleStreamingManager::forgetRetiredReaders (const void* owner)
{
    const std::lock_guard<std::mutex> sl (retiredLock);
    for (auto& item : retired)
        if (item.owner == owner)
            item.readers = nullptr;
}

size_t SampleStreamingManager::getNumRetiredPayloads() const
{
    const std::lock_guard<std::mutex> sl (retiredLock);
    return retired.size();
}

void SampleStreamingManager::releaseRetiredPayloads()
{
    std::vector<std::shared_ptr<const PagePayload>> toFree;
    {
        const std::lock_guard<std::mutex> sl (retiredLock);
        for (auto i = retired.size(); i-- > 0;)
        {
            auto& item = retired[i];
            const auto readersGone = item.readers == nullptr || item.readers->load (std::memory_order_seq_cst) == 0;
            // use_count 1: only this queue holds it, and no new reference can be made from here.
            if (readersGone && item.payload.use_count() == 1)
            {
                toFree.push_back (std::move (item.payload));
                retired.erase (retired.begin() + (std::ptrdiff_t)i);
            }
        }
    }
}

void SampleStreamingManager::noteLoadFinished() noexcept
{
    finishedLoads.fetch_add (1, std::memory_order_seq_cst);
    if (loadWaiters.load (std::memory_order_seq_cst) > 0)
    {
        // Taking the lock orders this with a waiter between its check and its sleep.
        {
            const std::lock_guard<std::mutex> sl (loadWaitLock);
        }
        loadFinished.notify_all();
    }
}

void SampleStreamingManager::waitForLoadAfter (uint64_t seen, double timeoutMs)
{
    loadWaiters.fetch_add (1, std::memory_order_seq_cst);
    {
        std::unique_lock<std::mutex> sl (loadWaitLock);
        loadFinished.wait_for (sl, std::chrono::duration<double, std::milli> (timeoutMs),
                               [this, seen] { return getFinishedLoadCount() != seen; });
    }
    loadWaiters.fetch_sub (1, std::memory_order_seq_cst);
}

int SampleStreamingManager::queueRequests()
{
    const auto toJobs = [this] (PageRequest& request)
    {
        const auto queue = juce::jlimit (0, jobQueues - 1, request.ahead);
        jobs[(size_t)queue].push_back (std::move (request));
    };
    const std::lock_guard<std::mutex> sl (jobLock);
    auto queued = demandRing.drain (StreamingRequestRing::capacity, toJobs);
    const auto idle =
        busy.empty() && std::all_of (jobs.begin(), jobs.end(), [] (const auto& queue) { return queue.empty(); });
    if (queued == 0 && idle)
        queued = backgroundRing.drain (1, toJobs);
    return queued;
}

bool SampleStreamingManager::isBusy (const WeakPageClient& client) const noexcept
{
    return std::any_of (busy.begin(), busy.end(), [&client] (const WeakPageClient& b) { return sameClient (b, client); });
}

bool SampleStreamingManager::hasJobToTake() const noexcept
{
    return std::any_of (jobs.begin(), jobs.end(),
                        [this] (const auto& queue)
                        {
                            return std::any_of (queue.begin(), queue.end(),
                                                [this] (const PageRequest& r) { return !isBusy (r.client); });
                        });
}

bool SampleStreamingManager::takeJob (PageRequest& taken)
{
    for (auto& queue : jobs)
    {
        const auto job =
            std::find_if (queue.begin(), queue.end(), [this] (const PageRequest& r) { return !isBusy (r.client); });
        if (job != queue.end())
        {
            taken = std::move (*job);
            queue.erase (job);
            busy.push_back (taken.client);
            return true;
        }
    }
    return false;
}

int SampleStreamingManager::runJobs()
{
    int handled = 0;
    for (;;)
    {
        PageRequest job;
        bool more = false;
        {
            const std::lock_guard<std::mutex> sl (jobLock);
            if (!takeJob (job))
                return handled;
            more = hasJobToTake();
        }
        // Another sample's page waits too: a sleeping thread takes it.
        if (more)
            sem_post (&wakeSemaphore);

        if (auto client = job.client.lock())
            client->loadPage (job.page);
        ++handled;

        const std::lock_guard<std::mutex> sl (jobLock);
        busy.erase (std::find_if (busy.begin(), busy.end(),
                                  [&job] (const WeakPageClient& b) { return sameClient (b, job.client); }));
    }
}

int SampleStreamingManager::runOnePass()
{
    queueRequests();
    const auto handled = runJobs();
    releaseRetiredPayloads();
    return handled;
}

void SampleStreamingManager::serveUntilStopped (juce::Thread& thread, bool freesRetired)
{
    while (!thread.threadShouldExit())
    {
        // Cleared before draining, so a request pushed during the pass posts a fresh wake-up.
        wakePending.store (false, std::memory_order_release);
        if (runOnePass() > 0)
            continue;

        // Retired pages wait for their last reader, which no one announces: look again soon while any do.
        const auto waitMs = freesRetired && getNumRetiredPayloads() > 0 ? retiredCheckMs : idleWaitMs;
        timespec deadline{};
        clock_gettime (CLOCK_REALTIME, &deadline);
        deadline.tv_sec += waitMs / 1000;
        deadline.tv_nsec += (long)(waitMs % 1000) * 1000 * 1000;
        if (deadline.tv_nsec >= 1000000000L)
        {
            deadline.tv_sec += 1;
            deadline.tv_nsec -= 1000000000L;
        }
        while (sem_timedwait (&wakeSemaphore, &deadline) != 0 && errno == EINTR)
        {
        }
    }
}

void SampleStreamingManager::run()
{
    // This thread also frees retired payloads.
    serveUntilStopped (*this, true);
}
} // namespace orvella::engine
