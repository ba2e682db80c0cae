#include "Samples/SampleStreamingManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace orvella::engine;

namespace
{
/** A page client that records what the manager asks of it. */
struct FakeClient : StreamingSamplePageClient
{
    void loadPage (int page) override { loaded.push_back (page); }
    void evictPage (int page) override { evicted.push_back (page); }
    uint64_t pageStamp (int page) const override { return page < (int)stamps.size() ? stamps[(size_t)page] : 0; }

    std::vector<int> loaded, evicted;
    std::vector<uint64_t> stamps = std::vector<uint64_t> (64, 0);
};
} // namespace

TEST (StreamingRequestRing, RefusesWhenFullOrHeldByAnotherProducer)
{
    StreamingRequestRing ring;
    auto client = std::make_shared<FakeClient>();
    for (int i = 0; i < StreamingRequestRing::capacity - 1; ++i)
        ASSERT_TRUE (ring.push (WeakPageClient (client), i));
    EXPECT_FALSE (ring.push (WeakPageClient (client), 1));
    EXPECT_FALSE (ring.push (WeakPageClient (client), -1));

    std::vector<int> served;
    EXPECT_EQ (ring.drain (2, [&] (PageRequest& request) { served.push_back (request.page); }), 2);
    EXPECT_EQ (served, (std::vector<int>{ 0, 1 }));

    ASSERT_TRUE (ring.tryAcquireProducer()); // another thread is enqueuing
    EXPECT_FALSE (ring.push (WeakPageClient (client), 5));
    ring.releaseProducer();
    EXPECT_TRUE (ring.push (WeakPageClient (client), 5));
}

TEST (SampleStreamingManager, BothRingsRefuseTheir8192ndRequest)
{
    SampleStreamingManager manager (false);
    auto client = std::make_shared<FakeClient>();
    for (int i = 0; i < 8191; ++i)
    {
        ASSERT_TRUE (manager.enqueueDemand (client, i));
        ASSERT_TRUE (manager.enqueueBackground (client, i));
    }
    EXPECT_FALSE (manager.enqueueDemand (client, 0));
    EXPECT_FALSE (manager.enqueueBackground (client, 0));

    // Demand requests go first, all of them; the background ring gives one per pass after that.
    EXPECT_EQ (manager.runOnePass(), 8191);
    EXPECT_EQ (manager.runOnePass(), 1);
    EXPECT_EQ (client->loaded.size(), 8192u);
    EXPECT_TRUE (manager.enqueueDemand (client, 0));
}

TEST (SampleStreamingManager, RequestsOfDestroyedSamplesAreDropped)
{
    SampleStreamingManager manager (false);
    auto client = std::make_shared<FakeClient>();
    ASSERT_TRUE (manager.enqueueDemand (client, 3));
    client.reset();
    EXPECT_EQ (manager.runOnePass(), 1); // handled, without a call into the dead sample
}

TEST (SampleStreamingManager, PagesNeededNowDecodeBeforePagesReadAhead)
{
    SampleStreamingManager manager (false);
    auto a = std::make_shared<FakeClient>();
    auto b = std::make_shared<FakeClient>();
    struct Request
    {
        std::shared_ptr<FakeClient> client;
        int page, ahead;
    };
    // Oldest first among requests as near; 3 pages ahead and more count as far.
    for (const auto& [client, page, ahead] : { Request{ a, 5, 2 }, Request{ a, 6, 4 }, Request{ b, 9, 1 },
                                               Request{ a, 7, 1 }, Request{ a, 2, 0 }, Request{ a, 8, 3 },
                                               Request{ b, 3, 0 } })
        ASSERT_TRUE (manager.enqueueDemand (client, page, ahead));

    EXPECT_EQ (manager.runOnePass(), 7);
    EXPECT_EQ (a->loaded, (std::vector<int>{ 2, 7, 5, 6, 8 }));
    EXPECT_EQ (b->loaded, (std::vector<int>{ 3, 9 }));
}

namespace
{
/** A client whose page loads wait (10 s at most) until every client of the test has been inside one. */
struct MeetingClient : StreamingSamplePageClient
{
    MeetingClient (std::atomic<int>& insideAll, int clients)
        : inside (insideAll)
        , toMeet (clients)
    {
    }

