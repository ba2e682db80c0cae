#include <gtest/gtest.h>

#include "Document/SfzReader.h"
#include "Document/SfzSamplePaths.h"
#include "Document/SfzWriter.h"
#include "Library/LibraryFileAccess.h"
#include "Library/LibraryLocations.h"
#include "Library/SettingsFolders.h"
#include "LibraryTestFolder.h"
#include "SfzLibTestWriter.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace orvella::library;
using orvella::test::LibraryTestFolder;
using orvella::test::SfzLibTestWriter;

namespace
{
juce::MemoryBlock sampleBytes()
{
    juce::MemoryBlock bytes;

    for (int i = 0; i < 300; ++i)
        bytes.append ("\0\x01\xff", 3); // zero bytes and high bytes must come through unchanged

    return bytes;
}

// Pack.sfzlib with C.sfz and Samples/c.wav, written into the folder.
juce::File writePack (const LibraryTestFolder& folder, const juce::String& name = "Pack.sfzlib")
{
    SfzLibTestWriter writer;
    writer.addInstrument ("C.sfz", "<region> sample=Samples/c.wav\n");
    writer.addEntry ("Samples/c.wav", sampleBytes());
    const auto file = folder.file (name);
    file.getParentDirectory().createDirectory();
    EXPECT_TRUE (writer.writeTo (file));
    return file;
}

// Points the application-data folder at a test folder for the lifetime of the object.
struct RedirectedApplicationData
{
    explicit RedirectedApplicationData (const juce::File& folder)
    {
        orvella::library_settings::setApplicationDataFolderOverride (folder);
    }

    ~RedirectedApplicationData() { orvella::library_settings::setApplicationDataFolderOverride ({}); }
};
} // namespace

TEST (LibraryPackageAccess, SplitsPackageEntryPaths)
{
    LibraryTestFolder folder;
    const auto pack = writePack (folder);
    folder.file ("Folder.sfzlib").createDirectory();
    writePack (folder, "Folder.sfzlib/Inner.sfzlib");
    writePack (folder, "Case.SFZLIB");
    const auto root = folder.root.getFullPathName();

    const struct
    {
        juce::String path;
        bool isEntry;
        juce::String package; // empty: out arguments untouched
        juce::String entry;
    } cases[] = {
        { root + "/Pack.sfzlib/Drums/Kit.sfz", true, root + "/Pack.sfzlib", "Drums/Kit.sfz" },
        { root + "/PACK.SFZLIB/C.sfz", true, root + "/PACK.SFZLIB", "C.sfz" },
        { root + "/Case.SFZLIB/c.sfz", true, root + "/Case.SFZLIB", "c.sfz" },
        { root + "\\Pack.sfzlib\\Samples\\c.wav", true, root + "/Pack.sfzlib", "Samples/c.wav" },
        { root + "/Folder.sfzlib/Inner.sfzlib/C.sfz", true, root + "/Folder.sfzlib/Inner.sfzlib", "C.sfz" },
        { root + "/Folder.sfzlib/Inner.sfzlib", false, {}, {} },
        { root + "/Missing.sfzlib/A/B.sfz", true, root + "/Missing.sfzlib", "A/B.sfz" },
        { root + "/Missing.sfzlib/x.sfzlib/Pack.sfzlib/y", true, root + "/Missing.sfzlib", "x.sfzlib/Pack.sfzlib/y" },
        { root + "/Pack.sfzlib/Drums/", false, root + "/Pack.sfzlib", "Drums/" },
        { root + "/Pack.sfzlib/Drums/../../secret", false, root + "/Pack.sfzlib", "Drums/../../secret" },
        { root + "/Pack.sfzlib//C.sfz", false, root + "/Pack.sfzlib", "/C.sfz" },
        { root + "/Pack.sfzlib/a:b", false, root + "/Pack.sfzlib", "a:b" },
        { root + "/Pack.sfzlib", false, {}, {} },
        { root + "/plain/file.sfz", false, {}, {} },
    };

    for (const auto& c : cases)
    {
        juce::String package = "untouched", entry = "untouched";
        EXPECT_EQ (splitPackageEntryPath (c.path, package, entry), c.isEntry) << c.path;
        EXPECT_EQ (package, c.package.isEmpty() ? juce::String ("untouched") : c.package) << c.path;
        EXPECT_EQ (entry, c.package.isEmpty() ? juce::String ("untouched") : c.entry) << c.path;
    }

    juce::File packageFile;
    juce::String entry;
    ASSERT_TRUE (splitPackageEntryPath (pack.getChildFile ("C.sfz"), packageFile, entry));
    EXPECT_EQ (packageFile, pack);
    EXPECT_EQ (entry, "C.sfz");
}

