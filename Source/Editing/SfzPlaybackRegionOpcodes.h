#pragma once

#include "Document/SfzDocument.h"
#include "Model/PlaybackInstrument.h"
#include "Model/RegionEditState.h"

#include <map>
#include <utility>

namespace orvella::sfz
{
/** Controller number (0..127) to its (low, high) range, ascending by controller. */
using ControllerConditionMap = std::map<int, std::pair<int, int>>;

/** The region's controller conditions, ordered and clamped (a later one per controller wins); with an edit
    state, the region's crossfade controller gives way to the edit state's controller range. */
ControllerConditionMap regionControllerConditions (const engine::PlaybackRegion& region, const RegionEditState* edit);

/** Fills a fresh region section from what the region plays and its edit state: sample, label, keys and
    velocities, trims, loop, round robin, controller conditions, crossfade, envelopes and filters.
    allConditions: write the conditions taken from the group too. shared: conditions its group section
    already carries. position and length: the round robin to write, negative for the region's own.
    crossfade: write the edit state's crossfade. */
void writePlaybackRegionOpcodes (SfzSection& section, const engine::PlaybackRegion& region, const RegionEditState* edit,
                                 bool allConditions, const ControllerConditionMap* shared, int position, int length,
                                 bool crossfade);
} // namespace orvella::sfz
