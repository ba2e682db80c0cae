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

/** Sets the first byte of an AIFF file's sample rate, in its COMM chunk. */
void patchAiffSampleRate (const juce::File& file, char firstByte)
{
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    auto* data = static_cast<char*> (bytes.getData());
    for (size_t i = 12; i + 26 <= bytes.getSize(); ++i)
        if (std::memcmp (data + i, "COMM", 4) == 0)
        {
            data[i + 16] = firstByte; // after the size, channels, frames and bits
            ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
            return;
        }
    FAIL() << "no COMM chunk";
}

/** A WAV file of the known signal laid out as sox writes float ones: an 18-byte format chunk and a fact
    chunk put the data at byte 58. Format 3 is float, 1 integer. */
void writeWavWithDataAt58 (const juce::File& file, int formatTag, int channels, int bits, int frames)
{
    const auto blockAlign = channels * bits / 8;
    const auto dataBytes = frames * blockAlign;
    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    out.writeInt (4 + 26 + 12 + 8 + dataBytes);
    out.write ("WAVEfmt ", 8);
    out.writeInt (18);
    out.writeShort ((short)formatTag);
    out.writeShort ((short)channels);
    out.writeInt (44100);
    out.writeInt (44100 * blockAlign);
    out.writeShort ((short)blockAlign);
    out.writeShort ((short)bits);
    out.writeShort (0);
    out.write ("fact", 4);
    out.writeInt (4);
    out.writeInt (frames);
    out.write ("data", 4);
    out.writeInt (dataBytes);
    ASSERT_EQ (out.getPosition(), 58);
    for (int f = 0; f < frames; ++f)
        for (int ch = 0; ch < channels; ++ch)
        {
            const auto value = sampleValue (ch, f);
            if (formatTag == 3)
                out.writeFloat (value);
            else if (bits == 16)
                out.writeShort ((short)std::lround (value * 32768.0f));
            else
                out.writeInt ((int)std::lround ((double)value * 2147483648.0));
        }
    ASSERT_TRUE (file.replaceWithData (out.getData(), out.getDataSize()));
}

/** A streaming thread whose page cache holds every page the tests' files have. */
std::shared_ptr<SampleStreamingManager> managerHoldingEveryPage()
{
    auto manager = std::make_shared<SampleStreamingManager>();
    manager->setPageCacheBudget (1ull << 30);
    return manager;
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
    WholeSampleLoader whole;
    StreamedSampleLoader streamed (managerHoldingEveryPage());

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
    ASSERT_TRUE (writeSampleFile (temp / "damaged.aiff", TestFormat::aiff, 1, 1000));
    patchAiffSampleRate (temp / "damaged.aiff", 0x00); // an exponent no AIFF reader takes

    struct Case
    {
        const char* name;
        juce::String expected;
    };
    const Case cases[] = {
        { "one.wav", sample_load_errors::tooShort },        { "two.wav", {} },
        { "missing.wav", sample_load_errors::missingFile }, { "folder.wav", sample_load_errors::missingFile },
        { "text.wav", sample_load_errors::unsupported },    { "lying.wav", sample_load_errors::sizeMismatch },
        { "damaged.aiff", sample_load_errors::unsupported },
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

    WholeSampleLoader whole;
    StreamedSampleLoader streamed (managerHoldingEveryPage());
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
        StreamedSampleLoader loader (managerHoldingEveryPage());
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
    StreamedSampleLoader loader (managerHoldingEveryPage());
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

// The mapped decoder reads each value where it lies in the file: a file whose data starts at an offset that
// is no multiple of its sample size is read the ordinary way instead, frame for frame the same.
TEST (SampleLoaders, OnlyDataAlignedForItsSamplesIsMapped)
{
    TempFolder temp;
    struct Case
    {
        const char* name;
        int formatTag, bits;
        bool mapped;
    };
    const Case cases[] = {
        { "float.wav", 3, 32, false },
        { "int32.wav", 1, 32, false },
        { "int16.wav", 1, 16, true },
    };
    WholeSampleLoader whole;
    StreamedSampleLoader streamed (managerHoldingEveryPage());
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = temp / c.name;
        writeWavWithDataAt58 (file, c.formatTag, 2, c.bits, 40000);

        juce::String error;
        const auto loaded = whole.load (file, error);
        ASSERT_NE (loaded, nullptr) << error;
        expectSignal (*loaded, 2, 40000);

        const auto stream = streamed.load (file, profileForMode (fastDisk), error);
        ASSERT_NE (stream, nullptr) << error;
        EXPECT_EQ (dynamic_cast<const MemoryMappedSampleData*> (stream.get()) != nullptr, c.mapped);
        ASSERT_TRUE (waitForAllPages (dynamic_cast<const PagedSampleData&> (*stream)));
        expectSignal (*stream, 2, 40000);
    }
}

/** Zeroes the 36-bit sample count of a FLAC file's stream info, as a writer that could not seek back leaves it. */
void clearFlacLength (const juce::File& file)
{
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    ASSERT_EQ (std::memcmp (bytes.getData(), "fLaC", 4), 0);
    auto* info = static_cast<uint8_t*> (bytes.getData()) + 8; // past the marker and the block header
    info[13] &= 0xf0;
    std::fill (info + 14, info + 18, (uint8_t)0);
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
}

/** Overwrites bytes in the middle of a file. */
void damageMiddle (const juce::File& file, int count)
{
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    auto* data = static_cast<char*> (bytes.getData());
    std::fill (data + bytes.getSize() / 2, data + bytes.getSize() / 2 + count, (char)0x55);
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
}

// FLAC files a writer left without their length, or with a damaged frame, play what they hold: every
// frame as written, and silence for the damaged one, in every loader.
TEST (SampleLoaders, FlacWithoutItsLengthOrWithADamagedFramePlaysWhatItHolds)
{
    TempFolder temp;
    constexpr int frames = 70000;
    WholeSampleLoader whole;
    StreamedSampleLoader streamed (managerHoldingEveryPage());

    for (const auto damaged : { false, true })
    {
        SCOPED_TRACE (damaged ? "a damaged frame" : "no length");
        const auto file = temp / (damaged ? "damaged.flac" : "unsized.flac");
        ASSERT_TRUE (writeSampleFile (file, TestFormat::flac, 2, frames, 24));
        if (damaged)
            damageMiddle (file, 64);
        else
            clearFlacLength (file);

        juce::String error;
        const auto loaded = whole.load (file, error);
        ASSERT_NE (loaded, nullptr) << error;
        const auto stream = streamed.load (file, profileForMode (fastDisk), error);
        ASSERT_NE (stream, nullptr) << error;
        ASSERT_TRUE (waitForAllPages (dynamic_cast<const PagedSampleData&> (*stream)));

        for (const auto* sample : { loaded.get(), stream.get() })
        {
            ASSERT_EQ (sample->frames, frames);
            int differing = 0;
            for (int ch = 0; ch < 2; ++ch)
                for (int f = 0; f < frames; ++f)
                {
                    const auto value = sample->getSample (ch, f);
                    if (value != sampleValue (ch, f))
                    {
                        ++differing;
                        EXPECT_EQ (value, 0.0f) << "channel " << ch << " frame " << f;
                    }
                }
            // One block of the encoder's is lost at most.
            EXPECT_LE (differing, damaged ? 2 * 8192 : 0);
            EXPECT_GT (differing, damaged ? 0 : -1);
        }
    }
}
