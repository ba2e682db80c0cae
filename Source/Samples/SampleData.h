#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>
#include <memory>

namespace orvella::engine
{
/** Channel 0 and channel 1 at two frames, in the order asked (mono repeats channel 0). */
struct SampleFramePair
{
    std::array<float, 2> left{};
    std::array<float, 2> right{};
};

/** The same for four frames: the input of 4-point interpolation. */
struct SampleFrameQuad
{
    std::array<float, 4> left{};
    std::array<float, 4> right{};
};

/** A run of frames a caller may read directly: frame f is at index f - startFrame for
    startFrame <= f < endFrame. keepAlive holds the memory behind the pointers. Null pointers with a
    range: those frames are not in memory yet (their page is asked for; reads of them give 0). */
struct SampleBlockView
{
    const float* left = nullptr;
    const float* right = nullptr;
    int startFrame = 0;
    int endFrame = 0;
    std::shared_ptr<const void> keepAlive;
};

/** The first loop a sample file defines itself (a WAV "smpl" chunk, an AIFF sustain loop), in frames
    with the end exclusive; absent for files without one. */
struct SampleFileLoop
{
    bool present = false;
    std::int64_t start = 0;
    std::int64_t end = 0;
};

/** The frame actually read for a frame of a (possibly looping) sample: a position at or after the
    loop start wraps inside a loop of at least two frames, then everything is clamped to the data. */
int wrapLoopFrame (int frame, int referenceFrame, int frameCount, bool looping, int loopStart, int loopEnd) noexcept;

/** The audio of one sample as the engine and the voices see it. The base class holds the whole
    sample in memory; the streamed subclasses hold pages and override the reads.

    Immutable after construction and always owned through a shared pointer to const. All reads
    are called on the audio thread: they take no lock, allocate nothing and never wait (a streamed
    sample waits for its pages only inside a NonRealtimeReadScope, which an offline render makes). */
class SampleData
{
public:
    /** For the streamed classes: no audio buffer. */
    SampleData (juce::String path, double sampleRate, int frames, int channels);
    /** For in-memory data: takes the buffer over. */
    SampleData (juce::String path, juce::AudioBuffer<float>&& audio, double sampleRate);
    virtual ~SampleData();

    SampleData (const SampleData&) = delete;
    SampleData& operator= (const SampleData&) = delete;

    // Audio thread.
    virtual float getSample (int channel, int frame) const noexcept;
    virtual SampleFramePair readFramePair (const std::array<int, 2>& frames) const noexcept;
    virtual SampleFrameQuad readFrameQuad (const std::array<int, 4>& frames) const noexcept;
    /** The run of frames around frame: what a voice reads, run by run. A subclass that holds no
        float array of its own serves these spans (of its pages, say) and getSample for the rest. */
    virtual SampleBlockView getBlock (int frame) const noexcept;
    /** Linear interpolation at a fractional frame, running across the loop seam. */
    virtual float getInterpolatedSample (int channel, double position, int frameCount, bool looping, int loopStart,
                                         int loopEnd) const noexcept;
    /** Asks that the audio around the frame be made ready. */
    virtual void prefetch (int frame) const noexcept;

    virtual bool isFullyResident() const noexcept;
    virtual int64_t getMemoryBytes() const noexcept;

    const juce::String path;
    const juce::AudioBuffer<float> audio;
    const double sampleRate;
    const int frames;
    const int channels;

    /** A truncated file: the frames its header claims, more than it holds (`frames` counts what it
        holds, which is what plays). 0 for a whole file. Set by the loader before the sample is shared. */
    int64_t claimedFrames = 0;

    // Set by the loader before the sample is shared; read-only afterwards.
    SampleFileLoop fileLoop;
};

/** A sample that exists only in memory (decoded by an importer, pasted, or handed to the store). */
class ImportedSampleData : public SampleData
{
public:
    using SampleData::SampleData;
};

/** A sound the player makes itself ("sample=*sine" in a file Orvella did not write): no file holds it,
    and a save writes the region's generator name back instead of a sample file. */
class GeneratedSampleData : public SampleData
{
public:
    using SampleData::SampleData;
};

/** An imported sample holding a copy of the buffer. */
std::shared_ptr<const SampleData> makeImportedSampleData (const juce::String& path,
                                                          const juce::AudioBuffer<float>& audio, double sampleRate);
} // namespace orvella::engine
