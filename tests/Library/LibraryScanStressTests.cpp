#include <gtest/gtest.h>

#include "Document/SfzInstrumentCounts.h"
#include "Library/LibraryScan.h"
#include "LibraryTestFolder.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace orvella::library_scan;

namespace
{
/** Holds scans until released. */
struct Latch
{
    void release()
    {
        const std::lock_guard lock (mutex);
        open = true;
        changed.notify_all();
    }

    void wait()
    {
        std::unique_lock lock (mutex);
        changed.wait (lock, [this] { return open; });
    }

    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
};

template <typename Condition> bool waitUntil (Condition condition)
{
    for (int i = 0; i < 4000; ++i)
    {
        if (condition())
            return true;

        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }

    return false;
}
} // namespace

// The first scan waits on the latch while a second one runs and publishes; once released, the first
// sees that it is cancelled and publishes nothing, so the take-over gives the second scan's rows.
TEST (LibraryScanStress, SupersededScanStopsAndTheNewestIsTakenOver)
{
    auto latch = std::make_shared<Latch>();
    std::atomic<int> started{ 0 }, cancelledSeen{ 0 }, finished{ 0 };

    const ScanFunction scan =
        [=, &started, &cancelledSeen, &finished] (const LibrarySettings& settings, const CancelCheck& isCancelled)
    {
        ++started;
        std::vector<LibraryRow> rows ((size_t)settings.categories.size());

        if (settings.categories.size() == 1)
        {
            latch->wait();

            if (isCancelled())
                ++cancelledSeen;
        }

        ++finished;
        return rows;
    };

    LibraryScanner scanner (scan);
    LibrarySettings settings;
    settings.categories = { "first" };
    scanner.refresh (settings, false);
    ASSERT_TRUE (waitUntil ([&] { return started.load() == 1; }));

    settings.categories = { "a", "b", "c" };
    scanner.refresh (settings, false);

    std::vector<LibraryRow> rows;
    juce::String error;
    LibrarySettings table;
    ASSERT_TRUE (waitUntil ([&] { return scanner.takeResults (table, rows, error); }));
    EXPECT_EQ (rows.size(), 3u);

    latch->release();
    ASSERT_TRUE (waitUntil ([&] { return finished.load() == 2; }));
    EXPECT_EQ (cancelledSeen.load(), 1);
    std::this_thread::sleep_for (std::chrono::milliseconds (10));
    EXPECT_FALSE (scanner.takeResults (table, rows, error)) << "the superseded scan published";
}

// Many refreshes in a row while the table takes results over on this thread.
TEST (LibraryScanStress, RapidRefreshesTakeOverTheLastOne)
{
    const ScanFunction scan = [] (const LibrarySettings& settings, const CancelCheck& isCancelled)
    {
        std::vector<LibraryRow> rows;

        for (int i = 0; i < settings.categories.size(); ++i)
        {
            if (isCancelled())
                return std::vector<LibraryRow>();

            rows.emplace_back().name = settings.categories[i];
        }

        return rows;
    };

    LibraryScanner scanner (scan);
    LibrarySettings settings;
    std::vector<LibraryRow> rows;
    juce::String error;

    for (int i = 1; i <= 200; ++i)
    {
        settings.categories.add (juce::String (i));
        scanner.refresh (settings, false);

        if (i % 7 == 0)
            scanner.takeResults (settings, rows, error);
    }

    ASSERT_TRUE (waitUntil ([&] { return scanner.takeResults (settings, rows, error); }));
    ASSERT_EQ (rows.size(), 200u);
    EXPECT_EQ (rows.back().name, "200");
}

