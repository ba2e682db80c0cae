#pragma once

#include "Samples/SampleData.h"
#include "Samples/SampleLoadingProfile.h"
#include "Samples/SampleStreamingManager.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace orvella::engine
{
namespace sample_load_errors
{
inline const juce::String missingFile = "file does not exist";
inline const juce::String unsupported = "unsupported audio file";
inline const juce::String tooShort = "audio file is too short";
inline const juce::String noStreamingManager = "streaming manager is not available";
inline const juce::String readFailed = "could not read the audio data";
inline const juce::String sizeMismatch = "audio file header claims more audio than the file holds";
inline const juce::String outOfMemory = "not enough memory for the sample data";
} // namespace sample_load_errors

/** The first loop of a reader's metadata (WAV "smpl" loops, AIFF sustain loop markers), checked
    against the sample's frames; absent when there is none or it does not fit. */
SampleFileLoop readSampleFileLoop (const juce::StringPairArray& metadata, int frames);

/** The most frames a sample may have. */
inline constexpr int64_t maxSampleFrames = 2147483639;

/** Decodes a whole sample file into memory. One load at a time per loader. */
class WholeSampleLoader
{
public:
    WholeSampleLoader();
    std::shared_ptr<const SampleData> load (const juce::File& file, juce::String& error);

private:
    juce::AudioFormatManager formatManager;
};

/** Opens a sample for streaming: memory-mapped when it is a plain WAV or AIFF file of at most two
    channels, else read in pages through its reader with the first frames held in memory. */
class StreamedSampleLoader
{
public:
    explicit StreamedSampleLoader (std::shared_ptr<SampleStreamingManager> manager);

    std::shared_ptr<const SampleData> load (const juce::File& file, const SampleLoadingProfile& profile,
                                            juce::String& error);

    void setStreamingManager (std::shared_ptr<SampleStreamingManager> manager)
    {
        streamingManager = std::move (manager);
    }
    const std::shared_ptr<SampleStreamingManager>& getStreamingManager() const noexcept { return streamingManager; }

private:
    juce::AudioFormatManager formatManager;
    std::shared_ptr<SampleStreamingManager> streamingManager;
};
} // namespace orvella::engine
