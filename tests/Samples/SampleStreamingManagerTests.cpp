#include "Samples/SampleStreamingManager.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ (ring.drain (2, [&] (WeakPageClient&, int page) { served.push_back (page); }), 2);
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
