#pragma once

#include "Model/CompiledInstrument.h"
#include "Model/LoadProgress.h"
#include "Model/PlaybackInstrument.h"
#include "Samples/Pcm16SampleData.h"
#include "Samples/SampleLoaders.h"

#include <memory>
#include <vector>

namespace orvella::engine
{
/** Gets the sample of every region of a compiled instrument and builds the PlaybackInstrument the
    audio thread plays. Reuses in-memory samples of an import and the samples of the instrument
    being replaced, loads temporary samples of imports privately, and goes through the shared
    sample pool for everything else. Used by one thread at a time (a load job, the message thread
    or the pool's preloading thread); loadInstrument blocks while samples load. */
class SampleStore
{
public:
    /** An in-memory sample handed over by an import, found by regions under key: float audio, or
        16-bit frames (`pcm`), which play through pages unless the mode loads everything. */
    struct MemorySample
    {
        juce::String key;
        juce::AudioBuffer<float> audio;
        double sampleRate = 44100.0;
        Pcm16Sample pcm;
        int keptFrame = -1;
    };

    struct LoadResult
    {
        std::shared_ptr<PlaybackInstrument> instrument;
        juce::String error;    // empty on success
        juce::String warnings; // lines for the user
    };

    static inline const juce::String skippedWarning = "Some samples could not be loaded and were skipped.";
    static inline const juce::String truncatedWarning =
        "Some sample files hold less audio than their headers say; they play as far as the audio goes.";
    static inline const juce::String noRegionsError = "No playable SFZ regions were found.";
    static inline const juce::String samplesNotFound = "Samples not found.";

    SampleStore();

    /** The user's loading mode; the engine reloads the instrument afterwards. */
    void setLoadingProfile (const SampleLoadingProfile& profile);
    const SampleLoadingProfile& getLoadingProfile() const noexcept { return profile; }

    LoadResult loadInstrument (const CompiledInstrument& compiled, const LoadProgressFunction& progress,
                               const std::shared_ptr<const PlaybackInstrument>& previous, bool allowMissingSamples,
                               std::vector<MemorySample> memorySamples);

    /** The loader the pool runs for a sample of this store. */
    std::shared_ptr<const SampleData> loadWithPlan (const juce::File& file, const SampleLoadPlan& plan,
                                                    juce::String& error);

    /** The plan for a sample file under the current profile: streamed for WAV, AIFF and FLAC files
        that exist, unless the mode is full load. */
    SampleLoadPlan makeLoadPlan (const juce::File& file) const;

    /** How many threads load the samples of one instrument at once (1: the caller's thread only). */
    void setLoadThreads (int count) { loadThreads = juce::jlimit (1, 16, count); }

    /** The folder whose samples are loaded privately; by default "Temp" in the product data folder. */
    void setTemporaryFolder (const juce::File& folder) { temporaryFolder = folder; }

    /** The instrument's group keys without blank entries, each trimmed. */
    static juce::StringArray cleanGroupKeyList (const PlaybackInstrument& instrument);

private:
    std::shared_ptr<const SampleData> loadOne (const juce::File& file, WholeSampleLoader& whole,
                                               StreamedSampleLoader& streamed);

    SampleLoadingProfile profile = profileForMode (fastDisk);
    int loadThreads = 4;
    WholeSampleLoader wholeLoader;
    StreamedSampleLoader streamedLoader;
    juce::File temporaryFolder;
};

/** The loop of a region clamped to a sample of frames frames: the end is exclusive, a loop keeps
    at least two frames, and one that cannot is switched off. */
void clampRegionLoop (CompiledRegion& region, int frames);
} // namespace orvella::engine
