#include "Library/DownloadServer.h"

#include "Library/RegularFileAccess.h"

#include "Library/ShippedResources.h"

#include <cstdlib>

namespace orvella::library
{
namespace
{
std::mutex overrideLock;
juce::String baseOverride; // guarded by overrideLock

juce::String withTrailingSlash (const juce::String& base)
{
    return base.endsWithChar ('/') ? base : base + "/";
}

bool isFileAddress (const juce::String& address)
{
    return address.startsWithIgnoreCase ("file://");
}
} // namespace

bool isSupportedDownloadBase (const juce::String& base)
{
    return base.startsWithIgnoreCase ("http://") || base.startsWithIgnoreCase ("https://") || isFileAddress (base);
}

void setDownloadBaseOverride (const juce::String& base)
{
    const std::lock_guard<std::mutex> lock (overrideLock);
    baseOverride = base;
}

juce::String getDownloadBase()
{
    {
        const std::lock_guard<std::mutex> lock (overrideLock);

        if (baseOverride.isNotEmpty())
            return withTrailingSlash (baseOverride);
    }

    if (const char* value = std::getenv (downloadBaseEnvironmentVariable))
    {
        const auto fromEnvironment = juce::String::fromUTF8 (value).trim();

        if (isSupportedDownloadBase (fromEnvironment))
            return withTrailingSlash (fromEnvironment);
    }

    const auto shipped = getLocalDownloadBase (findShippedResource (getRunningProgramFile(), factoryLibraryFolderName));

    return shipped.isNotEmpty() ? shipped : juce::String (compiledDownloadBase);
}

juce::String getLocalDownloadBase (const juce::File& folder)
{
    if (folder == juce::File() || !folder.getChildFile (downloadFolderPath + juce::String (factoryPackageName)).existsAsFile())
        return {};

    return withTrailingSlash (juce::URL (folder).toString (false));
}

juce::String makeDownloadAddress (const juce::String& fileName)
{
    return getDownloadBase() + downloadFolderPath + fileName;
}

DownloadConnection::DownloadConnection (const juce::String& fileName, int connectionTimeoutMs, int maxRedirects)
    : address (makeDownloadAddress (fileName))
    , timeoutMs (connectionTimeoutMs)
    , redirects (maxRedirects)
{
}

DownloadConnection::~DownloadConnection() = default;

bool DownloadConnection::connect()
{
    if (cancelled.load() || !isSupportedDownloadBase (address))
        return false;

    const juce::URL url (address);

    if (isFileAddress (address))
    {
        const auto file = url.getLocalFile();

        if (!orvella::library::isRegularFile (file))
        {
            statusCode = 404;
            return true;
        }

        auto fileStream = orvella::library::openRegularFile (file);

        if (fileStream == nullptr)
            return false;

        statusCode = 200;
        stream = std::move (fileStream);
        return true;
    }

    auto webStream = std::make_unique<juce::WebInputStream> (url, false);
    webStream->withConnectionTimeout (timeoutMs).withNumRedirectsToFollow (redirects);

    {
        const std::lock_guard<std::mutex> lock (cancelLock);

        if (cancelled.load())
            return false;

        web = webStream.get();
        stream = std::move (webStream);
    }

    const bool connected = web->connect (nullptr);
    statusCode = connected ? web->getStatusCode() : 0;

    if (statusCode < 0)
        statusCode = 0;

    return connected && !cancelled.load();
}

juce::int64 DownloadConnection::getTotalLength() const
{
    return stream != nullptr ? stream->getTotalLength() : -1;
}

bool DownloadConnection::endedInError() const
{
    return web != nullptr && web->isError();
}

void DownloadConnection::cancel()
{
    cancelled.store (true);
    const std::lock_guard<std::mutex> lock (cancelLock);

    if (web != nullptr)
        web->cancel();
}
} // namespace orvella::library
