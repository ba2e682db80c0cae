#include "Import/DecentSamplerLibrary.h"
#include "Import/DecentSamplerPreset.h"

#include "DecentSamplerTestFiles.h"
#include "ImportTestFolder.h"

#include <gtest/gtest.h>

namespace orvella::engine
{
namespace
{
using namespace decent_sampler_texts;

const juce::String presetText = test::decentSamplerPreset ("<group><sample path=\"Samples/a.wav\"/></group>");

/** Every path below the folder, relative, sorted, with a file's text after "=". */
juce::String listing (const juce::File& folder)
{
    juce::StringArray lines;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories,
                                                            juce::File::FollowSymlinks::no))
    {
        const auto& file = entry.getFile();
        auto line = file.getRelativePathFrom (folder);
        if (file.existsAsFile() && file.getFileExtension() != ".dslibrary")
            line << "=" << file.loadFileAsString().upToFirstOccurrenceOf ("\r", false, false).substring (0, 12);
        lines.add (line);
    }
    lines.sort (false);
    return lines.joinIntoString (", ");
}

struct LibraryFolder
{
    juce::File library (const juce::String& name, const std::vector<std::pair<juce::String, juce::String>>& entries)
    {
        const auto file = folder.file (name);
        EXPECT_TRUE (test::writeDecentSamplerLibrary (file, entries));
        return file;
    }

    test::ImportTestFolder folder;
};

TEST (DecentSamplerLibrary, UnpacksANestedFolderBesideTheLibrary)
{
    LibraryFolder dir;
    const auto library = dir.library (
        "MyLib.dslibrary",
        { { "MyLib/MyLib.dspreset", presetText }, { "MyLib/Samples/a.wav", "one" }, { "MyLib/Samples/", "" } });

    const auto converted = convertDecentSamplerPreset (library);
    ASSERT_TRUE (converted.error.isEmpty()) << converted.error;
    EXPECT_EQ (converted.name, "MyLib");
    EXPECT_EQ (converted.document.sourcePath, dir.folder.file ("MyLib.dspreset").getFullPathName());

    EXPECT_EQ (listing (dir.folder.folder),
               ".MyLib.dslibrary.orvella-import=" + library.getFullPathName().substring (0, 12) +
                   ", MyLib.dslibrary, MyLib.dspreset=<?xml versio, Samples, Samples/a.wav=one");
    EXPECT_EQ (decentSamplerImportMarker (library).loadFileAsString(),
               library.getFullPathName() + "\r\nMyLib.dspreset\r\nSamples");
}

// A library's preset plays what the library holds; samples named beside it or anywhere else on the machine
// are left out with a warning, while a preset on disk keeps them.
TEST (DecentSamplerLibrary, APresetPlaysOnlyWhatItsLibraryHolds)
{
    LibraryFolder dir;
    dir.folder.file ("Mine/mine.wav").create();
    dir.folder.file ("Mine/mine.wav").replaceWithText ("the user's");
    dir.folder.file ("beside.wav").replaceWithText ("beside");
    const auto absolute = dir.folder.file ("Mine/mine.wav").getFullPathName();
    const auto groups = "<group><sample path=\"Samples/a.wav\"/><sample path=\"" + absolute + "\"/><sample path=\"../" +
                        dir.folder.folder.getFileName() + "/beside.wav\"/></group>";
    const auto library = dir.library (
        "Lib.dslibrary", { { "Lib.dspreset", test::decentSamplerPreset (groups) }, { "Samples/a.wav", "one" } });

    const auto regionsOf = [] (const ConvertedDocument& converted)
    {
        juce::StringArray names;
        for (const auto& section : converted.document.sections)
            if (section.type == sfz::SfzSectionType::Region)
                names.add (juce::File (section.getOpcode ("sample")).getFileName());
        return names.joinIntoString (" ");
    };

    const auto fromLibrary = convertDecentSamplerPreset (library);
    ASSERT_TRUE (fromLibrary.error.isEmpty()) << fromLibrary.error;
    EXPECT_EQ (regionsOf (fromLibrary), "a.wav");
    EXPECT_EQ (fromLibrary.warnings, "Group 1: " + sampleOutsideLibrary + absolute +
                                         "\nGroup 1: " + sampleOutsideLibrary + "../" +
                                         dir.folder.folder.getFileName() + "/beside.wav\n");

    // The unpacked preset opened by itself is a preset on disk.
    const auto onDisk = convertDecentSamplerPreset (dir.folder.file ("Lib.dspreset"));
    EXPECT_EQ (regionsOf (onDisk), "a.wav mine.wav beside.wav");
    EXPECT_EQ (onDisk.warnings, "");
}