TEST (LibraryPackageAccess, ReadsEntriesLikeFiles)
{
    LibraryTestFolder folder;
    const auto pack = writePack (folder);
    const auto wav = pack.getChildFile ("samples/C.WAV");
    const auto expected = sampleBytes();

    EXPECT_TRUE (isPackageEntryPath (wav));
    EXPECT_TRUE (libraryFileExists (wav));
    EXPECT_EQ (getLibraryFileSize (wav), (juce::int64)expected.getSize());

    auto stream = openLibraryFile (wav);
    ASSERT_NE (stream, nullptr);
    EXPECT_EQ (stream->getPosition(), 0);
    juce::MemoryBlock read;
    stream->readIntoMemoryBlock (read);
    EXPECT_EQ (read, expected);

    EXPECT_EQ (readLibraryFileAsString (pack.getChildFile ("C.sfz")), "<region> sample=Samples/c.wav\n");

    for (const auto& missing : { pack.getChildFile ("D.sfz"), pack.getChildFile ("Samples"),
                                 folder.file ("Missing.sfzlib/C.sfz"), folder.file ("Broken.sfzlib/C.sfz") })
    {
        folder.writeText ("Broken.sfzlib", "not a package");
        EXPECT_FALSE (libraryFileExists (missing)) << missing.getFullPathName();
        EXPECT_EQ (getLibraryFileSize (missing), 0) << missing.getFullPathName();
        EXPECT_EQ (openLibraryFile (missing), nullptr) << missing.getFullPathName();
        EXPECT_EQ (readLibraryFileAsString (missing), "") << missing.getFullPathName();
    }

    // A folder that is merely named like a package holds plain files.
    const auto looksLikeEntry = folder.writeText ("Fake.sfzlib/Kit.sfz", "<region>");
    EXPECT_FALSE (isPackageEntryPath (looksLikeEntry));
    EXPECT_TRUE (libraryFileExists (looksLikeEntry));
    EXPECT_EQ (readLibraryFileAsString (looksLikeEntry), "<region>");

    const auto empty = folder.writeText ("empty.sfz", {});
    EXPECT_TRUE (libraryFileExists (empty));
    EXPECT_NE (openLibraryFile (empty), nullptr);
    EXPECT_FALSE (libraryFileExists (folder.root));
    EXPECT_EQ (openLibraryFile (folder.root), nullptr);
    EXPECT_FALSE (libraryFileExists ({}));
}

TEST (LibraryPackageAccess, OversizedEntriesAreNotReadAsText)
{
    LibraryTestFolder folder;
    SfzLibTestWriter writer;
    writer.addInstrument ("Small.sfz", "<region>");
    writer.addZeroFilledEntry ("Huge.sfz", 70 * 1024 * 1024);
    const auto pack = folder.file ("Huge.sfzlib");
    ASSERT_TRUE (writer.writeTo (pack));
    EXPECT_EQ (getLibraryFileSize (pack.getChildFile ("Huge.sfz")), 70 * 1024 * 1024);
    EXPECT_EQ (readLibraryFileAsString (pack.getChildFile ("Huge.sfz")), "");

    // Plain files have no such limit.
    const auto plain = folder.file ("Big.sfz");
    {
        juce::FileOutputStream out (plain);
        const std::string chunk (1024 * 1024, 'x');

        for (int i = 0; i <= maxPackageTextBytes / (int)chunk.size(); ++i)
            out.write (chunk.data(), chunk.size());
    }
    EXPECT_EQ ((juce::int64)readLibraryFileAsString (plain).length(), plain.getSize());
}

