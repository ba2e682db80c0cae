#include "BenchRegistry.h"

#include "../tests/Library/SfzLibTestWriter.h"
#include "Document/SfzInstrumentCounts.h"
#include "Library/LibraryScan.h"
#include "UI/LibraryBrowser/LibraryBrowserRows.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace
{
using namespace orvella::library_scan;

double millisecondsSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
}

// 100 regions over 50 sample names, 5 of which do not exist.
juce::String makeInstrumentText (int number)
{
    juce::String text ("// Orvella: Tone\n<group> lokey=0 hikey=127\n");

    for (int region = 0; region < 100; ++region)
    {
        const auto sample = region % 50;
        const auto name = sample < 45 ? "../../Samples/s" + juce::String ((number * 7 + sample) % 500) + ".wav"
                                      : "missing" + juce::String (sample) + ".wav";
        text << "<region> key=" << region << " sample=" << name << "\n";
    }

    return text;
}

juce::File makeLibrary (const juce::File& root, int instruments)
{
    root.getChildFile ("Samples").createDirectory();
    const juce::MemoryBlock sampleBytes (1024, true);

    for (int i = 0; i < 500; ++i)
        root.getChildFile ("Samples/s" + juce::String (i) + ".wav").replaceWithData (sampleBytes.getData(), 1024);

    for (int i = 0; i < instruments; ++i)
    {
        const auto file = root.getChildFile ("Bank" + juce::String (i / 500) + "/Set" + juce::String ((i / 50) % 10) +
                                             "/Patch" + juce::String (i) + ".sfz");
        file.getParentDirectory().createDirectory();
        file.replaceWithText (makeInstrumentText (i));
    }

    return root;
}

const InstrumentCounter counter = [] (const juce::File& file, const CancelCheck& isCancelled)
{ return orvella::sfz::countInstrumentFile (file, isCancelled); };

double timeScan (const LibrarySettings& settings, bool readContents, size_t& rows)
{
    const auto start = std::chrono::steady_clock::now();
    rows = scanLibrary (settings, readContents, {}, counter).size();
    return millisecondsSince (start);
}
} // namespace

// Full scans (warm file cache) of generated libraries, the quick listing, a 2,000-instrument package,
// how soon a superseded scan stops, and the take-over plus filtering of 5,000 rows.
ORVELLA_BENCH (library_scan)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("orvella-bench-library-scan-" + juce::Uuid().toString());

    for (const int instruments : { 1000, 5000 })
    {
        LibrarySettings settings;
        settings.path = makeLibrary (folder.getChildFile ("L" + juce::String (instruments)), instruments);
        size_t rows = 0;
        timeScan (settings, true, rows); // warms the file cache
        const auto full = timeScan (settings, true, rows);
        orvella::bench::report ("library_scan_full_" + std::to_string (instruments), full, "ms");
        const auto quick = timeScan (settings, false, rows);
        orvella::bench::report ("library_scan_quick_" + std::to_string (instruments), quick, "ms");

        if (rows != (size_t)instruments)
            std::cout << "unexpected row count " << rows << std::endl;

        if (instruments != 5000)
            continue;

        // A superseded scan: cancelled a while after it started, it must return soon after (the
        // median of five). Reads under way may outlive the scan, so the cancel flag is their own.
        std::vector<double> stops;

        for (int round = 0; round < 5; ++round)
        {
            auto cancel = std::make_shared<std::atomic<bool>> (false);
            std::atomic<double> stoppedAfter{ 0.0 };
            std::chrono::steady_clock::time_point cancelledAt;
            std::thread scan (
                [&]
                {
                    scanLibrary (
                        settings, true, [cancel] { return cancel->load(); }, counter);
                    stoppedAfter = millisecondsSince (cancelledAt);
                });
            std::this_thread::sleep_for (std::chrono::milliseconds (300));
            cancelledAt = std::chrono::steady_clock::now();
            *cancel = true;
            scan.join();
            stops.push_back (stoppedAfter.load());
        }

        std::sort (stops.begin(), stops.end());
        orvella::bench::report ("library_scan_superseded_stop", stops[stops.size() / 2], "ms");

        // Take-over and filtering of the rows on the message thread.
        auto scannedRows = scanLibrary (settings, false, {});
        LibraryScanState state;
        state.generation = 1;
        state.completedGeneration = 1;
        state.rows = std::move (scannedRows);
        std::vector<LibraryRow> tableRows;
        juce::String error;
        bool pending = false;
        const auto start = std::chrono::steady_clock::now();
        takeScanResults (state, { settings, tableRows, error, pending });
        orvella::ui::LibraryRowFilter filter;
        filter.searchText = "patch1";
        orvella::ui::LibrarySortState sort;
        sort.click ((int)orvella::ui::LibraryColumnId::patchName);
        const auto visible = orvella::ui::filterAndSortRows (tableRows, filter, sort);
        orvella::bench::report ("library_scan_take_over_filter_5000", millisecondsSince (start), "ms");
        juce::ignoreUnused (visible);
    }

    orvella::test::SfzLibTestWriter writer;

    for (int i = 0; i < 2000; ++i)
    {
        const auto path = "Bank" + juce::String (i / 100) + "/Patch" + juce::String (i) + ".sfz";
        writer.addTextEntry (path, makeInstrumentText (i));
        writer.addPatch (path, "Bank" + juce::String (i / 100), "Tone", 100, 45, 0.04);
    }

    LibrarySettings packageSettings;
    packageSettings.path = folder.getChildFile ("Pack.sfzlib");
    writer.writeTo (packageSettings.path);
    size_t rows = 0;
    timeScan (packageSettings, true, rows); // opens the package into the archive cache
    orvella::bench::report ("library_scan_package_2000", timeScan (packageSettings, true, rows), "ms");

    if (rows != 2000)
        std::cout << "unexpected package row count " << rows << std::endl;

    folder.deleteRecursively();
}
