#include "Library/SfzLibraryArchive.h"

#include "Library/LibraryFileAccess.h"
#include "Library/RegularFileAccess.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <utility>

namespace orvella::library
{
namespace
{
constexpr const char* packageMagic = "SFZLIB01";

// JUCE's JSON parser recurses once per nesting level; a hostile manifest of millions of "[" would
// overflow the stack. Real manifests nest three levels deep.
constexpr int maxManifestNesting = 32;

bool isNestingShallow (const char* text, size_t size)
{
    int depth = 0;
    bool inString = false;
    char quote = 0;

    for (size_t i = 0; i < size; ++i)
    {
        const char c = text[i];

        if (inString)
        {
            if (c == '\\')
                ++i;
            else if (c == quote)
                inString = false;
        }
        else if (c == '"' || c == '\'')
        {
            inString = true;
            quote = c;
        }
        else if (c == '[' || c == '{')
        {
            if (++depth > maxManifestNesting)
                return false;
        }
        else if (c == ']' || c == '}')
        {
            --depth;
        }
    }

    return true;
}

std::string lowerCaseKey (const juce::String& path)
{
    return path.toLowerCase().toStdString();
}

bool isJsonInteger (const juce::var& value)
{
    return value.isInt() || value.isInt64();
}

// The process-wide cache of opened packages, oldest first.
struct ArchiveCache : public juce::DeletedAtShutdown
{
    struct Entry
    {
        juce::String path;
        int64_t size = 0;
        int64_t modificationTime = 0;
        std::shared_ptr<const SfzLibraryArchive> archive;
    };

    static constexpr size_t capacity = 8;

    ~ArchiveCache() override { clearSingletonInstance(); }

    std::mutex mutex;
    std::deque<Entry> queue;

