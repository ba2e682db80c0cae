#include "Library/UpdateCheck.h"

#include "Library/DownloadServer.h"
#include "Library/ReleaseVersions.h"

namespace orvella::library
{
namespace
{
constexpr int connectionTimeoutMs = 5000;

// Enough bytes for a byte-order mark and the longest valid manifest in UTF-8; one more proves it too long.
constexpr int maxManifestBytes = 3 + 4 * maxReleaseManifestCharacters;

juce::String readLimitedBody (juce::InputStream& stream, bool& tooLong)
{
    juce::MemoryBlock body;
    char buffer[4096];
    tooLong = false;

    while (!stream.isExhausted())
    {
        const auto room = maxManifestBytes + 1 - (int)body.getSize();

        if (room <= 0)
            break;

        const auto got = stream.read (buffer, juce::jmin (room, (int)sizeof (buffer)));

        if (got <= 0)
            break;

        body.append (buffer, (size_t)got);
    }

    if ((int)body.getSize() > maxManifestBytes)
    {
        tooLong = true;
        return {};
    }

    return juce::String::createStringFromData (body.getData(), (int)body.getSize());
}
} // namespace

UpdateCheckResult runVersionCheck()
{
    return runVersionCheck (installedApplicationVersion);
}

UpdateCheckResult runVersionCheck (const juce::String& installedVersion)
{
    UpdateCheckResult result;
    result.installedVersion = installedVersion;
    int unused = 0;

    if (!parseReleaseVersion (installedVersion, unused, unused, unused))
    {
        result.outcome = UpdateCheckResult::invalidInstalledVersion;
        result.detail = update_texts::invalidInstalledVersion;
        return result;
    }

    DownloadConnection connection (releaseManifestName, connectionTimeoutMs);
    const bool connected = connection.connect();
    result.httpStatusCode = connection.getStatusCode();

    // A refused connection or a failed name lookup leaves no status.
    if (!connected || result.httpStatusCode <= 0)
    {
        result.detail = update_texts::noConnection;
        return result;
    }

    if (result.httpStatusCode < 200 || result.httpStatusCode > 299)
    {
        result.detail = "HTTP " + juce::String (result.httpStatusCode);
        return result;
    }

    if (connection.getStream() == nullptr)
    {
        result.detail = update_texts::noConnection;
        return result;
    }

    bool tooLong = false;
    const auto text = readLimitedBody (*connection.getStream(), tooLong);
    const auto manifest = tooLong ? ReleaseManifest() : parseReleaseManifest (text);

    result.manifestApplicationVersion = manifest.applicationVersion;
    result.manifestLibraryVersion = manifest.libraryVersion;
    result.manifestValid = manifest.valid;

    if (!manifest.valid)
    {
        result.outcome = UpdateCheckResult::invalidManifest;
        result.detail = update_texts::invalidManifest;
        return result;
    }

    result.latestVersion = manifest.applicationVersion;
    result.outcome = isNewerVersion (result.latestVersion, installedVersion) ? UpdateCheckResult::newerAvailable
                                                                             : UpdateCheckResult::upToDate;
    return result;
}
} // namespace orvella::library
