#include <gtest/gtest.h>

#include "Library/LibraryScan.h"
#include "LibraryTestFolder.h"
#include "SfzLibTestWriter.h"

#include <atomic>
#include <stdexcept>
#include <thread>

using namespace orvella::library_scan;

namespace
{
LibrarySettings settingsFor (const juce::File& root)
{
    LibrarySettings settings;
    settings.path = root;
    return settings;
}

juce::StringArray namesOf (const std::vector<LibraryRow>& rows)
{
    juce::StringArray names;

    for (const auto& row : rows)
        names.add (row.name + "#" + juce::String (row.index));

    return names;
}

struct CapturingLogger final : juce::Logger
{
    void logMessage (const juce::String& message) override { lines.add (message); }
    juce::StringArray lines;
};

// Waits for the pool to publish and takes the result over.
bool waitForTakeOver (LibraryScanner& scanner, LibrarySettings& settings, std::vector<LibraryRow>& rows,
                      juce::String& error)
{
    for (int i = 0; i < 2000; ++i)
    {
        if (scanner.takeResults (settings, rows, error))
            return true;

        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }

    return false;
}
} // namespace

TEST (LibraryScan, PatchNamesAreTheTextAfterTheLastSeparatorWithoutExtension)
{
    const std::pair<const char*, const char*> cases[] = {
        { "/a/b/Grand Piano.sfz", "Grand Piano" },
        { "C:\\Lib\\Kit.v2.sfz", "Kit.v2" },
        { "/a\\b/.hidden", ".hidden" },
        { "/a/noext", "noext" },
        { "/a/Pack.sfzlib/Drums/Kit.sfz", "Kit" },
    };

    for (const auto& [path, name] : cases)
        EXPECT_EQ (patchNameFromPath (path), name) << path;
}

TEST (LibraryScan, StoredOrderComesFirstThenNamesIgnoringCase)
{
    orvella::test::LibraryTestFolder folder;

    for (auto name : { "Banana", "apple", "c", "d", "Sub/Cherry" })
        folder.writeText (juce::String (name) + ".sfz", "<region> sample=x.wav");

    auto settings = settingsFor (folder.root);
    settings.order = { "/d.sfz", "./c.sfz", "d.sfz" }; // a repeated key keeps its first place

    const auto rows = scanLibrary (settings, false, {});
    EXPECT_EQ (namesOf (rows).joinIntoString (","), "d#1,c#2,apple#3,Banana#4,Cherry#5");
    EXPECT_EQ (rows[4].displayPath, "/Sub/Cherry.sfz");
    EXPECT_EQ (rows[4].key, "/Sub/Cherry.sfz");

    auto missing = settingsFor (folder.file ("nowhere"));
    EXPECT_TRUE (scanLibrary (missing, true, {}).empty());
    EXPECT_TRUE (scanLibrary (settings, true, [] { return true; }).empty());
}

TEST (LibraryScan, RowsTakeCategoriesAndOnlyValidProgramChangesFromTheSettings)
{
    orvella::test::LibraryTestFolder folder;
    const auto good = folder.writeText ("Good.sfz", "<region> sample=x.wav");
    const auto high = folder.writeText ("High.sfz", "<region> sample=x.wav");
    const auto negative = folder.writeText ("Negative.sfz", "<region> sample=x.wav");

    auto settings = settingsFor (folder.root);
    settings.programChanges[good.getFullPathName()] = { 1, 0, 5 };
    settings.programChanges[high.getFullPathName()] = { 0, 128, 1 };
    settings.programChanges[negative.getFullPathName()] = { 0, 0, -1 };
    settings.fileCategories[good.getFullPathName()] = "Keys";

    const auto rows = scanLibrary (settings, false, {});
    ASSERT_EQ (rows.size(), 3u);
    EXPECT_TRUE (rows[0].hasProgramChange);
    EXPECT_EQ (rows[0].programChange, (ProgramChangeAddress{ 1, 0, 5 }));
    EXPECT_EQ (rows[0].category, "Keys");
    EXPECT_FALSE (rows[1].hasProgramChange) << rows[1].name;
    EXPECT_FALSE (rows[2].hasProgramChange) << rows[2].name;
}

