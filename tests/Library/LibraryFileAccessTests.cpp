#include "Library/LibraryFileAccess.h"
#include "SfzLibTestWriter.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace orvella::library;

TEST (LibraryFileAccess, SplitPackageEntryPath)
{
    struct Case
    {
        const char* path;
        bool split;
        const char* package = "";
        const char* entry = "";
    } cases[] = {
        { "/lib/Factory.sfzlib/Piano/Grand.sfz", true, "/lib/Factory.sfzlib", "Piano/Grand.sfz" },
        { "/lib/A.sfzlib/B.sfzlib/x.wav", true, "/lib/A.sfzlib", "B.sfzlib/x.wav" },
        { "/lib/Upper.SFZLIB/x.wav", true, "/lib/Upper.SFZLIB", "x.wav" },
        { "/lib/Factory.sfzlib", false },
        { "/lib/Factory.sfzlib/", false },
        { "/lib/Factory.sfzlib/../escape.wav", false },
        { "/lib/Factory.sfzlib/a/../../escape.wav", false },
        { "/lib/Factory.sfzlib/a//b.wav", false },
        { "/lib/Factory.sfzlib/./b.wav", false },
        { "/lib/Factory.sfzlib/a\\b.wav", true, "/lib/Factory.sfzlib", "a/b.wav" }, // "\\" separates folders too
        { "/lib/.sfzlib/x.wav", true, "/lib/.sfzlib", "x.wav" },
        { "/lib/plain/x.wav", false },
        { "/lib/MiXeD.SfZlIb/x.wav", true, "/lib/MiXeD.SfZlIb", "x.wav" },
        { "/lib/A.sfzlib\\x.wav", true, "/lib/A.sfzlib", "x.wav" },
        { "/lib/Grüße.sfzlib/Klänge/x.wav", true, "/lib/Grüße.sfzlib", "Klänge/x.wav" },
        { "/lib/Grüße/x.wav", false },
        { "/lib/x.sfzlibrary/y.wav", false },
        { "/lib/x.sfzli/y.wav", false },
        { "", false },
    };

    for (const auto& c : cases)
    {
        juce::String package = "unchanged", entry = "unchanged";
        EXPECT_EQ (splitPackageEntryPath (juce::String::fromUTF8 (c.path), package, entry), c.split) << c.path;

        if (c.split)
        {
            EXPECT_EQ (package, juce::String::fromUTF8 (c.package)) << c.path;
            EXPECT_EQ (entry, juce::String::fromUTF8 (c.entry)) << c.path;
        }
    }
}

TEST (LibraryFileAccess, IsPackageEntryPath)
{
    EXPECT_TRUE (isPackageEntryPath (juce::File ("/lib/Factory.sfzlib/Piano/Grand.sfz")));
    EXPECT_FALSE (isPackageEntryPath (juce::File ("/lib/Factory.sfzlib")));
    EXPECT_FALSE (isPackageEntryPath (juce::File ("/lib/Factory.sfzlib/../x.sfz")));
    EXPECT_FALSE (isPackageEntryPath (juce::File ("/lib/Piano/Grand.sfz")));
    EXPECT_FALSE (isPackageEntryPath (juce::File()));
}

namespace
{
class LibraryFiles : public ::testing::Test
{
protected:
    void SetUp() override { folder.createDirectory(); }
    void TearDown() override { folder.deleteRecursively(); }

    juce::File write (const juce::String& name, const juce::MemoryBlock& data) const
    {
        auto f = folder.getChildFile (name);
        f.getParentDirectory().createDirectory();
        f.replaceWithData (data.getData(), data.getSize());
        return f;
    }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("orvella-library-" + juce::Uuid().toString());
};
} // namespace