    void loadPage (int) override
    {
        overlapped = overlapped || loading.fetch_add (1) > 0;
        inside.fetch_add (1);
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (10);
        while (inside.load() < toMeet && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        if (loads.load() == 0)
            firstMet = inside.load() >= toMeet;
        loading.fetch_sub (1);
        loads.fetch_add (1);
    }
    void evictPage (int) override {}
    uint64_t pageStamp (int) const override { return 0; }

    std::atomic<int>& inside;
    const int toMeet;
    std::atomic<int> loading{ 0 }, loads{ 0 };
    std::atomic<bool> overlapped{ false }, firstMet{ false };
};
} // namespace

TEST (SampleStreamingManager, SeveralSamplesDecodeAtOnceButEachOnOneThread)
{
    auto manager = std::make_shared<SampleStreamingManager>();
    if (manager->getNumThreads() < 2)
        GTEST_SKIP() << "one streaming thread on this machine";

    std::atomic<int> inside{ 0 };
    auto a = std::make_shared<MeetingClient> (inside, 2);
    auto b = std::make_shared<MeetingClient> (inside, 2);
    for (int page = 0; page < 3; ++page)
    {
        ASSERT_TRUE (manager->enqueueDemand (a, page));
        ASSERT_TRUE (manager->enqueueDemand (b, page));
    }

    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (60);
    while ((a->loads.load() < 3 || b->loads.load() < 3) && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    manager->stop();

    EXPECT_EQ (a->loads.load(), 3);
    EXPECT_EQ (b->loads.load(), 3);
    EXPECT_TRUE (a->firstMet.load() && b->firstMet.load()); // neither sample waited for the other
    EXPECT_FALSE (a->overlapped.load() || b->overlapped.load()); // one reader, one thread at a time
}

TEST (SamplePageCache, EvictsTheOldestStampFirstAndKeepsTheBudget)
{
    SamplePageCache cache;
    auto a = std::make_shared<FakeClient>();
    auto b = std::make_shared<FakeClient>();
    cache.setBudget (300);

    a->stamps[0] = 5;
    b->stamps[0] = 5; // the same stamp: the earlier entry goes first
    a->stamps[1] = 9;
    cache.insert (a, a.get(), 0, 100, 5);
    cache.insert (b, b.get(), 0, 100, 5);
    cache.insert (a, a.get(), 1, 100, 9);
    EXPECT_TRUE (a->evicted.empty());

    b->stamps[1] = 10;
    cache.insert (b, b.get(), 1, 100, 10);
    EXPECT_EQ (a->evicted, (std::vector<int>{ 0 }));
    EXPECT_EQ (cache.getTotalBytes(), 300u);

    // Page 0 of b is touched again: now a's page 1 is the oldest.
    b->stamps[0] = 20;
    b->stamps[2] = 21;
    cache.insert (b, b.get(), 2, 100, 21);
    EXPECT_EQ (a->evicted, (std::vector<int>{ 0, 1 }));

    // Loading a page again replaces its entry; the total changes by the difference.
    cache.insert (b, b.get(), 2, 50, 22);
    EXPECT_EQ (cache.getNumEntries(), 3u);
    EXPECT_EQ (cache.getTotalBytes(), 250u);

    // A budget of 0 evicts everything, the last inserted first.
    cache.setBudget (0);
    EXPECT_EQ (b->evicted, (std::vector<int>{ 2, 1, 0 }));
    EXPECT_EQ (cache.getTotalBytes(), 0u);
}

TEST (SamplePageCache, IgnoresEmptyPagesAndForgetsDestroyedOwners)
{
    SamplePageCache cache;
    cache.setBudget (1000);
    auto a = std::make_shared<FakeClient>();
    cache.insert (a, a.get(), 0, 0, 1);
    cache.insert (a, nullptr, 0, 10, 1);
    cache.insert (a, a.get(), -1, 10, 1);
    EXPECT_EQ (cache.getNumEntries(), 0u);

    cache.insert (a, a.get(), 0, 10, 1);
    cache.insert (a, a.get(), 1, 10, 1);
    cache.removeByOwner (a.get());
    EXPECT_EQ (cache.getNumEntries(), 0u);
    EXPECT_EQ (cache.getTotalBytes(), 0u);
    EXPECT_TRUE (a->evicted.empty());
}
