#include <gtest/gtest.h>

#include "Library/LibraryLocations.h"
#include "Library/SettingsFolders.h"
#include "LibraryTestFolder.h"

using namespace orvella::library;
using orvella::test::LibraryTestFolder;

namespace
{
juce::File documentsLibrary()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Kelvane Audio/Orvella");
}
} // namespace

TEST (LibraryLocations, DefaultPlacesWithoutLocationFiles)
{
    LibraryTestFolder folder;
    const orvella::test::RedirectedApplicationData redirect (folder.file ("Home"));

    // Settings and location files in the configuration folder, the factory library in the data folder.
    EXPECT_EQ (getMakerDataFolder(), folder.file ("Home/.config/Orvella"));
    EXPECT_EQ (getDefaultFactoryLibraryFolder(), folder.file ("Home/.local/share/Orvella"));
    EXPECT_EQ (getDefaultUserLibraryFolder(), documentsLibrary());
    EXPECT_EQ (getFactoryLocationFile(), folder.file ("Home/.config/Orvella/Library/location.xml"));
    EXPECT_EQ (getUserLocationFile (folder.root), folder.file ("Library/user-location.xml"));

    EXPECT_EQ (getFactoryLibraryFolder (folder.file ("none/location.xml")), getDefaultFactoryLibraryFolder());
    EXPECT_EQ (getUserLibraryFolder (folder.file ("none/user-location.xml")), documentsLibrary());
    EXPECT_FALSE (folder.file ("none").exists());
}

TEST (LibraryLocations, ReadsTheFactoryLocationFile)
{
    LibraryTestFolder folder;
    const orvella::test::RedirectedApplicationData redirect (folder.file ("Home"));
    const auto legacyFactory = folder.file ("Home/.config/Kelvane Audio/Orvella");
    const auto defaultFactory = getDefaultFactoryLibraryFolder();
    const auto documentsSibling = documentsLibrary().getSiblingFile ("Library");
    const auto tag = [] (const juce::String& name, const juce::String& attributes)
    { return "<?xml version=\"1.0\"?>\n<" + name + " " + attributes + "/>\n"; };

    const struct
    {
        juce::String xml;
        juce::File expected;
    } cases[] = {
        { tag ("KelvaneLibraryLocation", "version=\"3\" path=\"/opt/Factory\""), juce::File ("/opt/Factory") },
        { tag ("kelvanelibrarylocation", "path=\"  /opt/Factory/  \""), juce::File ("/opt/Factory") },
        { tag ("KelvaneLibraryLocation", "path=\"\\opt\\Factory\""), juce::File ("/opt/Factory") },
        { tag ("KelvaneLibraryLocation", "path=\"D:\\Lib\""), defaultFactory },
        { tag ("KelvaneLibraryLocation", "path=\"Factory\""), defaultFactory },
        { tag ("KelvaneLibraryLocation", "path=\"\""), defaultFactory },
        { tag ("KelvaneLibraryLocation", "version=\"3\""), defaultFactory },
        { tag ("KelvaneUserLibraryLocation", "path=\"/opt/Factory\""), defaultFactory },
        { "KelvaneLibraryLocation path=\"/opt/Factory\"", defaultFactory },
        { tag ("KelvaneLibraryLocation", "path=\"" + documentsSibling.getFullPathName() + "\""), defaultFactory },
        { tag ("KelvaneLibraryLocation", "version=\"2\" path=\"" + documentsLibrary().getFullPathName() + "\""),
          defaultFactory },
        { tag ("KelvaneLibraryLocation",
               "version=\"1\" path=\"" + documentsLibrary().getChildFile ("Library").getFullPathName() + "\""),
          defaultFactory },
        { tag ("KelvaneLibraryLocation", "version=\"3\" path=\"" + documentsSibling.getFullPathName() + "\""),
          documentsSibling },
        // Earlier versions' default factory folder: its packages moved to the data folder.
        { tag ("KelvaneLibraryLocation", "version=\"3\" path=\"" + legacyFactory.getFullPathName() + "\""),
          defaultFactory },
    };

    int index = 0;

    for (const auto& c : cases)
    {
        // One file per case: the cache would take a rewrite of equal size in the same millisecond for the old file.
        const auto file = folder.writeText ("case" + juce::String (index++) + "/location.xml", c.xml);
        EXPECT_EQ (getFactoryLibraryFolder (file).getFullPathName(), c.expected.getFullPathName()) << c.xml;
    }
}

