#include <gtest/gtest.h>

#include "Library/LibraryFileAccess.h"
#include "LibraryTestFolder.h"
#include "SfzLibTestWriter.h"

#include <atomic>
#include <thread>
#include <vector>

using namespace orvella::library;

// More packages than the cache keeps, read from several threads at once: lookups, evictions and entry
// streams must neither race nor hand out wrong bytes.
TEST (ArchiveCacheStress, ConcurrentLookupsAndReadsDuringEviction)
{
    orvella::test::LibraryTestFolder folder;
    std::vector<juce::File> packages;

    for (int i = 0; i < 12; ++i)
    {
        orvella::test::SfzLibTestWriter writer ("lib-" + juce::String (i));
        writer.addInstrument ("Kit.sfz", "<region> sample=s" + juce::String (i) + ".wav");
        writer.addTextEntry ("s.wav", juce::String::repeatedString (juce::String (i % 10), 100 + i));
        packages.push_back (folder.file ("P" + juce::String (i) + ".sfzlib"));
        ASSERT_TRUE (writer.writeTo (packages.back()));
    }

    std::atomic<int> wrong{ 0 };
    std::vector<std::thread> threads;

    for (int t = 0; t < 6; ++t)
    {
        threads.emplace_back (
            [&, t]
            {
                for (int round = 0; round < 300; ++round)
                {
                    const auto index = (size_t)((round * 7 + t * 5) % (int)packages.size());
                    const auto& package = packages[index];

                    if (readLibraryFileAsString (package.getChildFile ("Kit.sfz")) !=
                        "<region> sample=s" + juce::String ((int)index) + ".wav")
                        ++wrong;

                    if (getLibraryFileSize (package.getChildFile ("s.wav")) != 100 + (int)index)
                        ++wrong;

                    if (auto archive = getCachedArchive (package);
                        archive == nullptr || archive->getLibraryId() != "lib-" + juce::String ((int)index))
                        ++wrong;
                }
            });
    }

    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ (wrong.load(), 0);
}
