#pragma once

#include "Samples/SharedSamplePool.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace orvella::engine
{
/** The host's preload manifest ("SFZPreloadManifest.json" beside the settings file) and the status
    file the pool writes back ("SFZPreloadStatus.json"). Pure file work; any thread. */
namespace host_preload
{
inline constexpr const char* manifestFileName = "SFZPreloadManifest.json";
inline constexpr const char* statusFileName = "SFZPreloadStatus.json";
inline constexpr const char* manifestType = "VELDRASFZPreloadManifest";

/** "mtime-ms:size:factory folder", or "missing:factory folder" when there is no manifest file. */
juce::String makeManifestFingerprint (const juce::File& manifest, const juce::File& factoryLibraryFolder);

struct Manifest
{
    bool accepted = false; // false: not JSON or of another type; read it again at the next check
    LibraryPreloadMode mode = LibraryPreloadMode::off;
    juce::String session;
    juce::File userResourceRoot, factoryResourceRoot;
    juce::Array<juce::File> programFiles; // only when the mode is not off; existing files, no repeats
};

/** Reads the manifest; a missing one is accepted with mode off. */
Manifest readManifest (const juce::File& manifest);

juce::String preloadModeName (LibraryPreloadMode mode); // "fullLibrary", "sampleStart", "off"

/** The status object's JSON text (CRLF lines). A negative progress is derived from ready / total. */
juce::String formatStatus (const juce::String& session, LibraryPreloadMode mode, int ready, int total, bool complete,
                           double progress);

/** Writes the status beside the manifest through a temporary file, so the host never reads half of it. */
bool writeStatus (const juce::File& manifest, const juce::String& statusJson);
} // namespace host_preload
} // namespace orvella::engine
