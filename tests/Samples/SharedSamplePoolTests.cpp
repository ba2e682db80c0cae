#include "Samples/SharedSamplePool.h"

#include "Samples/SampleLoaders.h"

#include "SampleTestFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace orvella::engine;
using namespace orvella::test;

namespace
{
const SampleLoadPlan wholePlan{ false, profileForMode (fullLoad) };
const SampleLoadPlan streamPlan{ true, profileForMode (fastDisk) };

/** Registers as an audio processor for one test, with the idle cache set as asked. */
struct PoolUser
{
    explicit PoolUser (bool idleCache)
    {
        pool.registerUser();
        pool.setIdleCacheEnabled (idleCache);
    }
    ~PoolUser()
    {
        pool.setIdleBudgetForTesting (SharedSamplePool::idleBudgetBytes);
        pool.setIdleCacheEnabled (false);
        pool.unregisterUser();
    }

    SharedSamplePool& pool = *SharedSamplePool::getInstance();
};

std::shared_ptr<const SampleData> memorySample (const juce::String& path, int frames)
{
    return std::make_shared<SampleData> (path, juce::AudioBuffer<float> (2, frames), 44100.0);
}

template <typename Condition> bool eventually (Condition condition, int timeoutMs = 2000)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;
    while (!condition())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;
        juce::Thread::sleep (5);
    }
    return true;
}
} // namespace

TEST (SharedSamplePool, TwoThreadsAskingForOneKeyShareOneLoad)
{
    PoolUser user (false);
    TempFolder temp;
    ASSERT_TRUE (writeSampleFile (temp / "a.wav", TestFormat::wav, 2, 1000));

    std::atomic<int> loads{ 0 };
    const auto loader = [&] (juce::String&)
    {
        ++loads;
        juce::Thread::sleep (100);
        return memorySample ("a", 1000);
    };

    std::shared_ptr<const SampleData> first, second;
    std::thread t1 (
        [&]
        {
            juce::String e;
            first = user.pool.getOrLoad (temp / "a.wav", wholePlan, loader, e);
        });
    juce::Thread::sleep (20);
    std::thread t2 (
        [&]
        {
            juce::String e;
            second = user.pool.getOrLoad (temp / "a.wav", wholePlan, loader, e);
        });
    t1.join();
    t2.join();

    EXPECT_EQ (loads.load(), 1);
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first, second);

    // Another plan is another sample; a streamed request may take the whole copy.
    juce::String error;
    const auto streamed = user.pool.getOrLoad (temp / "a.wav", streamPlan, loader, error);
    EXPECT_EQ (streamed, first);
    EXPECT_EQ (loads.load(), 1);
}

TEST (SharedSamplePool, FailedLoadsAreNotCached)
{
    PoolUser user (false);
    TempFolder temp;
    ASSERT_TRUE (writeSampleFile (temp / "b.wav", TestFormat::wav, 2, 1000));

    int loads = 0;
    juce::String error;
    const auto failing = [&] (juce::String& e)
    {
        ++loads;
        e = "broken";
        return std::shared_ptr<const SampleData>();
    };
    EXPECT_EQ (user.pool.getOrLoad (temp / "b.wav", wholePlan, failing, error), nullptr);
    EXPECT_EQ (error, "broken");
    EXPECT_FALSE (user.pool.holdsSample (temp / "b.wav", wholePlan));

    const auto throwing = [&] (juce::String&) -> std::shared_ptr<const SampleData>
    {
        ++loads;
        throw std::bad_alloc();
    };
    EXPECT_EQ (user.pool.getOrLoad (temp / "b.wav", wholePlan, throwing, error), nullptr);
    EXPECT_EQ (error, SharedSamplePool::loaderFailedError);

    const auto working = [&] (juce::String&)
    {
        ++loads;
        return memorySample ("b", 10);
    };
    EXPECT_NE (user.pool.getOrLoad (temp / "b.wav", wholePlan, working, error), nullptr);
    EXPECT_TRUE (error.isEmpty());
    EXPECT_EQ (loads, 3);
}

TEST (SharedSamplePool, AChangedFileIsLoadedAgainUnderANewKey)
{
    PoolUser user (false);
    TempFolder temp;
    const auto file = temp / "c.wav";
    ASSERT_TRUE (writeSampleFile (file, TestFormat::wav, 2, 1000));

    WholeSampleLoader loader;
    juce::String error;
    const auto load = [&] (juce::String& e) { return loader.load (file, e); };
    const auto before = user.pool.getOrLoad (file, wholePlan, load, error);
    ASSERT_TRUE (writeSampleFile (file, TestFormat::wav, 2, 2000));
    const auto after = user.pool.getOrLoad (file, wholePlan, load, error);
    ASSERT_NE (after, nullptr);
    EXPECT_NE (before, after);
    EXPECT_EQ (after->frames, 2000);
}

