#include "Library/CrossProcessLock.h"
#include "Library/LegacyFolderMove.h"
#include "Library/LibraryLocations.h"
#include "Library/SettingsFolders.h"
#include "LibraryTestFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include <sys/stat.h>

namespace orvella::library_settings
{
namespace
{
using test::LibraryTestFolder;

// What an earlier version left in the configuration folder, relative path -> content.
const std::pair<const char*, const char*> legacyFiles[] = {
    { "Kelvane Audio/Orvella/settings.xml", "<OrvellaSettings version=\"1\"><UiSettings interfaceSizePercent=\"80\"/></OrvellaSettings>" },
    { "Kelvane Audio/Orvella/DefaultSettings.xml", "<DefaultSettings/>" },
    { "Kelvane Audio/Orvella/LibraryOverrides/factory.xml", "<LibraryOverrides a=\"1\"/>" },
    { "Kelvane Audio/Orvella/LibraryOverrides/user.xml", "<LibraryOverrides b=\"2\"/>" },
    { "Kelvane Audio/Orvella/Library.sfzlib", "SFZLIB01 the factory package" },
    { "Kelvane Audio/Orvella/Temp/0123/Sample.wav", "RIFF" },
    { "Kelvane Audio/Library/user-location.xml", "<KelvaneUserLibraryLocation version=\"1\" path=\"/music/Mine\"/>" },
    { "Kelvane Audio/Library/location.xml", "<KelvaneLibraryLocation version=\"3\" path=\"/opt/Factory\"/>" },
    { "Kelvane Audio/VELDRA/Settings/Orvella.settings", "the host's own" },
};

// Where each of them belongs now, relative to the home folder; empty: it stays.
juce::String newPlaceOf (const juce::String& legacy)
{
    if (legacy.startsWith ("Kelvane Audio/VELDRA/"))
        return {};
    if (legacy.endsWith (".sfzlib"))
        return ".local/share/Orvella/" + legacy.fromLastOccurrenceOf ("/", false, false);
    if (legacy.startsWith ("Kelvane Audio/Orvella/Temp/"))
        return ".cache/Orvella/" + legacy.fromFirstOccurrenceOf ("Kelvane Audio/Orvella/", false, false);
    if (legacy.startsWith ("Kelvane Audio/Library/"))
        return ".config/Orvella/" + legacy.fromFirstOccurrenceOf ("Kelvane Audio/", false, false);
    return ".config/Orvella/" + legacy.fromFirstOccurrenceOf ("Kelvane Audio/Orvella/", false, false);
}

void writeLegacyLayout (const juce::File& config)
{
    for (const auto& [path, text] : legacyFiles)
    {
        const auto file = config.getChildFile (path);
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText (text));
    }
}

struct Folders
{
    juce::File home, config, settings, library, cache;

    explicit Folders (const juce::File& homeFolder, const juce::File& targets = {})
        : home (homeFolder)
        , config (homeFolder.getChildFile (".config"))
        , settings ((targets == juce::File() ? homeFolder : targets).getChildFile (".config/Orvella"))
        , library ((targets == juce::File() ? homeFolder : targets).getChildFile (".local/share/Orvella"))
        , cache ((targets == juce::File() ? homeFolder : targets).getChildFile (".cache/Orvella"))
    {
    }

    LegacyFolderMoveReport move() const { return moveLegacyFolders (config, settings, library, cache); }
};

juce::StringArray leftovers (const juce::File& folder, const juce::String& pattern)
{
    juce::StringArray found;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, true, pattern))
        found.add (file.getFullPathName());
    return found;
}
} // namespace

TEST (LegacyFolderMove, FirstLookUpMovesEverySettingAndTheLibraryOver)
{
    LibraryTestFolder folder;
    const auto home = folder.file ("Home");
    writeLegacyLayout (home.getChildFile (".config"));
    const test::RedirectedApplicationData redirect (home);

    // The program's own look-ups find what the earlier version kept.
    EXPECT_EQ (getSettingsFile().loadFileAsString(), juce::String (legacyFiles[0].second));
    EXPECT_EQ (library::getUserLibraryFolder(), juce::File ("/music/Mine"));
    EXPECT_EQ (library::getFactoryLibraryFolder(), juce::File ("/opt/Factory"));
    EXPECT_TRUE (library::getDefaultFactoryLibraryFolder().getChildFile ("Library.sfzlib").existsAsFile());

    for (const auto& [path, text] : legacyFiles)
    {
        SCOPED_TRACE (path);
        const auto target = newPlaceOf (path);
        const auto old = home.getChildFile (".config").getChildFile (path);

        if (target.isEmpty())
        {
            EXPECT_EQ (old.loadFileAsString(), juce::String (text)) << "another program's file stays";
            continue;
        }

        EXPECT_EQ (home.getChildFile (target).loadFileAsString(), juce::String (text));
        EXPECT_FALSE (old.exists());
    }

    EXPECT_FALSE (home.getChildFile (".config/Kelvane Audio/Orvella").exists());
    EXPECT_FALSE (home.getChildFile (".config/Kelvane Audio/Library").exists());
}

