#include <gtest/gtest.h>

#include "Library/LibraryFileAccess.h"
#include "Library/LibraryKeys.h"
#include "Library/LibraryLocations.h"
#include "Library/SettingsFolders.h"
#include "LibraryTestFolder.h"
#include "SfzLibTestWriter.h"

#include <juce_cryptography/juce_cryptography.h>

using namespace orvella::library_settings;
using orvella::test::LibraryTestFolder;
using orvella::test::SfzLibTestWriter;

namespace
{
juce::File writePackage (const juce::File& file, const juce::StringArray& instruments,
                         const juce::String& text = "<region>")
{
    SfzLibTestWriter writer;

    for (const auto& path : instruments)
        writer.addInstrument (path, text);

    writer.addTextEntry ("Samples/s.wav", "RIFF");
    file.getParentDirectory().createDirectory();
    EXPECT_TRUE (writer.writeTo (file));
    return file;
}

juce::StringArray pathsOf (std::initializer_list<juce::File> files)
{
    juce::StringArray paths;

    for (const auto& file : files)
        paths.add (file.getFullPathName());

    return paths;
}

struct RedirectedApplicationData
{
    explicit RedirectedApplicationData (const juce::File& folder) { setApplicationDataFolderOverride (folder); }
    ~RedirectedApplicationData() { setApplicationDataFolderOverride ({}); }
};
} // namespace

TEST (LibraryKeys, MakesKeysThatResolveBack)
{
    LibraryTestFolder folder;
    const auto lib = folder.file ("Lib");
    const auto fac = folder.file ("Fac");
    lib.createDirectory();
    fac.createDirectory();
    const auto pack = writePackage (folder.file ("Own.sfzlib"), { "Pads/Soft.sfz" });

    const struct
    {
        juce::File root, file;
        juce::String key;
    } cases[] = {
        { lib, fac.getChildFile ("Drums/Kit.sfz"), "@factory/Drums/Kit.sfz" },
        { lib, fac.getChildFile ("Library.sfzlib/Drums/Kit.sfz"), "@factory/Library.sfzlib/Drums/Kit.sfz" },
        { lib, lib.getChildFile ("Pads/Soft.sfz"), "Pads/Soft.sfz" },
        { lib, folder.file ("Other/X.sfz"), "../Other/X.sfz" },
        { lib, fac, "../Fac" },
        { pack, pack.getChildFile ("Pads/Soft.sfz"), "Pads/Soft.sfz" },
        { folder.file ("Missing"), folder.file ("Missing/Pads/Soft.sfz"),
          folder.file ("Missing/Pads/Soft.sfz").getFullPathName() },
    };

    for (const auto& c : cases)
    {
        const auto key = makeLibraryKey (c.root, c.file, fac);
        EXPECT_EQ (key, c.key) << c.file.getFullPathName();
        EXPECT_EQ (resolveLibraryKey (c.root, key, fac), c.file) << key;
    }

    LibrarySettings settings;
    settings.path = lib;
    settings.factoryPath = fac;
    EXPECT_EQ (makeRootedLibraryKey (settings, lib.getChildFile ("Pads/Soft.sfz")), "/Pads/Soft.sfz");
    EXPECT_EQ (makeLibraryKey (lib, {}, fac), "");
}

