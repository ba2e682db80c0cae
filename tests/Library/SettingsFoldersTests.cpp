#include "Library/SettingsFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace orvella::library_settings
{
namespace
{
/** Points the application-data folder at a fresh temporary folder and clears every override after. */
class SettingsFoldersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = juce::File::createTempFile ("orvella-folders");
        ASSERT_TRUE (root.createDirectory());
        setApplicationDataFolderOverride (root);
    }

    void TearDown() override
    {
        setApplicationDataFolderOverride ({});
        setVeldraHostOverride (std::nullopt);
        root.deleteRecursively();
    }

    juce::File root;
};
} // namespace

TEST (SettingsFolders, VeldraHostIsRecognisedByTheModuleNameAlone)
{
    struct Case
    {
        const char* module;
        bool isHost;
    };

    const Case cases[] = {
        { "C:\\Program Files\\Kelvane Audio\\VELDRA.exe", true },
        { "C:\\Apps\\veldra.exe", true },
        { "C:\\Apps\\VELDRA Player.exe", true },
        { "C:\\Apps\\Veldra.x64.exe", true },
        { "/opt/kelvane/VELDRA", true },
        { "/opt/kelvane/veldra-player", true },
        { "C:\\Apps\\MYVELDRA.exe", false },
        { "C:\\VELDRA\\Orvella.exe", false },
        { "/usr/bin/reaper", false },
        { "/usr/local/bin/Orvella", false },
        { "", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (isVeldraHostModuleName (c.module), c.isHost) << c.module;

    // The test program is not the host.
    setVeldraHostOverride (std::nullopt);
    EXPECT_FALSE (isRunningInVeldraHost());
}

TEST_F (SettingsFoldersTest, OrdinaryProcessKeepsSettingsDataAndCachesInTheirOwnFolders)
{
    const auto product = root.getChildFile (".config/Orvella");

    EXPECT_EQ (getApplicationDataFolder(), root.getChildFile (".config"));
    EXPECT_EQ (getProductDataFolder(), product);
    EXPECT_EQ (getProductLibraryDataFolder(), root.getChildFile (".local/share/Orvella"));
    EXPECT_EQ (getProductCacheFolder(), root.getChildFile (".cache/Orvella"));
    EXPECT_EQ (getTemporaryFolder(), root.getChildFile (".cache/Orvella/Temp"));
    EXPECT_FALSE (product.exists()) << "looking a folder up must not create it";

    const auto settings = getSettingsFile();
    EXPECT_EQ (settings, product.getChildFile ("settings.xml"));
    EXPECT_TRUE (product.isDirectory());
    EXPECT_FALSE (settings.exists());
    EXPECT_FALSE (getTemporaryFolder().exists());
    EXPECT_FALSE (getProductLibraryDataFolder().exists());

    EXPECT_EQ (getSettingsChildFile ("defaults.xml"), product.getChildFile ("defaults.xml"));
    EXPECT_FALSE (product.getChildFile ("defaults.xml").exists());
}

TEST_F (SettingsFoldersTest, BaseFoldersFollowTheXdgVariablesWhenTheyHoldFullPaths)
{
    setApplicationDataFolderOverride ({});
    const char* names[] = { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", dataFolderEnvironmentVariable };
    juce::StringPairArray saved;
    for (const auto* name : names)
        if (const char* value = std::getenv (name))
            saved.set (name, value);
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    ::unsetenv (dataFolderEnvironmentVariable);

    const struct
    {
        const char* value; // null: unset
        const char* config;
        const char* data;
        const char* cache;
    } cases[] = {
        { nullptr, ".config", ".local/share", ".cache" },
        { "relative/folder", ".config", ".local/share", ".cache" },
        { "", ".config", ".local/share", ".cache" },
        { "/xdg", "/xdg/config", "/xdg/data", "/xdg/cache" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value == nullptr ? "unset" : c.value);
        const juce::String base (c.value);
        const bool absolute = base.startsWithChar ('/');
        const auto set = [&] (const char* name, const char* leaf)
        {
            if (c.value == nullptr)
                ::unsetenv (name);
            else
                ::setenv (name, (absolute ? base + "/" + leaf : base).toRawUTF8(), 1);
        };
        set ("XDG_CONFIG_HOME", "config");
        set ("XDG_DATA_HOME", "data");
        set ("XDG_CACHE_HOME", "cache");

        const auto expected = [&] (const char* path) { return juce::File::isAbsolutePath (path) ? juce::File (path) : home.getChildFile (path); };
        EXPECT_EQ (getApplicationDataFolder(), expected (c.config));
        EXPECT_EQ (getUserDataHomeFolder(), expected (c.data));
        EXPECT_EQ (getUserCacheHomeFolder(), expected (c.cache));
    }

    // A redirection stands for the home folder and ignores the variables.
    setApplicationDataFolderOverride (root);
    EXPECT_EQ (getUserDataHomeFolder(), root.getChildFile (".local/share"));

    for (const auto* name : names)
        if (saved.containsKey (name))
            ::setenv (name, saved[name].toRawUTF8(), 1);
        else
            ::unsetenv (name);
}

TEST_F (SettingsFoldersTest, VeldraHostKeepsSettingsInItsOwnFolder)
{
    setVeldraHostOverride (true);
    ASSERT_TRUE (isRunningInVeldraHost());

    const auto veldraSettings = root.getChildFile (".config/Kelvane Audio/VELDRA/Settings");
    const auto settings = getSettingsFile();

    EXPECT_EQ (settings, veldraSettings.getChildFile ("Orvella.settings"));
    EXPECT_TRUE (veldraSettings.isDirectory());
    EXPECT_FALSE (settings.exists());
    EXPECT_FALSE (root.getChildFile (".config/Orvella").exists());

    setVeldraHostOverride (false);
    EXPECT_EQ (getSettingsFile().getFileName(), juce::String ("settings.xml"));
}

TEST_F (SettingsFoldersTest, EnvironmentRedirectsOnlyToAFullPath)
{
    setApplicationDataFolderOverride ({});
    const char* previous = std::getenv (dataFolderEnvironmentVariable);
    const juce::String saved = previous != nullptr ? juce::String (previous) : juce::String();
    ::unsetenv (dataFolderEnvironmentVariable);
    const auto normal = getApplicationDataFolder();

    ::setenv (dataFolderEnvironmentVariable, root.getFullPathName().toRawUTF8(), 1);
    EXPECT_EQ (getApplicationDataFolder(), root.getChildFile (".config"));

    ::setenv (dataFolderEnvironmentVariable, "relative/folder", 1);
    EXPECT_EQ (getApplicationDataFolder(), normal);

    // An explicit override wins over the environment.
    ::setenv (dataFolderEnvironmentVariable, "/nonexistent/elsewhere", 1);
    setApplicationDataFolderOverride (root);
    EXPECT_EQ (getApplicationDataFolder(), root.getChildFile (".config"));

    if (previous != nullptr)
        ::setenv (dataFolderEnvironmentVariable, saved.toRawUTF8(), 1);
    else
        ::unsetenv (dataFolderEnvironmentVariable);
}
} // namespace orvella::library_settings
