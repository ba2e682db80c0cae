#pragma once

#include "Document/SfzGroupKeys.h"
#include "FX/FxState.h"
#include "Model/InstrumentStructure.h"
#include "Model/PlaybackInstrument.h"

#include <juce_core/juce_core.h>

#include <map>
#include <optional>
#include <vector>

namespace orvella
{
/** The prefix from which the portamento-time modulation opcodes are composed. */
constexpr const char* portamentoTimeOpcodePrefix = "kelvane_portamento_time_";

/** Old group number -> new group number. */
using GroupKeyRemap = std::map<int, int>;

/** Maps each old number of the new order to the number that now stands at its place; empty
    when the order holds a number below 1 or a repeat. */
std::optional<GroupKeyRemap> makeGroupKeyRemap (const std::vector<int>& newOrder);

/** The key renumbered through the map; anything else unchanged. */
juce::String remapGroupKey (const juce::String& key, const GroupKeyRemap& remap);

/** Per-group effect states under their remapped keys; when two land on one key, the state
    whose old key sorts first stays. */
std::map<juce::String, fx::FxState> remapGroupFxStateKeys (const std::map<juce::String, fx::FxState>& states,
                                                           const GroupKeyRemap& remap);
} // namespace orvella

namespace orvella::engine
{
/** The group numbers that feed a group entry (its id, member keys and the groups of its regions
    and round-robin copies), ascending, without repeats or numbers below 1. */
std::vector<int> collectGroupEntryIds (const InstrumentStructure::GroupEntry& entry,
                                       const std::vector<PlaybackRegion>& regions);

/** The same over the regions of a newly compiled instrument. */
std::vector<int> collectGroupEntryIds (const InstrumentStructure::GroupEntry& entry,
                                       const std::vector<CompiledRegion>& regions);
} // namespace orvella::engine
