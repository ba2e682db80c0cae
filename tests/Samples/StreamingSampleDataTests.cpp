#include "Samples/NonRealtimeReads.h"
#include "Samples/SampleLoaders.h"
#include "Samples/StreamingSampleData.h"

#include "SamplePageWaiting.h"
#include "SampleTestFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace orvella::engine;
using namespace orvella::test;

namespace
{
constexpr int pageBytes = 32768 * 2 * 4;

std::unique_ptr<juce::AudioFormatReader> openReader (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    return std::unique_ptr<juce::AudioFormatReader> (formats.createReaderFor (file));
}

/** A streamed (never mapped) stereo sample of the known signal with a head of headFrames. */
std::shared_ptr<const StreamingSampleData> makeStreamed (const juce::File& file, int headFrames,
                                                         std::shared_ptr<SampleStreamingManager> manager)
{
    auto reader = openReader (file);
    const auto frames = (int)reader->lengthInSamples;
    juce::AudioBuffer<float> head (2, headFrames);
    reader->read (&head, 0, headFrames, 0, true, true);
    auto sample = makeStreamingSampleData (file.getFullPathName(), std::move (reader), std::move (head), 44100.0,
                                           frames, 2, std::move (manager));
    return std::dynamic_pointer_cast<const StreamingSampleData> (sample);
}

std::shared_ptr<const MemoryMappedSampleData> makeMapped (const juce::File& file, int preloadFrames,
                                                          std::shared_ptr<SampleStreamingManager> manager)
{
    StreamedSampleLoader loader (std::move (manager));
    juce::String error;
    auto sample = loader.load (file, { fastDisk, preloadFrames, 0 }, error);
    return std::dynamic_pointer_cast<const MemoryMappedSampleData> (sample);
}

int countPagesWithAudio (const PagedSampleData& sample)
{
    int count = 0;
    for (int i = 0; i < sample.getNumPages(); ++i)
        count += sample.hasPagePayload (i) ? 1 : 0;
    return count;
}
} // namespace

TEST (StreamingSampleData, AMissReturnsSilenceAndAsksForThePageOnce)
{
    TempFolder temp;
    ASSERT_TRUE (writeSampleFile (temp / "long.wav", TestFormat::wav, 2, 120000));
    auto manager = std::make_shared<SampleStreamingManager> (false); // served by hand below
    manager->setPageCacheBudget (1 << 30);
    auto sample = makeStreamed (temp / "long.wav", 4096, manager);
    ASSERT_NE (sample, nullptr);

    // The load asks for no page; the head answers at once.
    EXPECT_EQ (manager->getNumWaitingBackground(), 0);
    EXPECT_EQ (manager->getNumWaitingDemand(), 0);
    EXPECT_EQ (sample->getSample (1, 100), sampleValue (1, 100));

    // Reading frame 0 prefetches pages 1 to 8 on the demand ring.
    sample->getSample (0, 0);
    EXPECT_EQ (manager->getNumWaitingDemand(), 3); // the sample has only pages 0 to 3
    manager->runOnePass();
    EXPECT_EQ (manager->getNumWaitingDemand(), 0);

    auto fresh = makeStreamed (temp / "long.wav", 4096, manager);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (fresh->getSample (0, 40001 + i), 0.0f);
    EXPECT_EQ (manager->getNumWaitingDemand(), 1); // one request, however many misses

    // A span of the missing page has no audio but its frames, so a reader asks again only past them.
    const auto missed = fresh->getBlock (40001);
    EXPECT_EQ (missed.left, nullptr);
    EXPECT_EQ (missed.startFrame, 32768);
    EXPECT_EQ (missed.endFrame, 65536);
    EXPECT_EQ (fresh->getBlock (119999).endFrame, 120000);
    EXPECT_EQ (manager->getNumWaitingDemand(), 2); // the last page now

    manager->runOnePass();
    EXPECT_EQ (fresh->getSample (0, 40001), sampleValue (0, 40001));
    EXPECT_EQ (fresh->getSample (0, 120000), 0.0f);
}

