#pragma once

#include "Model/InstrumentStructure.h"

#include <vector>

namespace orvella::ui
{
/** One row the groups panel creates: a group, or one round-robin copy listed under its group. */
struct GroupListEntry
{
    juce::String name;
    int key = 0;          // the group id; 0 for a layer (the panel gives it a fresh key)
    int parentIndex = -1; // for a layer, the index of its group's entry
    int level = 0;        // 0 group, 1 layer
    bool isLayer = false;
    int roundRobinMode = 0;
    int roundRobinPosition = 0;
};

/** The rows of a Tone structure: each group followed by its copies, ordered by their smallest region. A
    family group that is a single copy without regions of its own gives one row that carries the copy's
    slot. When the group has regions of its own and no copy plays first, the own regions get a row too. */
std::vector<GroupListEntry> buildGroupEntries (const InstrumentStructure& structure);

/** The copy's smallest region index; a copy without regions counts as the largest int. */
int smallestRegionIndex (const InstrumentStructure::RoundRobinCopy&);
/** Sequential mode at position 1 (an unset position counts as 1). */
bool isFirstRoundRobinCopy (const InstrumentStructure::RoundRobinCopy&);
/** The copy's own position, else its place in the sorted list from 1; one more when the group has own regions. */
int roundRobinPositionFor (const InstrumentStructure::RoundRobinCopy&, int sortedIndex, bool groupHasOwnRegions);
} // namespace orvella::ui
