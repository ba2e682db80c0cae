#pragma once

#include "Document/SfzDocument.h"
#include "Editing/SfzPlaybackRegionOpcodes.h"
#include "Model/GroupPlaybackState.h"
#include "Model/PlaybackInstrument.h"

#include <vector>

namespace orvella::sfz
{
/** The edit state of every region index (the first one the structure lists for it), found in one pass:
    instruments of thousands of regions ask for each of them. */
class RegionEditStateIndex
{
public:
    RegionEditStateIndex (const InstrumentStructure& structure, size_t regionCount);
    const RegionEditState* find (int regionIndex) const;

private:
    std::vector<const RegionEditState*> states;
};

/** The controller conditions all regions of a drum layer share. */
ControllerConditionMap commonLayerControllerConditions (const engine::PlaybackInstrument& instrument,
                                                        const InstrumentStructure::LayerEntry& layer);

/** Replaces the target's sections by the instrument as it plays: a global section, then per Tone group or per
    drum layer a group section with its regions, then the regions no group or layer took. regionOrder gets,
    for each region section written, the index of its playback region; every region is written once. */
void rebuildDocumentFromInstrument (SfzDocument& target, const SfzDocument& source,
                                    const engine::PlaybackInstrument& instrument,
                                    const engine::GroupPlaybackState* state, std::vector<int>& regionOrder);
} // namespace orvella::sfz