TEST (DecentSamplerLibrary, AReimportReplacesOnlyWhatItPlaced)
{
    LibraryFolder dir;
    auto library = dir.library ("Lib.dslibrary", { { "Lib.dspreset", presetText }, { "Samples/a.wav", "one" } });
    ASSERT_EQ (extractDecentSamplerLibrary (library).error, "");

    // The user's own folder beside the library, and a new version of the library.
    dir.folder.file ("Manual/notes.txt").create();
    dir.folder.file ("Manual/notes.txt").replaceWithText ("mine");
    library = dir.library ("Lib.dslibrary", { { "Lib.dspreset", presetText }, { "Samples/a.wav", "two" } });
    ASSERT_EQ (extractDecentSamplerLibrary (library).error, "");
    EXPECT_EQ (dir.folder.file ("Samples/a.wav").loadFileAsString(), "two");
    EXPECT_EQ (dir.folder.file ("Manual/notes.txt").loadFileAsString(), "mine");

    // A version that brings a "Manual" of its own may not replace the user's.
    library =
        dir.library ("Lib.dslibrary",
                     { { "Lib.dspreset", presetText }, { "Samples/a.wav", "three" }, { "Manual/m.txt", "theirs" } });
    const auto before = listing (dir.folder.folder);
    EXPECT_EQ (extractDecentSamplerLibrary (library).error, collision ("Manual"));
    EXPECT_EQ (listing (dir.folder.folder), before);

    // A marker of the older form (the path alone) lets the same library replace whatever collides.
    decentSamplerImportMarker (library).replaceWithText (library.getFullPathName() + "\r\n");
    ASSERT_EQ (extractDecentSamplerLibrary (library).error, "");
    EXPECT_EQ (dir.folder.file ("Manual/m.txt").loadFileAsString(), "theirs");
    EXPECT_FALSE (dir.folder.file ("Manual/notes.txt").exists());
}

TEST (DecentSamplerLibrary, RefusesCollisionsAndBadLayouts)
{
    struct Row
    {
        const char* what;
        std::vector<std::pair<juce::String, juce::String>> entries;
        bool markedAsThisLibrary; // by a marker of the older form, which lets it replace what collides
        juce::String error;
    };
    const std::vector<Row> rows = {
        { "a Samples folder of another library",
          { { "New.dspreset", presetText }, { "Samples/b.wav", "b" } },
          false,
          collision ("Samples") },
        { "no preset", { { "Samples2/b.wav", "b" } }, false, needsOnePreset },
        { "two presets", { { "A.dspreset", presetText }, { "B/B.DSPRESET", presetText } }, false, needsOnePreset },
        { "an item named like the library",
          { { "New/New.dspreset", presetText }, { "New/New.dslibrary", "x" } },
          true,
          collision ("New.dslibrary") },
        { "an item named like the library's marker",
          { { "New.dspreset", presetText }, { ".New.dslibrary.orvella-import", "x" } },
          true,
          collision (".New.dslibrary.orvella-import") },
        { "an item named like the staging folder",
          { { "New.dspreset", presetText }, { ".New.importing/x", "x" } },
          true,
          collision (".New.importing") },
        { "a preset folder item colliding with the top",
          { { "X/X.dspreset", presetText }, { "X/X/y.txt", "y" } },
          false,
          cannotArrange },
    };

    for (const auto& row : rows)
    {
        LibraryFolder dir;
        dir.folder.file ("Samples/a.wav").create(); // placed by an earlier import of another library
        const auto library = dir.library ("New.dslibrary", row.entries);
        if (row.markedAsThisLibrary)
            decentSamplerImportMarker (library).replaceWithText (library.getFullPathName());

        const auto before = listing (dir.folder.folder);
        const auto result = extractDecentSamplerLibrary (library);
        EXPECT_EQ (result.error, row.error) << row.what;
        EXPECT_EQ (result.preset, juce::File()) << row.what;
        EXPECT_EQ (listing (dir.folder.folder), before) << row.what; // no staging folder, nothing moved
    }

    test::ImportTestFolder folder;
    folder.file ("bad.dslibrary").replaceWithText ("not a zip");
    EXPECT_EQ (extractDecentSamplerLibrary (folder.file ("bad.dslibrary")).error, notAnArchive);
    EXPECT_EQ (extractDecentSamplerLibrary (folder.file ("none.dslibrary")).error, libraryNotFound);
    EXPECT_EQ (convertDecentSamplerPreset (folder.file ("none.DSLIBRARY")).error, libraryNotFound);
}

