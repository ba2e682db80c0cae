#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <mutex>

namespace orvella::library
{
/** The maker's download server, below which "Downloads/Orvella/" holds the release manifest and the
    factory package. Until that server exists, the factory library shipped with the program (beside
    it, in the bundle or in the installed share/orvella) serves in its place, so a first run installs
    it offline. ORVELLA_DOWNLOAD_BASE (an http, https or file URL) replaces both. Any thread. */

inline constexpr const char* downloadBaseEnvironmentVariable = "ORVELLA_DOWNLOAD_BASE";
// No server exists yet: a reserved name that never resolves, rather than one somebody could register.
inline constexpr const char* compiledDownloadBase = "https://downloads.kelvane-audio.invalid/";
inline constexpr const char* releaseManifestName = "version.txt";
inline constexpr const char* factoryPackageName = "Library.sfzlib";
inline constexpr const char* downloadFolderPath = "Downloads/Orvella/";

/** The base address in use, ending in "/": a test override, else the environment variable when it
    holds a supported URL, else the shipped factory library of the running program, else the
    compiled one. */
juce::String getDownloadBase();

/** The file URL, ending in "/", of a folder that holds "Downloads/Orvella/Library.sfzlib"; empty
    for any other folder. */
juce::String getLocalDownloadBase (const juce::File& folder);

/** Replaces the base address for this process; empty goes back to the normal choice. For tests. */
void setDownloadBaseOverride (const juce::String& base);

/** http://, https:// or file:// in any case. */
bool isSupportedDownloadBase (const juce::String& base);

/** base + downloadFolderPath + fileName. */
juce::String makeDownloadAddress (const juce::String& fileName);

/** One GET of a file below the download folder, over HTTP(S) through JUCE's web stream or from a
    file URL. The worker thread connects and reads; any other thread may cancel, which makes a
    blocked connection or read return at once. */
class DownloadConnection
{
public:
    DownloadConnection (const juce::String& fileName, int connectionTimeoutMs, int maxRedirects = 5);
    ~DownloadConnection();

    /** True when a connection was made; the status code then says what the server answered. */
    bool connect();

    /** The HTTP status; 200 or 404 for a file URL; 0 when there is no answer. */
    int getStatusCode() const noexcept { return statusCode; }

    /** The body length the server announced, or -1. */
    juce::int64 getTotalLength() const;

    /** The body; null before a successful connect. */
    juce::InputStream* getStream() const noexcept { return stream.get(); }

    /** True when an HTTP transfer ended in error (cut connection, short body). */
    bool endedInError() const;

    void cancel();

private:
    juce::String address;
    int timeoutMs = 0;
    int redirects = 0;
    int statusCode = 0;
    std::unique_ptr<juce::InputStream> stream;
    juce::WebInputStream* web = nullptr; // stream, when it is a web stream
    std::mutex cancelLock;               // guards web against cancel during set-up
    std::atomic<bool> cancelled{ false };

    JUCE_DECLARE_NON_COPYABLE (DownloadConnection)
};
} // namespace orvella::library
