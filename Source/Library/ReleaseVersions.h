#pragma once

#include <juce_core/juce_core.h>

namespace orvella::library
{
/** Release versions "x.y.z", the release manifest "version.txt" and the release of an installed
    package. Pure functions of their arguments and the file system; any thread. */

/** The application's own release, as the update check compares it. */
inline constexpr const char* installedApplicationVersion = "1.0.0";

/** Longest manifest text accepted, not counting one leading byte-order mark. */
inline constexpr int maxReleaseManifestCharacters = 16384;

struct ReleaseManifest
{
    juce::String applicationVersion; // the "sfz" line, or the manifest's only line
    juce::String libraryVersion;     // the "library" line
    bool valid = false;
};

/** Exactly three parts of 1 to 10 digits, each at most 2,147,483,647; leading zeros allowed. */
bool parseReleaseVersion (const juce::String& text, int& major, int& minor, int& patch);

/** True when both parse and a is greater, comparing major, then minor, then patch. */
bool isNewerVersion (const juce::String& a, const juce::String& b);

/** Either one line holding a version, or lines of a name ("sfz", "library"; any case) and a version.
    Any other name, a repeated name or a bad version makes it invalid; it needs the "sfz" version. */
ReleaseManifest parseReleaseManifest (const juce::String& text);

/** The installed package's "releaseVersion" when it is a valid version, else empty. */
juce::String readPackageReleaseVersion (const juce::File& package);
} // namespace orvella::library
