#include "Plugin/SettingsStore.h"

#include "Library/SettingsFolders.h"

#include <gtest/gtest.h>

#include <csignal>
#include <thread>
#include <vector>
#include <sys/resource.h>

namespace orvella::settings
{
namespace
{
class SettingsStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File::createTempFile ("orvella-settings");
        ASSERT_TRUE (folder.createDirectory());
        file = folder.getChildFile ("settings.xml");
    }

    void TearDown() override { folder.deleteRecursively(); }

    void writeFile (const juce::String& text) { ASSERT_TRUE (file.replaceWithText (text, false, false, "\n")); }

    juce::StringArray childTags() const
    {
        juce::StringArray tags;
        if (auto root = juce::parseXML (file))
            for (auto* child : root->getChildIterator())
                tags.add (child->getTagName());
        return tags;
    }

    static juce::XmlElement makeSection (const juce::String& tag, const juce::String& value)
    {
        juce::XmlElement section (tag);
        section.setAttribute ("value", value);
        section.createNewChildElement ("Item")->setAttribute ("name", value + "-child");
        return section;
    }

    juce::File folder, file;
};

const char* const storedDocument = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                   "<OrvellaSettings version=\"0\">\n"
                                   "  <FileDialogSettings lastFolder=\"/music\"/>\n"
                                   "  <defaultsettings a=\"1\"/>\n"
                                   "  <uisettings scale=\"1.5\"/>\n"
                                   "  <LibrarySettings path=\"/lib\"/>\n"
                                   "  <DefaultSettings b=\"2\"/>\n"
                                   "  <UISETTINGS scale=\"3\"/>\n"
                                   "</OrvellaSettings>\n";
} // namespace

TEST_F (SettingsStoreTest, MissingFileIsCreatedAsAnEmptyDocument)
{
    EXPECT_EQ (loadSection (file, "UiSettings"), nullptr);
    ASSERT_TRUE (file.existsAsFile());

    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text;
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n')) << "every line ends in CR LF";

    auto root = juce::parseXML (file);
    ASSERT_NE (root, nullptr);
    EXPECT_TRUE (root->hasTagName ("OrvellaSettings"));
    EXPECT_EQ (root->getStringAttribute ("version"), juce::String ("1"));
    EXPECT_EQ (root->getNumChildElements(), 0);
}

TEST_F (SettingsStoreTest, LoadFindsTheFirstSectionInAnyCase)
{
    writeFile (storedDocument);

    auto ui = loadSection (file, "UiSettings");
    ASSERT_NE (ui, nullptr);
    EXPECT_EQ (ui->getStringAttribute ("scale"), juce::String ("1.5"));
    EXPECT_NE (loadSection (file, "librarysettings"), nullptr);
    EXPECT_EQ (loadSection (file, "StandaloneAudioSettings"), nullptr);
    EXPECT_EQ (file.loadFileAsString(), juce::String (storedDocument)) << "loading never rewrites an existing file";
}

TEST_F (SettingsStoreTest, SaveReplacesOneSectionAndKeepsTheOthers)
{
    writeFile (storedDocument);

    ASSERT_TRUE (saveSection (file, makeSection ("UiSettings", "new")));

    // Both "DefaultSettings" go, the first ui section is replaced, the later duplicate stays.
    EXPECT_EQ (childTags(), juce::StringArray ({ "FileDialogSettings", "LibrarySettings", "UISETTINGS", "UiSettings" }));

    auto root = juce::parseXML (file);
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getStringAttribute ("version"), juce::String ("1"));
    EXPECT_EQ (root->getChildByName ("LibrarySettings")->getStringAttribute ("path"), juce::String ("/lib"));

    auto saved = loadSection (file, "uiSETTINGS");
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getStringAttribute ("scale"), juce::String ("3")) << "the first match in document order";

    const auto last = root->getChildElement (root->getNumChildElements() - 1);
    EXPECT_EQ (last->getTagName(), juce::String ("UiSettings"));
    EXPECT_EQ (last->getStringAttribute ("value"), juce::String ("new"));
    ASSERT_NE (last->getChildByName ("Item"), nullptr);
    EXPECT_EQ (last->getChildByName ("Item")->getStringAttribute ("name"), juce::String ("new-child"));

    const auto text = file.loadFileAsString();
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));
}

