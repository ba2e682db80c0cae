#include "UI/Common/EmbeddedFonts.h"
#include "UI/Common/EmbeddedTypefaceCache.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace orvella::ui;

// Editors of several plug-in instances may ask for faces from different threads; each face is made once.
TEST (EmbeddedTypefaceCacheStress, ConcurrentRequestsShareOneTypefacePerFace)
{
    preloadEmbeddedFonts();
    const auto& faces = getMontserratFaces();
    const auto& bitcount = getBitcountFace();

    constexpr int threadCount = 8;
    std::vector<std::vector<juce::Typeface*>> seen (threadCount);
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t)
        threads.emplace_back (
            [&, t]
            {
                for (int round = 0; round < 50; ++round)
                {
                    const auto& face = faces[(size_t)((t + round) % (int)faces.size())];
                    EmbeddedTypefaceCache::getTypeface (face.data, (size_t)face.size);
                }
                seen[(size_t)t].push_back (
                    EmbeddedTypefaceCache::getTypeface (bitcount.data, (size_t)bitcount.size).get());
            });
    for (auto& thread : threads)
        thread.join();

    for (const auto& s : seen)
        EXPECT_EQ (s.front(), seen.front().front());
    EXPECT_EQ (EmbeddedTypefaceCache::getInstance()->getNumTypefaces(), faces.size() + 1);
}