TEST_F (LibraryFiles, ExistenceOfPlainFilesFoldersAndPackageEntries)
{
    const auto file = write ("a.sfz", juce::MemoryBlock ("x", 1));
    // A real folder that merely looks like a package holds plain files.
    const auto lookalike = write ("Fake.sfzlib/b.sfz", juce::MemoryBlock ("x", 1));

    EXPECT_TRUE (libraryFileExists (file));
    EXPECT_FALSE (libraryFileExists (folder));
    EXPECT_FALSE (libraryFileExists (folder.getChildFile ("missing.sfz")));
    EXPECT_FALSE (libraryFileExists (juce::File()));
    EXPECT_FALSE (isPackageEntryPath (lookalike));
    EXPECT_TRUE (libraryFileExists (lookalike));
    EXPECT_NE (openLibraryFile (lookalike), nullptr);
    EXPECT_EQ (readLibraryFileAsString (lookalike), "x");

    juce::String error = "stale";
    EXPECT_EQ (getCachedArchive (folder.getChildFile ("Fake.sfzlib").getFullPathName(), &error), nullptr);
}

TEST_F (LibraryFiles, SizeOfWhatExistsInOneLookUp)
{
    const auto file = write ("a.wav", juce::MemoryBlock (1234, true));
    const auto empty = folder.getChildFile ("empty.wav");
    ASSERT_TRUE (empty.create());
    const auto fifo = folder.getChildFile ("fifo.wav");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    orvella::test::SfzLibTestWriter writer;
    writer.addTextEntry ("Kit/k.sfz", "<region> sample=k.wav");
    const auto package = folder.getChildFile ("Pack.sfzlib");
    ASSERT_TRUE (writer.writeTo (package));
    const auto entry = package.getChildFile ("Kit/k.sfz");

    for (const auto& f : { file, empty, fifo, folder, folder.getChildFile ("missing.wav"), juce::File(), entry,
                           package.getChildFile ("Kit/none.sfz"), folder.getChildFile ("None.sfzlib/k.sfz") })
    {
        const auto size = findLibraryFileSize (f);
        EXPECT_EQ (size.has_value(), libraryFileExists (f)) << f.getFullPathName();
        EXPECT_EQ (size.value_or (0), getLibraryFileSize (f)) << f.getFullPathName();
    }

    EXPECT_EQ (findLibraryFileSize (file), 1234);
    EXPECT_EQ (findLibraryFileSize (empty), 0);
    EXPECT_EQ (findLibraryFileSize (entry), juce::String ("<region> sample=k.wav").getNumBytesAsUTF8());
}

TEST_F (LibraryFiles, ReadsTextInItsEncoding)
{
    const auto bytes = [] (std::initializer_list<int> values)
    {
        juce::MemoryBlock block;
        for (auto v : values)
            block.append (&v, 1);
        return block;
    };

    const std::pair<juce::MemoryBlock, juce::String> cases[] = {
        { bytes ({ 'a', 0xC3, 0xBC }), juce::String::fromUTF8 ("a\xC3\xBC") },
        { bytes ({ 0xEF, 0xBB, 0xBF, 'a', 'b' }), "ab" },
        { bytes ({ 0xFF, 0xFE, 'h', 0, 0xFC, 0 }), juce::String::fromUTF8 ("h\xC3\xBC") },
        { bytes ({ 0xFE, 0xFF, 0, 'h', 0, 0xFC }), juce::String::fromUTF8 ("h\xC3\xBC") },
        { bytes ({ 'F', 'l', 0xFC, 'g', 'e', 'l' }), juce::String::fromUTF8 ("Fl\xC3\xBCgel") }, // Windows-1252
        { {}, "" },
    };

    int n = 0;
    for (const auto& [data, expected] : cases)
        EXPECT_EQ (readLibraryFileAsString (write ("t" + juce::String (n++) + ".sfz", data)), expected) << n;

    EXPECT_EQ (readLibraryFileAsString (folder.getChildFile ("missing.sfz")), "");
    EXPECT_EQ (readLibraryFileAsString (folder), "");
    EXPECT_EQ (openLibraryFile (folder), nullptr);
}
