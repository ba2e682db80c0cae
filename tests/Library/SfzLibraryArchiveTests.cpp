#include <gtest/gtest.h>

#include "Library/SfzLibraryArchive.h"
#include "LibraryTestFolder.h"
#include "SfzLibTestWriter.h"

#include <functional>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace orvella::library;
using orvella::test::LibraryTestFolder;
using orvella::test::SfzLibTestWriter;

namespace
{
juce::MemoryBlock bytesOf (const juce::String& text)
{
    const auto utf8 = text.toStdString();
    return juce::MemoryBlock (utf8.data(), utf8.size());
}

// A small valid package: two instruments and a sample, 20 data bytes in all.
SfzLibTestWriter makeSmallPackage()
{
    SfzLibTestWriter writer ("small-lib");
    writer.addInstrument ("Keys/Piano.sfz", "<region>sample=a.wav"); // 20 bytes
    writer.addTextEntry ("Keys/a.wav", "RIFFdata");
    writer.addInstrument ("Pads/Soft Pad.sfz", "<region>");
    return writer;
}

struct OpenResult
{
    bool ok = false;
    juce::String error;
    std::shared_ptr<SfzLibraryArchive> archive;
};

OpenResult openPackage (const juce::File& file)
{
    OpenResult result;
    result.archive = std::make_shared<SfzLibraryArchive> (file);
    result.ok = result.archive->open (result.error);
    return result;
}

using ManifestEdit = std::function<void (juce::DynamicObject&)>;

juce::var entryObject (const juce::String& path, const juce::var& offset, const juce::var& size)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("path", path);
    object->setProperty ("offset", offset);
    object->setProperty ("size", size);
    return juce::var (object);
}

juce::var patchObject (const juce::String& path)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("path", path);
    return juce::var (object);
}

// Replaces the manifest's entries and patches; the data region is 40 bytes.
ManifestEdit withEntries (std::vector<juce::var> entries, std::vector<juce::String> patches = { "A.sfz" })
{
    return [entries, patches] (juce::DynamicObject& root)
    {
        juce::Array<juce::var> entryList, patchList;

        for (const auto& entry : entries)
            entryList.add (entry);

        for (const auto& patch : patches)
            patchList.add (patchObject (patch));

        root.setProperty ("entries", entryList);
        root.setProperty ("patches", patchList);
    };
}

juce::File writeEditedPackage (const LibraryTestFolder& folder, const ManifestEdit& edit,
                               const juce::String& name = "Edited.sfzlib")
{
    SfzLibTestWriter writer;
    writer.addInstrument ("A.sfz", "<region>");
    auto manifest = writer.buildManifest();
    edit (*manifest.getDynamicObject());

    juce::MemoryBlock data;
    data.setSize (40, true);
    return folder.writeBytes (name, SfzLibTestWriter::assemble (juce::JSON::toString (manifest, true), data));
}

// Runs body in a child process that may allocate at most `headroom` bytes beyond what it already uses;
// gives the child's exit code (0 when body returned true, 3 when an allocation failed).
int runWithMemoryHeadroom (size_t headroom, const std::function<bool()>& body)
{
    const auto pid = fork();

    if (pid == 0)
    {
        const auto status = juce::File ("/proc/self/status").loadFileAsString();
        const auto dataKb = status.fromFirstOccurrenceOf ("VmData:", false, false).trim().getLargeIntValue();
        const rlimit limit{ (rlim_t)(dataKb * 1024 + (juce::int64)headroom),
                            (rlim_t)(dataKb * 1024 + (juce::int64)headroom) };
        setrlimit (RLIMIT_DATA, &limit);

        try
        {
            _exit (body() ? 0 : 2);
        }
        catch (...)
        {
            _exit (3);
        }
    }

    int status = 0;
    waitpid (pid, &status, 0);
    return WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
}

juce::MemoryBlock paddedManifestPackage (int64_t manifestLength)
{
    SfzLibTestWriter writer;
    writer.addInstrument ("A.sfz", "<region>");
    auto text = juce::JSON::toString (writer.buildManifest(), true).toStdString();
    text.append ((size_t)manifestLength - text.size(), ' ');
    return SfzLibTestWriter::assembleRaw ("SFZLIB01", manifestLength, text.data(), text.size(), bytesOf ("<region>"));
}
} // namespace

