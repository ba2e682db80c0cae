#include "Document/SfzReader.h"
#include "../UniqueTempFolder.h"
#include "Engine/SamplePathResolver.h"

#include <gtest/gtest.h>

#include <thread>
#include <unistd.h>

using namespace orvella;
using namespace orvella::engine;

namespace
{
/** A fresh folder holding an instrument folder and a sample folder; removed afterwards. */
struct RelinkFolders
{
    RelinkFolders()
    {
        root = orvella::test::makeUniqueTempFolder ("orvella-relink");
        instrument = root.getChildFile ("instrument");
        samples = root.getChildFile ("samples");
        instrument.createDirectory();
        samples.createDirectory();
    }

    ~RelinkFolders() { root.deleteRecursively(); }

    juce::File addSample (const juce::String& relative) const
    {
        auto file = samples.getChildFile (relative);
        file.getParentDirectory().createDirectory();
        file.replaceWithText ("RIFF");
        return file;
    }

    sfz::SfzDocument document (const juce::String& text) const
    {
        return sfz::parseSfzText (text, instrument.getChildFile ("kit.sfz").getFullPathName()).document;
    }

    juce::File root, instrument, samples;
};

juce::String sampleOf (const sfz::SfzDocument& document, size_t section)
{
    return document.sections.at (section).getOpcode ("sample");
}
} // namespace

TEST (SamplePathResolver, DirectPlacesInOrder)
{
    struct Case
    {
        const char* file;
        const char* defaultPath;
        const char* sampleText;
        const char* expected; // relative to the sample folder; empty: nothing found
    };

    const Case cases[] = {
        { "Piano/C4.wav", "", "Piano\\C4.wav", "Piano/C4.wav" },
        { "samples/C4.wav", "samples/", "C4.wav", "samples/C4.wav" },
        { "C4.wav", "", "old/place/C4.wav", "C4.wav" },
        { "C4.aif", "", "C4.wav", "C4.aif" },
        { "deep/C4.wav", "", "C4.wav", "" },
    };

    for (const auto& c : cases)
    {
        RelinkFolders folders;
        const auto file = folders.addSample (c.file);
        const auto found = findSampleCandidate (folders.samples, c.defaultPath, c.sampleText);

        if (juce::String (c.expected).isEmpty())
            EXPECT_FALSE (found.has_value()) << c.sampleText;
        else
            EXPECT_EQ (found.value_or (juce::File()), folders.samples.getChildFile (c.expected)) << c.sampleText;
    }
}

TEST (SamplePathResolver, RelinkUsesTheIndexOnlyForWhatTheDirectPlacesMiss)
{
    RelinkFolders folders;
    const auto lower = folders.addSample ("deep/down/c4.WAV");
    const auto flac = folders.addSample ("other/D4.flac");
    const auto direct = folders.addSample ("E4.wav");
    const auto present = folders.instrument.getChildFile ("F4.wav");
    present.replaceWithText ("RIFF");

    auto document = folders.document ("<control> default_path=gone/\n"
                                      "<group> sample=G4.wav\n<region>\n"
                                      "<region> sample=C4.wav\n<region> sample=D4.wav\n<region> sample=lost/E4.wav\n"
                                      "<region> sample=../instrument/F4.wav\n<region> sample=X4.wav\n");
    // The last region's sample sits beside the instrument under default_path: it must stay.
    folders.instrument.getChildFile ("gone").createDirectory();
    const auto besideSfz = folders.instrument.getChildFile ("gone/X4.wav");
    besideSfz.replaceWithText ("RIFF");

    relinkMissingSamples (document, folders.samples);

    EXPECT_EQ (sampleOf (document, 1), "G4.wav");
    EXPECT_FALSE (document.sections[2].hasOpcode ("sample")); // inherits its sample: not relinked
    EXPECT_EQ (sampleOf (document, 3), lower.getFullPathName());
    EXPECT_EQ (sampleOf (document, 4), flac.getFullPathName());
    EXPECT_EQ (sampleOf (document, 5), direct.getFullPathName());
    EXPECT_EQ (sampleOf (document, 6), "../instrument/F4.wav");
    EXPECT_EQ (sampleOf (document, 7), "X4.wav");
}

TEST (SamplePathResolver, FoldersThatAreNotFoldersChangeNothing)
{
    RelinkFolders folders;
    folders.addSample ("C4.wav");
    const auto original = folders.document ("<region> sample=C4.wav\n");

    for (const auto& folder : { folders.samples.getChildFile ("C4.wav"), folders.root.getChildFile ("missing") })
    {
        auto document = original;
        relinkMissingSamples (document, folder);
        EXPECT_EQ (sampleOf (document, 0), "C4.wav");
        EXPECT_EQ (getSearchIndex (folder), nullptr);
    }
}

TEST (SamplePathResolver, IndexIsKeptUntilAWatchedFolderChanges)
{
    RelinkFolders folders;
    folders.addSample ("a/one.wav");
    folders.addSample ("a/b/readme.txt");

    const auto first = getSearchIndex (folders.samples);
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->watchedFolders.size(), 3u);
    EXPECT_EQ (first->byFileName.count ("readme.txt"), 0u);
    EXPECT_EQ (getSearchIndex (folders.samples), first);

    ::usleep (20000);
    folders.addSample ("a/b/two.wav");
    const auto second = getSearchIndex (folders.samples);
    ASSERT_NE (second, first);
    EXPECT_TRUE (second->findSample ("x/TWO.wav").has_value());
    EXPECT_FALSE (first->findSample ("two.wav").has_value()); // old holders keep the old index
}

TEST (SamplePathResolver, LinkLoopsEndTheWalk)
{
    RelinkFolders folders;
    const auto sample = folders.addSample ("a/C4.wav");
    folders.samples.getChildFile ("a/up").createSymbolicLink (folders.samples, true);
    folders.samples.getChildFile ("a/self").createSymbolicLink (folders.samples.getChildFile ("a"), true);
    folders.samples.getChildFile ("loop1").createSymbolicLink (folders.samples.getChildFile ("loop2"), true);
    folders.samples.getChildFile ("loop2").createSymbolicLink (folders.samples.getChildFile ("loop1"), true);

    const auto index = buildSearchIndex (folders.samples);
    ASSERT_NE (index, nullptr);
    EXPECT_EQ (index->findSample ("C4.wav").value_or (""), sample.getFullPathName());
    EXPECT_LT (index->watchedFolders.size(), 10u);
}

TEST (SamplePathResolverStress, ConcurrentRequestsShareOneWalk)
{
    for (int round = 0; round < 20; ++round)
    {
        RelinkFolders folders;
        for (int i = 0; i < 50; ++i)
            folders.addSample ("f" + juce::String (i % 7) + "/s" + juce::String (i) + ".wav");

        std::shared_ptr<const SearchIndex> results[4];
        std::vector<std::thread> threads;
        for (auto& result : results)
            threads.emplace_back ([&result, &folders] { result = getSearchIndex (folders.samples); });
        for (auto& t : threads)
            t.join();

        for (const auto& result : results)
        {
            ASSERT_NE (result, nullptr);
            EXPECT_EQ (result, results[0]); // a second walk would have made another index
            EXPECT_EQ (result->byFileName.size(), 50u);
        }
    }
}
