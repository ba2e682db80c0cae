#pragma once

#include "Model/InstrumentStructure.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace orvella::ui
{
/** Turns the round-robin lanes of one group or drum-note entry into a sequential (mode 1) or random (mode 2)
    family: lane i of n plays position i + 1, and a random lane the slice i/n .. (i + 1)/n, the last one
    ending at exactly 1. For a random family the entry's own regions, when it also has lanes, become a new
    first lane "RR1" labelled `firstLaneLabel`. Fewer than two lanes are left alone. True when a value
    changed (slices compared within 1e-6). */
bool setCopyListRoundRobinMode (std::vector<int>& ownRegions, std::vector<InstrumentStructure::RoundRobinCopy>& lanes,
                                int mode, const juce::String& firstLaneLabel);
} // namespace orvella::ui
