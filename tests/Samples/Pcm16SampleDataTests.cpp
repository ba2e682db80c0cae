// 16-bit frames kept as the file holds them: read as float through the pages every voice reads, a pair
// with its shorter right channel, one mapping per file, and an export that writes the values unchanged.

#include "Samples/Pcm16SampleData.h"

#include "../UniqueTempFolder.h"
#include "Editing/SfzSampleExport.h"
#include "Samples/NonRealtimeReads.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

using namespace orvella;
using namespace orvella::engine;

namespace
{
constexpr int headerBytes = 10; // bytes before the frames, as a sample chunk has its chunk header

/** A value for every frame, the extremes among them. */
std::int16_t valueAt (int frame)
{
    return frame == 7 ? (std::int16_t)-32768 : frame == 8 ? (std::int16_t)32767 : (std::int16_t) (frame * 37 - 20000);
}

juce::File writeFrames (const juce::File& file, int frames, int offsetValues = 0)
{
    juce::MemoryOutputStream bytes;
    bytes.writeRepeatedByte (0x55, headerBytes);
    for (int i = 0; i < frames; ++i)
        bytes.writeShort (valueAt (i + offsetValues));
    file.replaceWithData (bytes.getData(), bytes.getDataSize());
    return file;
}

struct Folder
{
    ~Folder() { root.deleteRecursively(); }
    juce::File root = test::makeUniqueTempFolder ("orvella-pcm16");
};
} // namespace

TEST (Pcm16SampleData, EveryReadGivesTheFramesAsTheFileHoldsThem)
{
    Folder folder;
    constexpr int frames = 3 * Pcm16SampleData::pageSize + 100;
    const auto file = writeFrames (folder.root.getChildFile ("bank.bin"), 2 * frames);
    const auto mapped = Pcm16Frames::mapFile (file, headerBytes, 4 * frames);
    ASSERT_NE (mapped, nullptr);
    ASSERT_EQ (mapped->getNumFrames(), 2 * frames);

    auto manager = std::make_shared<SampleStreamingManager>();
    manager->setPageCacheBudget (1 << 24);
    // A mono sample from frame 5, and a pair whose right run (from frame `frames`) is 1000 frames short.
    Pcm16Sample mono{ { mapped, 5, frames - 5 }, {}, 22050.0 };
    Pcm16Sample pair{ { mapped, 0, frames }, { mapped, frames, frames - 1000 }, 44100.0 };
    const auto kept = 2 * Pcm16SampleData::pageSize + 10;
    const auto a = std::make_shared<Pcm16SampleData> ("a.wav", mono, manager);
    const auto b = std::make_shared<Pcm16SampleData> ("b.wav", pair, manager, kept);
    EXPECT_EQ (a->frames, frames - 5);
    EXPECT_EQ (a->channels, 1);
    EXPECT_EQ (a->sampleRate, 22050.0);
    EXPECT_EQ (b->channels, 2);

    // A note's start and its loop's return are in memory from the start, the rest only once played.
    EXPECT_TRUE (b->hasPagePayload (0));
    EXPECT_TRUE (b->hasPagePayload (kept / Pcm16SampleData::pageSize));
    EXPECT_FALSE (b->hasPagePayload (1));

    const NonRealtimeReadScope scope (5000.0);
    for (int f = 0; f < frames - 5; ++f)
        ASSERT_EQ (a->getSample (0, f), valueAt (f + 5) / 32768.0f) << f;
    for (int f = 0; f < frames;)
    {
        const auto view = b->getBlock (f);
        ASSERT_NE (view.left, nullptr) << f;
        ASSERT_GT (view.endFrame, f);
        for (; f < view.endFrame; ++f)
        {
            ASSERT_EQ (view.left[f - view.startFrame], valueAt (f) / 32768.0f) << f;
            const auto right = f < frames - 1000 ? valueAt (frames + f) / 32768.0f : 0.0f;
            ASSERT_EQ (view.right[f - view.startFrame], right) << f;
        }
    }
    EXPECT_EQ (b->getBlock (frames).left, nullptr);
}

// The frames of one file are mapped once however many samples and presets read them; a file replaced
// under the same name is mapped anew, with its own frames.
TEST (Pcm16SampleData, AFileIsMappedOnceAndAReplacedOneAnew)
{
    Folder folder;
    const auto file = writeFrames (folder.root.getChildFile ("bank.bin"), 64);
    const auto first = Pcm16Frames::mapFile (file, headerBytes, 128);
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (Pcm16Frames::mapFile (file, headerBytes, 128), first);
    EXPECT_EQ ((*first)[3], valueAt (3));

    writeFrames (folder.root.getChildFile ("new.bin"), 64, 1000);
    ASSERT_TRUE (folder.root.getChildFile ("new.bin").moveFileTo (file));
    const auto second = Pcm16Frames::mapFile (file, headerBytes, 128);
    ASSERT_NE (second, nullptr);
    EXPECT_NE (second, first);
    EXPECT_EQ ((*second)[3], valueAt (1003));
    EXPECT_EQ ((*first)[3], valueAt (3)); // what already plays keeps its frames

    // Nothing past the file's end is mapped.
    EXPECT_EQ (Pcm16Frames::mapFile (file, headerBytes, 130), nullptr);
    EXPECT_EQ (Pcm16Frames::mapFile (folder.root.getChildFile ("missing.bin"), 0, 2), nullptr);
}

// A SoundFont's sample exists in no file of its own: a save must write it, and its export holds the
// file's 16-bit values exactly.
TEST (Pcm16SampleData, ASampleHeldOnlyInMemoryExportsItsValuesUnchanged)
{
    Folder folder;
    const auto file = writeFrames (folder.root.getChildFile ("bank.bin"), 500);
    const auto mapped = Pcm16Frames::mapFile (file, headerBytes, 1000);
    ASSERT_NE (mapped, nullptr);
    const auto sample =
        std::make_shared<Pcm16SampleData> ("s.wav", Pcm16Sample{ { mapped, 0, 300 }, { mapped, 300, 200 }, 32000.0 },
                                           std::make_shared<SampleStreamingManager>());
    EXPECT_TRUE (isHeldOnlyInMemory (*sample));

    const auto target = folder.root.getChildFile ("out.wav");
    juce::String error;
    ASSERT_TRUE (sfz::exportWav (*sample, target, &error, 16)) << error;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (target.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->bitsPerSample, 16u);
    EXPECT_EQ (reader->sampleRate, 32000.0);
    ASSERT_EQ (reader->numChannels, 2u);
    ASSERT_EQ (reader->lengthInSamples, 300);
    std::vector<int> left (300), right (300);
    int* channels[] = { left.data(), right.data() };
    ASSERT_TRUE (reader->read (channels, 2, 0, 300, false));
    for (int f = 0; f < 300; ++f)
    {
        ASSERT_EQ (left[(size_t)f] >> 16, valueAt (f)) << f;
        ASSERT_EQ (right[(size_t)f] >> 16, f < 200 ? valueAt (300 + f) : 0) << f;
    }
}
