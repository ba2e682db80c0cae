#pragma once

#include <juce_core/juce_core.h>

namespace orvella::engine
{
/** True for a ".dslibrary" file (extension in any case). */
bool isDecentSamplerLibrary (const juce::File& file);

struct DecentSamplerExtraction
{
    juce::File preset; // the unpacked preset beside the library; empty on failure
    juce::String error;
    juce::Array<juce::File> items; // the library's top-level files and folders beside it: all it holds
};

/** Unpacks a library beside itself: into a staging folder first, then its top-level items next to the
    library. A later import of the same library may replace only what an earlier one placed, as its marker
    file lists; anything else of the same name is refused before anything changes. Entries that would
    leave the staging folder (".." steps, absolute paths, links) are refused and nothing is written for them. */
DecentSamplerExtraction extractDecentSamplerLibrary (const juce::File& library);

/** Beside a library Strings.dslibrary: ".Strings.dslibrary.orvella-import" and ".Strings.importing". */
juce::File decentSamplerImportMarker (const juce::File& library);
juce::File decentSamplerStagingFolder (const juce::File& library);
inline const juce::String decentSamplerEarlierLayoutMarker = ".orvella-dslibrary-source";

/** Why an entry name may not be unpacked, or empty when it may; backslashes count as separators. */
juce::String checkDecentSamplerEntryName (const juce::String& name);

/** How much a library may unpack to: a multiple of the archive's own size (never below a floor, for
    small archives of well-compressed files) and never above a ceiling. An archive that declares more,
    or an entry that holds more than it declares, is a zip bomb, refused before it fills the disk. */
struct DecentSamplerUnpackLimits
{
    static constexpr juce::int64 bytesPerArchiveByte = 32;
    static constexpr juce::int64 floorBytes = (juce::int64)64 << 20;
    static constexpr juce::int64 ceilingBytes = (juce::int64)4 << 30;
};

juce::int64 decentSamplerUnpackCap (juce::int64 archiveBytes);

/** Why entries that declare `declaredBytes` in all may not be unpacked from an archive of `archiveBytes`
    onto a volume with `freeBytes` free, or empty when they may. */
juce::String checkDecentSamplerUnpackSize (juce::int64 declaredBytes, juce::int64 archiveBytes, juce::int64 freeBytes);

namespace decent_sampler_texts
{
inline const juce::String libraryNotFound = "Decent Sampler library was not found.";
inline const juce::String notAnArchive =
    "The selected .dslibrary file is not a readable Decent Sampler library archive.";
inline const juce::String cannotCreateFolder = "Could not create the Decent Sampler library folder.";
inline const juce::String cannotExtract = "Could not extract the Decent Sampler library: ";
inline const juce::String needsOnePreset = "A Decent Sampler library must contain exactly one .dspreset file.";
inline const juce::String cannotArrange = "Could not arrange the Decent Sampler library files.";
inline const juce::String cannotPlace = "Could not place the extracted Decent Sampler library files.";
inline const juce::String cannotRecord = "Could not record the Decent Sampler library extraction.";
inline const juce::String noReadablePreset = "The extracted Decent Sampler library does not contain a readable preset.";
inline const juce::String sampleOutsideLibrary = "sample outside the library, not played: ";
inline juce::String unpacksTooLarge (juce::int64 declaredBytes)
{
    return "it would unpack to " + juce::File::descriptionOfSizeInBytes (declaredBytes) +
           ", more than a library of its size can hold.";
}
inline juce::String needsFreeSpace (juce::int64 declaredBytes)
{
    return "it needs " + juce::File::descriptionOfSizeInBytes (declaredBytes) + " of free disk space beside it.";
}
inline juce::String entryLongerThanDeclared (const juce::String& name)
{
    return "the entry " + name + " holds more data than it declares.";
}
inline juce::String collision (const juce::String& name)
{
    return "Cannot extract this .dslibrary because " + name + " already exists beside it.";
}
inline juce::String cannotRefresh (const juce::String& name)
{
    return "Could not refresh " + name + " from the Decent Sampler library.";
}
} // namespace decent_sampler_texts
} // namespace orvella::engine
