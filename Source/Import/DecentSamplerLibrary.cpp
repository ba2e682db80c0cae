#include "Import/DecentSamplerLibrary.h"

#include "Library/RegularFileAccess.h"

#include <limits>

namespace orvella::engine
{
namespace
{
using namespace decent_sampler_texts;

DecentSamplerExtraction failure (const juce::String& error, const juce::File& staging = {})
{
    if (staging != juce::File())
        staging.deleteRecursively();
    return { {}, error, {} };
}

/** What an earlier import of this library left: whether it was this library, and the names it placed
    (none listed in a marker of the older form, which holds the path alone). */
struct Marker
{
    bool sameLibrary = false;
    bool listsNames = false;
    juce::StringArray names;
};

Marker readMarker (const juce::File& markerFile, const juce::File& library)
{
    Marker marker;
    juce::StringArray lines;
    lines.addLines (orvella::library::readRegularFileAsString (markerFile, 1 << 20));
    marker.sameLibrary = !lines.isEmpty() && lines[0].trim() == library.getFullPathName();

    for (int i = 1; i < lines.size(); ++i)
        if (lines[i].trim().isNotEmpty())
            marker.names.add (lines[i].trim());

    // Every import places at least its preset, so a marker without names is of the older form.
    marker.listsNames = !marker.names.isEmpty();
    return marker;
}

bool writeMarker (const juce::File& markerFile, const juce::File& library, const juce::StringArray& names)
{
    juce::String text = library.getFullPathName();
    for (const auto& name : names)
        text << "\r\n" << name;
    return markerFile.replaceWithText (text, false, false, "\r\n");
}

juce::String unpackEntry (juce::ZipFile& zip, int index, const juce::File& staging)
{
    const auto* entry = zip.getEntry (index);
    const auto name = entry->filename.replaceCharacter ('\\', '/');

    if (entry->isSymbolicLink)
        return "the entry " + entry->filename + " is a link.";
    if (auto problem = checkDecentSamplerEntryName (entry->filename); problem.isNotEmpty())
        return problem;

    // A plain prefix test: File::isAChildOf never ends on a path that is not absolute.
    const auto target = staging.getChildFile (name);
    if (!target.getFullPathName().startsWith (staging.getFullPathName() + "/"))
        return "the entry " + entry->filename + " leaves the library folder.";

    if (name.endsWithChar ('/'))
        return target.createDirectory() ? juce::String() : "the folder " + entry->filename + " cannot be created.";

    if (!target.getParentDirectory().createDirectory() || target.isDirectory())
        return "the file " + entry->filename + " cannot be written.";

    std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (index));
    if (in == nullptr || entry->uncompressedSize < 0)
        return "the entry " + entry->filename + " is damaged.";

    target.deleteFile();
    juce::FileOutputStream out (target);
    if (!out.openedOk())
        return "the file " + entry->filename + " cannot be written.";

    // One byte past the declared size tells an entry that lies about its size, whatever it would inflate to.
    const auto written = out.writeFromInputStream (*in, entry->uncompressedSize + 1);
    if (written > entry->uncompressedSize)
        return entryLongerThanDeclared (entry->filename);
    if (written < 0 || !out.getStatus().wasOk())
        return "the file " + entry->filename + " cannot be written.";

    out.flush();
    if (!out.getStatus().wasOk())
        return "the file " + entry->filename + " cannot be written.";
    if (entry->uncompressedSize >= 0 && target.getSize() != entry->uncompressedSize)
        return "the entry " + entry->filename + " is damaged.";
    return {};
}

/** The bytes the archive's entries declare in all, saturating at the largest value. */
juce::int64 declaredBytesOf (const juce::ZipFile& zip)
{
    juce::int64 total = 0;
    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto size = juce::jmax ((juce::int64)0, zip.getEntry (i)->uncompressedSize);
        total = size > std::numeric_limits<juce::int64>::max() - total ? std::numeric_limits<juce::int64>::max()
                                                                       : total + size;
    }
    return total;
}

juce::Array<juce::File> presetsBelow (const juce::File& folder)
{
    juce::Array<juce::File> presets;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
        if (entry.getFile().getFileExtension().equalsIgnoreCase (".dspreset"))
            presets.add (entry.getFile());
    return presets;
}

juce::Array<juce::File> itemsOf (const juce::File& folder)
{
    return folder.findChildFiles (juce::File::findFilesAndDirectories, false);
}

bool arrangePresetAtTop (const juce::File& staging, const juce::File& preset)
{
    const auto presetFolder = preset.getParentDirectory();
    if (presetFolder == staging)
        return true;

    for (const auto& item : itemsOf (presetFolder))
    {
        const auto target = staging.getChildFile (item.getFileName());
        if (target.exists() || !item.moveFileTo (target))
            return false;
    }

    presetFolder.deleteRecursively();
    return staging.getChildFile (preset.getFileName()).existsAsFile();
}

/** Names an item of the library may never take beside it: the library itself, its marker, its staging folder. */
bool isProtectedName (const juce::String& name, const juce::File& library)
{
    for (const auto& protectedName : { library.getFileName(), decentSamplerImportMarker (library).getFileName(),
                                       decentSamplerStagingFolder (library).getFileName() })
        if (name.equalsIgnoreCase (protectedName))
            return true;
    return false;
}
} // namespace

bool isDecentSamplerLibrary (const juce::File& file)
{
    return file.getFileExtension().equalsIgnoreCase (".dslibrary");
}

