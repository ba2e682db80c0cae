#pragma once

#include "Document/SfzDocument.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace orvella::engine
{
/** A folder seen while indexing, with its last-write time then. */
struct WatchedFolder
{
    juce::String path;
    juce::int64 lastWriteMillis = 0;
};

/** Every sample file under one folder by lower-cased name, with and without extension. Immutable once
    built and shared: any thread may look up without a lock. */
struct SearchIndex
{
    std::unordered_map<std::string, juce::String> byFileName; // "c4.wav" -> full path; the first found stays
    std::unordered_map<std::string, juce::String> byBaseName; // "c4" -> full path
    std::vector<WatchedFolder> watchedFolders;                // the folder itself first

    /** The path stored for a sample text's file name, else for its name without extension. */
    std::optional<juce::String> findSample (const juce::String& sampleText) const;

    /** True while every watched folder exists with the last-write time it had. */
    bool isCurrent() const;
};

/** Milliseconds since 1970 of the path's last write; 0 when it cannot be read. */
juce::int64 lastWriteMillis (const juce::File& path);

/** The file name of a sample text ("old/place/C4.wav" gives "C4.wav"). */
juce::String sampleFileName (const juce::String& sampleText);

/** Walks the folder (links followed, cycles not); empty when it is not a folder. */
std::shared_ptr<const SearchIndex> buildSearchIndex (const juce::File& folder);

/** The folder's index from the process-wide cache, rebuilt when a watched folder changed. One thread
    walks a folder while the others asking for it wait and get the same index; no lock is held during
    the walk. Any thread. */
std::shared_ptr<const SearchIndex> getSearchIndex (const juce::File& folder);

/** An existing sample file at the direct places: folder/sample, folder/default path/sample, then
    folder/file name, each with the audio extension fallback. */
std::optional<juce::File> findSampleCandidate (const juce::File& folder, const juce::String& defaultPath,
                                               const juce::String& sampleText);

/** Points every region whose own sample is missing at a file found in the folder or below it.
    Regions that inherit their sample are left alone. Never fails. */
void relinkMissingSamples (sfz::SfzDocument& document, const juce::File& folder);
} // namespace orvella::engine