TEST (LibraryLocations, WritesTheUserLocationFileAndNoticesChanges)
{
    LibraryTestFolder folder;
    const auto file = folder.file ("Kelvane Audio/Library/user-location.xml");

    EXPECT_FALSE (writeUserLocationFile ({}, file));
    EXPECT_FALSE (folder.file ("Kelvane Audio").exists());

    ASSERT_TRUE (writeUserLocationFile ("/music/LibOne", file));
    EXPECT_EQ (getUserLibraryFolder (file), juce::File ("/music/LibOne"));

    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text;
    EXPECT_TRUE (text.contains ("<KelvaneUserLibraryLocation version=\"1\" path=\"/music/LibOne\"/>")) << text;
    EXPECT_TRUE (folder.file ("Kelvane Audio/Library").getNumberOfChildFiles (juce::File::findFiles) == 1)
        << "no temporary file is left behind";

    // Same size and time stamp as before: only the write itself tells the cache.
    const auto stamp = file.getLastModificationTime();
    ASSERT_TRUE (writeUserLocationFile ("/music/LibTwo", file));
    file.setLastModificationTime (stamp);
    EXPECT_EQ (getUserLibraryFolder (file), juce::File ("/music/LibTwo"));

    // An edit by another program is noticed through size and time.
    file.replaceWithText ("<KelvaneUserLibraryLocation version=\"1\" path=\"/music/Packages/Own.sfzlib\"/>");
    EXPECT_EQ (getUserLibraryFolder (file), juce::File ("/music/Packages/Own.sfzlib"));

    const auto blocker = folder.writeText ("blocker", "a file where a folder should be");
    EXPECT_FALSE (writeUserLocationFile ("/music/LibThree", blocker.getChildFile ("Library/user-location.xml")));
}

TEST (LibraryLocations, ResolvesSymbolicLinks)
{
    LibraryTestFolder folder;
    const auto real = folder.file ("real");
    const auto inner = folder.file ("elsewhere/inner");
    ASSERT_TRUE (real.createDirectory());
    ASSERT_TRUE (inner.createDirectory());
    const auto base = resolveLinkedPath (folder.root); // the temporary folder may itself lie behind a link
    ASSERT_NE (base, juce::File());

    ASSERT_TRUE (real.createSymbolicLink (folder.file ("link"), true));
    ASSERT_TRUE (inner.createSymbolicLink (real.getChildFile ("deep"), true));
    ASSERT_TRUE (folder.file ("loopA").createSymbolicLink (folder.file ("loopB"), true));
    ASSERT_TRUE (folder.file ("loopB").createSymbolicLink (folder.file ("loopA"), true));
    ASSERT_TRUE (folder.file ("gone").createSymbolicLink (folder.file ("dangling"), true));

    const struct
    {
        const char* path;
        juce::String expected; // below the resolved temporary folder; empty for a failure
    } cases[] = {
        { "real/x.wav", "real/x.wav" },
        { "link", "real" },
        { "link/missing/x.wav", "real/missing/x.wav" },
        { "link/deep/y.wav", "elsewhere/inner/y.wav" },
        { "loopA/x", {} },
        { "dangling/x", {} },
    };

    for (const auto& c : cases)
    {
        const auto resolved = resolveLinkedPath (folder.file (c.path));
        EXPECT_EQ (resolved, c.expected.isEmpty() ? juce::File() : base.getChildFile (c.expected)) << c.path;
    }

    EXPECT_EQ (resolveLinkedPath ({}), juce::File());

    juce::String resolvedPath;
    EXPECT_TRUE (isInsideLinkedRoot (folder.file ("link/deep/y.wav"), folder.file ("link"), &resolvedPath) == false);
    EXPECT_TRUE (isInsideLinkedRoot (folder.file ("link/a.wav"), real, &resolvedPath));
    EXPECT_EQ (resolvedPath, base.getChildFile ("real/a.wav").getFullPathName());
    EXPECT_FALSE (isInsideLinkedRoot (folder.file ("link"), real, nullptr)) << "the root itself is not inside";
}