// Only a thread inside a non-realtime scope waits for a missing page, and only within the scope's
// budget: the real-time read stays silent and immediate, an offline one gets the audio.
TEST (StreamingSampleData, AMissWaitsForItsPageOnlyInsideANonRealtimeScope)
{
    TempFolder temp;
    ASSERT_TRUE (writeSampleFile (temp / "long.wav", TestFormat::wav, 2, 120000));
    auto manager = std::make_shared<SampleStreamingManager> (false); // served by hand or by the helper below
    manager->setPageCacheBudget (1 << 30);

    struct Case
    {
        const char* what;
        bool inScope;
        bool served; // a thread stands in for the streaming thread
        bool expectAudio;
        bool expectTimedOut;
    };
    for (const auto& c : { Case{ "real time", false, true, false, false },
                           Case{ "offline, pages served", true, true, true, false },
                           Case{ "offline, streaming thread stuck", true, false, false, true } })
    {
        SCOPED_TRACE (c.what);
        auto sample = makeStreamed (temp / "long.wav", 4096, manager);
        ASSERT_NE (sample, nullptr);

        std::atomic<bool> stop{ false };
        std::thread server;
        if (c.served)
            server = std::thread (
                [&]
                {
                    while (!stop.load())
                        if (manager->runOnePass() == 0)
                            std::this_thread::sleep_for (std::chrono::microseconds (100));
                });

        float read = 0.0f;
        auto timedOut = false;
        if (c.inScope)
        {
            NonRealtimeReadScope scope (c.served ? 5000.0 : 30.0);
            read = sample->getSample (0, 70001);
            timedOut = scope.hasTimedOut();
            EXPECT_EQ (NonRealtimeReadScope::current(), &scope);
        }
        else
        {
            read = sample->getSample (0, 70001);
        }
        EXPECT_EQ (NonRealtimeReadScope::current(), nullptr);
        EXPECT_EQ (read, c.expectAudio ? sampleValue (0, 70001) : 0.0f);
        EXPECT_EQ (timedOut, c.expectTimedOut);

        stop.store (true);
        if (server.joinable())
            server.join();
        while (manager->runOnePass() > 0)
        {
        }
    }
}

TEST (StreamingSampleData, PlayingThroughWithASmallBudgetEvictsTheOldestPages)
{
    TempFolder temp;
    const int frames = 32768 * 12 + 1000;
    ASSERT_TRUE (writeSampleFile (temp / "long.wav", TestFormat::wav, 2, frames));
    auto manager = std::make_shared<SampleStreamingManager>();
    manager->setPageCacheBudget (3 * pageBytes);

    struct Case
    {
        const char* name;
        std::shared_ptr<const PagedSampleData> sample;
    };
    const Case cases[] = {
        { "streamed", makeStreamed (temp / "long.wav", 4096, manager) },
        { "mapped", makeMapped (temp / "long.wav", 8192, manager) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_NE (c.sample, nullptr);
        const auto& sample = *c.sample;
        for (int f = 0; f < frames; ++f)
        {
            auto value = sample.getSample (1, f);
            if (value != sampleValue (1, f))
            {
                ASSERT_TRUE (waitForPage (sample, f / sample.getPageFrames()));
                value = sample.getSample (1, f);
            }
            ASSERT_EQ (value, sampleValue (1, f)) << "frame " << f;
            ASSERT_LE (manager->getPageCache().getTotalBytes(), 3u * pageBytes);
        }

        // The pages played first are gone, the last one is still there.
        const auto lastPage = sample.getNumPages() - 1;
        EXPECT_TRUE (sample.hasPagePayload (lastPage));
        const auto firstCachedPage = sample.getPageFrames() == 4096 ? 2 : 0;
        EXPECT_FALSE (sample.hasPagePayload (firstCachedPage + 1));
        EXPECT_LE (countPagesWithAudio (sample),
                   (sample.getPageFrames() == 4096 ? 2 : 0) + 3 * pageBytes / (sample.getPageFrames() * 8));
    }
}

TEST (StreamingSampleData, FramePairsQuadsBlocksAndInterpolationAcrossPages)
{
    TempFolder temp;
    ASSERT_TRUE (writeSampleFile (temp / "long.wav", TestFormat::wav, 2, 100000));
    auto manager = std::make_shared<SampleStreamingManager>();
    manager->setPageCacheBudget (1 << 30);
    auto sample = makeStreamed (temp / "long.wav", 4096, manager);
    ASSERT_TRUE (waitForAllPages (*sample));

    const int seam = 32768; // the first frame of page 1
    const auto quad = sample->readFrameQuad ({ seam - 2, seam - 1, seam, seam + 1 });
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (quad.left[(size_t)i], sampleValue (0, seam - 2 + i));
        EXPECT_EQ (quad.right[(size_t)i], sampleValue (1, seam - 2 + i));
    }
    const auto pair = sample->readFramePair ({ 10, 5000 }); // head, then page 0
    EXPECT_EQ (pair.left[0], sampleValue (0, 10));
    EXPECT_EQ (pair.right[1], sampleValue (1, 5000));

    const auto expected = 0.75f * sampleValue (0, seam - 1) + 0.25f * sampleValue (0, seam);
    EXPECT_FLOAT_EQ (sample->getInterpolatedSample (0, seam - 0.75, 100000, false, 0, 0), expected);

    const auto view = sample->getBlock (40000);
    ASSERT_NE (view.left, nullptr);
    EXPECT_EQ (view.startFrame, 32768);
    EXPECT_EQ (view.endFrame, 65536);
    EXPECT_NE (view.keepAlive, nullptr);
    EXPECT_EQ (view.right[40000 - view.startFrame], sampleValue (1, 40000));

    // Page 0 begins inside the head: its first frames come from the head, the rest from the file.
    const auto first = sample->getBlock (5000);
    ASSERT_EQ (first.startFrame, 0);
    for (const auto frame : { 0, 4095, 4096, 32767 })
    {
        EXPECT_EQ (first.left[frame], sampleValue (0, frame)) << frame;
        EXPECT_EQ (first.right[frame], sampleValue (1, frame)) << frame;
    }

    const auto last = sample->getBlock (99999);
    EXPECT_EQ (last.endFrame, 100000); // the last page holds only the remaining frames

    const auto head = sample->getBlock (0);
    EXPECT_EQ (head.endFrame, 4096);
    EXPECT_EQ (head.keepAlive, nullptr);
}

