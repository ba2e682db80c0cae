#pragma once

#include "Document/SfzDocument.h"
#include "Document/SfzRegionOpcodeContext.h"
#include "Model/RegionEditState.h"

#include <vector>

namespace orvella::sfz
{
// Region table edits written back into a document. A record's regionIndex counts every <region> section;
// the engine's compiled region indices skip regions without a sample, so callers holding compiled indices
// pass the compiled-index-to-section map (CompiledInstrument::regionSections) to translate them.

/** The trims every region edit is held to. */
namespace RegionTrimRanges
{
const NumericOpcodeRange& volume(); // -96..24 dB
const NumericOpcodeRange& pan();    // -100..100
const NumericOpcodeRange& tune();   // -1200..1200 cents
} // namespace RegionTrimRanges

/** The record the document currently implies for the region: effective ranges, its own trims. */
RegionEditState readRegionEditState (const RegionOpcodeContext& context);

/** Writes what differs between the record and the document into the region's section (the label always).
    False for an empty document or a record naming no region section. */
bool applyRegionEditState (SfzDocument& document, const RegionEditState& state);

/** The same for a record indexed by compiled region: entry i of the map is the section index of compiled
    region i. An index outside the map is refused. */
bool applyRegionEditState (SfzDocument& document, const RegionEditState& state, const std::vector<int>& regionSections);

/** Applies the records in order and stops at the first refusal (earlier records stay applied). */
bool applyRegionEditStates (SfzDocument& document, const std::vector<RegionEditState>& states);
bool applyRegionEditStates (SfzDocument& document, const std::vector<RegionEditState>& states,
                            const std::vector<int>& regionSections);

/** Sets the trimmed path as the sample of the region section with that number. */
bool setRegionSample (SfzDocument& document, int regionNumber, const juce::String& path);

/** The same for a compiled region number, translated through the compiled-index-to-section map. */
bool setRegionSample (SfzDocument& document, int regionNumber, const juce::String& path,
                      const std::vector<int>& regionSections);
} // namespace orvella::sfz
