#include "Engine/SampleStore.h"
#include "Samples/SampleLoaders.h"
#include "Samples/SharedSamplePool.h"
#include "Samples/StreamingSampleData.h"

#include "../Library/SfzLibTestWriter.h"
#include "SamplePageWaiting.h"
#include "SampleTestFiles.h"

#include <gtest/gtest.h>

using namespace orvella::engine;
using namespace orvella::test;

namespace
{
void expectSameAudio (const SampleData& a, const SampleData& b)
{
    ASSERT_EQ (a.frames, b.frames);
    ASSERT_EQ (a.channels, b.channels);
    ASSERT_EQ (a.sampleRate, b.sampleRate);
    for (int ch = 0; ch < a.channels; ++ch)
        for (int f = 0; f < a.frames; ++f)
            ASSERT_EQ (a.getSample (ch, f), b.getSample (ch, f)) << "channel " << ch << " frame " << f;
}

void waitIfPaged (const SampleData& sample)
{
    if (const auto* paged = dynamic_cast<const PagedSampleData*> (&sample))
    {
        ASSERT_TRUE (waitForAllPages (*paged));
    }
}
} // namespace

TEST (PackageSamples, EntriesLoadAndStreamLikeTheFilesOnDisk)
{
    TempFolder temp;
    const int frames = 80000;
    ASSERT_TRUE (writeSampleFile (temp / "a.wav", TestFormat::wav, 2, frames, 24));
    ASSERT_TRUE (writeSampleFile (temp / "b.flac", TestFormat::flac, 1, frames));
    ASSERT_TRUE (writeSampleFile (temp / "c.aiff", TestFormat::aiff, 2, frames));

    SfzLibTestWriter writer;
    writer.addInstrument ("Kit.sfz", "<region> sample=Samples/a.wav\n");
    writer.addFileEntry ("Samples/a.wav", temp / "a.wav");
    writer.addFileEntry ("Samples/b.flac", temp / "b.flac");
    writer.addFileEntry ("Samples/c.aiff", temp / "c.aiff");
    const auto package = temp / "Pack.sfzlib";
    ASSERT_TRUE (writer.writeTo (package));

    auto manager = std::make_shared<SampleStreamingManager>();
    manager->setPageCacheBudget (1 << 30);
    WholeSampleLoader whole;
    StreamedSampleLoader streamed (manager);

    for (const auto* name : { "a.wav", "b.flac", "c.aiff" })
    {
        SCOPED_TRACE (name);
        const auto onDisk = temp / name;
        const auto entry = juce::File (package.getFullPathName() + "/Samples/" + name);

        juce::String error;
        const auto diskWhole = whole.load (onDisk, error);
        const auto entryWhole = whole.load (entry, error);
        ASSERT_NE (entryWhole, nullptr) << error;
        EXPECT_EQ (entryWhole->path, entry.getFullPathName());
        expectSameAudio (*diskWhole, *entryWhole);

        const auto diskStreamed = streamed.load (onDisk, profileForMode (fastDisk), error);
        const auto entryStreamed = streamed.load (entry, profileForMode (fastDisk), error);
        ASSERT_NE (entryStreamed, nullptr) << error;
        // Entries are never mapped: they stream from the package's entry stream.
        EXPECT_NE (dynamic_cast<const StreamingSampleData*> (entryStreamed.get()), nullptr);
        waitIfPaged (*diskStreamed);
        waitIfPaged (*entryStreamed);
        expectSameAudio (*diskStreamed, *entryStreamed);
        expectSameAudio (*diskWhole, *entryStreamed);
    }

    juce::String error;
    EXPECT_EQ (whole.load (juce::File (package.getFullPathName() + "/Samples/none.wav"), error), nullptr);
    EXPECT_EQ (error, sample_load_errors::missingFile);
}

TEST (PackageSamples, AnEntryWhoseHeaderOutgrowsTheEntryPlaysWhatItHolds)
{
    TempFolder temp;
    ASSERT_TRUE (writeSampleFile (temp / "a.wav", TestFormat::wav, 2, 20000));
    juce::MemoryBlock bytes;
    (temp / "a.wav").loadFileAsData (bytes);
    // The entry holds only the first part of the file, while its header still claims all frames.
    SfzLibTestWriter writer;
    writer.addInstrument ("Kit.sfz", "<region> sample=cut.wav\n");
    writer.addEntry ("cut.wav", bytes.getData(), 4000);
    writer.addFileEntry ("after.wav", temp / "a.wav");
    ASSERT_TRUE (writer.writeTo (temp / "Pack.sfzlib"));

    WholeSampleLoader whole;
    juce::String error;
    const auto cut = whole.load (juce::File ((temp / "Pack.sfzlib").getFullPathName() + "/cut.wav"), error);
    ASSERT_NE (cut, nullptr) << error;
    const auto headerBytes = (int)(temp / "a.wav").getSize() - 20000 * 4;
    EXPECT_EQ (cut->frames, (4000 - headerBytes) / 4); // 4 bytes a frame after the header
    EXPECT_EQ (cut->claimedFrames, 20000);
    EXPECT_EQ (cut->getSample (1, cut->frames - 1), sampleValue (1, cut->frames - 1));
}

TEST (PackageSamples, TheStoreMarksInstrumentsThatUsePackages)
{
    SharedSamplePool::getInstance()->registerUser();
    TempFolder temp;
    ASSERT_TRUE (writeSampleFile (temp / "a.wav", TestFormat::wav, 2, 3000));
    SfzLibTestWriter writer;
    writer.addInstrument ("Kit.sfz", "<region> sample=Samples/a.wav\n");
    writer.addFileEntry ("Samples/a.wav", temp / "a.wav");
    ASSERT_TRUE (writer.writeTo (temp / "Pack.sfzlib"));

    CompiledInstrument compiled;
    compiled.sourcePath = (temp / "plain.sfz").getFullPathName();
    CompiledRegion region;
    region.filePath = (temp / "Pack.sfzlib").getFullPathName() + "/Samples/a.wav";
    compiled.regions.push_back (region);

    SampleStore store;
    const auto result = store.loadInstrument (compiled, {}, nullptr, false, {});
    ASSERT_NE (result.instrument, nullptr);
    EXPECT_TRUE (result.instrument->fromPackage);
    ASSERT_NE (result.instrument->regions[0].sample, nullptr);
    EXPECT_EQ (result.instrument->regions[0].sample->getSample (1, 2999), sampleValue (1, 2999));
    SharedSamplePool::getInstance()->unregisterUser();
}
