#include "Samples/SampleLoaders.h"
#include "Samples/StreamingSampleData.h"

#include "SampleTestFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace orvella::engine;
using namespace orvella::test;

namespace
{
/** Reads the sample the way voices do, from one thread, for about durationMs; every value must
    be the file's value or a miss (0). Returns the number of frames read from pages. */
int64_t playLikeAVoice (const SampleData& sample, int durationMs, std::atomic<bool>& wrong)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)durationMs;
    int64_t hits = 0;
    int position = 0;
    const int stride = 97; // fast enough to cross pages quickly, slow enough to hit every page

    while (juce::Time::getMillisecondCounter() < end && !wrong)
    {
        for (int i = 0; i < 2048; ++i)
        {
            position = (position + stride) % (sample.frames - 4);
            const auto value = sample.getSample (1, position);
            if (value != 0.0f && value != sampleValue (1, position))
                wrong = true;
            hits += value != 0.0f ? 1 : 0;

            const auto quad = sample.readFrameQuad ({ position, position + 1, position + 2, position + 3 });
            for (int k = 0; k < 4; ++k)
                if (quad.left[(size_t)k] != 0.0f && quad.left[(size_t)k] != sampleValue (0, position + k))
                    wrong = true;
        }

        const auto view = sample.getBlock (position);
        if (view.left != nullptr)
        {
            for (int f = view.startFrame; f < view.endFrame; f += 509)
                if (view.right[f - view.startFrame] != sampleValue (1, f))
                    wrong = true;
        }
        sample.prefetch (position);
    }
    return hits;
}
} // namespace

TEST (SampleStreamingStress, ReadsStayCorrectWhileTheStreamingThreadsLoadAndEvict)
{
    TempFolder temp;
    const int frames = 32768 * 24;
    ASSERT_TRUE (writeSampleFile (temp / "long.wav", TestFormat::wav, 2, frames));
    ASSERT_TRUE (writeSampleFile (temp / "long.flac", TestFormat::flac, 2, frames));

    auto manager = std::make_shared<SampleStreamingManager>();
    // Room for a handful of pages only: the threads evict all the time, one sample's decode the
    // other's pages.
    manager->setPageCacheBudget (4 * 32768 * 2 * 4);
    StreamedSampleLoader loader (manager);

    std::vector<std::shared_ptr<const SampleData>> samples;
    for (const auto* name : { "long.wav", "long.flac" })
    {
        juce::String error;
        samples.push_back (loader.load (temp / name, { fastDisk, 4096, 0 }, error));
        ASSERT_NE (samples.back(), nullptr) << name << ": " << error;
    }

    // Both played at once, as two voices on two threads would.
    std::atomic<bool> wrong[2] = { false, false };
    int64_t hits[2] = { 0, 0 };
    std::vector<std::thread> voices;
    for (size_t i = 0; i < samples.size(); ++i)
        voices.emplace_back ([&, i] { hits[i] = playLikeAVoice (*samples[i], 1500, wrong[i]); });
    for (auto& voice : voices)
        voice.join();

    for (size_t i = 0; i < samples.size(); ++i)
    {
        SCOPED_TRACE (i == 0 ? "long.wav" : "long.flac");
        EXPECT_FALSE (wrong[i].load());
        EXPECT_GT (hits[i], 0);
    }
    EXPECT_LE (manager->getPageCache().getTotalBytes(), 4u * 32768 * 2 * 4);

    // The samples go while pages of them may still wait in the rings: they are skipped.
    samples.clear();
    manager->stop();
}