juce::File decentSamplerImportMarker (const juce::File& library)
{
    return library.getParentDirectory().getChildFile ("." + library.getFileName() + ".orvella-import");
}

juce::File decentSamplerStagingFolder (const juce::File& library)
{
    return library.getParentDirectory().getChildFile ("." + library.getFileNameWithoutExtension() + ".importing");
}

juce::int64 decentSamplerUnpackCap (juce::int64 archiveBytes)
{
    using Limits = DecentSamplerUnpackLimits;
    const auto multiple = archiveBytes > Limits::ceilingBytes / Limits::bytesPerArchiveByte
                              ? Limits::ceilingBytes
                              : juce::jmax ((juce::int64)0, archiveBytes) * Limits::bytesPerArchiveByte;
    return juce::jlimit (Limits::floorBytes, Limits::ceilingBytes, multiple);
}

juce::String checkDecentSamplerUnpackSize (juce::int64 declaredBytes, juce::int64 archiveBytes, juce::int64 freeBytes)
{
    if (declaredBytes > decentSamplerUnpackCap (archiveBytes))
        return unpacksTooLarge (declaredBytes);
    if (declaredBytes > freeBytes)
        return needsFreeSpace (declaredBytes);
    return {};
}

juce::String checkDecentSamplerEntryName (const juce::String& name)
{
    const auto slashed = name.replaceCharacter ('\\', '/');

    // JUCE reads a path beginning with "~" as one below a home folder.
    if (slashed.isEmpty() || slashed.startsWithChar ('/') || slashed.startsWithChar ('~') ||
        (slashed.length() > 1 && slashed[1] == ':'))
        return "the entry " + name + " has an absolute path.";

    for (const auto& step : juce::StringArray::fromTokens (slashed, "/", ""))
        if (step == ".." || step.containsChar (0))
            return "the entry " + name + " leaves the library folder.";

    return {};
}

DecentSamplerExtraction extractDecentSamplerLibrary (const juce::File& library)
{
    if (!orvella::library::isRegularFile (library))
        return failure (libraryNotFound);

    juce::ZipFile zip (new orvella::library::RegularFileInputSource (library));
    if (zip.getNumEntries() == 0)
        return failure (notAnArchive);

    const auto folder = library.getParentDirectory();

    // Checked before anything changes: what the entries declare must fit the archive and the disk.
    if (auto problem =
            checkDecentSamplerUnpackSize (declaredBytesOf (zip), library.getSize(), folder.getBytesFreeOnVolume());
        problem.isNotEmpty())
        return failure (cannotExtract + problem);

    const auto libraryPath = library.getFullPathName();

    // The layout of earlier versions: one folder named like the library, marked as its own.
    const auto earlierFolder = folder.getChildFile (library.getFileNameWithoutExtension());
    const auto earlierMarker = earlierFolder.getChildFile (decentSamplerEarlierLayoutMarker);
    if (earlierFolder.isDirectory() &&
        orvella::library::readRegularFileAsString (earlierMarker, (1 << 20) - 1).trim() == libraryPath)
        earlierFolder.deleteRecursively();

    const auto staging = decentSamplerStagingFolder (library);
    if (staging.exists() && !staging.deleteRecursively())
        return failure (cannotCreateFolder);
    if (!staging.createDirectory())
        return failure (cannotCreateFolder);

    for (int i = 0; i < zip.getNumEntries(); ++i)
        if (auto problem = unpackEntry (zip, i, staging); problem.isNotEmpty())
            return failure (cannotExtract + problem, staging);

    const auto presets = presetsBelow (staging);
    if (presets.size() != 1)
        return failure (needsOnePreset, staging);

    const auto presetName = presets[0].getFileName();
    if (!arrangePresetAtTop (staging, presets[0]))
        return failure (cannotArrange, staging);

    const auto items = itemsOf (staging);
    const auto marker = readMarker (decentSamplerImportMarker (library), library);

    for (const auto& item : items)
    {
        const auto name = item.getFileName();
        const auto beside = folder.getChildFile (name);
        const bool mayReplace = marker.sameLibrary && (!marker.listsNames || marker.names.contains (name));

        if (isProtectedName (name, library) || (beside.exists() && !mayReplace) ||
            (beside.isSymbolicLink() && !mayReplace))
            return failure (collision (name), staging);
    }

    juce::StringArray placed;
    for (const auto& item : items)
    {
        const auto beside = folder.getChildFile (item.getFileName());

        if ((beside.exists() || beside.isSymbolicLink()) && !beside.deleteRecursively())
            return failure (cannotRefresh (item.getFileName()), staging);
        if (!item.moveFileTo (beside))
            return failure (cannotPlace, staging);
        placed.add (item.getFileName());
    }

    // What an earlier import placed and this one did not still came from this library.
    if (marker.sameLibrary)
        for (const auto& name : marker.names)
            if (!placed.contains (name) && folder.getChildFile (name).exists())
                placed.add (name);

    if (!writeMarker (decentSamplerImportMarker (library), library, placed))
        return failure (cannotRecord, staging);
    staging.deleteRecursively();

    const auto preset = folder.getChildFile (presetName);
    if (!preset.existsAsFile())
        return failure (noReadablePreset);

    juce::Array<juce::File> held;
    for (const auto& name : placed)
        held.add (folder.getChildFile (name));
    return { preset, {}, held };
}
} // namespace orvella::engine
