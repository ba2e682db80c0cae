#include "BenchRegistry.h"

#include "Editing/SfzDocumentBuilder.h"
#include "Editing/SfzRegionEdits.h"
#include "Editing/SfzSampleExport.h"

#include <juce_core/juce_core.h>

#include <chrono>

using namespace orvella;

namespace
{
template <typename Fn> double bestMilliseconds (int runs, Fn&& fn)
{
    double best = 1.0e9;

    for (int i = 0; i < runs; ++i)
    {
        const auto start = std::chrono::steady_clock::now();
        fn();
        const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
        best = std::min (best, elapsed.count());
    }

    return best;
}

// 50 Tone groups of 100 regions, each with an edit state and a controller condition.
engine::PlaybackInstrument makeInstrument (int numRegions)
{
    engine::PlaybackInstrument instrument;

    for (int i = 0; i < numRegions; ++i)
    {
        engine::PlaybackRegion region;
        region.sampleText = "Samples/Note " + juce::String (i) + ".wav";
        region.keyLow = region.keyHigh = region.keyCenter = 21 + i % 88;
        region.loopEnabled = true;
        region.loopEnd = 44100;
        region.ccRanges = { { 1, 0, 63, true } };
        instrument.regions.push_back (region);

        if (i % 100 == 0)
        {
            InstrumentStructure::GroupEntry group;
            group.name = "Layer " + juce::String (i / 100);
            group.groupId = i / 100 + 1;
            instrument.structure.groups.push_back (group);
        }

        instrument.structure.groups.back().regions.push_back (i);

        RegionEditState edit;
        edit.regionIndex = numRegions - 1 - i; // listed in reverse, as a search would find them last
        edit.name = "Region " + juce::String (edit.regionIndex);
        instrument.structure.regions.push_back (edit);
    }

    return instrument;
}
} // namespace

ORVELLA_BENCH (save_document)
{
    const int numRegions = 5000;
    const auto instrument = makeInstrument (numRegions);
    engine::GroupPlaybackState state;

    for (const auto& group : instrument.structure.groups)
        state.groups.push_back ({ group.name, {}, true });

    sfz::SfzDocument document;
    juce::String title;
    std::vector<int> regionOrder;

    const auto buildMs = bestMilliseconds (
        5, [&] { sfz::buildDocumentForSave ({}, &instrument, &state, {}, document, title, regionOrder, nullptr, {}); });
    orvella::bench::report ("save_document_build_5000_regions", buildMs, "ms");

    std::vector<RegionEditState> edits;

    for (int i = 0; i < numRegions; ++i)
    {
        RegionEditState edit;
        edit.regionIndex = i;
        edit.volume = -3.0;
        edit.name = "Edited";
        edits.push_back (edit);
    }

    const auto editMs = bestMilliseconds (5,
                                          [&]
                                          {
                                              auto copy = document;
                                              sfz::applyRegionEditStates (copy, edits);
                                          });
    orvella::bench::report ("save_document_region_edits_5000", editMs, "ms");

    const auto pathsMs = bestMilliseconds (5,
                                           [&]
                                           {
                                               auto copy = document;
                                               sfz::applyRegionSamplePaths (copy, &instrument, regionOrder);
                                           });
    orvella::bench::report ("save_document_sample_paths_5000", pathsMs, "ms");
}
