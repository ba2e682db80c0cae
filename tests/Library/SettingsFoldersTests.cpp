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

TEST_F (SettingsFoldersTest, OrdinaryProcessKeepsSettingsInTheProductFolder)
{
    const auto product = root.getChildFile ("Kelvane Audio").getChildFile ("Orvella");

    EXPECT_EQ (getProductDataFolder(), product);
    EXPECT_EQ (getTemporaryFolder(), product.getChildFile ("Temp"));
    EXPECT_FALSE (product.exists()) << "looking a folder up must not create it";

    const auto settings = getSettingsFile();
    EXPECT_EQ (settings, product.getChildFile ("settings.xml"));
    EXPECT_TRUE (product.isDirectory());
    EXPECT_FALSE (settings.exists());
    EXPECT_FALSE (getTemporaryFolder().exists());

    EXPECT_EQ (getSettingsChildFile ("defaults.xml"), product.getChildFile ("defaults.xml"));
    EXPECT_FALSE (product.getChildFile ("defaults.xml").exists());
}

TEST_F (SettingsFoldersTest, VeldraHostKeepsSettingsInItsOwnFolder)
{
    setVeldraHostOverride (true);
    ASSERT_TRUE (isRunningInVeldraHost());

    const auto veldraSettings = root.getChildFile ("Kelvane Audio").getChildFile ("VELDRA").getChildFile ("Settings");
    const auto settings = getSettingsFile();

    EXPECT_EQ (settings, veldraSettings.getChildFile ("Orvella.settings"));
    EXPECT_TRUE (veldraSettings.isDirectory());
    EXPECT_FALSE (settings.exists());
    EXPECT_FALSE (root.getChildFile ("Kelvane Audio").getChildFile ("Orvella").exists());

    setVeldraHostOverride (false);
    EXPECT_EQ (getSettingsFile().getFileName(), juce::String ("settings.xml"));
}

TEST_F (SettingsFoldersTest, EnvironmentRedirectsOnlyToAFullPath)
{
    setApplicationDataFolderOverride ({});
    const auto normal = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    const char* previous = std::getenv (dataFolderEnvironmentVariable);
    const juce::String saved = previous != nullptr ? juce::String (previous) : juce::String();

    ::setenv (dataFolderEnvironmentVariable, root.getFullPathName().toRawUTF8(), 1);
    EXPECT_EQ (getApplicationDataFolder(), root);

    ::setenv (dataFolderEnvironmentVariable, "relative/folder", 1);
    EXPECT_EQ (getApplicationDataFolder(), normal);

    // An explicit override wins over the environment.
    ::setenv (dataFolderEnvironmentVariable, "/nonexistent/elsewhere", 1);
    setApplicationDataFolderOverride (root);
    EXPECT_EQ (getApplicationDataFolder(), root);

    if (previous != nullptr)
        ::setenv (dataFolderEnvironmentVariable, saved.toRawUTF8(), 1);
    else
        ::unsetenv (dataFolderEnvironmentVariable);
}
} // namespace orvella::library_settings
