#include "Library/SettingsFolders.h"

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
} // namespace

juce::File getApplicationDataFolder()
{
    {
        const std::lock_guard<std::mutex> lock (overrideLock);

        if (dataFolderOverride != juce::File())
            return dataFolderOverride;
    }

    const auto fromEnvironment = dataFolderFromEnvironment();

    if (fromEnvironment != juce::File())
        return fromEnvironment;

    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
}

juce::File getProductDataFolder()
{
    auto appData = getApplicationDataFolder();

    // With no application-data folder the names go to the file-system root.
    if (appData == juce::File())
        appData = juce::File ("/");

    return appData.getChildFile (makerFolderName).getChildFile (productFolderName);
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
    return getProductDataFolder().getChildFile (temporaryFolderName);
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
