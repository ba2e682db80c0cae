#pragma once

#include "Model/InstrumentStructure.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace orvella
{
/** Round-robin modes of a lane. */
struct RoundRobinMode
{
    enum : int
    {
        Off = 0,
        Sequential = 1,
        Random = 2
    };
};

// A Tone round-robin family is the set of group entries sharing one non-empty familyName. Each
// finished member has no own regions and one copy; member k of n plays position k, the random slice
// (k - 1)/n .. k/n and is named "RR" + k. These change only the structure they are given; a false
// result means it was left untouched. A selection is a list of group ids.

/** Puts the entry's first copy at a lane and gives its regions' edit states that position. */
void setRoundRobinLane (InstrumentStructure& structure, InstrumentStructure::GroupEntry& entry, int position, int count,
                        int mode);

/** Makes the selected groups (and the families they belong to) one family in the mode. */
bool setRoundRobinMode (InstrumentStructure& structure, const std::vector<int>& selection, int mode);

/** Dissolves the families of the selected groups, members that are not selected included. */
bool clearRoundRobin (InstrumentStructure& structure, const std::vector<int>& selection);

/** After reading families from a document: drops unfinished members and renumbers each family. */
void normaliseRoundRobinFamilies (InstrumentStructure& structure);

/** Moves the member holding the region to the position, swapping with the member there. */
bool setRegionFamilyPosition (InstrumentStructure& structure, int regionIndex, int position);

/** True when the entry is a finished family member: one copy that holds regions, no own regions. */
bool isFinishedFamilyMember (const InstrumentStructure::GroupEntry& entry);
} // namespace orvella

namespace orvella::sfz
{
/** "RR" + position (at least 1), or for random lanes "RR " + low + "-" + high. */
juce::String roundRobinLabel (int mode, int position, double loRand, double hiRand);

/** A random bound clamped to 0..1 with at most 3 decimals and no trailing zeros. */
juce::String formatLabelBound (double value);
} // namespace orvella::sfz