TEST (DecentSamplerLibrary, HostileEntriesWriteNothingOutside)
{
    const std::vector<std::pair<const char*, juce::String>> rows = {
        { "parent step", "../evil.txt" },
        { "parent step inside", "Samples/../../evil.txt" },
        { "backslash parent step", "..\\evil.txt" },
        { "absolute path", "/tmp/orvella-evil.txt" },
        { "drive path", "C:\\evil.txt" },
        { "home folder", "~/orvella-evil.txt" },
        { "another user's home folder", "~nobody-here/evil.txt" },
    };

    for (const auto& [what, name] : rows)
    {
        LibraryFolder dir;
        const auto inner = dir.folder.folder.getChildFile ("inner");
        inner.createDirectory();
        const auto library = inner.getChildFile ("Lib.dslibrary");
        ASSERT_TRUE (test::writeDecentSamplerLibrary (library, { { "Lib.dspreset", presetText }, { name, "evil" } }));

        const auto result = extractDecentSamplerLibrary (library);
        EXPECT_TRUE (result.error.startsWith (cannotExtract)) << what << ": " << result.error;
        EXPECT_EQ (listing (dir.folder.folder), "inner, inner/Lib.dslibrary") << what;
        EXPECT_FALSE (juce::File ("/tmp/orvella-evil.txt").exists()) << what;
    }

    // A link inside the archive, pointing out of the folder.
    LibraryFolder dir;
    const auto link = dir.folder.file ("link");
    ASSERT_TRUE (dir.folder.file ("target.txt").replaceWithText ("outside"));
    ASSERT_TRUE (dir.folder.file ("target.txt").createSymbolicLink (link, true));
    const auto library = dir.folder.file ("inner/Lib.dslibrary");
    library.getParentDirectory().createDirectory();
    ASSERT_TRUE (
        test::writeDecentSamplerLibrary (library, { { "Lib.dspreset", presetText } }, { { "Samples", link } }));
    link.deleteFile();

    const auto result = extractDecentSamplerLibrary (library);
    EXPECT_TRUE (result.error.startsWith (cannotExtract)) << result.error;
    EXPECT_EQ (listing (dir.folder.folder), "inner, inner/Lib.dslibrary, target.txt=outside");
}

