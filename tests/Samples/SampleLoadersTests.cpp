#include "Samples/SampleLoaders.h"
#include "Samples/StreamingSampleData.h"

#include "SamplePageWaiting.h"
#include "SampleTestFiles.h"

#include <gtest/gtest.h>

using namespace orvella::engine;
using namespace orvella::test;

namespace
{
void expectSignal (const SampleData& sample, int fileChannels, int frames)
{
    ASSERT_EQ (sample.frames, frames);
    ASSERT_EQ (sample.channels, juce::jmin (2, fileChannels));
    for (int ch = 0; ch < sample.channels; ++ch)
        for (int f = 0; f < frames; ++f)
            ASSERT_EQ (sample.getSample (ch, f), sampleValue (ch, f)) << "channel " << ch << " frame " << f;
}

/** Patches the size of a WAV file's data chunk. */
void setWavDataSize (const juce::File& file, uint32_t size)
{
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    auto* data = static_cast<char*> (bytes.getData());
    for (size_t i = 12; i + 8 <= bytes.getSize(); ++i)
    {
        if (std::memcmp (data + i, "data", 4) == 0)
        {
            for (int b = 0; b < 4; ++b)
                data[i + 4 + (size_t)b] = (char)((size >> (8 * b)) & 0xff);
            ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
            return;
        }
    }
    FAIL() << "no data chunk";
}

struct FileCase
{
    const char* name;
    TestFormat format;
    int channels, bits;
    bool mapped; // streamed loads of plain WAV/AIFF files of up to two channels are memory-mapped
};

const FileCase fileCases[] = {
    { "s16-mono.wav", TestFormat::wav, 1, 16, true },      { "s16-stereo.wav", TestFormat::wav, 2, 16, true },
    { "s24-stereo.wav", TestFormat::wav, 2, 24, true },    { "s24-mono.wav", TestFormat::wav, 1, 24, true },
    { "f32-stereo.wav", TestFormat::wav, 2, 32, true },    { "f32-mono.wav", TestFormat::wav, 1, 32, true },
    { "s16-stereo.aiff", TestFormat::aiff, 2, 16, true },  { "s24-mono.aif", TestFormat::aiff, 1, 24, true },
    { "s16-stereo.flac", TestFormat::flac, 2, 16, false }, { "s24-mono.flac", TestFormat::flac, 1, 24, false },
    { "s16-quad.wav", TestFormat::wav, 4, 16, false },
};
} // namespace

TEST (SampleLoaders, EveryFormatLoadsWholeAndStreamedFrameForFrame)
{
    TempFolder temp;
    const int frames = 70000; // past two 32768-frame pages and many 4096-frame pages
    auto manager = std::make_shared<SampleStreamingManager>();
    manager->setPageCacheBudget (1ull << 30);
    WholeSampleLoader whole;
    StreamedSampleLoader streamed (manager);

    for (const auto& c : fileCases)
    {
        SCOPED_TRACE (c.name);
        const auto file = temp / c.name;
        ASSERT_TRUE (writeSampleFile (file, c.format, c.channels, frames, c.bits));

        juce::String error;
        const auto loaded = whole.load (file, error);
        ASSERT_NE (loaded, nullptr) << error;
        EXPECT_TRUE (loaded->isFullyResident());
        EXPECT_EQ (loaded->path, file.getFullPathName());
        EXPECT_EQ (loaded->sampleRate, 44100.0);
        expectSignal (*loaded, c.channels, frames);

        const auto stream = streamed.load (file, profileForMode (fastDisk), error);
        ASSERT_NE (stream, nullptr) << error;
        EXPECT_EQ (dynamic_cast<const MemoryMappedSampleData*> (stream.get()) != nullptr, c.mapped);
        EXPECT_EQ (dynamic_cast<const StreamingSampleData*> (stream.get()) != nullptr, !c.mapped);
        const auto& paged = dynamic_cast<const PagedSampleData&> (*stream);
        ASSERT_TRUE (waitForAllPages (paged));
        expectSignal (*stream, c.channels, frames);
    }
}

