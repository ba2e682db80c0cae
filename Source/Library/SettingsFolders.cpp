#include "Library/SettingsFolders.h"

#include "Library/CrossProcessLock.h"
#include "Library/LegacyFolderMove.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace orvella::library_settings
{
namespace
{
const char* const makerFolderName = "Kelvane Audio";
const char* const productFolderName = "Orvella";
const char* const veldraFolderName = "VELDRA";
const char* const veldraSettingsFolderName = "Settings";
const char* const temporaryFolderName = "Temp";
const char* const settingsFileName = "settings.xml";
const char* const veldraSettingsFileName = "Orvella.settings";

std::mutex overrideLock;
juce::File dataFolderOverride; // guarded by overrideLock

std::mutex legacyMoveLock;
juce::StringArray legacyMovesDone; // configuration folders already moved over; guarded by legacyMoveLock

// -1 no override, 0 forced off, 1 forced on.
std::atomic<int> veldraHostOverride { -1 };

juce::File createdFolder (const juce::File& folder)
{
    if (! folder.isDirectory())
        folder.createDirectory(); // a failure shows up when the caller uses the path

    return folder;
}

juce::File dataFolderFromEnvironment()
{
    const char* value = std::getenv (dataFolderEnvironmentVariable);

    if (value == nullptr)
        return {};

    const auto path = juce::String::fromUTF8 (value).trim();

    // Only a full path: a relative one would follow whatever the working folder happens to be.
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}

// The folder that stands for the home folder in tests and tools, or none.
juce::File redirectedHome()
{
    {
        const std::lock_guard<std::mutex> lock (overrideLock);

        if (dataFolderOverride != juce::File())
            return dataFolderOverride;
    }

    return dataFolderFromEnvironment();
}

juce::File baseFolder (const char* variable, const char* belowHome)
{
    const auto home = redirectedHome();

    if (home != juce::File())
        return home.getChildFile (belowHome);

    if (const char* value = std::getenv (variable))
    {
        const auto path = juce::String::fromUTF8 (value).trim();

        // XDG folders must be absolute; a relative value is ignored as if unset.
        if (juce::File::isAbsolutePath (path))
            return juce::File (path);
    }

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (belowHome);
}

juce::File productFolderIn (const juce::File& base)
{
    // With no base folder the names go to the file-system root.
    return (base == juce::File() ? juce::File ("/") : base).getChildFile (productFolderName);
}

void moveLegacyFoldersOnce()
{
    const auto config = getApplicationDataFolder();
    const std::lock_guard<std::mutex> lock (legacyMoveLock);

    if (legacyMovesDone.contains (config.getFullPathName()))
        return;

    legacyMovesDone.add (config.getFullPathName());

    if (!getLegacyProductFolder (config).exists() && !config.getChildFile (makerFolderName).getChildFile ("Library").exists())
        return;

    // A plug-in and the program starting together: one moves, the other waits for it (a little). Without
    // the lock nothing moves: the old folders stay where they are until the next start tries again.
    library::CrossProcessLock crossProcess ("orvella-folder-move");
    auto held = crossProcess.tryEnter();

    for (int attempt = 0; attempt < 100 && held == library::CrossProcessLock::Result::heldElsewhere; ++attempt)
    {
        juce::Thread::sleep (50);
        held = crossProcess.tryEnter();
    }

    if (held != library::CrossProcessLock::Result::acquired)
        return;

    moveLegacyFolders (config, productFolderIn (config), productFolderIn (getUserDataHomeFolder()),
                       productFolderIn (getUserCacheHomeFolder()));
}
} // namespace

juce::File getApplicationDataFolder()
{
    return baseFolder ("XDG_CONFIG_HOME", ".config");
}

juce::File getUserDataHomeFolder()
{
    return baseFolder ("XDG_DATA_HOME", ".local/share");
}

juce::File getUserCacheHomeFolder()
{
    return baseFolder ("XDG_CACHE_HOME", ".cache");
}

juce::File getProductDataFolder()
{
    moveLegacyFoldersOnce();
    return productFolderIn (getApplicationDataFolder());
}

juce::File getProductLibraryDataFolder()
{
    moveLegacyFoldersOnce();
    return productFolderIn (getUserDataHomeFolder());
}

juce::File getProductCacheFolder()
{
    moveLegacyFoldersOnce();
    return productFolderIn (getUserCacheHomeFolder());
}

juce::File getSettingsFolder()
{
    return createdFolder (getProductDataFolder());
}

juce::File getSettingsChildFile (const juce::String& fileName)
{
    return getSettingsFolder().getChildFile (fileName);
}

juce::File getVeldraSettingsFolder()
{
    auto appData = getApplicationDataFolder();

    if (appData == juce::File())
        appData = juce::File ("/");

    return createdFolder (appData.getChildFile (makerFolderName).getChildFile (veldraFolderName).getChildFile (veldraSettingsFolderName));
}

juce::File getTemporaryFolder()
{
    return getProductCacheFolder().getChildFile (temporaryFolderName);
}

juce::File getSettingsFile()
{
    if (isRunningInVeldraHost())
        return getVeldraSettingsFolder().getChildFile (veldraSettingsFileName);

    return getSettingsChildFile (settingsFileName);
}

bool isVeldraHostModuleName (const juce::String& modulePath)
{
    const auto name = modulePath.replaceCharacter ('\\', '/').fromLastOccurrenceOf ("/", false, false);
    const int dot = name.lastIndexOfChar ('.');
    const auto stem = dot >= 0 ? name.substring (0, dot) : name;

    return stem.startsWithIgnoreCase (veldraFolderName);
}

bool isRunningInVeldraHost()
{
    const int forced = veldraHostOverride.load (std::memory_order_acquire);

    if (forced >= 0)
        return forced == 1;

    static const bool inHost = isVeldraHostModuleName (juce::File::getSpecialLocation (juce::File::hostApplicationPath).getFullPathName());
    return inHost;
}

void setApplicationDataFolderOverride (const juce::File& folder)
{
    const std::lock_guard<std::mutex> lock (overrideLock);
    dataFolderOverride = folder;
}

void setVeldraHostOverride (std::optional<bool> runningInHost)
{
    veldraHostOverride.store (runningInHost.has_value() ? (*runningInHost ? 1 : 0) : -1, std::memory_order_release);
}
} // namespace orvella::library_settings