TEST (SharedSamplePool, WithTheIdleCacheOffUnusedSamplesGoWithinATick)
{
    PoolUser user (false);
    TempFolder temp;
    ASSERT_TRUE (writeSampleFile (temp / "d.wav", TestFormat::wav, 2, 1000));

    juce::String error;
    auto sample = user.pool.getOrLoad (
        temp / "d.wav", wholePlan, [] (juce::String&) { return memorySample ("d", 1000); }, error);
    juce::Thread::sleep (250);
    EXPECT_TRUE (user.pool.holdsSample (temp / "d.wav", wholePlan)); // still in use

    sample.reset();
    const auto released = juce::Time::getMillisecondCounterHiRes();
    ASSERT_TRUE (eventually ([&] { return !user.pool.holdsSample (temp / "d.wav", wholePlan); }));
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - released, 400.0);
}

TEST (SharedSamplePool, TheIdleCacheReleasesTheLongestIdleFirstPastItsBudget)
{
    PoolUser user (true);
    TempFolder temp;
    const int frames = 100000;
    const auto bytes = (uint64_t)memorySample ("x", frames)->getMemoryBytes();
    user.pool.setIdleBudgetForTesting (bytes * 2 + bytes / 2);

    std::vector<juce::File> files;
    std::vector<std::shared_ptr<const SampleData>> held;
    for (int i = 0; i < 4; ++i)
    {
        files.push_back (temp / ("idle" + juce::String (i) + ".wav"));
        ASSERT_TRUE (writeSampleFile (files.back(), TestFormat::wav, 1, 100));
        juce::String error;
        held.push_back (user.pool.getOrLoad (
            files.back(), wholePlan, [&] (juce::String&) { return memorySample ("x", frames); }, error));
    }

    // Let them go one by one, a few ticks apart, so their idle order is known: 2, 0, 3.
    for (int i : { 2, 0, 3 })
    {
        held[(size_t)i].reset();
        juce::Thread::sleep (250);
    }

    // Three idle samples do not fit a budget of two and a half: the longest idle (2) went.
    EXPECT_FALSE (user.pool.holdsSample (files[2], wholePlan));
    EXPECT_TRUE (user.pool.holdsSample (files[0], wholePlan));
    EXPECT_TRUE (user.pool.holdsSample (files[3], wholePlan));
    EXPECT_TRUE (user.pool.holdsSample (files[1], wholePlan));

    held[1].reset();
    ASSERT_TRUE (eventually ([&] { return !user.pool.holdsSample (files[0], wholePlan); }));
    EXPECT_TRUE (user.pool.holdsSample (files[3], wholePlan));
    EXPECT_TRUE (user.pool.holdsSample (files[1], wholePlan));

    // Switching the cache off releases the rest on the next tick.
    user.pool.setIdleCacheEnabled (false);
    ASSERT_TRUE (eventually ([&] { return !user.pool.holdsSample (files[1], wholePlan); }));
}

TEST (SharedSamplePool, StreamingManagersAreOnePerModeWithTheFirstBudget)
{
    auto& pool = *SharedSamplePool::getInstance();
    EXPECT_EQ (pool.getStreamingManager (profileForMode (fullLoad)), nullptr);
    const auto fast = pool.getStreamingManager (profileForMode (fastDisk));
    ASSERT_NE (fast, nullptr);
    EXPECT_EQ (fast->getPageCache().getBudgetBytes(), 268435456u);
    EXPECT_EQ (pool.getStreamingManager ({ fastDisk, 4096, 1024 }), fast);
    EXPECT_EQ (fast->getPageCache().getBudgetBytes(), 268435456u);
    EXPECT_NE (pool.getStreamingManager (profileForMode (slowDisk)), fast);
}

TEST (SharedSamplePool, IdleCacheDefaultYieldsToTheUsersChoice)
{
    auto& pool = *SharedSamplePool::getInstance();
    pool.setIdleCacheEnabled (false);
    pool.setIdleCacheDefault (true);
    EXPECT_FALSE (pool.isIdleCacheEnabled());
}

TEST (SharedSamplePool, TheLastUserLeavingReleasesEverythingAndANewUserStopsIt)
{
    auto& pool = *SharedSamplePool::getInstance();
    TempFolder temp;
    ASSERT_TRUE (writeSampleFile (temp / "e.wav", TestFormat::wav, 2, 100));

    pool.registerUser();
    pool.setIdleCacheEnabled (true);
    const auto generation = pool.getPreloadGeneration();
    juce::String error;
    pool.getOrLoad (
        temp / "e.wav", wholePlan, [] (juce::String&) { return memorySample ("e", 100); }, error);
    juce::Thread::sleep (150);
    EXPECT_TRUE (pool.holdsSample (temp / "e.wav", wholePlan)); // idle, but cached

    pool.unregisterUser();
    EXPECT_TRUE (pool.isReleasingAll());
    ASSERT_TRUE (eventually ([&] { return pool.getNumEntries() == 0; }));

    pool.registerUser();
    EXPECT_FALSE (pool.isReleasingAll());
    EXPECT_EQ (pool.getPreloadGeneration(), generation + 1);
    pool.setIdleCacheEnabled (false);
    pool.unregisterUser();
}

