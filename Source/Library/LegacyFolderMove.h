#pragma once

#include <juce_core/juce_core.h>

namespace orvella::library_settings
{
/** Earlier versions kept everything in "Kelvane Audio/Orvella" of the configuration folder (settings,
    defaults, overrides, the factory packages, temporary samples) and the library location files in
    "Kelvane Audio/Library". moveLegacyFolders moves them into the freedesktop layout once: ".sfzlib"
    packages to the library data folder, "Temp" to the cache folder, everything else to the settings
    folder, the location files to "Library" in the settings folder. Any thread; SettingsFolders runs it
    before the first look-up of a process.

    Nothing is lost: a folder is renamed in one step where it can be, and a file that has to be copied
    (another file system) is copied under a temporary name, renamed into place and only then deleted
    at its old place, so a move cut short is finished by the next one. An entry whose target already
    holds something else stays where it was; a target with the same content counts as moved. */
struct LegacyFolderMoveReport
{
    int moved = 0;                // entries now at their new place
    juce::StringArray keptBehind; // old paths left in place because their target holds something else
};

/** "Kelvane Audio/Orvella" in a configuration folder. */
juce::File getLegacyProductFolder (const juce::File& configHome);

LegacyFolderMoveReport moveLegacyFolders (const juce::File& configHome, const juce::File& settingsFolder,
                                          const juce::File& libraryFolder, const juce::File& cacheFolder);
} // namespace orvella::library_settings
