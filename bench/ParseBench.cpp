#include "BenchRegistry.h"

#include "Document/SfzReader.h"
#include "Document/SfzWriter.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <chrono>

namespace
{
// A large multi-sampled instrument: 200 groups of 100 regions, with the blanks, comments and note names that
// real files have.
juce::String makeInstrument (int numRegions)
{
    juce::MemoryOutputStream out;
    out << "// Orvella: Tone\n\n<control>\ndefault_path=Samples/\n\n<global> volume=-3 ampeg_release=0.4\n";

    for (int i = 0; i < numRegions; ++i)
    {
        if (i % 100 == 0)
            out << "\n<group> group_label=Layer " << (i / 100) << " lovel=1 hivel=127 ; velocity layer\n"
                << "amp_velcurve_64=0.5 kelvane_rr_family=\"Family " << (i / 100) % 4 << "\"\n";

        const int key = 21 + i % 88;
        out << "<region> sample=Piano/Note " << juce::String (key).paddedLeft ('0', 3) << " v" << (i / 88) % 16
            << ".wav lokey=" << key << " hikey=" << key << " pitch_keycenter=" << key << "\r\n"
            << "  offset=" << (i * 37) % 4096 << " tune=" << (i % 7) - 3 << " // round " << i % 4 << "\r\n";
    }

    return out.toString();
}

// Best of several runs; each result is destroyed after its run has been timed.
template <typename Fn> double bestSeconds (int runs, Fn&& fn)
{
    double best = 1.0e9;

    for (int i = 0; i < runs; ++i)
    {
        const auto start = std::chrono::steady_clock::now();
        auto result = fn();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        best = std::min (best, elapsed.count());
        juce::ignoreUnused (result);
    }

    return best;
}
} // namespace

ORVELLA_BENCH (parse)
{
    using namespace orvella::sfz;

    const auto text = makeInstrument (20000);
    const auto textBytes = (double)text.getNumBytesAsUTF8();

    const auto parseSeconds = bestSeconds (25, [&] { return parseSfzText (text, "/bench/Piano.sfz"); });
    const auto result = parseSfzText (text, "/bench/Piano.sfz");

    if (result.error.isNotEmpty() || result.document.sections.size() != 20000 + 200 + 2)
    {
        std::cerr << "parse produced an unexpected document\n";
        return;
    }

    const auto writeSeconds = bestSeconds (25, [&] { return serialiseSfz (result.document, "Orvella: Tone"); });
    const auto writtenBytes = (double)serialiseSfz (result.document, "Orvella: Tone").getNumBytesAsUTF8();

    orvella::bench::report ("parse", std::round (textBytes / parseSeconds / 1.0e5) / 10.0, "MB/s");
    orvella::bench::report ("write", std::round (writtenBytes / writeSeconds / 1.0e5) / 10.0, "MB/s");
}