    JUCE_DECLARE_SINGLETON (ArchiveCache, false)
};

JUCE_IMPLEMENT_SINGLETON (ArchiveCache)
} // namespace

bool isValidEntryPath (const juce::String& path)
{
    if (path.isEmpty() || path.length() > maxEntryPathLength)
        return false;

    if (path.startsWithChar ('/') || path.endsWithChar ('/'))
        return false;

    if (path.containsChar ('\\') || path.containsChar (':') || path.contains ("//"))
        return false;

    for (const auto& segment : juce::StringArray::fromTokens (path, "/", {}))
        if (segment == "." || segment == "..")
            return false;

    return true;
}

std::unique_ptr<juce::InputStream> openPackageFileStream (const juce::File& package, juce::String* error)
{
    auto stream = openRegularFile (package);
    char probe[8];

    if (stream == nullptr || stream->read (probe, (int)sizeof (probe)) != (int)sizeof (probe) ||
        !stream->setPosition (0))
    {
        if (error != nullptr)
            *error = packageReadError;

        return nullptr;
    }

    return stream;
}

SfzLibraryArchive::SfzLibraryArchive (juce::File file)
    : packageFile (std::move (file))
{
}

bool SfzLibraryArchive::open (juce::String& error)
{
    error = packageInvalidError;

    // Taken before reading, so that a change during the read shows up as a changed package later.
    fileSize = packageFile.getSize();
    modificationTime = packageFile.getLastModificationTime().toMilliseconds();

    auto stream = openPackageFileStream (packageFile, &error);

    if (stream == nullptr)
        return false;

    const auto totalLength = (int64_t)stream->getTotalLength();

    if (!readManifest (*stream, totalLength))
    {
        libraryId.clear();
        entries.clear();
        patches.clear();
        pathIndex.clear();
        return false;
    }

    error.clear();
    return true;
}

juce::var readPackageManifest (juce::InputStream& stream, juce::int64 totalLength, juce::int64* manifestLengthOut)
{
    if (totalLength < packageHeaderSize)
        return {};

    char magic[8];

    if (stream.read (magic, 8) != 8 || std::memcmp (magic, packageMagic, 8) != 0)
        return {};

    const auto manifestLength = (int64_t)stream.readInt64();

    if (manifestLength < 1 || manifestLength > maxManifestLength || manifestLength > totalLength - packageHeaderSize)
        return {};

    juce::MemoryBlock manifestBytes;

    if (stream.readIntoMemoryBlock (manifestBytes, (ssize_t)manifestLength) != (size_t)manifestLength)
        return {};

    const auto* manifestText = static_cast<const char*> (manifestBytes.getData());

    if (!juce::CharPointer_UTF8::isValidString (manifestText, (int)manifestLength) ||
        !isNestingShallow (manifestText, (size_t)manifestLength))
        return {};

    juce::var manifest;

    if (juce::JSON::parse (juce::String::fromUTF8 (manifestText, (int)manifestLength), manifest).failed() ||
        manifest.getDynamicObject() == nullptr || manifest.isArray())
        return {};

    if (manifestLengthOut != nullptr)
        *manifestLengthOut = manifestLength;

    return manifest;
}

bool SfzLibraryArchive::readManifest (juce::InputStream& stream, int64_t totalLength)
{
    juce::int64 manifestLength = 0;
    const auto manifest = readPackageManifest (stream, totalLength, &manifestLength);

    auto* root = manifest.getDynamicObject();

    if (root == nullptr)
        return false;

    if ((int)root->getProperty ("version") != 1)
        return false;

    libraryId = root->getProperty ("libraryId").toString();
    const auto& entryList = root->getProperty ("entries");
    const auto& patchList = root->getProperty ("patches");

    if (libraryId.isEmpty() || libraryId.length() > maxLibraryIdLength || !entryList.isArray() || !patchList.isArray())
        return false;

    const auto* entryArray = entryList.getArray();
    const auto* patchArray = patchList.getArray();

    if (entryArray->size() > maxManifestEntries || patchArray->isEmpty())
        return false;

    const int64_t dataStart = packageHeaderSize + manifestLength;
    const int64_t dataLength = totalLength - dataStart;
    std::vector<std::pair<int64_t, int64_t>> ranges;

    entries.reserve ((size_t)entryArray->size());

    for (const auto& element : *entryArray)
    {
        auto* object = element.getDynamicObject();

        if (object == nullptr || element.isArray())
            return false;

        const auto path = object->getProperty ("path").toString();
        const auto& offsetValue = object->getProperty ("offset");
        const auto& sizeValue = object->getProperty ("size");

        if (!isJsonInteger (offsetValue) || !isJsonInteger (sizeValue))
            return false;

        const int64_t offset = static_cast<juce::int64> (offsetValue);
        const int64_t size = static_cast<juce::int64> (sizeValue);

        if (!isValidEntryPath (path) || offset < 0 || size < 0 || dataLength < offset || dataLength - offset < size)
            return false;

        if (!pathIndex.emplace (lowerCaseKey (path), entries.size()).second)
            return false;

        if (size > 0)
            ranges.emplace_back (offset, offset + size);

        entries.push_back (ArchiveEntry{ path, dataStart + offset, size });
    }

    std::sort (ranges.begin(), ranges.end());

    for (size_t i = 1; i < ranges.size(); ++i)
        if (ranges[i].first < ranges[i - 1].second)
            return false;

    std::set<std::string> seenPatches;
    patches.reserve ((size_t)patchArray->size());

    for (const auto& element : *patchArray)
    {
        auto* object = element.getDynamicObject();

        if (object == nullptr || element.isArray())
            return false;

        const auto path = object->getProperty ("path").toString();
        const auto entry = findEntry (path);

        if (!entry.has_value() || !path.endsWithIgnoreCase (".sfz") || entry->size > maxPatchEntrySize)
            return false;

        if (!seenPatches.insert (lowerCaseKey (path)).second)
            return false;

        PatchInfo patch;
        patch.path = entry->path;
        patch.bank = object->getProperty ("bank").toString();
        patch.mode = object->getProperty ("mode").toString();
        patch.regions = std::max (0, (int)object->getProperty ("regions"));
        patch.samples = std::max (0, (int)object->getProperty ("samples"));
        const auto sizeMb = (double)object->getProperty ("sizeMb");
        patch.sizeMb = sizeMb > 0.0 ? sizeMb : 0.0;
        patches.push_back (std::move (patch));
    }

    return true;
}

std::optional<ArchiveEntry> SfzLibraryArchive::findEntry (const juce::String& entryPath) const
{
    const auto found = pathIndex.find (lowerCaseKey (entryPath));

    if (found == pathIndex.end())
        return std::nullopt;

    return entries[found->second];
}

std::unique_ptr<juce::InputStream> SfzLibraryArchive::createEntryStream (const juce::String& entryPath) const
{
    const auto entry = findEntry (entryPath);

    if (!entry.has_value())
        return nullptr;

    auto stream = openPackageFileStream (packageFile);

    if (stream == nullptr)
        return nullptr;

    // The offsets are only meaningful for the file that was read: a package replaced since then
    // would otherwise serve whatever bytes now lie there.
    if ((int64_t)stream->getTotalLength() != fileSize || packageFile.getSize() != fileSize ||
        packageFile.getLastModificationTime().toMilliseconds() != modificationTime)
        return nullptr;

    if (!stream->setPosition (entry->offset))
        return nullptr;

    return std::make_unique<ArchiveEntryStream> (std::move (stream), entry->offset, entry->size);
}

std::shared_ptr<const SfzLibraryArchive> getCachedArchive (const juce::File& package, juce::String* error)
{
    auto& cache = *ArchiveCache::getInstance();
    const std::lock_guard<std::mutex> lock (cache.mutex);

    if (error != nullptr)
        error->clear();

    const auto fullPath = package.getFullPathName();
    const auto size = package.getSize();
    const auto modificationTime = package.getLastModificationTime().toMilliseconds();

    for (auto it = cache.queue.begin(); it != cache.queue.end();)
    {
        if (!it->path.equalsIgnoreCase (fullPath))
        {
            ++it;
            continue;
        }

        if (it->size == size && it->modificationTime == modificationTime && isPackageFile (package))
            return it->archive;

        it = cache.queue.erase (it);
    }

    auto archive = std::make_shared<SfzLibraryArchive> (package);
    juce::String openError;

    if (!archive->open (openError))
    {
        if (error != nullptr)
            *error = openError;

        return nullptr;
    }

    if (cache.queue.size() >= ArchiveCache::capacity)
        cache.queue.pop_front();

    cache.queue.push_back ({ fullPath, size, modificationTime, archive });
    return archive;
}

ArchiveEntryStream::ArchiveEntryStream (std::unique_ptr<juce::InputStream> innerStream, int64_t startOffset,
                                        int64_t entryLength)
    : inner (std::move (innerStream))
    , start (startOffset)
    , length (entryLength)
{
}

ArchiveEntryStream::~ArchiveEntryStream() = default;

juce::int64 ArchiveEntryStream::getTotalLength()
{
    return length;
}

bool ArchiveEntryStream::isExhausted()
{
    return position >= length || inner->isExhausted();
}

int ArchiveEntryStream::read (void* destBuffer, int maxBytesToRead)
{
    if (maxBytesToRead <= 0 || position >= length)
        return 0;

    const auto wanted = (int)std::min<int64_t> (length - position, maxBytesToRead);
    const auto got = std::max (0, inner->read (destBuffer, wanted));
    position += got;
    return got;
}

juce::int64 ArchiveEntryStream::getPosition()
{
    return position;
}

bool ArchiveEntryStream::setPosition (juce::int64 newPosition)
{
    const auto clamped = std::clamp<int64_t> (newPosition, 0, length);

    if (!inner->setPosition (start + clamped))
        return false;

    position = clamped;
    return newPosition >= 0 && newPosition <= length;
}
} // namespace orvella::library