TEST (LibraryScan, PackageLibraryRowsComeFromItsManifestWithoutReading)
{
    orvella::test::LibraryTestFolder folder;
    orvella::test::SfzLibTestWriter writer;
    writer.addTextEntry ("Drums/Kit.sfz", "<region> sample=k.wav");
    writer.addPatch ("Drums/Kit.sfz", "Percussion", "Drums", 12, 4, 3.5);
    writer.addTextEntry ("Loose.sfz", "// Orvella: Tone\n<region> sample=a.wav");
    const auto package = folder.file ("User.sfzlib");
    ASSERT_TRUE (writer.writeTo (package));

    auto settings = settingsFor (package);
    settings.fileCategories[package.getChildFile ("Loose.sfz").getFullPathName()] = "Mine";
    int counted = 0;
    const InstrumentCounter counter = [&counted] (const juce::File&, const CancelCheck&)
    {
        ++counted;
        return InstrumentCounts{ 2, 1, 0.25, "Tone" };
    };

    const auto rows = scanLibrary (settings, true, {}, counter);
    ASSERT_EQ (rows.size(), 2u);
    EXPECT_EQ (rows[0].name, "Kit");
    EXPECT_EQ (rows[0].displayPath, "/Drums/Kit.sfz");
    EXPECT_EQ (rows[0].category, "Percussion");
    EXPECT_EQ (rows[0].type, "Drums");
    EXPECT_EQ (rows[0].regions, 12);
    EXPECT_EQ (rows[0].samples, 4);
    EXPECT_DOUBLE_EQ (rows[0].sizeMb, 3.5);
    // Listed without a manifest patch: read like a plain file.
    EXPECT_EQ (rows[1].category, "Mine");
    EXPECT_EQ (rows[1].type, "Tone");
    EXPECT_EQ (rows[1].regions, 2);
    EXPECT_EQ (counted, 1);
}

// Enough files for the scan to read them on several threads: each row keeps its own file's
// counts, the order is the sorted one, and a failure or a cancel on any file ends the whole scan.
TEST (LibraryScan, ManyFilesAreCountedIntoTheirOwnRows)
{
    orvella::test::LibraryTestFolder folder;
    constexpr int count = 300;

    for (int i = 0; i < count; ++i)
        folder.writeText ("Bank" + juce::String (i % 7) + "/P" + juce::String (i).paddedLeft ('0', 3) + ".sfz",
                          i % 2 == 0 ? "// Orvella: Drums\n<region> sample=x.wav" : "<region> sample=x.wav");

    const auto numberOf = [] (const juce::File& file) { return file.getFileNameWithoutExtension().substring (1).getIntValue(); };
    std::atomic<int> calls{ 0 };
    const InstrumentCounter counter = [&] (const juce::File& file, const CancelCheck&)
    {
        ++calls;
        const auto n = numberOf (file);
        return InstrumentCounts{ n, n % 5, n * 0.5, n % 2 == 0 ? "Drums" : "" };
    };

    const auto rows = scanLibrary (settingsFor (folder.root), true, {}, counter);
    ASSERT_EQ (rows.size(), (size_t)count);
    EXPECT_EQ (calls.load(), count);

    for (int i = 0; i < count; ++i)
    {
        const auto& row = rows[(size_t)i];
        ASSERT_EQ (row.name, "P" + juce::String (i).paddedLeft ('0', 3));
        EXPECT_EQ (row.index, i + 1);
        EXPECT_EQ (row.regions, i);
        EXPECT_EQ (row.samples, i % 5);
        EXPECT_DOUBLE_EQ (row.sizeMb, i * 0.5);
        EXPECT_EQ (row.type, i % 2 == 0 ? "Drums" : "");
    }

    const InstrumentCounter failing = [&] (const juce::File& file, const CancelCheck&)
    {
        if (numberOf (file) == 150)
            throw std::runtime_error ("unreadable");
        return InstrumentCounts{};
    };
    EXPECT_THROW (scanLibrary (settingsFor (folder.root), true, {}, failing), std::runtime_error);

    // Calls under way may outlive a cancelled scan, so they own what they touch.
    struct Cancelling
    {
        std::atomic<bool> cancel{ false };
        std::atomic<int> calls{ 0 };
    };
    const auto cancelState = std::make_shared<Cancelling>();
    const InstrumentCounter cancelling = [cancelState] (const juce::File&, const CancelCheck&)
    {
        if (++cancelState->calls == 40)
            cancelState->cancel = true;
        return InstrumentCounts{};
    };
    EXPECT_TRUE (
        scanLibrary (settingsFor (folder.root), true, [cancelState] { return cancelState->cancel.load(); }, cancelling)
            .empty());
    EXPECT_LT (cancelState->calls.load(), count);
}

