#include "Library/LibraryFileAccess.h"

#include "Library/CaseBlindKeys.h"
#include "Library/LibraryLocations.h"
#include "Library/RegularFileAccess.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace orvella::library
{
namespace
{
const juce::String packageMarker (".sfzlib/");
const juce::String partialDownloadSuffix (".part.sfzlib");

struct SplitPath
{
    juce::File package;
    juce::String entry;
};

// Whether a path can hold a package part: false when it is plain ASCII without ".sfzlib/" (or "\")
// in any case. Most paths are, and this spares them the lower-casing copy the full search makes.
bool mayHoldPackagePart (const juce::String& path)
{
    static constexpr char marker[] = ".sfzlib";
    constexpr int markerLength = (int)sizeof (marker) - 1;
    const auto* bytes = path.toRawUTF8();

    for (int i = 0; bytes[i] != 0; ++i)
    {
        if ((unsigned char)bytes[i] >= 0x80)
            return true; // other letters may lower-case into the marker's: leave it to the full search

        int k = 0;

        while (k < markerLength && bytes[i + k] != 0 && (bytes[i + k] | 0x20) == marker[k])
            ++k;

        if (k == markerLength && (bytes[i + k] == '/' || bytes[i + k] == '\\'))
            return true;
    }

    return false;
}

// The package part and entry part of a path, whether or not the entry part is valid.
std::optional<SplitPath> findPackagePart (const juce::String& fullPath)
{
    if (!mayHoldPackagePart (fullPath))
        return std::nullopt;

    const auto text = fullPath.replaceCharacter ('\\', '/');
    const auto lower = text.toLowerCase();
    std::optional<SplitPath> firstMissing;

    for (auto at = lower.indexOf (packageMarker); at >= 0; at = lower.indexOf (at + 1, packageMarker))
    {
        const auto candidatePath = text.substring (0, at + packageMarker.length() - 1);

        if (!juce::File::isAbsolutePath (candidatePath))
            continue;

        const juce::File candidate (candidatePath);
        const auto entry = text.substring (at + packageMarker.length());

        if (isRegularFile (candidate))
            return SplitPath{ candidate, entry };

        if (isFolder (candidate))
            continue;

        if (!firstMissing.has_value())
            firstMissing = SplitPath{ candidate, entry };
    }

    return firstMissing;
}

// A package entry path split into its archive (when the package opens) and entry path.
struct OpenedEntry
{
    bool isEntryPath = false;
    std::shared_ptr<const SfzLibraryArchive> archive;
    juce::String entry;
};

OpenedEntry openEntry (const juce::File& file)
{
    OpenedEntry opened;
    juce::File package;

    if (!splitPackageEntryPath (file, package, opened.entry))
        return opened;

    opened.isEntryPath = true;
    opened.archive = getCachedArchive (package);
    return opened;
}

struct FolderId
{
    dev_t device;
    ino_t inode;
    bool operator== (const FolderId& other) const { return device == other.device && inode == other.inode; }
};

struct FolderIdHash
{
    size_t operator() (const FolderId& id) const { return std::hash<ino_t>() (id.inode) ^ ((size_t)id.device << 1); }
};

struct FolderWalk
{
    std::function<void (const juce::String& path, const juce::String& name)> visitFile;
    std::unordered_set<FolderId, FolderIdHash> entered;
    std::vector<FolderId> ancestors;

    // A real folder is entered unless it is its own ancestor (a mount loop); a linked one only when
    // its folder was not entered before, so links never list a folder twice or go round in circles.
    void walk (const std::string& folderPath, bool throughLink)
    {
        auto* listing = ::opendir (folderPath.c_str());

        if (listing == nullptr)
            return;

        struct stat info;

        if (::fstat (::dirfd (listing), &info) != 0)
        {
            ::closedir (listing);
            return;
        }

        const FolderId id{ info.st_dev, info.st_ino };
        const auto seen = !entered.insert (id).second;

        if ((throughLink && seen) || std::find (ancestors.begin(), ancestors.end(), id) != ancestors.end())
        {
            ::closedir (listing);
            return;
        }

        ancestors.push_back (id);
        std::vector<std::pair<std::string, bool>> folders; // entered after the listing is closed

        while (const auto* entry = ::readdir (listing))
        {
            const std::string_view name (entry->d_name);

            if (name.find_first_not_of ('.') == std::string_view::npos)
                continue;

            // The listing names most entries' types; links and file systems that do not are looked up.
            auto type = entry->d_type;

            if (type == DT_UNKNOWN && ::fstatat (::dirfd (listing), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0)
                type = S_ISLNK (info.st_mode) ? DT_LNK : S_ISREG (info.st_mode) ? DT_REG : S_ISDIR (info.st_mode) ? DT_DIR : DT_UNKNOWN;

            const bool isLink = type == DT_LNK;

            if (isLink)
                type = ::fstatat (::dirfd (listing), entry->d_name, &info, 0) != 0 ? DT_UNKNOWN
                       : S_ISREG (info.st_mode)                                   ? DT_REG
                       : S_ISDIR (info.st_mode)                                   ? DT_DIR
                                                                                  : DT_UNKNOWN;

            if (type == DT_DIR)
                folders.emplace_back (folderPath + entry->d_name + "/", isLink);
            else if (type == DT_REG) // a FIFO, socket or device named like an instrument is no library file
                visitFile (juce::String::fromUTF8 ((folderPath + entry->d_name).c_str()),
                           juce::String::fromUTF8 (entry->d_name));
        }

        ::closedir (listing);
        // In name order, so that which of two links to one folder lists it does not depend on the file system.
        std::sort (folders.begin(), folders.end());

        for (const auto& [path, linked] : folders)
            walk (path, linked);

        ancestors.pop_back();
    }
};

// Every regular file below the folder (links followed, hidden files included) with its full path and
// name, in the file system's order.
void walkRegularFiles (const juce::File& folder,
                       std::function<void (const juce::String& path, const juce::String& name)> visitFile)
{
    FolderWalk walk;
    walk.visitFile = std::move (visitFile);
    auto path = folder.getFullPathName().toStdString();

    if (path.empty() || path.back() != '/')
        path += '/';

    walk.walk (path, false);
}

bool copyThroughTemporary (const juce::File& source, const juce::File& destination)
{
    if (!destination.getParentDirectory().createDirectory())
        return false;

    auto input = openLibraryFile (source);

    if (input == nullptr || input->getTotalLength() < 0)
        return false;

    const auto length = input->getTotalLength();
    juce::TemporaryFile temporary (destination);

    {
        juce::FileOutputStream output (temporary.getFile());

        if (!output.openedOk() || !output.setPosition (0) || output.truncate().failed())
            return false;

        const auto written = output.writeFromInputStream (*input, -1);
        output.flush();

        if (written != length || output.getStatus().failed())
            return false;
    }

    return temporary.overwriteTargetFileWithTemporary();
}
} // namespace

bool splitPackageEntryPath (const juce::File& path, juce::File& package, juce::String& entryPath)
{
    const auto split = findPackagePart (path.getFullPathName());

    if (!split.has_value())
        return false;

    package = split->package;
    entryPath = split->entry;
    return isValidEntryPath (split->entry);
}

bool splitPackageEntryPath (const juce::String& path, juce::String& packagePath, juce::String& entryPath)
{
    // The text itself, not a juce::File of it, which would already have folded "..", "//" and a trailing "/".
    const auto split = findPackagePart (path);

    if (!split.has_value())
        return false;

    packagePath = split->package.getFullPathName();
    entryPath = split->entry;
    return isValidEntryPath (split->entry);
}

bool isPackageEntryPath (const juce::File& file)
{
    juce::File package;
    juce::String entry;
    return splitPackageEntryPath (file, package, entry);
}

bool isPackageFile (const juce::File& file)
{
    const auto& path = file.getFullPathName();
    return path.isNotEmpty() && path.endsWithIgnoreCase (".sfzlib") && isRegularFile (file);
}

bool isFactoryLibraryPath (const juce::File& file)
{
    const auto& path = file.getFullPathName();

    if (path.endsWithIgnoreCase (".sfzlib") || isPackageEntryPath (file))
        return true;

    const auto factory = getFactoryLibraryFolder();

    if (factory == juce::File())
        return false;

    if (path.equalsIgnoreCase (factory.getFullPathName()))
        return true;

    // The default factory folder is also the program's own data folder (settings, temporary samples,
    // hand-over copies); only its packages are factory content there.
    if (factory.getFullPathName().equalsIgnoreCase (getDefaultFactoryLibraryFolder().getFullPathName()))
        return false;

    return isStrictlyInsideFolder (file, factory);
}

bool isLibraryLocation (const juce::File& file)
{
    return file.isDirectory() || (isPackageFile (file) && getCachedArchive (file) != nullptr);
}

bool libraryFileExists (const juce::File& file)
{
    const auto opened = openEntry (file);

    if (opened.isEntryPath)
        return opened.archive != nullptr && opened.archive->findEntry (opened.entry).has_value();

    return isRegularFile (file);
}

juce::int64 getLibraryFileSize (const juce::File& file)
{
    const auto opened = openEntry (file);

    if (opened.isEntryPath)
    {
        if (opened.archive == nullptr)
            return 0;

        const auto entry = opened.archive->findEntry (opened.entry);
        return entry.has_value() ? entry->size : 0;
    }

    return isRegularFile (file) ? file.getSize() : 0;
}

std::optional<juce::int64> findLibraryFileSize (const juce::File& file)
{
    const auto opened = openEntry (file);

    if (opened.isEntryPath)
    {
        if (opened.archive == nullptr)
            return std::nullopt;

        const auto entry = opened.archive->findEntry (opened.entry);
        return entry.has_value() ? std::optional<juce::int64> (entry->size) : std::nullopt;
    }

    struct stat info;
    const auto& path = file.getFullPathName();

    if (path.isEmpty() || ::stat (path.toRawUTF8(), &info) != 0 || !S_ISREG (info.st_mode))
        return std::nullopt;

    return (juce::int64)info.st_size;
}

std::unique_ptr<juce::InputStream> openLibraryFile (const juce::File& file)
{
    const auto opened = openEntry (file);

    if (opened.isEntryPath)
        return opened.archive != nullptr ? opened.archive->createEntryStream (opened.entry) : nullptr;

    return openRegularFile (file);
}

juce::String readLibraryFileAsString (const juce::File& file)
{
    auto stream = openLibraryFile (file);

    if (stream == nullptr)
        return {};

    const auto length = stream->getTotalLength();

    if (length < 0 || (dynamic_cast<ArchiveEntryStream*> (stream.get()) != nullptr && length > maxPackageTextBytes))
        return {};

    return stream->readEntireStreamAsString();
}

bool copyLibraryFile (const juce::File& source, const juce::File& destination)
{
    if (destination == juce::File() || isFactoryLibraryPath (destination))
        return false;

    return copyThroughTemporary (source, destination);
}

juce::String makeFileCacheKey (const juce::File& file)
{
    juce::File package;
    juce::String entry;
    const auto& target = splitPackageEntryPath (file, package, entry) ? package : file;
    const auto exists = target.existsAsFile();
    const auto size = exists ? target.getSize() : (juce::int64)0;
    const auto time = exists ? target.getLastModificationTime().toMilliseconds() : (juce::int64)0;
    return juce::String (size) + ":" + juce::String (time);
}

RelativeLibraryPaths::RelativeLibraryPaths (const juce::File& rootFolder)
    : root (rootFolder)
    , rootIsPackage (isPackageFile (rootFolder))
    , rootIsFolder (!rootIsPackage && isFolder (rootFolder))
    , prefix (juce::File::addTrailingSeparator (rootFolder.getFullPathName()))
{
}

juce::String RelativeLibraryPaths::operator() (const juce::File& file) const
{
    const auto& path = file.getFullPathName();

    if (rootIsPackage && path.startsWithIgnoreCase (prefix))
        return path.substring (prefix.length()).replaceCharacter ('\\', '/');

    // Below a folder the relative path is the rest of the path, as getRelativePathFrom would give it.
    if (rootIsFolder && path.length() > prefix.length() && path.startsWith (prefix))
        return path.substring (prefix.length()).replaceCharacter ('\\', '/');

    return file.getRelativePathFrom (root).replaceCharacter ('\\', '/');
}

juce::String makeRelativeLibraryPath (const juce::File& root, const juce::File& file)
{
    return RelativeLibraryPaths (root) (file);
}

juce::StringArray listLibraryFiles (const juce::File& root, const juce::String& pattern,
                                    juce::StringArray* unreadablePackages)
{
    juce::StringArray result;
    juce::StringArray packages;

    if (isFolder (root))
    {
        // Sorted ignoring case, so that listings and everything keyed by their order do not depend on
        // the file system; only the names that can be kept are sorted.
        struct Walked
        {
            std::string key;
            juce::String path;
            bool matches, isPackage;
        };
        std::vector<Walked> walked;

        walkRegularFiles (root,
                          [&] (const juce::String& path, const juce::String& name)
                          {
                              if (name.endsWithIgnoreCase (partialDownloadSuffix))
                                  return;

                              const auto matches = name.matchesWildcard (pattern, true);
                              const auto isPackage = name.endsWithIgnoreCase (".sfzlib");

                              if (matches || isPackage)
                                  walked.push_back ({ caseBlindSortKey (path), path, matches, isPackage });
                          });

        std::stable_sort (walked.begin(), walked.end(), [] (const Walked& a, const Walked& b) { return a.key < b.key; });

        for (const auto& w : walked)
        {
            if (w.matches)
                result.add (w.path);

            if (w.isPackage)
                packages.add (w.path);
        }
    }
    else if (isPackageFile (root))
    {
        packages.add (root.getFullPathName());
    }

    for (const auto& packagePath : packages)
    {
        const juce::File package (packagePath);
        const auto archive = getCachedArchive (package);

        if (archive == nullptr)
        {
            if (unreadablePackages != nullptr)
                unreadablePackages->add (packagePath);

            continue;
        }

        for (const auto& entry : archive->getEntries())
            if (entry.path.matchesWildcard (pattern, true))
                result.add (package.getChildFile (entry.path).getFullPathName());
    }

    return result;
}
} // namespace orvella::library