// The browser goes away while its scan waits: the job still finishes against its own reference to the
// state and publishes into nothing the browser owns.
TEST (LibraryScanStress, DeletingTheScannerMidScanIsSafe)
{
    auto latch = std::make_shared<Latch>();
    auto finished = std::make_shared<std::atomic<bool>> (false);
    auto sawCancel = std::make_shared<std::atomic<bool>> (false);
    auto started = std::make_shared<std::atomic<bool>> (false);
    std::weak_ptr<LibraryScanState> weakState;

    {
        const ScanFunction scan =
            [latch, finished, sawCancel, started] (const LibrarySettings&, const CancelCheck& isCancelled)
        {
            *started = true;
            latch->wait();
            *sawCancel = isCancelled();
            *finished = true;
            return std::vector<LibraryRow> (5);
        };

        auto scanner = std::make_unique<LibraryScanner> (scan);
        scanner->refresh ({}, false);
        weakState = scanner->getState();
        // A job that has not begun when the scanner goes stops without scanning; this one is inside.
        ASSERT_TRUE (waitUntil ([&] { return started->load(); }));
        scanner.reset();
    }

    EXPECT_FALSE (weakState.expired()) << "the job keeps the state alive";
    latch->release();
    ASSERT_TRUE (waitUntil ([&] { return finished->load(); }));
    EXPECT_TRUE (sawCancel->load());
    EXPECT_TRUE (waitUntil ([&] { return weakState.expired(); }));
}

// A real library read on the scan's threads: the instruments share samples and some name missing
// ones; every row must hold what counting its file alone gives, and a scan superseded halfway
// through returns nothing.
TEST (LibraryScanStress, ParallelCountsMatchCountingEachFileAlone)
{
    orvella::test::LibraryTestFolder folder;
    const juce::MemoryBlock sampleBytes (512, true);

    for (int i = 0; i < 40; ++i)
        folder.writeBytes ("Samples/s" + juce::String (i) + ".wav", sampleBytes);

    for (int i = 0; i < 160; ++i)
    {
        juce::String text (i % 3 == 0 ? "// Orvella: Drums\n" : "");

        for (int r = 0; r < 12; ++r)
            text << "<region> key=" << r << " sample=../Samples/"
                 << (r == 11 ? "Missing" + juce::String (i) : "S" + juce::String ((i + r) % 40)) << ".wav\n";

        folder.writeText ("Set" + juce::String (i % 9) + "/I" + juce::String (i) + ".sfz", text);
    }

    LibrarySettings settings;
    settings.path = folder.root;
    const InstrumentCounter counter = [] (const juce::File& file, const CancelCheck& isCancelled)
    { return orvella::sfz::countInstrumentFile (file, isCancelled); };

    const auto rows = scanLibrary (settings, true, {}, counter);
    ASSERT_EQ (rows.size(), 160u);

    for (const auto& row : rows)
    {
        const auto alone = orvella::sfz::countInstrumentFile (juce::File (row.path), {});
        EXPECT_EQ (row.regions, alone.regions) << row.path;
        EXPECT_EQ (row.samples, alone.samples) << row.path;
        EXPECT_DOUBLE_EQ (row.sizeMb, alone.sizeMb) << row.path;
        EXPECT_EQ (row.type, alone.type) << row.path;
        EXPECT_EQ (row.type, row.name.substring (1).getIntValue() % 3 == 0 ? "Drums" : "") << row.path;
        EXPECT_EQ (row.regions, 12);
        EXPECT_EQ (row.samples, 11) << "the case of the sample names differs from the files'";
    }

    // Superseded while one read is held: the scan returns nothing without waiting for that read, which
    // ends on its own thread once let go. The reads own what they touch, as they may outlive the scan.
    struct Held
    {
        std::atomic<int> counted{ 0 };
        std::atomic<bool> cancel{ false }, ended{ false };
        Latch latch;
    };
    const auto held = std::make_shared<Held>();
    const InstrumentCounter holdingCounter = [held] (const juce::File& file, const CancelCheck& isCancelled)
    {
        if (++held->counted != 20)
            return orvella::sfz::countInstrumentFile (file, isCancelled);

        held->cancel = true;
        held->latch.wait();
        const auto counts = orvella::sfz::countInstrumentFile (file, isCancelled);
        held->ended = true;
        return counts;
    };
    std::atomic<bool> returned{ false };
    std::vector<LibraryRow> cancelledRows (1);
    std::thread scan (
        [&]
        {
            cancelledRows = scanLibrary (settings, true, [held] { return held->cancel.load(); }, holdingCounter);
            returned = true;
        });
    const auto returnedWhileHeld = waitUntil ([&returned] { return returned.load(); });
    held->latch.release();
    scan.join();
    EXPECT_TRUE (returnedWhileHeld) << "the cancelled scan waited for a read under way";
    EXPECT_TRUE (cancelledRows.empty());
    EXPECT_TRUE (waitUntil ([held] { return held->ended.load(); })) << "the held read did not end";
}