TEST (LibraryScan, StoredOrderKeepsFactoryKeysAheadAndUserKeysInRowOrder)
{
    orvella::test::LibraryTestFolder folder;
    auto settings = settingsFor (folder.file ("User"));
    settings.factoryPath = folder.file ("Factory");
    settings.path.createDirectory();
    settings.factoryPath.createDirectory();
    settings.order = { "/@factory/F2.sfz", "/old.sfz", "/@factory/F1.sfz" };

    std::vector<LibraryRow> rows (4);
    rows[0].path = folder.file ("User/b.sfz").getFullPathName();
    rows[1].path = folder.file ("Factory/F3.sfz").getFullPathName();
    rows[1].key = "/@factory/F3.sfz";
    rows[2].path = folder.file ("User/a.sfz").getFullPathName();
    rows[3].path = folder.file ("Factory/F1.sfz").getFullPathName();
    rows[3].key = "/@factory/F1.sfz";

    storeRowOrder (settings, rows);
    EXPECT_EQ (settings.order.joinIntoString (","), "/@factory/F2.sfz,/@factory/F1.sfz,/@factory/F3.sfz,/b.sfz,/a.sfz");
}

TEST (LibraryScan, FailingMetadataLoaderGivesTheErrorTextAndALogLine)
{
    auto state = std::make_shared<LibraryScanState>();
    LibraryScanJob job;
    job.state = state;
    job.generation = ++state->generation;
    job.reloadMetadata = true;
    job.loadMetadata = [] (LibrarySettings) -> LibrarySettings { throw std::runtime_error ("disk on fire"); };
    job.scanFunction = [] (const LibrarySettings&, const CancelCheck&) { return std::vector<LibraryRow> (3); };

    CapturingLogger logger;
    juce::Logger::setCurrentLogger (&logger);
    runLibraryScanJob (job);
    juce::Logger::setCurrentLogger (nullptr);

    EXPECT_EQ (state->completedGeneration, job.generation);
    EXPECT_TRUE (state->rows.empty());
    EXPECT_EQ (state->errorText, "Could not read library.");
    EXPECT_EQ (logger.lines, juce::StringArray ("Could not read library. disk on fire"));
}

TEST (LibraryScan, OnlyTheNewestGenerationPublishes)
{
    auto state = std::make_shared<LibraryScanState>();
    const auto scanOf = [] (int size)
    { return [size] (const LibrarySettings&, const CancelCheck&) { return std::vector<LibraryRow> ((size_t)size); }; };

    LibraryScanJob first;
    first.state = state;
    first.generation = ++state->generation;
    first.scanFunction = scanOf (1);
    LibraryScanJob second = first;
    second.generation = ++state->generation;
    second.scanFunction = scanOf (2);

    runLibraryScanJob (second);
    runLibraryScanJob (first); // finishing late changes nothing
    EXPECT_EQ (state->completedGeneration, second.generation);
    EXPECT_EQ (state->rows.size(), 2u);
}

