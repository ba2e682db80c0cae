#include "Library/LibraryDownloadInstaller.h"

#include "Library/CrossProcessLock.h"
#include "Library/DownloadServer.h"
#include "Library/LibraryLocations.h"
#include "Library/RegularFileAccess.h"
#include "Library/SfzLibraryArchive.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <vector>

namespace kelvane::library_download
{
namespace
{
namespace lib = orvella::library;

constexpr int connectionTimeoutMs = 7000;
constexpr int maxRedirects = 5;
constexpr int chunkBytes = 128 * 1024;
constexpr size_t outputBufferBytes = 32768;
constexpr juce::int64 maxExpectedOffset = (juce::int64)1 << 44;

// Targets being written by an installer of this process, lower-cased resolved paths.
struct ActiveDownloads
{
    std::mutex mutex;
    std::set<juce::String> targets;
};

ActiveDownloads& activeLibraryDownloads()
{
    static ActiveDownloads active;
    return active;
}

struct ActiveTargetClaim
{
    explicit ActiveTargetClaim (const juce::String& targetKey)
        : key (targetKey)
    {
        auto& active = activeLibraryDownloads();
        const std::lock_guard<std::mutex> lock (active.mutex);
        claimed = active.targets.insert (key).second;
    }

    ~ActiveTargetClaim()
    {
        if (!claimed)
            return;

        auto& active = activeLibraryDownloads();
        const std::lock_guard<std::mutex> lock (active.mutex);
        active.targets.erase (key);
    }