TEST (StreamingSampleData, ABlockViewOutlivesTheEvictionOfItsPage)
{
    TempFolder temp;
    ASSERT_TRUE (writeSampleFile (temp / "long.wav", TestFormat::wav, 2, 100000));
    auto manager = std::make_shared<SampleStreamingManager>();
    manager->setPageCacheBudget (1 << 30);
    auto sample = makeStreamed (temp / "long.wav", 4096, manager);
    ASSERT_TRUE (waitForAllPages (*sample));

    auto view = sample->getBlock (50000);
    ASSERT_NE (view.left, nullptr);
    manager->setPageCacheBudget (0); // every cached page is dropped
    EXPECT_FALSE (sample->hasPagePayload (1));
    EXPECT_EQ (view.left[50000 - view.startFrame], sampleValue (0, 50000));

    // The dropped audio is freed by the streaming thread once the view is gone, never by the reader.
    EXPECT_GT (manager->getNumRetiredPayloads(), 0u);
    juce::Thread::sleep (50);
    EXPECT_GT (manager->getNumRetiredPayloads(), 0u) << "freed under a reader";
    view = {};
    const auto deadline = juce::Time::getMillisecondCounter() + 2000;
    while (manager->getNumRetiredPayloads() > 0 && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (5);
    EXPECT_EQ (manager->getNumRetiredPayloads(), 0u);
}

TEST (MemoryMappedSampleData, PreloadedPagesAreReadyAndNeverCached)
{
    TempFolder temp;
    ASSERT_TRUE (writeSampleFile (temp / "long.wav", TestFormat::wav, 2, 50000));
    auto manager = std::make_shared<SampleStreamingManager> (false);
    manager->setPageCacheBudget (1 << 30);

    auto preloaded = makeMapped (temp / "long.wav", 16384, manager);
    ASSERT_NE (preloaded, nullptr);
    for (int page = 0; page < 4; ++page)
        EXPECT_EQ (preloaded->getPageState (page), SamplePage::ready);
    EXPECT_EQ (preloaded->getPageState (4), SamplePage::empty);
    EXPECT_EQ (manager->getPageCache().getNumEntries(), 0u);
    EXPECT_EQ (preloaded->getSample (1, 16383), sampleValue (1, 16383));

    manager->setPageCacheBudget (0);
    EXPECT_EQ (preloaded->getPageState (0), SamplePage::ready);

    auto cold = makeMapped (temp / "long.wav", 0, manager);
    EXPECT_EQ (cold->getPageState (0), SamplePage::empty);
    EXPECT_EQ (cold->getSample (0, 10), 0.0f);
    EXPECT_EQ (manager->getNumWaitingDemand(), 1);
}

TEST (StreamingSampleData, MemoryBytesCountHeadPagesAndPayloads)
{
    TempFolder temp;
    ASSERT_TRUE (writeSampleFile (temp / "long.wav", TestFormat::wav, 2, 100000));
    auto manager = std::make_shared<SampleStreamingManager>();
    manager->setPageCacheBudget (1 << 30);
    auto sample = makeStreamed (temp / "long.wav", 4096, manager);
    const auto before = sample->getMemoryBytes();
    EXPECT_GE (before, 4096 * 2 * 4);
    ASSERT_TRUE (waitForPage (*sample, 1));
    EXPECT_GE (sample->getMemoryBytes() - before, (int64_t)pageBytes);
    EXPECT_FALSE (sample->isFullyResident());
}

namespace
{
/** A reader of the known signal that fails for every read touching the frames in failFrom..failTo. */
class SyntheticReader : public juce::AudioFormatReader
{
public:
    SyntheticReader (int frames, int failFrom, int failTo)
        : juce::AudioFormatReader (nullptr, "synthetic")
        , failStart (failFrom)
        , failEnd (failTo)
    {
        sampleRate = 44100.0;
        bitsPerSample = 32;
        usesFloatingPointData = true;
        lengthInSamples = frames;
        numChannels = 2;
    }

    bool readSamples (int* const* dest, int numDest, int offset, juce::int64 start, int count) override
    {
        if (start < failEnd && start + count > failStart)
            return false;
        for (int ch = 0; ch < numDest; ++ch)
            if (dest[ch] != nullptr)
                for (int i = 0; i < count; ++i)
                {
                    const auto value = sampleValue (ch, (int)start + i);
                    std::memcpy (dest[ch] + offset + i, &value, sizeof (float));
                }
        return true;
    }

private:
    int failStart, failEnd;
};
} // namespace

TEST (StreamingSampleData, AFailedPageReadsSilenceForGoodAndEvictionReopensPrefetchWindows)
{
    const int frames = 32768 * 14;
    auto manager = std::make_shared<SampleStreamingManager> (false);
    manager->setPageCacheBudget (1 << 30);
    auto sample = std::dynamic_pointer_cast<const StreamingSampleData> (
        makeStreamingSampleData ("synthetic", std::make_unique<SyntheticReader> (frames, 32768 * 3, 32768 * 3 + 1),
                                 juce::AudioBuffer<float> (2, 0), 44100.0, frames, 2, manager));
    ASSERT_NE (sample, nullptr);

    // Reading at the start of page 2 asks for pages 2 to 10.
    EXPECT_EQ (sample->getSample (0, 32768 * 2), 0.0f);
    sample->prefetch (32768 * 2);
    while (manager->runOnePass() > 0)
    {
    }
    EXPECT_EQ (sample->getPageState (3), SamplePage::failed);
    for (int page : { 2, 4, 10 })
        EXPECT_EQ (sample->getPageState (page), SamplePage::ready) << page;

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (sample->getSample (1, 32768 * 3 + 5), 0.0f);
    EXPECT_EQ (manager->getNumWaitingDemand(), 0); // never asked for again

    // Page 2's window covered page 10: evicting 10 lets a read at the start of page 2 ask again.
    EXPECT_EQ (sample->getSample (0, 32768 * 2), sampleValue (0, 32768 * 2));
    EXPECT_EQ (manager->getNumWaitingDemand(), 0);
    const_cast<StreamingSampleData&> (*sample).evictPage (10);
    EXPECT_EQ (sample->getSample (0, 32768 * 2), sampleValue (0, 32768 * 2));
    EXPECT_EQ (manager->getNumWaitingDemand(), 1);
    manager->runOnePass();
    EXPECT_EQ (sample->getSample (1, 32768 * 10 + 7), sampleValue (1, 32768 * 10 + 7));
}
