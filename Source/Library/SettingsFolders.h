#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace orvella::library_settings
{
/** Where the product keeps its own files, in the freedesktop layout: settings in $XDG_CONFIG_HOME/Orvella,
    the installed factory library and other data in $XDG_DATA_HOME/Orvella, temporary samples and other
    caches in $XDG_CACHE_HOME/Orvella. The first look-up in a process moves the folders of earlier
    versions over (LegacyFolderMove.h). Stateless apart from the two overrides below; any thread.
    Folders that cannot be created are returned all the same: callers find out when they read or write. */

/** The user's configuration folder: $XDG_CONFIG_HOME when it is an absolute path, else ~/.config. An
    absolute path in the environment variable ORVELLA_DATA_DIR, or a folder set with
    setApplicationDataFolderOverride, stands for the home folder instead (its ".config", ".local/share"
    and ".cache"), so that tests and tools never touch a user's files. */
juce::File getApplicationDataFolder();

/** The user's data folder: $XDG_DATA_HOME, else ~/.local/share (redirected as above). */
juce::File getUserDataHomeFolder();

/** The user's cache folder: $XDG_CACHE_HOME, else ~/.cache (redirected as above). */
juce::File getUserCacheHomeFolder();

/** "Orvella" in the configuration folder: settings, defaults, library location files; not created. */
juce::File getProductDataFolder();

/** "Orvella" in the data folder: the installed factory library; not created. */
juce::File getProductLibraryDataFolder();

/** "Orvella" in the cache folder; not created. */
juce::File getProductCacheFolder();

/** The product data folder, created when missing. */
juce::File getSettingsFolder();

/** The named file in the product data folder; creates the folder, not the file. */
juce::File getSettingsChildFile (const juce::String& fileName);

/** "Kelvane Audio/VELDRA/Settings" in the application-data folder, created when missing. */
juce::File getVeldraSettingsFolder();

/** "Temp" in the product cache folder, where imported instruments keep their samples; not created. */
juce::File getTemporaryFolder();

/** "settings.xml" in the product data folder, or "Orvella.settings" in the VELDRA settings folder
    inside the VELDRA host; creates its folder, not the file. */
juce::File getSettingsFile();

/** True when the running program's main module is the maker's VELDRA host; fixed per process
    unless a test override is set. */
bool isRunningInVeldraHost();

/** True when a module path or file name, without its extension, begins with "VELDRA" in any case.
    Both "/" and "\" separate folders, so Windows module paths read the same here. */
bool isVeldraHostModuleName (const juce::String& modulePath);

/** The environment variable that redirects the application-data folder. */
inline constexpr const char* dataFolderEnvironmentVariable = "ORVELLA_DATA_DIR";

/** Redirects the application-data folder; an empty File removes the redirection. For tests and tools. */
void setApplicationDataFolderOverride (const juce::File& folder);

/** Forces the VELDRA host rules on or off; nullopt goes back to the real answer. For tests. */
void setVeldraHostOverride (std::optional<bool> runningInHost);
} // namespace orvella::library_settings
