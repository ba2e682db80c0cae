#pragma once

#include "Engine/InstrumentPlaybackMode.h"
#include "Samples/SharedSamplePool.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace orvella::engine
{
/** One program of the VELDRA host: the Orvella plug-in state a stored program holds. */
struct PreloadProgram
{
    juce::String documentText; // stored sample paths already resolved
    juce::String sfzPath;      // full path
    InstrumentPlaybackMode mode = InstrumentPlaybackMode::Tone;
    juce::String error; // why the program cannot be prepared; empty when it can
};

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

struct HostPrograms
{
    std::vector<PreloadProgram> programs;
    juce::StringArray samples; // unique sample paths of every readable program, in order of use
};

/** Reads the Orvella states in the host's program files (slot states, possibly inside a VST3
    wrapper), resolving stored instrument and sample paths against the four roots. */
HostPrograms readHostPrograms (const juce::Array<juce::File>& programFiles, const juce::File& userResourceRoot,
                               const juce::File& factoryResourceRoot, const juce::File& factoryLibraryFolder,
                               const juce::File& userLibraryFolder);

juce::String preloadModeName (LibraryPreloadMode mode); // "fullLibrary", "sampleStart", "off"

/** The status object's JSON text (CRLF lines). A negative progress is derived from ready / total. */
juce::String formatStatus (const juce::String& session, LibraryPreloadMode mode, int ready, int total, bool complete,
                           double progress);

/** Writes the status beside the manifest through a temporary file, so the host never reads half of it. */
bool writeStatus (const juce::File& manifest, const juce::String& statusJson);
} // namespace host_preload
} // namespace orvella::engine
