#pragma once

#include "Document/SfzDocument.h"
#include "Model/GroupPlaybackState.h"

#include <vector>

namespace orvella::sfz
{
/** The first other named group on the same controller whose range ends just below (lower) or starts
    just above (upper) the group's range; -1 when none. */
int findLowerNeighbour (const std::vector<engine::GroupSettingsEntry>& groups, size_t index);
int findUpperNeighbour (const std::vector<engine::GroupSettingsEntry>& groups, size_t index);

/** A group's section for a crossfade: by number for a hidden group key, else the first group
    section whose trimmed label equals the trimmed name ignoring case. */
SfzSection* findCrossfadeGroupSection (SfzDocument& document, const juce::String& name);

/** Gives every controller-switched group its fade-in and fade-out zones: explicit ones, or zones
    around the boundaries with its neighbours; a crossfaded group loses its hard CC trigger range.
    The entries are named by the key of their group section (hidden key or label). */
void writeGroupCrossfades (SfzDocument& document, const std::vector<engine::GroupSettingsEntry>& groups);

/** The same for the group entries of a Tone state; nothing in Drums mode. */
void writeGroupCrossfades (SfzDocument& document, const engine::GroupPlaybackState& state);
} // namespace orvella::sfz