TEST (LibraryPackageAccess, ReadsAnInstrumentInsideAPackageLikeOnDisk)
{
    LibraryTestFolder folder;
    const juce::String text = "\xef\xbb\xbf// Orvella: Tone\r\nlokey=1\r\n<control> default_path=Samples/\r\n"
                              "<group> loop_mode=one_shot\r\n<region> sample=a b.wav key=60 // comment\r\n"
                              "<region> sample=c.wav lokey=61 hikey=62 <bogus\r\n";
    const auto onDisk = folder.file ("Kit/Kit.sfz");
    onDisk.getParentDirectory().createDirectory();
    onDisk.replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8());

    SfzLibTestWriter writer;
    writer.addFileEntry ("Kit/Kit.sfz", onDisk);
    const auto pack = folder.file ("Kits.sfzlib");
    ASSERT_TRUE (writer.writeTo (pack));
    const auto inPackage = pack.getChildFile ("Kit/Kit.sfz");

    const auto fromDisk = orvella::sfz::readSfzFile (onDisk.getFullPathName());
    const auto fromPackage = orvella::sfz::readSfzFile (inPackage.getFullPathName());

    ASSERT_TRUE (fromDisk.error.isEmpty()) << fromDisk.error;
    EXPECT_EQ (fromPackage.error, fromDisk.error);
    EXPECT_EQ (fromPackage.warnings, fromDisk.warnings);
    EXPECT_EQ (fromPackage.document.sourcePath, inPackage.getFullPathName());
    ASSERT_EQ (fromPackage.document.sections.size(), fromDisk.document.sections.size());

    for (size_t i = 0; i < fromDisk.document.sections.size(); ++i)
    {
        const auto& a = fromDisk.document.sections[i];
        const auto& b = fromPackage.document.sections[i];
        EXPECT_EQ (b.type, a.type);
        EXPECT_EQ (b.line, a.line);
        ASSERT_EQ (b.opcodes.size(), a.opcodes.size());

        for (size_t o = 0; o < a.opcodes.size(); ++o)
        {
            EXPECT_EQ (b.opcodes[o].name, a.opcodes[o].name);
            EXPECT_EQ (b.opcodes[o].value, a.opcodes[o].value);
            EXPECT_EQ (b.opcodes[o].line, a.opcodes[o].line);
        }
    }

    EXPECT_EQ (orvella::sfz::serialiseSfz (fromPackage.document, {}),
               orvella::sfz::serialiseSfz (fromDisk.document, {}));

    folder.writeText ("Broken.sfzlib", "SFZLIB01 but nothing valid");
    EXPECT_EQ (orvella::sfz::readSfzFile (folder.file ("Broken.sfzlib/Kit.sfz").getFullPathName()).error,
               packageInvalidError);
}

