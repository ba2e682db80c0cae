#pragma once

#include "Document/SfzDocument.h"
#include "Model/PlaybackInstrument.h"

#include <vector>

namespace orvella::engine
{
class SampleData;
}

namespace orvella::sfz
{
/** Texts the sample export and the save preparation report, shown to the user as they are. */
namespace SfzSampleExportMessages
{
inline constexpr const char* couldNotCreateFolder = "Could not create samples folder.";
inline constexpr const char* couldNotCopy = "Could not copy sample files.";
inline constexpr const char* sourceUnavailable =
    "The complete sample source is unavailable. Reconnect the original library before saving this sound.";
inline constexpr const char* couldNotCreateFile = "Could not create sample file.";
inline constexpr const char* couldNotCreateWriter = "Could not create WAV writer.";
inline constexpr const char* couldNotWriteFile = "Could not write sample file.";
inline constexpr const char* temporarySamples =
    "Imported samples are temporary. Use Export to preserve this instrument and its samples before closing.";
} // namespace SfzSampleExportMessages

// The playback region behind the k-th region section is entry k of regionOrder.

/** Copies (or writes as WAV) every sample into "<name> Samples" beside the destination and points the
    sample opcodes there; then clamps loop ends, sets global_label and removes default_path. Never writes
    outside that folder and never replaces a file one of the instrument's regions reads. */
bool exportSamplesForDocument (SfzDocument& document, const engine::PlaybackInstrument* instrument,
                               const std::vector<int>& regionOrder, const juce::File& destination,
                               juce::String* error = nullptr);

/** The copying of exportSamplesForDocument alone: the sample opcodes point into the samples folder and
    nothing else of the document changes. */
bool copySamplesBeside (SfzDocument& document, const engine::PlaybackInstrument& instrument,
                        const std::vector<int>& regionOrder, const juce::File& destination,
                        juce::String* error = nullptr);

/** Whether a region plays a sample held only in memory or kept in the temporary folder, which a saved
    file could not find again. */
bool hasTemporarySamples (const engine::PlaybackInstrument& instrument, const std::vector<int>& regionOrder);

/** Refuses temporary (in-memory or Temp-folder) samples, else makes sample paths relative to the
    destination's folder and does the same clean-up as the export. */
bool prepareDocumentForSave (SfzDocument& document, const engine::PlaybackInstrument* instrument,
                             const std::vector<int>& regionOrder, const juce::File& destination,
                             juce::String* error = nullptr);

/** Every loaded sample's absolute path, clamped loop ends, no default_path: for copies the engine hands out.
    A sample that did not load is named relative to the instrument's file, so the copy still finds it there
    once it is put in place. */
void applyRegionSamplePaths (SfzDocument& document, const engine::PlaybackInstrument* instrument,
                             const std::vector<int>& regionOrder);

/** A file Orvella did not write: each region's sample text stays while it still reaches the file the region
    plays from the destination (with the default_path in force); any other is named from there, relative to
    the folder the default path leads to, or absolute when asked or when nothing else reaches it. */
void keepReachingSamplePaths (SfzDocument& document, const engine::PlaybackInstrument& instrument,
                              const std::vector<int>& regionOrder, const juce::File& destination, bool absolute);

void makeSamplePathsRelative (SfzDocument& document, const engine::PlaybackInstrument& instrument,
                              const std::vector<int>& regionOrder, const juce::File& destination);

/** The path relative to the destination's folder with "/" separators; empty for an empty path. */
juce::String samplePathRelativeTo (const juce::String& path, const juce::File& destination);

/** The source's file name (or "Sample " + regionIndex + 1) with the required or its own extension, made
    unique among the used names by " 2", " 3", ... */
juce::String makeUniqueSampleFileName (const juce::String& sourcePath, const juce::StringArray& usedNames,
                                       int regionIndex, const juce::String& requiredExtension);

/** Each loop_end held to 0..frames - 1 of its region's sample. */
void clampLoopEnds (SfzDocument& document, const engine::PlaybackInstrument& instrument,
                    const std::vector<int>& regionOrder);

void setGlobalLabelFromFile (SfzDocument& document, const juce::File& destination);

/** Removes default_path and the control sections left empty. */
void removeDefaultPath (SfzDocument& document);

/** Writes a sample held completely in memory as a WAV file of 24 (or 16) bits, through a temporary file beside it. */
bool exportWav (const engine::SampleData& sample, const juce::File& target, juce::String* error = nullptr,
                int bitsPerSample = 24);
} // namespace orvella::sfz