    juce::String key;
    bool claimed = false;
};

bool isJsonInteger (const juce::var& value)
{
    return value.isInt() || value.isInt64();
}

juce::var readManifestOf (const juce::File& file, juce::int64& manifestLength, juce::int64& fileLength)
{
    lib::RegularFileInputStream stream (file);

    if (!stream.openedOk())
        return {};

    fileLength = stream.getTotalLength();
    return lib::readPackageManifest (stream, fileLength, &manifestLength);
}

juce::File makeTemporaryFile (const juce::File& target)
{
    return target.getSiblingFile (target.getFileNameWithoutExtension() + "." + juce::Uuid().toString() +
                                  ".part.sfzlib");
}
} // namespace

LibraryDownloadInstaller::LibraryDownloadInstaller (Validator validatorToUse)
    : validator (std::move (validatorToUse))
{
    worker = std::thread ([this] { workerLoop(); });
}

LibraryDownloadInstaller::~LibraryDownloadInstaller()
{
    cancel();

    {
        const std::lock_guard<std::mutex> lock (stateMutex);
        requestPending = false;
        shuttingDown = true;
    }

    wake.notify_all();

    if (worker.joinable())
        worker.join();
}

bool LibraryDownloadInstaller::start (const juce::String& sourcePath)
{
    cancel();

    {
        const std::lock_guard<std::mutex> lock (stateMutex);

        if (shuttingDown)
            return false;

        pending.target = getFactoryPackageFile();
        pending.source = sourcePath;
        pending.id = ++generation;
        requestPending = true;
        finished = false;
        succeeded = false;
        resultMessage.clear();
        bytesDownloaded = 0;
        totalBytes = -1;
    }

    wake.notify_all();
    return true;
}

void LibraryDownloadInstaller::cancel()
{
    ++generation;

    {
        const std::lock_guard<std::mutex> lock (stateMutex);
        requestPending = false;
    }

    std::shared_ptr<lib::DownloadConnection> connection;

    {
        const std::lock_guard<std::mutex> lock (streamMutex);
        connection = currentConnection;
    }

    // Outside the lock, so that a cancel never waits for a blocked network call.
    if (connection != nullptr)
        connection->cancel();

    wake.notify_all();
}

bool LibraryDownloadInstaller::getResult (juce::String& message) const
{
    const std::lock_guard<std::mutex> lock (stateMutex);
    message = resultMessage;
    return succeeded;
}

void LibraryDownloadInstaller::workerLoop()
{
    for (;;)
    {
        Request request;

        {
            std::unique_lock<std::mutex> lock (stateMutex);
            wake.wait (lock, [this] { return shuttingDown || requestPending; });

            if (shuttingDown)
                return;

            request = pending;
            requestPending = false;
        }

        Outcome outcome;

        try
        {
            outcome = runRequest (request);
        }
        catch (...)
        {
            outcome = { false, texts::notCompleted, true };
        }

        publishConnection (nullptr);

        const std::lock_guard<std::mutex> lock (stateMutex);

        if (outcome.report && isCurrent (request.id))
        {
            succeeded = outcome.succeeded;
            resultMessage = outcome.succeeded ? juce::String() : outcome.message;
            finished = true;
        }
    }
}

void LibraryDownloadInstaller::publishConnection (std::shared_ptr<lib::DownloadConnection> connection)
{
    const std::lock_guard<std::mutex> lock (streamMutex);
    currentConnection = std::move (connection);
}

LibraryDownloadInstaller::Outcome LibraryDownloadInstaller::runRequest (const Request& request)
{
    const auto resolvedTarget = lib::resolveLinkedPath (request.target);

    if (resolvedTarget == juce::File())
        return { false, texts::invalidFolder };

    const auto targetKey = resolvedTarget.getFullPathName().toLowerCase();
    const ActiveTargetClaim claim (targetKey);

    if (!claim.claimed)
        return { false, texts::alreadyRunning };

    lib::CrossProcessLock processLock (makeLockName (targetKey));

    switch (processLock.tryEnter())
    {
        case lib::CrossProcessLock::Result::acquired:
            break;
        case lib::CrossProcessLock::Result::heldElsewhere:
            return { false, texts::otherProcess };
        case lib::CrossProcessLock::Result::failed:
            return { false, texts::notCompleted };
    }

    if (!isCurrent (request.id))
        return { false, {}, false };

    if (!resolvedTarget.getParentDirectory().createDirectory())
        return { false, texts::cannotCreateFolder };

    return transfer (request, resolvedTarget);
}

LibraryDownloadInstaller::Outcome LibraryDownloadInstaller::transfer (const Request& request,
                                                                      const juce::File& resolvedTarget)
{
    const auto targetSignature = makeFileSignature (request.target);
    const auto temporary = makeTemporaryFile (resolvedTarget);

    struct DeleteOnExit
    {
        juce::File file;
        ~DeleteOnExit() { file.deleteFile(); }
    } const temporaryCleanup{ temporary };

    const juce::File sourceFile (request.source);
    const auto sourceSignature = request.source.isNotEmpty() ? makeFileSignature (sourceFile) : juce::String();
    std::unique_ptr<juce::InputStream> sourceStream;
    std::shared_ptr<lib::DownloadConnection> connection;
    juce::InputStream* input = nullptr;

    if (request.source.isNotEmpty())
    {
        if (!juce::File::isAbsolutePath (request.source))
            return { false, texts::cannotReadSource };

        const auto resolvedSource = lib::resolveLinkedPath (sourceFile);

        if (resolvedSource != juce::File() && lib::isSamePath (resolvedSource, resolvedTarget))
        {
            juce::String message;

            if (!validateLibraryPackage (resolvedTarget, message))
                return { false, message };

            if (validator != nullptr && !validator (resolvedTarget, message))
                return { false, message };

            return { true, {} };
        }

        auto fileStream = lib::openRegularFile (sourceFile);

        if (fileStream == nullptr)
            return { false, texts::cannotReadSource };

        sourceStream = std::move (fileStream);
        input = sourceStream.get();
    }
    else
    {
        connection =
            std::make_shared<lib::DownloadConnection> (lib::factoryPackageName, connectionTimeoutMs, maxRedirects);
        publishConnection (connection);

        if (!isCurrent (request.id))
        {
            connection->cancel();
            return { false, {}, false };
        }

        const bool connected = connection->connect();

        if (!isCurrent (request.id))
            return { false, {}, false };

        const auto status = connected ? connection->getStatusCode() : 0;

        if (!connected || status < 200 || status > 299 || connection->getStream() == nullptr)
            return { false, status == 404 ? texts::notAvailable : texts::cannotDownload };

        input = connection->getStream();
    }

    totalBytes = input->getTotalLength() > 0 ? input->getTotalLength() : (juce::int64)-1;
    bool outputFailed = false;

    {
        juce::FileOutputStream output (temporary, outputBufferBytes);

        if (!output.openedOk())
            return { false, texts::cannotWriteFolder };

        std::vector<char> chunk ((size_t)chunkBytes);

        while (isCurrent (request.id))
        {
            if (input->isExhausted())
                break;

            const auto got = input->read (chunk.data(), chunkBytes);

            if (got < 1)
                break;

            if (!output.write (chunk.data(), (size_t)got))
                return { false, texts::cannotWrite };

            bytesDownloaded += got;

            if (totalBytes.load() < 1)
            {
                output.flush();

                if (const auto expected = readExpectedPackageSize (temporary); expected > 0)
                    totalBytes = expected;
            }
        }

        output.flush();
        outputFailed = output.getStatus().failed();
    }

    if (!isCurrent (request.id))
        return { false, {}, false };

    const auto total = totalBytes.load();

    if (outputFailed || (connection != nullptr && connection->endedInError()) ||
        (total > 0 && total != bytesDownloaded.load()))
        return { false, texts::interrupted };

    if (request.source.isNotEmpty() && makeFileSignature (sourceFile) != sourceSignature)
        return { false, texts::sourceChanged };

    juce::String message;

    if (!validateLibraryPackage (temporary, message))
        return { false, message };

    if (validator != nullptr && !validator (temporary, message))
        return { false, message };

    if (!isCurrent (request.id))
        return { false, {}, false };

    if (!lib::isSamePath (lib::resolveLinkedPath (getFactoryPackageFile()), resolvedTarget))
        return { false, texts::pathChanged };

    if (makeFileSignature (request.target) != targetSignature)
        return { false, texts::targetChanged };

    // rename() replaces the target in one step within the folder: the old package stays in place
    // until the new one is whole. (moveFileTo deletes the target first.)
    if (std::rename (temporary.getFullPathName().toRawUTF8(), resolvedTarget.getFullPathName().toRawUTF8()) != 0)
        return { false, texts::cannotInstall };

    return { true, {} };
}

juce::File LibraryDownloadInstaller::getFactoryPackageFile()
{
    return lib::getFactoryLibraryFolder().getChildFile (lib::factoryPackageName);
}

juce::String LibraryDownloadInstaller::makeFileSignature (const juce::File& file)
{
    const bool exists = file.existsAsFile();
    const auto size = exists ? file.getSize() : (juce::int64)0;
    const auto time = exists ? file.getLastModificationTime().toMilliseconds() : (juce::int64)0;
    return juce::String (exists ? "1" : "0") + ":" + juce::String (size) + ":" + juce::String (time);
}

juce::String LibraryDownloadInstaller::makeLockName (const juce::String& targetKey)
{
    return "KelvaneLibraryDownload-" + juce::String::toHexString (targetKey.hashCode64());
}

bool LibraryDownloadInstaller::validateLibraryPackage (const juce::File& package, juce::String& message)
{
    message = texts::invalidPackage;

    juce::int64 manifestLength = 0, fileLength = 0;
    const auto manifest = readManifestOf (package, manifestLength, fileLength);
    const auto* root = manifest.getDynamicObject();

    if (root == nullptr)
        return false;

    const auto* entries = root->getProperty ("entries").getArray();

    if (entries == nullptr || entries->isEmpty() || entries->size() > lib::maxManifestEntries)
        return false;

    const auto dataLength = fileLength - lib::packageHeaderSize - manifestLength;
    std::set<juce::String> paths;
    std::vector<std::pair<juce::int64, juce::int64>> ranges;

    for (const auto& entry : *entries)
    {
        const auto* object = entry.getDynamicObject();

        if (object == nullptr || entry.isArray())
            return false;

        const auto& offsetValue = object->getProperty ("offset");
        const auto& sizeValue = object->getProperty ("size");

        if (!isJsonInteger (offsetValue) || !isJsonInteger (sizeValue))
            return false;

        const auto path = object->getProperty ("path").toString().toLowerCase();
        const auto offset = (juce::int64)offsetValue;
        const auto size = (juce::int64)sizeValue;

        if (!lib::isValidEntryPath (path) || path.containsAnyOf ("\r\n") || !paths.insert (path).second)
            return false;

        if (offset < 0 || size < 0 || offset > dataLength || size > dataLength - offset)
            return false;

        if (size > 0)
            ranges.emplace_back (offset, offset + size);
    }

    // An entry "a" and an entry "a/b" cannot both be extracted.
    for (const auto& path : paths)
        for (int slash = path.indexOfChar ('/'); slash >= 0; slash = path.indexOfChar (slash + 1, '/'))
            if (paths.count (path.substring (0, slash)) > 0)
                return false;

    std::sort (ranges.begin(), ranges.end());

    for (size_t i = 1; i < ranges.size(); ++i)
        if (ranges[i].first < ranges[i - 1].second)
            return false;

    const auto libraryId = root->getProperty ("libraryId").toString();
    const auto* patches = root->getProperty ("patches").getArray();

    if ((int)root->getProperty ("version") != 1 || libraryId.isEmpty() ||
        libraryId.length() > lib::maxLibraryIdLength || patches == nullptr || patches->isEmpty() ||
        patches->size() > lib::maxManifestEntries)
        return false;

    std::set<juce::String> patchPaths;

    for (const auto& patch : *patches)
    {
        const auto* object = patch.getDynamicObject();

        if (object == nullptr || patch.isArray())
            return false;

        const auto path = object->getProperty ("path").toString().toLowerCase();

        if (!lib::isValidEntryPath (path) || path.containsAnyOf ("\r\n") || !path.endsWith (".sfz") ||
            !patchPaths.insert (path).second || paths.count (path) == 0)
            return false;
    }

    message.clear();
    return true;
}

juce::int64 LibraryDownloadInstaller::readExpectedPackageSize (const juce::File& partialPackage)
{
    juce::int64 manifestLength = 0, fileLength = 0;
    const auto manifest = readManifestOf (partialPackage, manifestLength, fileLength);
    const auto* root = manifest.getDynamicObject();

    if (root == nullptr)
        return 0;

    const auto* entries = root->getProperty ("entries").getArray();

    if (entries == nullptr)
        return 0;

    juce::int64 end = 0;

    for (const auto& entry : *entries)
    {
        const auto* object = entry.getDynamicObject();

        if (object == nullptr || entry.isArray())
            return 0;

        const auto offset = (juce::int64)object->getProperty ("offset");
        const auto size = (juce::int64)object->getProperty ("size");

        if (offset < 0 || size < 0 || size > maxExpectedOffset || offset > maxExpectedOffset - size)
            return 0;

        end = std::max (end, offset + size);
    }

    return lib::packageHeaderSize + manifestLength + end;
}
} // namespace kelvane::library_download

namespace orvella::library
{
LibraryDownloadInstaller::LibraryDownloadInstaller()
    : kelvane::library_download::LibraryDownloadInstaller ([] (const juce::File& package, juce::String& message)
                                                           { return getCachedArchive (package, &message) != nullptr; })
{
}

LibraryDownloadInstaller::~LibraryDownloadInstaller() = default;
} // namespace orvella::library