TEST (SfzLibraryArchive, EntryPathRules)
{
    const struct
    {
        const char* path;
        bool valid;
    } cases[] = {
        { "A.sfz", true },
        { "Drums/Kit One/Kick 1.wav", true },
        { "a..b/c.d", true },
        { ".hidden/x", true },
        { "", false },
        { "/A.sfz", false },
        { "A/", false },
        { "Drums\\Kick.wav", false },
        { "C:/x.wav", false },
        { "a:b", false },
        { "Drums//Kick.wav", false },
        { "./A.sfz", false },
        { "Drums/./Kick.wav", false },
        { "../A.sfz", false },
        { "Drums/../../A.sfz", false },
        { "Drums/..", false },
        { ".", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (isValidEntryPath (c.path), c.valid) << c.path;

    EXPECT_TRUE (isValidEntryPath (juce::String::repeatedString ("a", maxEntryPathLength)));
    EXPECT_FALSE (isValidEntryPath (juce::String::repeatedString ("a", maxEntryPathLength + 1)));
}

TEST (SfzLibraryArchive, OpensAValidPackage)
{
    LibraryTestFolder folder;
    const auto file = folder.file ("Small.sfzlib");
    ASSERT_TRUE (makeSmallPackage().writeTo (file));

    auto result = openPackage (file);
    ASSERT_TRUE (result.ok) << result.error;
    EXPECT_TRUE (result.error.isEmpty());
    EXPECT_EQ (result.archive->getLibraryId(), "small-lib");
    ASSERT_EQ (result.archive->getEntries().size(), 3u);
    ASSERT_EQ (result.archive->getPatches().size(), 2u);

    const auto manifestLength = juce::JSON::toString (makeSmallPackage().buildManifest(), true).getNumBytesAsUTF8();
    const auto& wav = result.archive->getEntries()[1];
    EXPECT_EQ (wav.path, "Keys/a.wav");
    EXPECT_EQ (wav.offset, (int64_t)(16 + manifestLength + 20));
    EXPECT_EQ (wav.size, 8);

    const auto found = result.archive->findEntry ("KEYS/A.WAV");
    ASSERT_TRUE (found.has_value());
    EXPECT_EQ (found->path, "Keys/a.wav");
    EXPECT_FALSE (result.archive->findEntry ("Keys").has_value());
}

TEST (SfzLibraryArchive, HeaderAndManifestLengthLimits)
{
    LibraryTestFolder folder;
    const auto manifest = bytesOf ("{}");
    juce::MemoryBlock fifteen, seven;
    fifteen.setSize (15, true);
    seven.setSize (7, true);
    fifteen.copyFrom ("SFZLIB01", 0, 8);

    const struct
    {
        const char* name;
        juce::MemoryBlock bytes;
        bool valid;
        juce::String error;
    } cases[] = {
        { "max", paddedManifestPackage (maxManifestLength), true, {} },
        { "over", paddedManifestPackage (maxManifestLength + 1), false, packageInvalidError },
        { "zero", SfzLibTestWriter::assembleRaw ("SFZLIB01", 0, "", 0, {}), false, packageInvalidError },
        { "negative", SfzLibTestWriter::assembleRaw ("SFZLIB01", -5, "{}", 2, {}), false, packageInvalidError },
        { "past-file", SfzLibTestWriter::assembleRaw ("SFZLIB01", 3, "{}", 2, {}), false, packageInvalidError },
        { "huge-declared", SfzLibTestWriter::assembleRaw ("SFZLIB01", maxManifestLength, "{}", 2, {}), false,
          packageInvalidError },
        { "magic", SfzLibTestWriter::assembleRaw ("SFZLIB02", 2, "{}", 2, {}), false, packageInvalidError },
        { "fifteen", fifteen, false, packageInvalidError },
        { "seven", seven, false, packageReadError },
        { "empty", {}, false, packageReadError },
    };

    for (const auto& c : cases)
    {
        const auto file = folder.writeBytes (juce::String (c.name) + ".sfzlib", c.bytes);
        const auto result = openPackage (file);
        EXPECT_EQ (result.ok, c.valid) << c.name;
        EXPECT_EQ (result.error, c.error) << c.name;
    }

    EXPECT_EQ (openPackage (folder.file ("missing.sfzlib")).error, packageReadError);
    EXPECT_EQ (openPackage (folder.root).error, packageReadError);
}

TEST (SfzLibraryArchive, ManifestRules)
{
    LibraryTestFolder folder;
    const struct
    {
        const char* name;
        ManifestEdit edit;
        bool valid;
    } cases[] = {
        { "unchanged", [] (juce::DynamicObject&) {}, true },
        { "version 2", [] (juce::DynamicObject& r) { r.setProperty ("version", 2); }, false },
        { "version missing", [] (juce::DynamicObject& r) { r.removeProperty ("version"); }, false },
        { "libraryId empty", [] (juce::DynamicObject& r) { r.setProperty ("libraryId", ""); }, false },
        { "libraryId 256",
          [] (juce::DynamicObject& r) { r.setProperty ("libraryId", juce::String::repeatedString ("x", 256)); }, true },
        { "libraryId 257",
          [] (juce::DynamicObject& r) { r.setProperty ("libraryId", juce::String::repeatedString ("x", 257)); },
          false },
        { "libraryId number", [] (juce::DynamicObject& r) { r.setProperty ("libraryId", 42); }, true },
        { "entries not array", [] (juce::DynamicObject& r) { r.setProperty ("entries", "x"); }, false },
        { "patches empty", withEntries ({ entryObject ("A.sfz", 0, 8) }, {}), false },
        { "patches not array", [] (juce::DynamicObject& r) { r.setProperty ("patches", juce::var()); }, false },
        { "entry not object", withEntries ({ entryObject ("A.sfz", 0, 8), juce::var (3) }), false },
        { "adjacent ranges", withEntries ({ entryObject ("A.sfz", 0, 10), entryObject ("b.wav", 10, 10) }), true },
        { "overlapping ranges", withEntries ({ entryObject ("A.sfz", 0, 10), entryObject ("b.wav", 9, 11) }), false },
        { "overlap listed out of order",
          withEntries ({ entryObject ("b.wav", 20, 10), entryObject ("A.sfz", 0, 10), entryObject ("c.wav", 25, 1) }),
          false },
        { "contained range", withEntries ({ entryObject ("A.sfz", 0, 30), entryObject ("b.wav", 5, 5) }), false },
        { "empty entry inside another", withEntries ({ entryObject ("A.sfz", 0, 10), entryObject ("b.wav", 5, 0) }),
          true },
        { "entry reaching the end", withEntries ({ entryObject ("A.sfz", 0, 40) }), true },
        { "empty entry at the end", withEntries ({ entryObject ("A.sfz", 0, 8), entryObject ("b", 40, 0) }), true },
        { "entry past the end", withEntries ({ entryObject ("A.sfz", 0, 41) }), false },
        { "offset past the end", withEntries ({ entryObject ("A.sfz", 0, 8), entryObject ("b", 41, 0) }), false },
        { "negative offset", withEntries ({ entryObject ("A.sfz", -1, 8) }), false },
        { "negative size", withEntries ({ entryObject ("A.sfz", 0, -1) }), false },
        { "size beyond int64 sum",
          withEntries ({ entryObject ("A.sfz", 0, 8), entryObject ("b", 39, (juce::int64)0x7fffffffffffffffLL) }),
          false },
        { "fractional offset", withEntries ({ entryObject ("A.sfz", 0.5, 8) }), false },
        { "whole-number double offset", withEntries ({ entryObject ("A.sfz", 0.0, 8) }), false },
        { "size as digit string", withEntries ({ entryObject ("A.sfz", 0, "8") }), false },
        { "size missing", withEntries ({ entryObject ("A.sfz", 0, juce::var()) }), false },
        { "paths differing in case", withEntries ({ entryObject ("A.sfz", 0, 8), entryObject ("a.SFZ", 8, 8) }),
          false },
        { "entry path climbing out", withEntries ({ entryObject ("A.sfz", 0, 8), entryObject ("../x.wav", 8, 8) }),
          false },
        { "entry path absolute", withEntries ({ entryObject ("A.sfz", 0, 8), entryObject ("/x.wav", 8, 8) }), false },
        { "entry path with backslash", withEntries ({ entryObject ("A.sfz", 0, 8), entryObject ("x\\y.wav", 8, 8) }),
          false },
        { "entry path with colon", withEntries ({ entryObject ("A.sfz", 0, 8), entryObject ("c:x.wav", 8, 8) }),
          false },
        { "patch found ignoring case", withEntries ({ entryObject ("A.sfz", 0, 8) }, { "a.sfz" }), true },
        { "patch ending in capitals", withEntries ({ entryObject ("B.SFZ", 0, 8) }, { "B.SFZ" }), true },
        { "patch with letter after .sfz", withEntries ({ entryObject ("B.sfzx", 0, 8) }, { "B.sfzx" }), false },
        { "patch of a missing entry", withEntries ({ entryObject ("A.sfz", 0, 8) }, { "B.sfz" }), false },
        { "duplicate patches", withEntries ({ entryObject ("A.sfz", 0, 8) }, { "A.sfz", "a.sfz" }), false },
    };

    for (const auto& c : cases)
    {
        const auto result = openPackage (writeEditedPackage (folder, c.edit));
        EXPECT_EQ (result.ok, c.valid) << c.name << ": " << result.error;
        EXPECT_EQ (result.error, c.valid ? juce::String() : packageInvalidError) << c.name;
    }
}

TEST (SfzLibraryArchive, RejectsHostileManifestText)
{
    LibraryTestFolder folder;
    const std::string deepNesting = std::string (1000000, '[') + std::string (1000000, ']');
    const char invalidUtf8[] = "{\"version\":1,\"libraryId\":\"\xff\xfe\",\"entries\":[],\"patches\":[]}";

    const struct
    {
        const char* name;
        std::string manifest;
    } cases[] = {
        { "array", "[1,2]" },
        { "number", "1" },
        { "not json", "hello" },
        { "deep nesting", deepNesting },
        { "invalid utf8", invalidUtf8 },
        { "truncated utf8", "{\"libraryId\":\"\xe2\x82" },
    };

    for (const auto& c : cases)
    {
        const auto bytes = SfzLibTestWriter::assembleRaw ("SFZLIB01", (int64_t)c.manifest.size(), c.manifest.data(),
                                                          c.manifest.size(), {});
        const auto result = openPackage (folder.writeBytes ("Hostile.sfzlib", bytes));
        EXPECT_FALSE (result.ok) << c.name;
        EXPECT_EQ (result.error, packageInvalidError) << c.name;
    }
}

TEST (SfzLibraryArchive, PatchFieldsAndSizeLimit)
{
    LibraryTestFolder folder;

    SfzLibTestWriter writer;
    writer.addTextEntry ("Bank/Lead.SFZ", "<region>");
    writer.addPatch ("bank/lead.sfz", "Leads", "tone", -3, 12, -1.0);
    const auto file = folder.file ("Fields.sfzlib");
    ASSERT_TRUE (writer.writeTo (file));

    const auto result = openPackage (file);
    ASSERT_TRUE (result.ok);
    const auto& patch = result.archive->getPatches().front();
    EXPECT_EQ (patch.path, "Bank/Lead.SFZ");
    EXPECT_EQ (patch.bank, "Leads");
    EXPECT_EQ (patch.mode, "tone");
    EXPECT_EQ (patch.regions, 0);
    EXPECT_EQ (patch.samples, 12);
    EXPECT_EQ (patch.sizeMb, 0.0);

    for (const auto size : { maxPatchEntrySize, maxPatchEntrySize + 1 })
    {
        SfzLibTestWriter big;
        big.addZeroFilledEntry ("Big.sfz", size);
        const auto bigFile = folder.file ("Big.sfzlib");
        ASSERT_TRUE (big.writeTo (bigFile));
        EXPECT_EQ (openPackage (bigFile).ok, size == maxPatchEntrySize) << size;
    }
}

TEST (ArchiveEntryStream, ReadsExactlyOneEntry)
{
    LibraryTestFolder folder;
    const auto file = folder.file ("Small.sfzlib");
    ASSERT_TRUE (makeSmallPackage().writeTo (file));
    const auto archive = getCachedArchive (file);
    ASSERT_NE (archive, nullptr);

    auto stream = archive->createEntryStream ("keys/A.wav");
    ASSERT_NE (stream, nullptr);
    EXPECT_EQ (stream->getTotalLength(), 8);
    EXPECT_EQ (stream->readEntireStreamAsString(), "RIFFdata");
    EXPECT_TRUE (stream->isExhausted());
    char byte = 0;
    EXPECT_EQ (stream->read (&byte, 1), 0);

    EXPECT_FALSE (stream->setPosition (13));
    EXPECT_EQ (stream->getPosition(), 8);
    EXPECT_FALSE (stream->setPosition (-1));
    EXPECT_EQ (stream->getPosition(), 0);
    EXPECT_TRUE (stream->setPosition (4));
    EXPECT_EQ (stream->readEntireStreamAsString(), "data");
    EXPECT_TRUE (stream->setPosition (0));
    EXPECT_EQ (stream->read (&byte, 0), 0);
    EXPECT_EQ (stream->readByte(), 'R');

    EXPECT_EQ (archive->createEntryStream ("Keys/b.wav"), nullptr);
    EXPECT_EQ (archive->createEntryStream ("Keys"), nullptr);
}

TEST (ArchiveEntryStream, FailsOnceThePackageWasReplaced)
{
    LibraryTestFolder folder;
    const auto file = folder.file ("Small.sfzlib");
    ASSERT_TRUE (makeSmallPackage().writeTo (file));
    const auto archive = getCachedArchive (file);
    ASSERT_NE (archive, nullptr);

    auto openBefore = archive->createEntryStream ("Keys/a.wav");
    ASSERT_NE (openBefore, nullptr);

    // Same length, other bytes, other time stamp: the recorded offsets now point at foreign data.
    auto replaced = makeSmallPackage().build();
    static_cast<char*> (replaced.getData())[replaced.getSize() - 12] = 'X';
    ASSERT_TRUE (file.replaceWithData (replaced.getData(), replaced.getSize()));
    file.setLastModificationTime (juce::Time (archive->getModificationTime() + 5000));
    EXPECT_EQ (archive->createEntryStream ("Keys/a.wav"), nullptr);

    // A different size is noticed as well.
    SfzLibTestWriter other;
    other.addInstrument ("Keys/Piano.sfz", "<region> sample=b.wav");
    ASSERT_TRUE (other.writeTo (file));
    EXPECT_EQ (archive->createEntryStream ("Keys/Piano.sfz"), nullptr);

    // A fresh archive of the new file reads it.
    const auto reread = getCachedArchive (file);
    ASSERT_NE (reread, nullptr);
    ASSERT_NE (reread, archive);
    auto stream = reread->createEntryStream ("Keys/Piano.sfz");
    ASSERT_NE (stream, nullptr);
    EXPECT_EQ (stream->readEntireStreamAsString(), "<region> sample=b.wav");
}

TEST (ArchiveCache, KeepsTheLastEightPackagesFirstInFirstOut)
{
    LibraryTestFolder folder;
    std::vector<juce::File> packages;

    for (int i = 0; i < 9; ++i)
    {
        packages.push_back (folder.file ("P" + juce::String (i) + ".sfzlib"));
        ASSERT_TRUE (makeSmallPackage().writeTo (packages.back()));
    }

    const auto first = getCachedArchive (packages[0]);
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (getCachedArchive (packages[0]), first);

    for (int i = 1; i < 9; ++i)
    {
        EXPECT_EQ (getCachedArchive (packages[0]), first) << "a hit must not refresh the entry, step " << i;
        ASSERT_NE (getCachedArchive (packages[(size_t)i]), nullptr);
    }

    const auto second = getCachedArchive (packages[0]);
    ASSERT_NE (second, nullptr);
    EXPECT_NE (second, first);
    EXPECT_EQ (first->getEntries().size(), 3u) << "evicted archives stay usable";
}

TEST (ArchiveCache, ReadsChangedAndNonPackageFilesAgain)
{
    LibraryTestFolder folder;
    const auto file = folder.file ("Lib.sfzlib");
    ASSERT_TRUE (makeSmallPackage().writeTo (file));
    const auto original = getCachedArchive (file);
    ASSERT_NE (original, nullptr);

    juce::String error = "stale";
    EXPECT_EQ (getCachedArchive (file, &error), original);
    EXPECT_TRUE (error.isEmpty());

    file.replaceWithText ("SFZLIB01 broken");
    EXPECT_EQ (getCachedArchive (file, &error), nullptr);
    EXPECT_EQ (error, packageInvalidError);
    EXPECT_EQ (original->getLibraryId(), "small-lib");

    ASSERT_TRUE (makeSmallPackage().writeTo (file));
    EXPECT_NE (getCachedArchive (file), nullptr);

    const auto wrongName = folder.file ("Lib.zip");
    ASSERT_TRUE (makeSmallPackage().writeTo (wrongName));
    const auto a = getCachedArchive (wrongName);
    const auto b = getCachedArchive (wrongName);
    ASSERT_NE (a, nullptr);
    ASSERT_NE (b, nullptr);
    EXPECT_NE (a, b);

    EXPECT_EQ (getCachedArchive (folder.file ("none.sfzlib"), &error), nullptr);
    EXPECT_EQ (error, packageReadError);
}

TEST (SfzLibraryArchive, SurvivesTruncationAndManifestCorruption)
{
    LibraryTestFolder folder;
    const auto package = makeSmallPackage().build();
    const auto* bytes = static_cast<const unsigned char*> (package.getData());
    const auto file = folder.file ("Fuzz.sfzlib");
    const auto manifestLength = (size_t)juce::ByteOrder::littleEndianInt64 (bytes + 8);

    // Every opened archive must describe bytes that lie inside the file it came from.
    const auto checkConsistent = [] (const OpenResult& result, size_t fileSize, const char* what, size_t step)
    {
        if (!result.ok)
        {
            EXPECT_TRUE (result.error == packageInvalidError || result.error == packageReadError) << what << step;
            return;
        }

        for (const auto& entry : result.archive->getEntries())
        {
            EXPECT_TRUE (isValidEntryPath (entry.path)) << what << step;
            EXPECT_GE (entry.offset, 16) << what << step;
            EXPECT_LE (entry.offset + entry.size, (int64_t)fileSize) << what << step;
        }

        EXPECT_FALSE (result.archive->getPatches().empty()) << what << step;
    };

    for (size_t length = 0; length < package.getSize(); ++length)
    {
        folder.writeBytes ("Fuzz.sfzlib", juce::MemoryBlock (package.getData(), length));
        const auto result = openPackage (file);
        EXPECT_FALSE (result.ok) << "prefix " << length; // the last entry is cut off in every prefix
        checkConsistent (result, length, "prefix ", length);
    }

    juce::Random random (1234);

    for (size_t step = 0; step < 3000; ++step)
    {
        auto mutated = package;
        auto* data = static_cast<unsigned char*> (mutated.getData());
        const int flips = 1 + random.nextInt (4);

        for (int i = 0; i < flips; ++i)
        {
            const auto at = 16 + (size_t)random.nextInt ((int)manifestLength);
            data[at] = (unsigned char)(random.nextBool() ? data[at] ^ (1u << random.nextInt (8))
                                                         : (unsigned char)random.nextInt (256));
        }

        folder.writeBytes ("Fuzz.sfzlib", mutated);
        checkConsistent (openPackage (file), mutated.getSize(), "flip ", step);
    }
}

TEST (SfzLibraryArchive, AllocatesNoMoreThanTheFileHolds)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "sanitizer allocators do not honour a data-size limit";
#endif
    LibraryTestFolder folder;
    const auto file = folder.file ("Alloc.sfzlib");
    constexpr size_t headroom = 4 * 1024 * 1024;

    // The limit is real: a child that asks for more than the headroom fails.
    ASSERT_EQ (runWithMemoryHeadroom (headroom,
                                      []
                                      {
                                          std::vector<char> big (32 * 1024 * 1024, 1);
                                          return big.back() == 1;
                                      }),
               3);

    // Small files that declare large manifests or entries, and damaged copies of a small package.
    const auto package = makeSmallPackage().build();
    const auto exitCode = runWithMemoryHeadroom (
        headroom,
        [&]
        {
            for (const auto declared : { maxManifestLength, maxManifestLength - 1, (int64_t)1 << 40 })
            {
                const auto bytes = SfzLibTestWriter::assembleRaw ("SFZLIB01", declared, "{}", 2, {});
                file.replaceWithData (bytes.getData(), bytes.getSize());

                if (openPackage (file).ok)
                    return false;
            }

            juce::Random random (99);

            for (size_t step = 0; step < 500; ++step)
            {
                auto mutated = package;
                auto* data = static_cast<unsigned char*> (mutated.getData());
                data[random.nextInt ((int)mutated.getSize())] = (unsigned char)random.nextInt (256);
                mutated.setSize ((size_t)random.nextInt ({ 1, (int)mutated.getSize() + 1 }));
                file.replaceWithData (mutated.getData(), mutated.getSize());
                openPackage (file);
            }

            return true;
        });

    EXPECT_EQ (exitCode, 0);
}