TEST (SampleLoaders, FailuresGiveTheirTexts)
{
    TempFolder temp;
    ASSERT_TRUE (writeSampleFile (temp / "one.wav", TestFormat::wav, 1, 1));
    ASSERT_TRUE (writeSampleFile (temp / "two.wav", TestFormat::wav, 1, 2));
    (temp / "text.wav").replaceWithText ("not audio at all");
    ASSERT_TRUE (writeSampleFile (temp / "lying.wav", TestFormat::wav, 2, 1));
    setWavDataSize (temp / "lying.wav", 0xfffffff0u); // claims about 4 GiB of audio and holds one frame
    (temp / "folder.wav").createDirectory();

    struct Case
    {
        const char* name;
        juce::String expected;
    };
    const Case cases[] = {
        { "one.wav", sample_load_errors::tooShort },        { "two.wav", {} },
        { "missing.wav", sample_load_errors::missingFile }, { "folder.wav", sample_load_errors::missingFile },
        { "text.wav", sample_load_errors::unsupported },    { "lying.wav", sample_load_errors::sizeMismatch },
    };

    auto manager = std::make_shared<SampleStreamingManager>();
    WholeSampleLoader whole;
    StreamedSampleLoader streamed (manager);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::String wholeError, streamError;
        const auto a = whole.load (temp / c.name, wholeError);
        const auto b = streamed.load (temp / c.name, profileForMode (fastDisk), streamError);
        EXPECT_EQ (wholeError, c.expected);
        EXPECT_EQ (streamError, c.expected);
        EXPECT_EQ (a != nullptr, c.expected.isEmpty());
        EXPECT_EQ (b != nullptr, c.expected.isEmpty());
    }

    StreamedSampleLoader withoutManager (nullptr);
    juce::String error;
    EXPECT_EQ (withoutManager.load (temp / "two.wav", profileForMode (fastDisk), error), nullptr);
    EXPECT_EQ (error, sample_load_errors::noStreamingManager);
}

/** The first `bytes` bytes of a file, as a copy cut off in a transfer leaves it. */
void cutFile (const juce::File& file, int64_t bytes)
{
    juce::MemoryBlock data;
    ASSERT_TRUE (file.loadFileAsData (data));
    ASSERT_LT (bytes, (int64_t)data.getSize());
    ASSERT_TRUE (file.replaceWithData (data.getData(), (size_t)bytes));
}

// A WAV or AIFF file whose header claims more frames than it holds plays the frames it holds, in every
// loader, and says what it claimed; nothing is allocated for the frames that are not there.
TEST (SampleLoaders, CutOffFilesPlayTheFramesTheyHold)
{
    TempFolder temp;
    struct Case
    {
        const char* name;
        TestFormat format;
        int channels, bits, frames, keptFrames;
        uint32_t claimedDataBytes; // 0: the header's own, the file is cut after keptFrames
    };
    const Case cases[] = {
        { "cut.wav", TestFormat::wav, 2, 16, 50000, 12345, 0 },
        { "cut24.wav", TestFormat::wav, 1, 24, 40000, 30001, 0 },
        { "cut.aiff", TestFormat::aiff, 2, 16, 50000, 7000, 0 },
        { "lying.wav", TestFormat::wav, 2, 16, 100, 100, 0xfffffff0u },
    };

    auto manager = std::make_shared<SampleStreamingManager>();
    manager->setPageCacheBudget (1ull << 30);
    WholeSampleLoader whole;
    StreamedSampleLoader streamed (manager);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = temp / c.name;
        ASSERT_TRUE (writeSampleFile (file, c.format, c.channels, c.frames, c.bits));
        const auto frameBytes = c.channels * c.bits / 8;
        auto claimed = (int64_t)c.frames;
        if (c.claimedDataBytes != 0)
        {
            setWavDataSize (file, c.claimedDataBytes);
            claimed = (int64_t)c.claimedDataBytes / frameBytes;
        }
        else
        {
            cutFile (file, file.getSize() - (int64_t)(c.frames - c.keptFrames) * frameBytes);
        }

        juce::String error;
        const auto loaded = whole.load (file, error);
        ASSERT_NE (loaded, nullptr) << error;
        EXPECT_EQ (loaded->claimedFrames, claimed);
        expectSignal (*loaded, c.channels, c.keptFrames);

        const auto stream = streamed.load (file, profileForMode (fastDisk), error);
        ASSERT_NE (stream, nullptr) << error;
        EXPECT_EQ (stream->claimedFrames, claimed);
        ASSERT_TRUE (waitForAllPages (dynamic_cast<const PagedSampleData&> (*stream)));
        expectSignal (*stream, c.channels, c.keptFrames);
    }
}

