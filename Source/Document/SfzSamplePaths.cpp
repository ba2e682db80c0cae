#include "Document/SfzSamplePaths.h"

#include "Document/SfzText.h"
#include "Library/LibraryFileAccess.h"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

namespace orvella::sfz
{
namespace
{
juce::String withoutLeading (juce::String s, juce::juce_wchar c)
{
    int i = 0;
    while (i < s.length() && s[i] == c)
        ++i;
    return i > 0 ? s.substring (i) : s;
}

juce::String withoutTrailing (juce::String s, juce::juce_wchar c)
{
    int end = s.length();
    while (end > 0 && s[end - 1] == c)
        --end;
    return end < s.length() ? s.substring (0, end) : s;
}

// juce::File reads a leading "~" as the home folder; a sample name may begin with one.
juce::File childOf (const juce::File& folder, const juce::String& relative)
{
    if (relative.startsWithChar ('~'))
        return folder.getChildFile ("./" + relative);

    return folder.getChildFile (relative);
}

juce::String lowerCased (const juce::String& s)
{
    const auto* start = s.toRawUTF8();
    return text::lowerCased (start, start + text::utf8Size (s));
}

bool isDriveLetterPath (const juce::String& path)
{
    return path.length() >= 2 && path[1] == ':' && juce::CharacterFunctions::isLetter ((char)path[0]) && path[0] < 128;
}

// What one folder holds, by lower-cased name. An instrument made on Windows may name thousands of samples in
// the wrong case, so a folder is listed once and kept until its modification time (in nanoseconds) changes.
struct FolderListing
{
    std::filesystem::file_time_type modified;
    std::map<juce::String, juce::String> files, folders;
};

std::shared_ptr<const FolderListing> listFolder (const juce::File& folder)
{
    static std::mutex lock;
    static std::map<juce::String, std::shared_ptr<const FolderListing>> cache;
    constexpr size_t maxCachedFolders = 256;

    std::error_code ignored;
    const auto key = folder.getFullPathName();
    const auto modified = std::filesystem::last_write_time (std::filesystem::path (key.toStdString()), ignored);

    {
        const std::lock_guard<std::mutex> guard (lock);
        const auto it = cache.find (key);

        if (it != cache.end() && it->second->modified == modified)
            return it->second;
    }

    auto listing = std::make_shared<FolderListing>();
    listing->modified = modified;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
    {
        const auto name = entry.getFile().getFileName();
        (entry.isDirectory() ? listing->folders : listing->files).emplace (lowerCased (name), name);
    }

    const std::lock_guard<std::mutex> guard (lock);

    if (cache.size() >= maxCachedFolders)
        cache.clear();

    cache[key] = listing;
    return listing;
}

juce::File findDirectoryIgnoringCase (const juce::File& dir, int depth = 0)
{
    if (dir.isDirectory())
        return dir;

    const auto parent = dir.getParentDirectory();

    if (parent == dir || depth > 64)
        return {};

    const auto realParent = findDirectoryIgnoringCase (parent, depth + 1);

    if (realParent == juce::File())
        return {};

    const auto listing = listFolder (realParent);
    const auto it = listing->folders.find (lowerCased (dir.getFileName()));
    return it != listing->folders.end() ? childOf (realParent, it->second) : juce::File();
}

// The first of the names (in order) that exists in the folder when case is ignored.
juce::File findIgnoringCase (const juce::File& folder, const juce::StringArray& names)
{
    const auto realFolder = findDirectoryIgnoringCase (folder);

    if (realFolder == juce::File())
        return {};

    const auto listing = listFolder (realFolder);

    for (const auto& name : names)
    {
        const auto it = listing->files.find (lowerCased (name));

        if (it != listing->files.end())
            return childOf (realFolder, it->second);
    }

    return {};
}

// Entries of a package never resolve to files outside that package.
juce::File besideSfz (const juce::File& sfzFile, const juce::String& path)
{
    const auto file = sampleFileBesideSfz (sfzFile, path);
    return isOutsideSfzPackage (sfzFile, file) ? juce::File() : file;
}

bool found (const juce::File& file)
{
    return file != juce::File() && library::libraryFileExists (file);
}
} // namespace

const juce::StringArray& sampleFileExtensions()
{
    static const juce::StringArray extensions{ ".wav", ".wave", ".aif", ".aiff", ".flac" };
    return extensions;
}

juce::String normaliseSamplePath (const juce::String& path)
{
    auto result = text::unquote (text::trimmed (path)).replaceCharacter ('\\', '/');

    while (result.contains ("//"))
        result = result.replace ("//", "/");

    return result;
}

juce::String relativeSamplePath (const juce::String& path)
{
    return withoutLeading (normaliseSamplePath (path), '/');
}

juce::String normaliseSampleFolder (const juce::String& folder)
{
    return withoutTrailing (withoutLeading (normaliseSamplePath (folder), '/'), '/');
}

juce::String joinSamplePath (const juce::String& folder, const juce::String& path)
{
    const auto f = normaliseSampleFolder (folder);
    const auto p = relativeSamplePath (path);

    if (f.isNotEmpty() && p.isNotEmpty())
        return f + "/" + p;

    return f.isNotEmpty() ? f : p;
}

juce::String sampleFileName (const juce::String& path)
{
    const auto p = relativeSamplePath (path);
    const auto slash = p.lastIndexOfChar ('/');
    return slash >= 0 ? p.substring (slash + 1) : p;
}

bool isSamplePathUnderFolder (const juce::String& path, const juce::String& folder)
{
    const auto f = normaliseSampleFolder (folder);

    if (f.isEmpty())
        return false;

    const auto p = relativeSamplePath (path);
    return p.equalsIgnoreCase (f) || p.startsWithIgnoreCase (f + "/");
}

bool isOutsideSfzPackage (const juce::File& sfzFile, const juce::File& file)
{
    juce::String sfzPackage, sfzEntry, package, entry;
    if (!library::splitPackageEntryPath (sfzFile.getFullPathName(), sfzPackage, sfzEntry))
        return false;
    return !library::splitPackageEntryPath (file.getFullPathName(), package, entry) || package != sfzPackage;
}

juce::File sampleFileBesideSfz (const juce::File& sfzFile, const juce::String& path)
{
    return childOf (sfzFile.getParentDirectory(), relativeSamplePath (path));
}

bool hasSampleFileExtension (const juce::File& file)
{
    const auto& path = file.getFullPathName();

    for (const auto& extension : sampleFileExtensions())
        if (path.endsWithIgnoreCase (extension))
            return true;

    return false;
}

juce::File findSampleWithAudioExtension (const juce::File& file)
{
    if (found (file))
        return file;

    const auto name = file.getFileName();
    const auto dot = name.lastIndexOfChar ('.');
    const auto baseName = dot > 0 ? name.substring (0, dot) : name;

    if (baseName.isEmpty())
        return {};

    const auto folder = file.getParentDirectory();
    juce::StringArray names{ name };

    for (const auto& extension : sampleFileExtensions())
    {
        const auto candidate = childOf (folder, baseName + extension);

        if (found (candidate))
            return candidate;

        names.add (baseName + extension);
    }

    // Instruments made on Windows often name their samples in a different case than the files have.
    if (!library::isPackageEntryPath (file))
        return findIgnoringCase (folder, names);

    return {};
}

juce::File resolveSampleFile (const juce::File& sfzFile, const juce::String& defaultPath,
                              const juce::String& sampleText)
{
    const auto samplePath = normaliseSamplePath (sampleText);

    if (samplePath.isEmpty())
        return {};

    // Written on Windows, a leading "/" or "\" means "beside the SFZ file"; here it may also be a real file.
    if (samplePath.startsWithChar ('/'))
    {
        const juce::File absolute (samplePath);

        if (found (absolute))
            return absolute;
    }
    else if (isDriveLetterPath (samplePath))
    {
        // A drive of another machine: reported missing under its own name rather than looked up.
        return sampleFileBesideSfz (sfzFile, samplePath);
    }

    const auto relative = relativeSamplePath (samplePath);
    const auto folder = normaliseSampleFolder (defaultPath);
    const auto primary =
        (folder.isEmpty() || isSamplePathUnderFolder (relative, folder)) ? relative : joinSamplePath (folder, relative);

    const auto first = besideSfz (sfzFile, primary);

    if (auto f = findSampleWithAudioExtension (first); found (f))
        return f;

    if (folder.isEmpty())
        return first;

    if (auto f = findSampleWithAudioExtension (besideSfz (sfzFile, joinSamplePath (folder, sampleFileName (relative))));
        found (f))
        return f;

    if (relative.containsChar ('/'))
        if (auto f = findSampleWithAudioExtension (besideSfz (sfzFile, relative)); found (f))
            return f;

    return first;
}
} // namespace orvella::sfz