// The browser changed its start-up instrument and order while a metadata reload ran: both survive the
// take-over, its options stay its own, and the rows follow the newer order.
TEST (LibraryScan, TakeOverKeepsEditsMadeDuringTheScan)
{
    LibraryScanState state;
    LibrarySettings scanned;
    scanned.startupPatch = juce::File ("/lib/a.sfz");
    scanned.order = { "/a.sfz", "/b.sfz" };

    LibrarySettings loaded = scanned;
    loaded.categories = { "Loaded" };
    loaded.singleClickLoad = true;

    state.generation = 1;
    state.completedGeneration = 1;
    state.loadedSettings = loaded;
    state.scannedStartupPatch = scanned.startupPatch;
    state.scannedFileOrder = scanned.order;
    state.rows.resize (3);
    state.rows[0].key = "/a.sfz";
    state.rows[1].key = "/b.sfz";
    state.rows[2].key = "/c.sfz";

    LibrarySettings table = scanned;
    table.startupPatch = juce::File ("/lib/b.sfz");
    table.order = { "/c.sfz", "/b.sfz" };
    table.closeOnSelect = true;
    std::vector<LibraryRow> rows;
    juce::String error ("old");
    bool pending = true;

    ASSERT_TRUE (takeScanResults (state, { table, rows, error, pending }));
    EXPECT_FALSE (pending);
    EXPECT_TRUE (error.isEmpty());
    EXPECT_EQ (table.categories, juce::StringArray ("Loaded"));
    EXPECT_EQ (table.startupPatch, juce::File ("/lib/b.sfz"));
    EXPECT_EQ (table.order.joinIntoString (","), "/c.sfz,/b.sfz");
    EXPECT_FALSE (table.singleClickLoad);
    EXPECT_TRUE (table.closeOnSelect);
    ASSERT_EQ (rows.size(), 3u);
    EXPECT_EQ (rows[0].key + rows[1].key + rows[2].key, "/c.sfz/b.sfz/a.sfz");
    EXPECT_EQ (rows[2].index, 3);
    EXPECT_FALSE (state.loadedSettings.has_value());

    state.generation = 2; // a newer scan runs: nothing to take over
    EXPECT_FALSE (takeScanResults (state, { table, rows, error, pending }));
}

TEST (LibraryScan, TwoRefreshesPublishOnlyTheSecondAndKeepTheReloadRequest)
{
    // Shared: a superseded job may still be loading after the test has returned.
    auto loads = std::make_shared<std::atomic<int>> (0);
    const ScanFunction scan = [] (const LibrarySettings& settings, const CancelCheck&)
    { return std::vector<LibraryRow> ((size_t)settings.categories.size()); };
    const MetadataLoader loader = [loads] (LibrarySettings settings)
    {
        ++*loads;
        settings.libraryId = "reloaded";
        return settings;
    };
    LibraryScanner scanner (scan, {}, loader);

    LibrarySettings settings;
    settings.categories = { "one" };
    scanner.refresh (settings, true);
    settings.categories = { "one", "two" };
    scanner.refresh (settings, false);
    EXPECT_TRUE (scanner.isMetadataReloadPending());

    std::vector<LibraryRow> rows;
    juce::String error;
    ASSERT_TRUE (waitForTakeOver (scanner, settings, rows, error));
    EXPECT_EQ (rows.size(), 2u);
    EXPECT_EQ (settings.libraryId, "reloaded");
    EXPECT_FALSE (scanner.isMetadataReloadPending());
    EXPECT_FALSE (scanner.isScanning());
    EXPECT_GE (loads->load(), 1);
}