TEST (SharedSamplePoolStress, AConcurrentRegistrationIsNeverLost)
{
    auto& pool = *SharedSamplePool::getInstance();
    std::atomic<bool> lost{ false };
    const auto churn = [&]
    {
        for (int i = 0; i < 2000 && !lost; ++i)
        {
            pool.registerUser();
            // While this thread is registered, the pool must not be releasing everything.
            if (pool.isReleasingAll() || pool.getUserCount() < 1)
                lost = true;
            pool.unregisterUser();
        }
    };
    std::thread a (churn), b (churn);
    a.join();
    b.join();
    EXPECT_FALSE (lost.load());
    EXPECT_EQ (pool.getUserCount(), 0);
}

TEST (SharedSamplePool, LibraryPreloadingPinsTheLibrarysSamples)
{
    PoolUser user (false);
    TempFolder temp;
    for (const auto* name : { "a.wav", "b.WAV", "sub/c.flac", "d.aif", "e.wave", "notes.txt" })
    {
        (temp / name).getParentDirectory().createDirectory();
        const juce::String text (name);
        const auto format = text.endsWith ("flac")  ? TestFormat::flac
                            : text.endsWith ("aif") ? TestFormat::aiff
                                                    : TestFormat::wav;
        ASSERT_TRUE (writeSampleFile (temp / name, format, 2, 6000));
    }

    const auto profile = profileForMode (slowDisk);
    const SampleLoadPlan plan{ true, profile };
    user.pool.setLibraryPreload (LibraryPreloadMode::sampleStarts, temp.folder.getFullPathName(), profile, {});
    const auto generation = user.pool.getPreloadGeneration();
    ASSERT_TRUE (eventually ([&] { return user.pool.getLastPreloadedGeneration() == generation; }, 5000));

    for (const auto* name : { "a.wav", "b.WAV", "sub/c.flac", "d.aif" })
        EXPECT_TRUE (user.pool.isPinned (temp / name, plan)) << name;
    EXPECT_FALSE (user.pool.holdsSample (temp / "e.wave", plan));
    EXPECT_FALSE (user.pool.holdsSample (temp / "notes.txt", plan));

    // Pinned samples outlive ticks of the idle cache, which is off; a new request unpins them.
    juce::Thread::sleep (250);
    EXPECT_TRUE (user.pool.holdsSample (temp / "a.wav", plan));
    user.pool.setLibraryPreload (LibraryPreloadMode::off, {}, profileForMode (fastDisk), {});
    ASSERT_TRUE (eventually ([&] { return !user.pool.holdsSample (temp / "a.wav", plan); }));
}

TEST (SharedSamplePool, InsideTheHostFullLibraryPreloadingLoadsStreamedRequestsWhole)
{
    PoolUser user (false);
    TempFolder temp;
    ASSERT_TRUE (writeSampleFile (temp / "a.wav", TestFormat::wav, 2, 6000));

    // The pool's worker reads the host's manifest on its own time and takes its mode: the manifest says the
    // same as the call below, so the order in which the two land does not matter.
    const auto manifest = temp / "SFZPreloadManifest.json";
    ASSERT_TRUE (manifest.replaceWithText (
        "{\"type\": \"VELDRASFZPreloadManifest\", \"version\": 1, \"mode\": \"fullLibrary\"}"));
    user.pool.setPreloadConfig (manifest.getFullPathName(), profileForMode (fastDisk));
    user.pool.setLibraryPreload (LibraryPreloadMode::fullLibrary, {}, profileForMode (fastDisk), {});
    EXPECT_EQ (user.pool.getActivePreloadMode(), LibraryPreloadMode::fullLibrary);

    bool callersLoaderRan = false;
    juce::String error;
    const auto sample = user.pool.getOrLoad (
        temp / "a.wav", streamPlan,
        [&] (juce::String&)
        {
            callersLoaderRan = true;
            return std::shared_ptr<const SampleData>();
        },
        error);
    ASSERT_NE (sample, nullptr) << error;
    EXPECT_FALSE (callersLoaderRan);
    EXPECT_TRUE (sample->isFullyResident());
    EXPECT_TRUE (user.pool.holdsSample (temp / "a.wav", wholePlan));

    user.pool.setPreloadConfig ({}, profileForMode (fastDisk));
    user.pool.setLibraryPreload (LibraryPreloadMode::off, {}, profileForMode (fastDisk), {});
    EXPECT_EQ (user.pool.getActivePreloadMode(), LibraryPreloadMode::off);
}
