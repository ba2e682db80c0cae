#pragma once

#include "Document/SfzDocument.h"
#include "Model/CompiledInstrument.h"

#include <map>
#include <optional>

namespace orvella::sfz
{
using engine::CcRange;

/** Controller number -> range, ascending. */
using CcRangeMap = std::map<int, CcRange>;

/** The controller conditions in force for one region section. */
struct RegionCcRanges
{
    int regionIndex = 0;     // position among all region sections
    int lastController = -1; // controller of the region's own last "locc"/"hicc" opcode
    std::vector<CcRange> ranges;
};

struct RegionCcRangeTable
{
    std::vector<RegionCcRanges> regions; // one per region section, in document order
    bool anyCondition = false;
    bool multipleConditions = false;
};

/** True when the (lower-case) name is the prefix followed by a controller number 0..127. */
bool parseCcOpcodeNumber (const juce::String& name, const juce::String& prefix, int& controller);

/** Adds or updates ranges from the section's "locc"/"hicc" opcodes; unreadable values add nothing. */
void collectCcRanges (CcRangeMap& ranges, const SfzSection& section, bool fromGroup);

/** The section's CC trigger: the controller of its last "locc"/"hicc" opcode, low..high ordered. */
std::optional<CcRange> readCcRange (const SfzSection& section);

/** Replaces the section's CC trigger; a controller outside 0..127 only removes it. */
void writeCcRange (SfzSection& section, int controller, int low, int high);

/** Every region's effective controller conditions, inherited from global and group sections. */
RegionCcRangeTable collectRegionCcRanges (const SfzDocument& document);
} // namespace orvella::sfz