TEST_F (SettingsStoreTest, SavesAccumulateSections)
{
    ASSERT_TRUE (saveSection (file, makeSection ("UiSettings", "a")));
    ASSERT_TRUE (saveSection (file, makeSection ("LibrarySettings", "b")));
    ASSERT_TRUE (saveSection (file, makeSection ("uisettings", "c")));

    EXPECT_EQ (childTags(), juce::StringArray ({ "LibrarySettings", "uisettings" }));
    EXPECT_EQ (loadSection (file, "UiSettings")->getStringAttribute ("value"), juce::String ("c"));
    EXPECT_EQ (loadSection (file, "LibrarySettings")->getStringAttribute ("value"), juce::String ("b"));
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << "no temporary file is left";
}

TEST_F (SettingsStoreTest, UnreadableFileIsLeftAloneByLoadAndKeptAsideBySave)
{
    const juce::String cases[] = {
        "this is not xml",
        "<?xml version=\"1.0\"?><OtherRoot><UiSettings/></OtherRoot>",
        "<OrvellaSettings version=\"1\"><UiSettings",
    };

    for (const auto& content : cases)
    {
        SCOPED_TRACE (content);
        folder.deleteRecursively();
        ASSERT_TRUE (folder.createDirectory());
        writeFile (content);

        EXPECT_EQ (loadSection (file, "UiSettings"), nullptr);
        EXPECT_EQ (file.loadFileAsString(), content);

        ASSERT_TRUE (saveSection (file, makeSection ("LibrarySettings", "x")));
        EXPECT_EQ (childTags(), juce::StringArray ({ "LibrarySettings" }));
        EXPECT_EQ (file.getSiblingFile ("settings.xml.unreadable").loadFileAsString(), content);
    }
}

TEST_F (SettingsStoreTest, AFolderInPlaceOfTheFileIsNeverReplaced)
{
    ASSERT_TRUE (file.createDirectory());

    EXPECT_EQ (loadSection (file, "UiSettings"), nullptr);
    EXPECT_FALSE (saveSection (file, makeSection ("UiSettings", "x")));
    EXPECT_TRUE (file.isDirectory());
}

TEST_F (SettingsStoreTest, FailedWriteLeavesTheOldFile)
{
    writeFile (storedDocument);

    // Limit the size of files this process may write, so that the temporary file comes out short.
    rlimit previous {};
    ASSERT_EQ (::getrlimit (RLIMIT_FSIZE, &previous), 0);
    auto* previousHandler = std::signal (SIGXFSZ, SIG_IGN);
    rlimit limited = previous;
    limited.rlim_cur = 64;
    ASSERT_EQ (::setrlimit (RLIMIT_FSIZE, &limited), 0);

    juce::XmlElement big ("UiSettings");
    big.setAttribute ("text", juce::String::repeatedString ("x", 4000));
    const bool saved = saveSection (file, big);

    ::setrlimit (RLIMIT_FSIZE, &previous);
    std::signal (SIGXFSZ, previousHandler);

    EXPECT_FALSE (saved);
    EXPECT_EQ (file.loadFileAsString(), juce::String (storedDocument));
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << "the temporary file is removed";
}

TEST_F (SettingsStoreTest, DefaultFileIsTheOneOfTheSettingsFolders)
{
    library_settings::setApplicationDataFolderOverride (folder);
    const auto expected = folder.getChildFile (".config/Orvella/settings.xml");

    EXPECT_TRUE (saveSection (makeSection ("UiSettings", "here")));
    auto loaded = loadSection ("UiSettings");
    library_settings::setApplicationDataFolderOverride ({});

    ASSERT_NE (loaded, nullptr);
    EXPECT_EQ (loaded->getStringAttribute ("value"), juce::String ("here"));
    EXPECT_TRUE (expected.existsAsFile());
}
TEST (SettingsStoreStress, ConcurrentSavesKeepEverySection)
{
    const auto folder = juce::File::createTempFile ("orvella-settings-stress");
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile ("settings.xml");

    // Each thread saves its own section over and over; a read-modify-write race would lose some.
    constexpr int threads = 4, rounds = 25;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back ([file, t]
                              {
                                  for (int round = 0; round < rounds; ++round)
                                  {
                                      juce::XmlElement section ("Section" + juce::String (t));
                                      section.setAttribute ("round", round);
                                      saveSection (file, section);
                                      loadSection (file, "Section" + juce::String ((t + 1) % threads));
                                  }
                              });
    for (auto& w : workers)
        w.join();

    for (int t = 0; t < threads; ++t)
    {
        auto section = loadSection (file, "Section" + juce::String (t));
        ASSERT_NE (section, nullptr) << t;
        EXPECT_EQ (section->getIntAttribute ("round"), rounds - 1);
    }
    folder.deleteRecursively();
}
} // namespace orvella::settings
