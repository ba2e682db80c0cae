#pragma once

#include "Samples/PagedSampleData.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace orvella::engine
{
/** Little-endian 16-bit frames as a file holds them: part of the file mapped into memory, or values
    decoded once (a compressed sample). Shared by every sample read from it, so that the frames of one
    bank are in memory once however many presets play them. Immutable; any thread. */
class Pcm16Frames
{
public:
    /** Maps bytes [offset, offset + bytes) of a file; null when they cannot be mapped. While anything
        holds it, the same part of the same unchanged file is mapped once. */
    static std::shared_ptr<const Pcm16Frames> mapFile (const juce::File& file, std::int64_t offset, std::int64_t bytes);

    static std::shared_ptr<const Pcm16Frames> fromValues (std::vector<std::int16_t> values);

    std::int64_t getNumFrames() const noexcept { return numBytes / 2; }
    const std::uint8_t* getBytes() const noexcept { return bytes; }
    std::int64_t getNumBytes() const noexcept { return numBytes; }
    /** Memory of its own, beyond what the file mapping holds. */
    std::int64_t getHeapBytes() const noexcept { return (std::int64_t)values.size() * 2; }
    /** The file, its version and the part mapped; empty for values held in memory. */
    const juce::String& getIdentity() const noexcept { return identity; }
    std::int16_t operator[] (std::int64_t index) const noexcept
    {
        return (std::int16_t)juce::ByteOrder::littleEndianShort (bytes + 2 * index);
    }

    /** Frames [first, first + count) as floats (value / 32768), silence past the end. */
    void copyToFloat (std::int64_t first, int count, float* dest) const noexcept;

    Pcm16Frames (std::unique_ptr<juce::MemoryMappedFile> map, const std::uint8_t* start, std::int64_t size,
                 juce::String identity);
    explicit Pcm16Frames (std::vector<std::int16_t> values);

private:
    std::unique_ptr<juce::MemoryMappedFile> mapping;
    std::vector<std::int16_t> values;
    const std::uint8_t* bytes = nullptr;
    std::int64_t numBytes = 0;
    juce::String identity;
};

/** A run of frames of a source. */
struct Pcm16Run
{
    std::shared_ptr<const Pcm16Frames> frames;
    std::int64_t start = 0;
    int length = 0;
};

/** Where one sample's frames lie: a run for one channel, or two for a pair played as left and right
    (a right run shorter than the left is silent past its end). */
struct Pcm16Sample
{
    Pcm16Run left, right;
    double sampleRate = 44100.0;

    int channels() const noexcept { return right.frames != nullptr ? 2 : 1; }
    int length() const noexcept { return left.length; }
    /** The whole sample as float. */
    juce::AudioBuffer<float> toFloat() const;
};

/** A sample read from 16-bit frames with no float copy of them: the streaming thread makes float pages
    of what voices play, as for a mapped file. The first page, and the pages from `keptFrame` (a loop's
    start) on, are made at once and never evicted, so that a note's start and its loop's return are
    always in memory. Held only in memory: a save writes it out. Reads: see PagedSampleData. */
class Pcm16SampleData : public PagedSampleData
{
public:
    static constexpr int pageSize = 4096;
    static constexpr int prefetchPages = 32;

    Pcm16SampleData (juce::String path, Pcm16Sample pcm, std::shared_ptr<SampleStreamingManager> manager,
                     int keptFrame = -1);

    void loadPage (int page) override;
    const Pcm16Sample& getFrames() const noexcept { return sample; }

protected:
    int64_t getFixedBytes() const noexcept override;
    std::shared_ptr<PagePayload> decodePage (int startFrame, int count) override;

private:
    void keepPage (int page);

    const Pcm16Sample sample;
};

/** Whether no file holds the sample's audio (an import made it): a save must write it out. */
bool isHeldOnlyInMemory (const SampleData& sample) noexcept;

/** The whole of a sample as float, off the audio thread: its own audio where it holds all of it, else
    `scratch` filled from its 16-bit frames; empty for a sample that has neither. */
const juce::AudioBuffer<float>& wholeAudioOf (const SampleData& sample, juce::AudioBuffer<float>& scratch);
} // namespace orvella::engine
