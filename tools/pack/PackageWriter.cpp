#include "PackageWriter.h"

#include "Document/SfzDialect.h"
#include "Library/LibraryDownloadInstaller.h"
#include "Library/ReleaseVersions.h"
#include "Library/SfzLibraryArchive.h"

#include <cstdio>
#include <cstdlib>
#include <set>

namespace orvella::pack
{
namespace
{
struct Entry
{
    juce::String path;
    juce::File file;
    juce::int64 offset = 0;
    juce::int64 size = 0;
};

int countOccurrences (const juce::String& text, const juce::String& word)
{
    int count = 0;

    for (int at = text.indexOf (word); at >= 0; at = text.indexOf (at + word.length(), word))
        ++count;

    return count;
}

juce::var describePatch (const Entry& entry, const juce::File& folder)
{
    const auto text = entry.file.loadFileAsString();
    std::set<juce::String> samples;
    juce::int64 sampleBytes = 0;

    juce::String defaultPath;

    for (const auto& line : juce::StringArray::fromLines (text))
    {
        const auto trimmed = line.trim();

        if (trimmed.startsWith ("default_path="))
            defaultPath = trimmed.fromFirstOccurrenceOf ("=", false, false).trim();
        else if (trimmed.startsWith ("sample="))
            samples.insert (trimmed.fromFirstOccurrenceOf ("=", false, false).trim());
    }

    for (const auto& sample : samples)
    {
        const auto file = entry.file.getParentDirectory().getChildFile (defaultPath + sample);

        if (file.isAChildOf (folder))
            sampleBytes += file.getSize();
    }

    auto* patch = new juce::DynamicObject();
    patch->setProperty ("path", entry.path);
    patch->setProperty ("bank", entry.path.containsChar ('/') ? entry.path.upToFirstOccurrenceOf ("/", false, false)
                                                              : juce::String());
    patch->setProperty ("mode", orvella::sfz::readFileMark (text).layout == orvella::sfz::SfzMarkedLayout::drums
                                    ? "Drums"
                                    : "Tone");
    patch->setProperty ("regions", countOccurrences (text, "<region>"));
    patch->setProperty ("samples", (int)samples.size());
    patch->setProperty ("sizeMb", (double)(sampleBytes + entry.file.getSize()) / (1024.0 * 1024.0));
    return juce::var (patch);
}
} // namespace

juce::String linkLeavesFolderWarning (const juce::String& relativePath)
{
    return "Left out (a link leads out of the folder): " + relativePath;
}

bool writePackageFromFolder (const PackageOptions& options, juce::String& error, juce::StringArray* warnings)
{
    int unused = 0;

    if (!options.folder.isDirectory())
        return (error = "Not a folder: " + options.folder.getFullPathName()), false;

    if (options.libraryId.isEmpty() || options.libraryId.length() > library::maxLibraryIdLength)
        return (error = "The library id must have 1 to 256 characters."), false;

    if (!library::parseReleaseVersion (options.releaseVersion, unused, unused, unused))
        return (error = "The release version must be x.y.z."), false;

    juce::StringArray files;

    // What the folder really is, links resolved; every entry's real place must lie below it.
    const auto realPath = [] (const juce::File& file)
    {
        char* resolved = ::realpath (file.getFullPathName().toRawUTF8(), nullptr);
        const auto path = resolved != nullptr ? juce::String::fromUTF8 (resolved) : juce::String();
        std::free (resolved);
        return path;
    };
    const auto realFolder = realPath (options.folder);

    for (const auto& found : juce::RangedDirectoryIterator (options.folder, true, "*", juce::File::findFiles))
    {
        const auto file = found.getFile();
        if (!realPath (file).startsWith (realFolder + "/"))
        {
            if (warnings != nullptr)
                warnings->add (linkLeavesFolderWarning (file.getRelativePathFrom (options.folder)));
            continue;
        }
        files.add (file.getFullPathName());
    }

    files.sort (false);

    std::vector<Entry> entries;
    std::set<juce::String> seen;
    juce::int64 offset = 0;

    for (const auto& path : files)
    {
        const juce::File file (path);
        const auto relative = file.getRelativePathFrom (options.folder).replaceCharacter ('\\', '/');

        if (!library::isValidEntryPath (relative) || !seen.insert (relative.toLowerCase()).second)
            return (error = "Cannot pack " + relative), false;

        entries.push_back ({ relative, file, offset, file.getSize() });
        offset += file.getSize();
    }

    juce::Array<juce::var> entryList, patchList;

    for (const auto& entry : entries)
    {
        auto* object = new juce::DynamicObject();
        object->setProperty ("path", entry.path);
        object->setProperty ("offset", entry.offset);
        object->setProperty ("size", entry.size);
        entryList.add (juce::var (object));

        if (entry.path.endsWithIgnoreCase (".sfz"))
            patchList.add (describePatch (entry, options.folder));
    }

    if (patchList.isEmpty())
        return (error = "The folder holds no .sfz instrument."), false;

    auto* root = new juce::DynamicObject();
    root->setProperty ("version", 1);
    root->setProperty ("name", options.name);
    root->setProperty ("libraryId", options.libraryId);
    root->setProperty ("releaseVersion", options.releaseVersion);
    root->setProperty ("entries", entryList);
    root->setProperty ("patches", patchList);
    const auto manifest = juce::JSON::toString (juce::var (root), true).toStdString();

    const auto temporary = options.output.getSiblingFile (options.output.getFileNameWithoutExtension() + "." +
                                                          juce::Uuid().toString() + ".part.sfzlib");
    options.output.getParentDirectory().createDirectory();

    {
        juce::FileOutputStream out (temporary);

        if (!out.openedOk())
            return (error = "Cannot write " + temporary.getFullPathName()), false;

        out.write ("SFZLIB01", 8);
        out.writeInt64 ((juce::int64)manifest.size());
        out.write (manifest.data(), manifest.size());

        for (const auto& entry : entries)
        {
            juce::FileInputStream in (entry.file);

            if (!in.openedOk() || out.writeFromInputStream (in, -1) != entry.size)
            {
                temporary.deleteFile();
                return (error = "Cannot read " + entry.file.getFullPathName()), false;
            }
        }

        out.flush();

        if (out.getStatus().failed())
        {
            temporary.deleteFile();
            return (error = "Cannot write " + temporary.getFullPathName()), false;
        }
    }

    juce::String message;

    if (!kelvane::library_download::LibraryDownloadInstaller::validateLibraryPackage (temporary, message))
    {
        temporary.deleteFile();
        return (error = message), false;
    }

    library::SfzLibraryArchive archive (temporary);

    if (!archive.open (message))
    {
        temporary.deleteFile();
        return (error = message), false;
    }

    if (std::rename (temporary.getFullPathName().toRawUTF8(), options.output.getFullPathName().toRawUTF8()) != 0)
    {
        temporary.deleteFile();
        return (error = "Cannot replace " + options.output.getFullPathName()), false;
    }

    return true;
}
} // namespace orvella::pack
