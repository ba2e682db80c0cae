#pragma once

#include "Library/LibrarySettings.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace orvella::library_settings
{
/** The library metadata file ".orvella-library.xml" at the top of a library folder (or an entry of
    that name in a package): identity, start-up instrument, categories, display order and program
    changes, all naming instruments by library keys. Pure apart from the file system; any thread. */

inline constexpr const char* metadataFileName = ".orvella-library.xml";
inline constexpr const char* metadataRootTag = "OrvellaLibrary";
inline constexpr int metadataVersion = 6;
inline constexpr juce::int64 maxMetadataFileBytes = 64 * 1024 * 1024;

/** A category and the full paths of its files, in the order the writer emits them. */
struct CategoryGroup
{
    juce::String name;
    juce::StringArray files;
};

/** The valid metadata file of a library folder (at most 64 MiB, root "OrvellaLibrary", version 6 or
    later), or an empty File. */
juce::File getMetadataFile (const juce::File& libraryPath);

/** Parses metadata or overrides text safely; null unless the root is "OrvellaLibrary". */
std::unique_ptr<juce::XmlElement> parseMetadataText (const juce::String& text);

/** Parses a plain metadata or overrides file of at most 64 MiB; null unless its root is "OrvellaLibrary". */
std::unique_ptr<juce::XmlElement> parseMetadataFile (const juce::File& file);

/** Replaces the record's start-up instrument, categories, order and program changes with the
    element's, resolving keys against the record's path and factory path. `files` is left alone. */
void readMetadataElement (LibrarySettings& settings, const juce::XmlElement& element);

/** The "OrvellaLibrary" element of the record's metadata. */
std::unique_ptr<juce::XmlElement> makeMetadataElement (const LibrarySettings& settings);

/** A copy of the element without references to factory instruments. */
std::unique_ptr<juce::XmlElement> userMetadata (const LibrarySettings& settings, const juce::XmlElement& element);

/** Writes the user part of the element for the record's library: into the folder's metadata file, or
    for a package library (which is never written to) into its overrides file, which loading applies
    in the same way. False for a library in the factory folder, a missing library or a failed write;
    a failed write leaves the old file. */
bool writeUserMetadata (const LibrarySettings& settings, const juce::XmlElement& element);

std::vector<CategoryGroup> collectCategoryGroups (const LibrarySettings& settings);

/** The order key as stored under "Order": normalised against the record's roots, without leading "/". */
juce::String makeStoredOrderKey (const LibrarySettings& settings, const juce::String& orderKey,
                                 const juce::File& factoryRoot);

/** "LibraryOverrides" files: the lowercase hexadecimal 64-bit hash (x 101 + code point) of a key text,
    without leading zeros, and ".xml". */
juce::String makeOverridesFileName (const juce::String& key);

/** The library folder's valid metadata file when it has one, else its file in "LibraryOverrides" of
    the settings folder: keyed by the package's libraryId for a package library, by "library-id:" and
    the record's libraryId otherwise, or by the full path. Creates the settings folder. */
juce::File getOverridesFile (const LibrarySettings& settings);

/** The same for a bare path, without the "library-id:" key. */
juce::File getOverridesFileForPath (const juce::File& libraryPath);

/** An existing file (not a folder) whose name ends in ".sfzlib". */
bool isPackageLibraryPath (const juce::File& libraryPath);
} // namespace orvella::library_settings
