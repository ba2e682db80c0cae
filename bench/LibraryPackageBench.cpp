#include "BenchRegistry.h"

#include "../tests/Library/SfzLibTestWriter.h"
#include "Library/LibraryFileAccess.h"

#include <chrono>

namespace
{
double secondsSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
}
} // namespace

// A package of 20,000 small entries: manifest parse on first use, then the per-call cost of entry
// questions (cache hit plus hash lookup) and of opening and reading one entry.
ORVELLA_BENCH (library_package)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("orvella-bench-package-" + juce::Uuid().toString());
    folder.createDirectory();
    const auto package = folder.getChildFile ("Bench.sfzlib");

    orvella::test::SfzLibTestWriter writer;
    const std::string sample (4096, 'x');

    for (int i = 0; i < 20000; ++i)
        writer.addEntry ("Samples/Group" + juce::String (i / 100) + "/s" + juce::String (i) + ".wav", sample.data(),
                         sample.size());

    writer.addInstrument ("Kit.sfz", "<region> sample=Samples/Group0/s0.wav");
    writer.writeTo (package);

    auto start = std::chrono::steady_clock::now();
    const auto archive = orvella::library::getCachedArchive (package);
    orvella::bench::report ("library_package_open_20000_entries", secondsSince (start) * 1000.0, "ms");

    constexpr int lookups = 20000;
    int found = 0;
    start = std::chrono::steady_clock::now();

    for (int i = 0; i < lookups; ++i)
        found += orvella::library::libraryFileExists (
                     package.getChildFile ("Samples/Group" + juce::String (i / 100) + "/s" + juce::String (i) + ".wav"))
                     ? 1
                     : 0;

    orvella::bench::report ("library_package_entry_exists", secondsSince (start) * 1.0e6 / lookups, "us");

    start = std::chrono::steady_clock::now();
    juce::int64 bytes = 0;

    for (int i = 0; i < 2000; ++i)
        if (auto stream = orvella::library::openLibraryFile (
                package.getChildFile ("Samples/Group3/s" + juce::String (300 + i % 100) + ".wav")))
        {
            juce::MemoryBlock block;
            bytes += (juce::int64)stream->readIntoMemoryBlock (block);
        }

    orvella::bench::report ("library_package_open_and_read_4k_entry", secondsSince (start) * 1.0e6 / 2000, "us");

    if (found != lookups || bytes != 2000 * 4096 || archive == nullptr)
        orvella::bench::report ("library_package_errors", 1, "count");

    folder.deleteRecursively();
}
