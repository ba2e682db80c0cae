#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace orvella::library
{
/** Where the two library roots live. The factory root is named by "Library/location.xml" and the
    user's library path by "Library/user-location.xml" in the maker data folder; both are read through
    caches that notice edits by other processes. Every function may be called from any thread. */

/** The folder of the library location files: the product's settings folder ($XDG_CONFIG_HOME/Orvella). */
juce::File getMakerDataFolder();

/** "Kelvane Audio/Orvella" in the Documents folder. */
juce::File getDefaultUserLibraryFolder();

/** "Orvella" in the user's data folder ($XDG_DATA_HOME/Orvella): the factory root without a location file. */
juce::File getDefaultFactoryLibraryFolder();

/** "Library/location.xml" below makerFolder, or below the maker data folder when it is empty. */
juce::File getFactoryLocationFile (const juce::File& makerFolder = {});

/** "Library/user-location.xml" below makerFolder, or below the maker data folder when it is empty. */
juce::File getUserLocationFile (const juce::File& makerFolder = {});

/** The factory root that the location file names, or the default; never reports an error. */
juce::File getFactoryLibraryFolder (const juce::File& factoryLocationFile = getFactoryLocationFile());

/** The user's library path (a folder or a .sfzlib package) that the location file names, or the default. */
juce::File getUserLibraryFolder (const juce::File& userLocationFile = getUserLocationFile());

/** Writes the user location file through a temporary file; false leaves the old file in place. */
bool writeUserLocationFile (const juce::String& libraryPath,
                            const juce::File& userLocationFile = getUserLocationFile());

/** Makes both location caches read their files again; for writers of the user location file
    other than writeUserLocationFile. */
void noteUserLocationFileWritten();

/** The file's path with every symbolic link on its chain replaced by its target; an empty File when
    a link cannot be followed or the chain does not end within 64 steps. Missing parts are kept. */
juce::File resolveLinkedPath (const juce::File& file);

/** Whether two paths name the same place, by the file system's rule for case (exact on Linux). */
bool isSamePath (const juce::File& a, const juce::File& b);

/** True when the resolved file lies strictly inside the resolved root; then stores the resolved
    file's full path in resolvedPath when given. */
bool isInsideLinkedRoot (const juce::File& file, const juce::File& root, juce::String* resolvedPath = nullptr);

/** True when file lies strictly inside folder, comparing paths without regard to case. */
bool isStrictlyInsideFolder (const juce::File& file, const juce::File& folder);
} // namespace orvella::library
