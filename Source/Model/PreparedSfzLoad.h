#pragma once

#include "Document/SfzDocument.h"
#include "FX/FxState.h"
#include "Model/GroupPlaybackState.h"
#include "Model/LoadProgress.h"
#include "Model/PlaybackInstrument.h"
#include "Model/PlaybackSnapshot.h"

#include <map>
#include <memory>

namespace orvella::engine
{
/** Everything needed to switch to a newly loaded instrument, prepared on a job thread (or the
    message thread for a state restore). Activation moves the document and the snapshots out,
    so a load is activated at most once; the prepared-program cache hands out copies. */
struct PreparedSfzLoad
{
    PreparedSfzLoad() { fxState.reset(); }

    sfz::SfzDocument document;
    std::shared_ptr<PlaybackInstrument> instrument;
    std::shared_ptr<GroupPlaybackState> groupState;
    /** The two with their note-on tables, built when the load is parked for the audio thread. */
    std::shared_ptr<const PlaybackSnapshot> playback;
    fx::FxState fxState; // racks of the document's global section
    /** Group racks by group label, hidden group key or "note:" + note number. */
    std::map<juce::String, fx::FxState> groupFxStates;
    /** Settings read from the document start from the user's mode defaults. */
    bool useModeDefaults = true;
};
} // namespace orvella::engine
