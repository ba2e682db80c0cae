#pragma once

#include <juce_core/juce_core.h>

namespace orvella::library
{
/** What the once-per-process update check found; copied to the message thread. */
struct UpdateCheckResult
{
    enum Outcome
    {
        newerAvailable = 0,
        upToDate = 1,
        noReply = 2, // also the value until the check ends
        invalidManifest = 3,
        invalidInstalledVersion = 4
    };

    int outcome = noReply;
    juce::String installedVersion;
    juce::String latestVersion;
    juce::String detail;
    int httpStatusCode = 0;
    juce::String manifestApplicationVersion;
    juce::String manifestLibraryVersion;
    bool manifestValid = false;
};

namespace update_texts
{
inline const juce::String invalidInstalledVersion = "Installed version isn't in x.y.z format.";
inline const juce::String noConnection = "Could not connect to the update server.";
inline const juce::String invalidManifest = "Server returned an invalid release manifest.";
} // namespace update_texts

/** Fetches "version.txt" from the download server and compares its application version with the
    installed one. Reads no more of the reply than the longest valid manifest. Blocking: run it on a
    background thread. Never throws or retries. */
UpdateCheckResult runVersionCheck();

/** The same against a given installed version; runVersionCheck passes the application's. */
UpdateCheckResult runVersionCheck (const juce::String& installedVersion);
} // namespace orvella::library
