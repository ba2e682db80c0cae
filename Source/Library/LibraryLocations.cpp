#include "Library/LibraryLocations.h"

#include "Library/LegacyFolderMove.h"
#include "Library/SafeXmlReader.h"
#include "Library/SettingsFolders.h"

#include <atomic>
#include <cstdlib>
#include <limits.h>

namespace orvella::library
{
namespace
{
std::atomic<int32_t> libraryLocationGeneration{ 0 };

// A location file holds one element; anything much larger is not one.
constexpr juce::int64 maxLocationFileBytes = 1024 * 1024;

struct LibraryLocationCache
{
    juce::CriticalSection lock;
    juce::String locationFile;
    juce::File folder;
    int64_t lastWriteMs = -1;
    int64_t size = -2;
    int32_t generation = 0;
};

LibraryLocationCache& factoryLocationCache()
{
    static LibraryLocationCache cache;
    return cache;
}

LibraryLocationCache& userLocationCache()
{
    static LibraryLocationCache cache;
    return cache;
}

// Location files may come from another machine: only a path that is absolute here counts, with "\"
// read as a separator. A drive-letter path is foreign and is ignored.
bool parseLocationPath (const juce::String& text, juce::File& folder)
{
    const auto path = text.trim().replaceCharacter ('\\', '/');

    if (!path.startsWithChar ('/'))
        return false;

    folder = juce::File (path);
    return true;
}

juce::File readLibraryLocation (const juce::File& locationFile, bool factory, LibraryLocationCache& cache)
{
    const juce::ScopedLock scope (cache.lock);

    const auto lastWriteMs = locationFile.getLastModificationTime().toMilliseconds();
    const auto size = locationFile.getSize();
    const auto generation = libraryLocationGeneration.load();

    if (locationFile.getFullPathName().equalsIgnoreCase (cache.locationFile) && lastWriteMs == cache.lastWriteMs &&
        size == cache.size && generation == cache.generation)
        return cache.folder;

    cache.locationFile = locationFile.getFullPathName();
    cache.lastWriteMs = lastWriteMs;
    cache.size = size;
    cache.generation = generation;
    cache.folder = factory ? getDefaultFactoryLibraryFolder() : getDefaultUserLibraryFolder();

    if (!locationFile.existsAsFile())
        return cache.folder;

    const auto xml = parseSafeXmlFile (locationFile, maxLocationFileBytes);
    const auto* rootTag = factory ? "KelvaneLibraryLocation" : "KelvaneUserLibraryLocation";

    if (xml == nullptr || !xml->getTagName().equalsIgnoreCase (rootTag))
        return cache.folder;

    juce::File named;

    if (!parseLocationPath (xml->getStringAttribute ("path"), named))
        return cache.folder;

    cache.folder = named;

    // The factory library of earlier versions lay in the configuration folder; it has moved with it.
    if (factory && isSamePath (named, library_settings::getLegacyProductFolder (library_settings::getApplicationDataFolder())))
        cache.folder = getDefaultFactoryLibraryFolder();

    // Older installers wrote the user's Documents library here by mistake; version 3 and later mean it.
    if (factory && (!xml->hasAttribute ("version") || xml->getIntAttribute ("version") <= 2))
    {
        const auto userDefault = getDefaultUserLibraryFolder();

        if (isSamePath (named, userDefault) || isSamePath (named, userDefault.getSiblingFile ("Library")) ||
            isSamePath (named, userDefault.getChildFile ("Library")))
            cache.folder = getDefaultFactoryLibraryFolder();
    }

    return cache.folder;
}

juce::String parentPathText (const juce::String& path)
{
    const auto lastSlash = path.lastIndexOfChar ('/');

    if (lastSlash < 0)
        return path;

    if (lastSlash == 0)
        return "/";

    return path.substring (0, lastSlash);
}
} // namespace

juce::File getMakerDataFolder()
{
    return library_settings::getProductDataFolder();
}

juce::File getDefaultUserLibraryFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
        .getChildFile ("Kelvane Audio")
        .getChildFile ("Orvella");
}

juce::File getDefaultFactoryLibraryFolder()
{
    return library_settings::getProductLibraryDataFolder();
}

juce::File getFactoryLocationFile (const juce::File& makerFolder)
{
    const auto base = makerFolder == juce::File() ? getMakerDataFolder() : makerFolder;
    return base.getChildFile ("Library").getChildFile ("location.xml");
}

juce::File getUserLocationFile (const juce::File& makerFolder)
{
    const auto base = makerFolder == juce::File() ? getMakerDataFolder() : makerFolder;
    return base.getChildFile ("Library").getChildFile ("user-location.xml");
}

juce::File getFactoryLibraryFolder (const juce::File& factoryLocationFile)
{
    return readLibraryLocation (factoryLocationFile, true, factoryLocationCache());
}

juce::File getUserLibraryFolder (const juce::File& userLocationFile)
{
    return readLibraryLocation (userLocationFile, false, userLocationCache());
}

bool writeUserLocationFile (const juce::String& libraryPath, const juce::File& userLocationFile)
{
    if (libraryPath.isEmpty())
        return false;

    if (!userLocationFile.getParentDirectory().createDirectory())
        return false;

    juce::XmlElement root ("KelvaneUserLibraryLocation");
    root.setAttribute ("version", "1");
    root.setAttribute ("path", libraryPath);

    // writeTo goes through a temporary file beside the target and retries the final move.
    if (!root.writeTo (userLocationFile))
        return false;

    noteUserLocationFileWritten();
    return true;
}

void noteUserLocationFileWritten()
{
    ++libraryLocationGeneration;
}

juce::File resolveLinkedPath (const juce::File& file)
{
    if (file == juce::File())
        return {};

    auto current = file.getFullPathName();

    for (int pass = 0; pass < 64; ++pass)
    {
        juce::String link = current;
        juce::StringArray below; // components under the link, nearest to the root first

        for (;;)
        {
            if (juce::File (link).isSymbolicLink())
                break;

            const auto parent = parentPathText (link);

            if (parent == link)
                return juce::File (current);

            below.insert (0, link.substring (link.lastIndexOfChar ('/') + 1));
            link = parent;
        }

        juce::String target;

        if (char* real = ::realpath (link.toRawUTF8(), nullptr))
        {
            target = juce::String::fromUTF8 (real);
            std::free (real);
        }

        if (!target.startsWithChar ('/'))
            target = link;

        if (target.isEmpty() || target == link)
            return {};

        for (const auto& component : below)
            target = (target.endsWithChar ('/') ? target : target + "/") + component;

        current = target;
    }

    return {};
}

bool isStrictlyInsideFolder (const juce::File& file, const juce::File& folder)
{
    if (file == juce::File() || folder == juce::File())
        return false;

    auto prefix = folder.getFullPathName();

    if (!prefix.endsWithChar ('/'))
        prefix += "/";

    const auto path = file.getFullPathName();
    return path.length() > prefix.length() && path.startsWithIgnoreCase (prefix);
}

bool isInsideLinkedRoot (const juce::File& file, const juce::File& root, juce::String* resolvedPath)
{
    const auto resolvedFile = resolveLinkedPath (file);
    const auto resolvedRoot = resolveLinkedPath (root);

    if (!isStrictlyInsideFolder (resolvedFile, resolvedRoot))
        return false;

    if (resolvedPath != nullptr)
        *resolvedPath = resolvedFile.getFullPathName();

    return true;
}

bool isSamePath (const juce::File& a, const juce::File& b)
{
    // juce::File compares by the platform's case rule.
    return a == b;
}
} // namespace orvella::library