TEST (LibraryPackageAccess, RecognisesPackagesFactoryContentAndLibraryLocations)
{
    LibraryTestFolder folder;
    const RedirectedApplicationData redirect (folder.file ("AppData"));
    const auto factory = folder.file ("Factory");
    factory.createDirectory();
    const auto userPack = writePack (folder, "User/Own.sfzlib");
    const auto partial = writePack (folder, "User/New.part.sfzlib");
    const auto broken = folder.writeText ("User/Broken.sfzlib", "junk");
    const auto plainFolder = folder.file ("User");

    // Without a location file the factory root is the program's data folder; only its packages are content there.
    const auto dataFolder = getDefaultFactoryLibraryFolder();
    ASSERT_TRUE (dataFolder.isAChildOf (folder.root));
    EXPECT_TRUE (isFactoryLibraryPath (dataFolder));
    EXPECT_TRUE (isFactoryLibraryPath (dataFolder.getChildFile ("Library.sfzlib")));
    EXPECT_FALSE (isFactoryLibraryPath (dataFolder.getChildFile ("TonewrightExchange/Kit.sfz")));

    folder.writeText ("AppData/.config/Orvella/Library/location.xml",
                      "<KelvaneLibraryLocation version=\"3\" path=\"" + factory.getFullPathName() + "\"/>");
    ASSERT_EQ (getFactoryLibraryFolder(), factory);

    const struct
    {
        juce::File file;
        bool package, factoryContent, location;
    } cases[] = {
        { userPack, true, true, true },
        { userPack.getChildFile ("C.sfz"), false, true, false },
        { partial, true, true, true },
        { broken, true, true, false },
        { folder.file ("User/Gone.sfzlib"), false, true, false },
        { factory, false, true, true },
        { factory.getChildFile ("Drums/Kit.sfz"), false, true, false },
        { folder.file ("factory/Drums/Kit.sfz"), false, true, false },
        { folder.file ("Factory Two/Kit.sfz"), false, false, false },
        { plainFolder, false, false, true },
        { folder.file ("User/Own.sfz"), false, false, false },
        { folder.file ("Fake.sfzlib"), false, true, true },
    };

    folder.file ("Fake.sfzlib").createDirectory();

    for (const auto& c : cases)
    {
        EXPECT_EQ (isPackageFile (c.file), c.package) << c.file.getFullPathName();
        EXPECT_EQ (isFactoryLibraryPath (c.file), c.factoryContent) << c.file.getFullPathName();
        EXPECT_EQ (isLibraryLocation (c.file), c.location) << c.file.getFullPathName();
    }

    // Nothing is ever written into factory content.
    const auto source = folder.writeText ("Own.sfz", "<region>");
    EXPECT_FALSE (copyLibraryFile (source, factory.getChildFile ("Copied.sfz")));
    EXPECT_FALSE (copyLibraryFile (userPack.getChildFile ("C.sfz"), factory.getChildFile ("C.sfz")));
    EXPECT_FALSE (copyLibraryFile (source, userPack.getChildFile ("Copied.sfz")));
    EXPECT_EQ (factory.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST (LibraryPackageAccess, CopiesEntriesAndKeysFiles)
{
    LibraryTestFolder folder;
    const RedirectedApplicationData redirect (folder.file ("AppData"));
    const auto pack = writePack (folder);

    const auto destination = folder.file ("Out/Nested/c.wav");
    ASSERT_TRUE (copyLibraryFile (pack.getChildFile ("Samples/c.wav"), destination));
    juce::MemoryBlock copied;
    destination.loadFileAsData (copied);
    EXPECT_EQ (copied, sampleBytes());
    EXPECT_EQ (destination.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1);

    // A failed copy leaves the old destination alone.
    EXPECT_FALSE (copyLibraryFile (pack.getChildFile ("Samples/none.wav"), destination));
    EXPECT_TRUE (destination.hasIdenticalContentTo (folder.writeBytes ("expected.wav", sampleBytes())));

    const auto plain = folder.writeText ("plain.sfz", "<region>");
    EXPECT_TRUE (copyLibraryFile (plain, folder.file ("Out/plain.sfz")));
    EXPECT_EQ (folder.file ("Out/plain.sfz").loadFileAsString(), "<region>");
    EXPECT_TRUE (copyLibraryFile (plain, plain));
    EXPECT_FALSE (copyLibraryFile (folder.file ("none.sfz"), folder.file ("Out/none.sfz")));

    const auto packageKey =
        juce::String (pack.getSize()) + ":" + juce::String (pack.getLastModificationTime().toMilliseconds());
    EXPECT_EQ (makeFileCacheKey (pack.getChildFile ("C.sfz")), packageKey);
    EXPECT_EQ (makeFileCacheKey (pack.getChildFile ("Samples/c.wav")), packageKey);
    EXPECT_EQ (makeFileCacheKey (plain), "8:" + juce::String (plain.getLastModificationTime().toMilliseconds()));
    EXPECT_EQ (makeFileCacheKey (folder.file ("none.sfz")), "0:0");

    const struct
    {
        juce::File root, file;
        juce::String expected;
    } relative[] = {
        { pack, pack.getChildFile ("Samples/c.wav"), "Samples/c.wav" },
        { folder.file ("Lib"), folder.file ("Lib/Pads/Soft.sfz"), "Pads/Soft.sfz" },
        { folder.file ("Lib"), folder.file ("Other/X.sfz"), "../Other/X.sfz" },
        { folder.root, pack.getChildFile ("C.sfz"), "Pack.sfzlib/C.sfz" },
        { juce::File ("/"), juce::File ("/usr/X.sfz"), "usr/X.sfz" },
    };

    for (const auto& c : relative)
        EXPECT_EQ (makeRelativeLibraryPath (c.root, c.file), c.expected) << c.file.getFullPathName();
}

TEST (LibraryPackageAccess, ListsFilesAndPackageEntries)
{
    LibraryTestFolder folder;
    folder.writeText ("A.sfz", "<region>");
    folder.writeText ("sub/B.SFZ", "<region>");
    folder.writeText ("sub/notes.txt", "x");
    const auto pack = writePack (folder);

    SfzLibTestWriter partial;
    partial.addInstrument ("D.sfz", "<region>");
    ASSERT_TRUE (partial.writeTo (folder.file ("New.part.sfzlib")));

    const juce::StringArray expected{ folder.file ("A.sfz").getFullPathName(),
                                      folder.file ("sub/B.SFZ").getFullPathName(),
                                      pack.getChildFile ("C.sfz").getFullPathName() };
    juce::StringArray unreadable;
    EXPECT_EQ (listLibraryFiles (folder.root, "*.sfz", &unreadable), expected);
    EXPECT_TRUE (unreadable.isEmpty());

    folder.writeText ("sub/Broken.sfzlib", "junk");
    folder.writeText (".hidden/E.sfz", "<region>");
    const juce::StringArray withHidden{ folder.file (".hidden/E.sfz").getFullPathName(), expected[0], expected[1],
                                        expected[2] };
    EXPECT_EQ (listLibraryFiles (folder.root, "*.SFZ", &unreadable), withHidden);
    EXPECT_EQ (unreadable, juce::StringArray (folder.file ("sub/Broken.sfzlib").getFullPathName()));

    const juce::StringArray packEntries{ pack.getChildFile ("C.sfz").getFullPathName(),
                                         pack.getChildFile ("Samples/c.wav").getFullPathName() };
    EXPECT_EQ (listLibraryFiles (pack, "*"), packEntries);
    EXPECT_EQ (listLibraryFiles (pack, "samples/*"),
               juce::StringArray (pack.getChildFile ("Samples/c.wav").getFullPathName()));
    EXPECT_TRUE (listLibraryFiles (folder.file ("A.sfz"), "*").isEmpty());
    EXPECT_TRUE (listLibraryFiles (folder.file ("missing"), "*").isEmpty());
}

// A linked file lists under its link and a linked folder once, in name order of the links; a link back
// to an ancestor, a dangling link and a FIFO named like an instrument list nothing.
TEST (LibraryPackageAccess, ListingFollowsLinksOnceWithoutLoopsAndKeepsOnlyRegularFiles)
{
    LibraryTestFolder folder;
    folder.writeText ("Lib/A.sfz", "<region>");
    folder.writeText ("Lib/Sub/B.sfz", "<region>");
    folder.writeText ("Elsewhere/X.sfz", "<region>");
    const auto lib = folder.file ("Lib");
    const auto link = [&] (const char* target, const char* name)
    { ASSERT_EQ (::symlink (target, lib.getChildFile (name).getFullPathName().toRawUTF8()), 0) << name; };
    link ("../Elsewhere/X.sfz", "Linked.sfz");
    link ("..", "Sub/Loop");
    link ("../Elsewhere", "Shared");
    link ("../Elsewhere", "Again");
    link ("../Nothing.sfz", "Dangling.sfz");
    ASSERT_EQ (::mkfifo (lib.getChildFile ("Pipe.sfz").getFullPathName().toRawUTF8(), 0600), 0);

    const juce::StringArray expected{ lib.getChildFile ("A.sfz").getFullPathName(),
                                      lib.getChildFile ("Again/X.sfz").getFullPathName(),
                                      lib.getChildFile ("Linked.sfz").getFullPathName(),
                                      lib.getChildFile ("Sub/B.sfz").getFullPathName() };
    EXPECT_EQ (listLibraryFiles (lib, "*.sfz"), expected);
}

TEST (LibraryPackageAccess, SamplesOfAPackagedInstrumentStayInsideItsPackage)
{
    LibraryTestFolder folder;
    const auto pack = writePack (folder);
    folder.writeText ("outside.wav", "RIFF");
    const auto sfz = pack.getChildFile ("C.sfz");

    const struct
    {
        const char* defaultPath;
        const char* sample;
        juce::File expected;
    } cases[] = {
        { "", "Samples/c.wav", pack.getChildFile ("Samples/c.wav") },
        { "", "samples\\C.WAV", pack.getChildFile ("samples/C.WAV") },
        { "Samples/", "c.wav", pack.getChildFile ("Samples/c.wav") },
        { "", "../outside.wav", juce::File() },
        { "", "Samples/../../outside.wav", juce::File() },
        { "", "Samples/none.wav", pack.getChildFile ("Samples/none.wav") }, // named, so it can be reported missing
    };

    for (const auto& c : cases)
    {
        const auto resolved = orvella::sfz::resolveSampleFile (sfz, c.defaultPath, c.sample);
        EXPECT_EQ (resolved.getFullPathName(), c.expected.getFullPathName()) << c.sample;

        if (libraryFileExists (resolved))
        {
            EXPECT_EQ (getLibraryFileSize (resolved), (juce::int64)sampleBytes().getSize()) << c.sample;
        }
    }
}
