#pragma once

#include "Library/LibrarySettings.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace orvella::library_settings
{
/** The settings file's section store, handed in by the owner: it lives with the plug-in's settings
    file, above this layer. `load` returns a copy of the named section or null; `save` replaces the
    section of the element's tag and reports whether the file was written. */
struct SettingsSectionStore
{
    std::function<std::unique_ptr<juce::XmlElement> (const juce::String& sectionName)> load;
    std::function<bool (const juce::XmlElement& section)> save;
};

/** The library settings of the "LibrarySettings" section and the location files: the user location
    file decides the library path, a valid metadata file in it the identity, and a missing identity
    becomes a new random one. The metadata fields stay empty (see loadMetadata). Creates the product
    data folder. Message thread. */
LibrarySettings readLibrarySettings (const SettingsSectionStore& store);

/** Stores the section and writes the library's user metadata (into the folder, or for a package
    library into its overrides file). True when both were written, or when there is no library to
    write metadata for. */
bool saveLibrarySettings (const SettingsSectionStore& store, const LibrarySettings& settings);

/** Makes newPath (a folder or a .sfzlib package) the library: saves the current library's metadata
    first, keeps the identifier when the same content moved or the new place brings its own, and
    writes the section and the user location file. Refuses the factory folder, anything inside it or
    containing it, and an empty path. A current library whose metadata cannot be written does not
    stop the switch; a section or location file that cannot be written does. The caller then reads
    the settings again and loads the metadata. */
bool setLibraryPath (const SettingsSectionStore& store, const juce::File& newPath);

/** 32 lowercase hexadecimal digits of a random version-4 UUID. */
juce::String makeLibraryId();
} // namespace orvella::library_settings