TEST (DecentSamplerLibrary, ZipBombsAreRefusedAndLeaveNothingOnDisk)
{
    using Zip = test::CraftedZip;
    const auto preset = presetText.toStdString();
    const auto sixteenMiB = (size_t)16 << 20;
    const auto zeros = Zip::deflatedZeros (sixteenMiB);

    // 64 entries that point at one stream and each declare what it inflates to.
    std::vector<Zip::Entry> shared{ { "Lib.dspreset", preset } };
    for (int i = 0; i < 64; ++i)
        shared.push_back ({ "Samples/" + juce::String (i) + ".wav", i == 0 ? zeros : std::string(), true,
                            (juce::int64)sixteenMiB, i == 0 ? -1 : 1 });

    const auto sharedTotal = (juce::int64)preset.size() + 64 * (juce::int64)sixteenMiB;
    const auto oversize = (juce::int64)2 << 30;
    const struct
    {
        const char* what;
        std::vector<Zip::Entry> entries;
        juce::String expected;
    } rows[] = {
        { "an entry larger than the archive may unpack to",
          { { "Lib.dspreset", preset }, { "Samples/a.wav", zeros, true, oversize } },
          cannotExtract + unpacksTooLarge ((juce::int64)preset.size() + oversize) },
        { "entries that share one stream", shared, cannotExtract + unpacksTooLarge (sharedTotal) },
        { "an entry that inflates past its declared size",
          { { "Lib.dspreset", preset }, { "Samples/a.wav", zeros, true, 100 }, { "Samples/b.wav", zeros, true, 100 } },
          cannotExtract + entryLongerThanDeclared ("Samples/a.wav") },
    };

    for (const auto& row : rows)
    {
        LibraryFolder dir;
        const auto library = dir.folder.file ("Lib.dslibrary");
        ASSERT_TRUE (Zip::write (library, row.entries)) << row.what;

        EXPECT_EQ (extractDecentSamplerLibrary (library).error, row.expected) << row.what;
        EXPECT_EQ (listing (dir.folder.folder), "Lib.dslibrary") << row.what;
    }

    // An honest archive of the same kind unpacks.
    LibraryFolder dir;
    const auto library = dir.folder.file ("Lib.dslibrary");
    ASSERT_TRUE (Zip::write (
        library, { { "Lib.dspreset", preset }, { "Samples/a.wav", zeros, true, (juce::int64)sixteenMiB } }));
    const auto result = extractDecentSamplerLibrary (library);
    EXPECT_TRUE (result.error.isEmpty()) << result.error;
    EXPECT_EQ (dir.folder.file ("Samples/a.wav").getSize(), (juce::int64)sixteenMiB);
}

TEST (DecentSamplerLibrary, TheUnpackMustFitTheArchiveAndTheDisk)
{
    using Limits = DecentSamplerUnpackLimits;
    constexpr juce::int64 mib = 1 << 20;
    const struct
    {
        juce::int64 declared, archive, free;
        juce::String expected;
    } rows[] = {
        { 64 * mib, 10, 100 * mib, {} }, // a small archive may hold a few well-compressed files
        { 64 * mib + 1, 10, 100 * mib, unpacksTooLarge (64 * mib + 1) },
        { 320 * mib, 10 * mib, 1000 * mib, {} },
        { 320 * mib + 1, 10 * mib, 1000 * mib, unpacksTooLarge (320 * mib + 1) },
        { Limits::ceilingBytes + 1, Limits::ceilingBytes, Limits::ceilingBytes * 2,
          unpacksTooLarge (Limits::ceilingBytes + 1) },
        { 300 * mib, 10 * mib, 299 * mib, needsFreeSpace (300 * mib) },
        { 0, 0, 0, {} },
    };

    for (const auto& row : rows)
        EXPECT_EQ (checkDecentSamplerUnpackSize (row.declared, row.archive, row.free), row.expected)
            << row.declared << " from " << row.archive << " with " << row.free << " free";
}

TEST (DecentSamplerLibrary, RemovesTheEarlierLayoutOfTheSameLibrary)
{
    LibraryFolder dir;
    const auto library = dir.library ("Lib.dslibrary", { { "Lib.dspreset", presetText } });
    dir.folder.file ("Lib/old.wav").create();
    dir.folder.file ("Lib/" + decentSamplerEarlierLayoutMarker).replaceWithText (library.getFullPathName() + "\n");
    dir.folder.file ("Other/" + decentSamplerEarlierLayoutMarker).create();

    ASSERT_EQ (extractDecentSamplerLibrary (library).error, "");
    EXPECT_FALSE (dir.folder.file ("Lib").exists());
    EXPECT_TRUE (dir.folder.file ("Other").exists());

    // A folder of that name that another library marked stays.
    dir.folder.file ("Lib/" + decentSamplerEarlierLayoutMarker).create();
    dir.folder.file ("Lib/" + decentSamplerEarlierLayoutMarker).replaceWithText ("/elsewhere/Lib.dslibrary");
    ASSERT_EQ (extractDecentSamplerLibrary (library).error, "");
    EXPECT_TRUE (dir.folder.file ("Lib").exists());
}
} // namespace
} // namespace orvella::engine