TEST (SampleLoaders, StreamedHeadCoversThePreloadedFrames)
{
    TempFolder temp;
    const auto file = temp / "short.flac";
    ASSERT_TRUE (writeSampleFile (file, TestFormat::flac, 2, 5000));

    auto manager = std::make_shared<SampleStreamingManager> (false); // nothing is served
    StreamedSampleLoader streamed (manager);
    juce::String error;
    auto sample = streamed.load (file, { fastDisk, 100000, 1 << 20 }, error);
    ASSERT_NE (sample, nullptr) << error;

    // The whole file lies in the head: every read is answered at once, no page needed.
    expectSignal (*sample, 2, 5000);
    const auto& paged = dynamic_cast<const PagedSampleData&> (*sample);
    // A load decodes the head and asks for nothing more.
    EXPECT_EQ (paged.getPageState (0), SamplePage::empty);
}

TEST (SampleLoaders, CompressedFilesStreamFromTheirHeadAndDecodeThePagesVoicesReach)
{
    TempFolder temp;
    const int frames = 70000;
    const auto makeOgg = [&] (const juce::File& file)
    {
        file.deleteFile();
        auto stream = file.createOutputStream();
        juce::OggVorbisAudioFormat ogg;
        std::unique_ptr<juce::AudioFormatWriter> writer (ogg.createWriterFor (stream.get(), 44100.0, 2, 16, {}, 5));
        if (writer == nullptr)
            return false;
        stream.release();
        return writer->writeFromAudioSampleBuffer (makeSignal (2, frames), 0, frames);
    };
    const auto flac = temp / "long.flac";
    const auto ogg = temp / "long.ogg";
    ASSERT_TRUE (writeSampleFile (flac, TestFormat::flac, 2, frames));
    ASSERT_TRUE (makeOgg (ogg));

    for (const auto& file : { flac, ogg })
    {
        SCOPED_TRACE (file.getFileName());
        WholeSampleLoader whole;
        juce::String error;
        const auto reference = whole.load (file, error);
        ASSERT_NE (reference, nullptr) << error;

        auto idle = std::make_shared<SampleStreamingManager> (false); // nothing is served
        StreamedSampleLoader idleLoader (idle);
        const auto headOnly = idleLoader.load (file, profileForMode (fastDisk), error);
        ASSERT_NE (dynamic_cast<const StreamingSampleData*> (headOnly.get()), nullptr) << error;
        const auto& unserved = dynamic_cast<const PagedSampleData&> (*headOnly);
        for (int page = 0; page < unserved.getNumPages(); ++page)
            EXPECT_EQ (unserved.getPageState (page), SamplePage::empty) << "page " << page;
        for (int f = 0; f < profileForMode (fastDisk).preloadFrames; f += 97)
            ASSERT_EQ (headOnly->getSample (1, f), reference->getSample (1, f)) << "frame " << f;

        // Served pages hold the frames the whole file decodes to, also after a seek into the file.
        auto manager = std::make_shared<SampleStreamingManager>();
        manager->setPageCacheBudget (1ull << 30);
        StreamedSampleLoader loader (manager);
        const auto streamed = loader.load (file, profileForMode (fastDisk), error);
        ASSERT_NE (streamed, nullptr) << error;
        const auto& paged = dynamic_cast<const PagedSampleData&> (*streamed);
        for (int page = paged.getNumPages(); --page >= 0;)
            ASSERT_TRUE (waitForPage (paged, page));
        for (int ch = 0; ch < 2; ++ch)
            for (int f = 0; f < frames; ++f)
                ASSERT_NEAR (streamed->getSample (ch, f), reference->getSample (ch, f), 1.0e-6f)
                    << "channel " << ch << " frame " << f;
    }

    // The decoder is let go after the head and opened again for the pages: a file rewritten since the
    // load (here shorter) is no longer the one whose head is in memory, so its pages fail rather than
    // splice two files, and the head still plays.
    auto manager = std::make_shared<SampleStreamingManager>();
    manager->setPageCacheBudget (1ull << 30);
    StreamedSampleLoader loader (manager);
    juce::String error;
    const auto before = loader.load (flac, profileForMode (fastDisk), error);
    ASSERT_NE (before, nullptr) << error;
    ASSERT_TRUE (writeSampleFile (flac, TestFormat::flac, 2, frames / 2));
    const auto& paged = dynamic_cast<const PagedSampleData&> (*before);
    const auto lastPage = paged.getNumPages() - 1;
    EXPECT_FALSE (waitForPage (paged, lastPage));
    EXPECT_EQ (paged.getPageState (lastPage), SamplePage::failed);
    EXPECT_EQ (before->getSample (1, 100), sampleValue (1, 100));
}