TEST (LibraryKeys, NormalisesStoredKeys)
{
    const juce::File lib ("/music/Lib"), fac ("/opt/Fac");

    const struct
    {
        juce::String stored;
        juce::File factory;
        juce::String rooted;
    } cases[] = {
        { "/music/Lib/Pads/Soft.sfz", fac, "/Pads/Soft.sfz" },
        { "./Pads/Soft.sfz", fac, "/Pads/Soft.sfz" },
        { "././Pads/Soft.sfz", fac, "/Pads/Soft.sfz" },
        { "Pads\\Soft.sfz", fac, "/Pads/Soft.sfz" },
        { "/Pads/Soft.sfz", fac, "/Pads/Soft.sfz" },
        { "  Pads/Soft.sfz  ", fac, "/Pads/Soft.sfz" },
        { "/opt/Fac/Drums/Kit.sfz", fac, "/@factory/Drums/Kit.sfz" },
        { "\\opt\\Fac\\Drums\\Kit.sfz", fac, "/@factory/Drums/Kit.sfz" },
        { "@factory/Drums/Kit.sfz", fac, "/@factory/Drums/Kit.sfz" },
        { "library.sfzlib/A.sfz", fac, "/@factory/library.sfzlib/A.sfz" },
        { "library.sfzlib/A.sfz", {}, "/library.sfzlib/A.sfz" },
        { "/opt/Fac/Drums/Kit.sfz", {}, "/opt/Fac/Drums/Kit.sfz" },
        { "/MUSIC/Lib/Pads/Soft.sfz", fac, "/MUSIC/Lib/Pads/Soft.sfz" }, // the prefix comparison is exact
        { "/music/Library/x.sfz", fac, "/music/Library/x.sfz" },
        { "/music/Lib", fac, "" },
        { "   ", fac, "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (normaliseLibraryKey (lib, c.stored, c.factory), c.rooted) << c.stored;
}

TEST (LibraryKeys, ResolvesKeys)
{
    const juce::File lib ("/music/Lib"), fac ("/opt/Fac");

    const struct
    {
        juce::String key;
        juce::File factory;
        juce::File expected;
    } cases[] = {
        { "@factory/Drums/Kit.sfz", fac, juce::File ("/opt/Fac/Drums/Kit.sfz") },
        { "/@factory/Drums/Kit.sfz", fac, juce::File ("/opt/Fac/Drums/Kit.sfz") },
        { "LIBRARY.sfzlib/Kit.sfz", fac, juce::File ("/opt/Fac/LIBRARY.sfzlib/Kit.sfz") },
        { "Pads/Soft.sfz", fac, juce::File ("/music/Lib/Pads/Soft.sfz") },
        { "./Pads/Soft.sfz", fac, juce::File ("/music/Lib/Pads/Soft.sfz") },
        { "../Other/X.sfz", fac, juce::File ("/music/Other/X.sfz") },
        { "/elsewhere/X.sfz", fac, juce::File ("/elsewhere/X.sfz") },
        { "E:/X.sfz", fac, juce::File() },
        { "@factory/Drums/Kit.sfz", {}, juce::File ("/music/Lib/@factory/Drums/Kit.sfz") },
        { "  ", fac, juce::File() },
    };

    for (const auto& c : cases)
        EXPECT_EQ (resolveLibraryKey (lib, c.key, c.factory).getFullPathName(), c.expected.getFullPathName()) << c.key;
}

TEST (LibraryKeys, FindsFactoryAndLibraryFiles)
{
    LibraryTestFolder folder;
    const auto fac = folder.file ("Fac");
    const auto lib = folder.file ("Lib");
    const auto facLoose = folder.writeText ("Fac/Loose.sfz", "<region>");
    const auto facPack = writePackage (fac.getChildFile ("Library.sfzlib"), { "Drums/Kit.sfz" });
    const auto libLoose = folder.writeText ("Lib/Pads/Soft.sfz", "<region>");
    const auto copy = writePackage (lib.getChildFile ("library.SFZLIB"), { "Drums/Kit.sfz" });
    const auto other = writePackage (lib.getChildFile ("Other.sfzlib"), { "Lead.sfz" });
    const auto broken = folder.writeText ("Lib/Broken.sfzlib", "junk");
    const auto brokenCopy = folder.writeText ("Lib/Sub/Library.sfzlib", "junk");

    LibrarySettings settings;
    settings.factoryPath = fac;
    settings.path = lib;
    juce::StringArray failed;

    EXPECT_EQ (
        findLibraryFiles (settings, "*.sfz", &failed),
        pathsOf ({ facLoose, facPack.getChildFile ("Drums/Kit.sfz"), libLoose, other.getChildFile ("Lead.sfz") }));
    EXPECT_EQ (failed, pathsOf ({ broken }));

    EXPECT_EQ (findLibraryFiles (settings, "*.sfzlib"), pathsOf ({ facPack, broken, other }));

    settings.factoryPath = juce::File();
    failed.clear();
    EXPECT_EQ (findLibraryFiles (settings, "*.sfz", &failed),
               pathsOf ({ libLoose, copy.getChildFile ("Drums/Kit.sfz"), other.getChildFile ("Lead.sfz") }));
    EXPECT_EQ (failed, pathsOf ({ broken, brokenCopy }));

    // A package as the library path, listed once even when both roots name it.
    settings.path = other;
    settings.factoryPath = other;
    EXPECT_EQ (findLibraryFiles (settings, "*"),
               pathsOf ({ other, other.getChildFile ("Lead.sfz"), other.getChildFile ("Samples/s.wav") }));

    settings.path = folder.file ("Missing Library");
    settings.factoryPath = juce::File();
    EXPECT_TRUE (findLibraryFiles (settings, "*").isEmpty());
}

TEST (LibraryKeys, DefaultFactoryFolderOffersOnlyPackages)
{
    LibraryTestFolder folder;
    const RedirectedApplicationData redirect (folder.file ("AppData"));
    const auto fac = orvella::library::getDefaultFactoryLibraryFolder();
    ASSERT_TRUE (fac.isAChildOf (folder.root));
    folder.writeText ("AppData/.local/share/Orvella/Loose.sfz", "<region>");
    folder.writeText ("AppData/.local/share/Orvella/TonewrightExchange/Copy.sfz", "<region>");
    const auto pack = writePackage (fac.getChildFile ("Library.sfzlib"), { "Kit.sfz" });

    LibrarySettings settings;
    settings.factoryPath = fac;
    EXPECT_EQ (findLibraryFiles (settings, "*.sfz"), pathsOf ({ pack.getChildFile ("Kit.sfz") }));
    EXPECT_EQ (findLibraryFiles (settings, "*"),
               pathsOf ({ pack, pack.getChildFile ("Kit.sfz"), pack.getChildFile ("Samples/s.wav") }));
}

TEST (LibraryKeys, FingerprintFollowsContentNotPlace)
{
    LibraryTestFolder folder;
    const auto makeLibrary = [&] (const juce::String& name, const juce::StringArray& files)
    {
        for (const auto& file : files)
            folder.writeText (name + "/" + file, "<region> sample=" + file.fromLastOccurrenceOf ("/", false, false));

        return folder.file (name);
    };

    const auto original = makeLibrary ("A", { "b/Two.sfz", "One.sfz", "b/notes.txt" });
    const auto moved = makeLibrary ("B", { "One.sfz", "b/Two.sfz" }); // other order of creation, no text file
    const auto fingerprint = computeLibraryFingerprint (original);
    EXPECT_EQ (fingerprint.length(), 64);
    EXPECT_TRUE (fingerprint.containsOnly ("0123456789abcdef"));
    EXPECT_EQ (computeLibraryFingerprint (moved), fingerprint);

    // The same instruments in a package.
    SfzLibTestWriter writer;
    writer.addInstrument ("One.sfz", "<region> sample=One.sfz");
    writer.addInstrument ("b/Two.sfz", "<region> sample=Two.sfz");
    ASSERT_TRUE (writer.writeTo (folder.file ("Packed.sfzlib")));
    EXPECT_EQ (computeLibraryFingerprint (folder.file ("Packed.sfzlib")), fingerprint);

    ASSERT_TRUE (moved.getChildFile ("One.sfz").moveFileTo (moved.getChildFile ("one.sfz")));
    const auto caseChanged = computeLibraryFingerprint (moved);
    EXPECT_NE (caseChanged, fingerprint);

    ASSERT_TRUE (moved.getChildFile ("one.sfz").moveFileTo (moved.getChildFile ("Uno.sfz")));
    EXPECT_NE (computeLibraryFingerprint (moved), fingerprint);
    EXPECT_NE (computeLibraryFingerprint (moved), caseChanged);

    ASSERT_TRUE (moved.getChildFile ("Uno.sfz").moveFileTo (moved.getChildFile ("One.sfz")));
    EXPECT_EQ (computeLibraryFingerprint (moved), fingerprint);
    folder.writeText ("B/One.sfz", "<region> sample=One.sfy");
    EXPECT_NE (computeLibraryFingerprint (moved), fingerprint);

    EXPECT_EQ (computeLibraryFingerprint (folder.file ("Missing")), "");
    EXPECT_EQ (computeLibraryFingerprint (folder.writeText ("Broken.sfzlib", "junk")), "");
    EXPECT_EQ (computeLibraryFingerprint (folder.writeText ("plain.sfz", "x")), "");
}

TEST (LibraryKeys, FingerprintText)
{
    LibraryTestFolder folder;
    const auto library = folder.file ("Lib");
    library.createDirectory();
    EXPECT_EQ (computeLibraryFingerprint (library), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");

    folder.writeText ("Lib/A.sfz", "<region>");
    const auto contentHash = juce::SHA256 (juce::MemoryBlock ("<region>", 8)).toHexString();
    const auto text = "A.sfz\n" + contentHash + "\n";
    EXPECT_EQ (computeLibraryFingerprint (library),
               juce::SHA256 (text.toRawUTF8(), text.getNumBytesAsUTF8()).toHexString());
}