TEST (LegacyFolderMove, WhileAnotherProcessMovesNothingIsMovedHere)
{
    LibraryTestFolder folder;
    const auto home = folder.file ("Home");
    writeLegacyLayout (home.getChildFile (".config"));

    // The other process's lock: a lock file opened apart is held apart, in this process too.
    library::CrossProcessLock other ("orvella-folder-move");
    ASSERT_EQ (other.tryEnter(), library::CrossProcessLock::Result::acquired);
    const test::RedirectedApplicationData redirect (home);

    EXPECT_FALSE (getSettingsFile().existsAsFile());
    for (const auto& [path, text] : legacyFiles)
        EXPECT_EQ (home.getChildFile (".config").getChildFile (path).loadFileAsString(), juce::String (text)) << path;
    EXPECT_FALSE (home.getChildFile (".config/Orvella/settings.xml").exists());
}

TEST (LegacyFolderMove, AMoveCutShortOrATakenPlaceLosesNothing)
{
    struct Case
    {
        const char* name;
        std::function<void (const Folders&)> before; // what the home holds besides the old layout
        juce::StringArray keptBehind;                // old paths that stay (relative to .config)
        std::map<juce::String, juce::String> expected; // new place -> content, over the old layout's
    };

    const auto write = [] (const juce::File& file, const juce::String& text)
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithText (text);
    };

    const std::vector<Case> cases = {
        { "nothing moved yet", [] (const Folders&) {}, {}, {} },
        { "cut short: some files already over, a copy half written, a folder half merged",
          [&] (const Folders& f)
          {
              write (f.settings.getChildFile ("settings.xml"), legacyFiles[0].second);
              write (f.settings.getChildFile ("LibraryOverrides/factory.xml"), legacyFiles[2].second);
              write (f.library.getChildFile ("Library.sfzlib.moving"), "SFZLIB01 the fac");
              write (f.settings.getChildFile ("DefaultSettings.xml.moving"), "<Defau");
          },
          {},
          {} },
        { "the new place already holds other settings",
          [&] (const Folders& f)
          {
              write (f.settings.getChildFile ("settings.xml"), "<OrvellaSettings version=\"1\"/>");
              write (f.settings.getChildFile ("LibraryOverrides/user.xml"), "<LibraryOverrides mine=\"1\"/>");
          },
          { "Kelvane Audio/Orvella/settings.xml", "Kelvane Audio/Orvella/LibraryOverrides/user.xml" },
          { { ".config/Orvella/settings.xml", "<OrvellaSettings version=\"1\"/>" },
            { ".config/Orvella/LibraryOverrides/user.xml", "<LibraryOverrides mine=\"1\"/>" } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LibraryTestFolder folder;
        const Folders f (folder.file ("Home"));
        writeLegacyLayout (f.config);
        c.before (f);

        const auto report = f.move();

        juce::StringArray expectedKept;
        for (const auto& kept : c.keptBehind)
            expectedKept.add (f.config.getChildFile (kept).getFullPathName());
        auto kept = report.keptBehind;
        kept.sort (false);
        expectedKept.sort (false);
        EXPECT_EQ (kept, expectedKept);

        for (const auto& [path, text] : legacyFiles)
        {
            SCOPED_TRACE (path);
            const auto target = newPlaceOf (path);
            const auto old = f.config.getChildFile (path);
            const bool staysBehind = target.isEmpty() || c.keptBehind.contains (path);

            EXPECT_EQ (old.existsAsFile(), staysBehind);
            if (staysBehind)
            {
                EXPECT_EQ (old.loadFileAsString(), juce::String (text)) << "a file left in place is unchanged";
            }
            if (target.isNotEmpty())
            {
                const auto expected = c.expected.count (target) != 0 ? c.expected.at (target) : juce::String (text);
                EXPECT_EQ (f.home.getChildFile (target).loadFileAsString(), expected);
            }
        }

        EXPECT_EQ (leftovers (f.home, "*.moving"), juce::StringArray()) << "no half copy is left";

        // Running again changes nothing: what stayed, stays.
        const auto again = f.move();
        EXPECT_EQ (again.moved, 0);
        EXPECT_EQ (again.keptBehind.size(), c.keptBehind.size());
    }
}

TEST (LegacyFolderMove, AcrossFileSystemsFilesAreCopiedWholeThenRemoved)
{
    // /dev/shm is a memory file system where the machine has one: a rename into it fails, so the
    // files are copied.
    const juce::File memory ("/dev/shm");
    LibraryTestFolder folder;
    struct stat a {}, b {};
    if (!memory.isDirectory() || ::stat (memory.getFullPathName().toRawUTF8(), &a) != 0 ||
        ::stat (folder.root.getFullPathName().toRawUTF8(), &b) != 0 || a.st_dev == b.st_dev)
        GTEST_SKIP() << "no second file system to move to";

    const auto targets = memory.getChildFile ("orvella-move-" + juce::Uuid().toString());
    const Folders f (folder.file ("Home"), targets);
    writeLegacyLayout (f.config);

    const auto report = f.move();
    EXPECT_TRUE (report.keptBehind.isEmpty()) << report.keptBehind.joinIntoString (", ");

    for (const auto& [path, text] : legacyFiles)
    {
        SCOPED_TRACE (path);
        const auto target = newPlaceOf (path);
        if (target.isEmpty())
            continue;
        EXPECT_EQ (targets.getChildFile (target).loadFileAsString(), juce::String (text));
        EXPECT_FALSE (f.config.getChildFile (path).exists());
    }

    EXPECT_EQ (leftovers (targets, "*.moving"), juce::StringArray());
    targets.deleteRecursively();
}
} // namespace orvella::library_settings
