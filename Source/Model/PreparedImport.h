#pragma once

#include "Document/SfzDocument.h"
#include "Model/GroupPlaybackState.h"
#include "Model/GroupRuntimeSettings.h"
#include "Model/PlaybackInstrument.h"

#include <memory>

namespace orvella::engine
{
/** An import made ready on the job's thread, to be installed on the message thread: the engine then
    takes `document`, sets useModeDefaults, resets its effect state, takes `globalSettings`, publishes
    `instrument` and then `groupState`, and has the audio thread stop its voices quickly. */
struct PreparedImport
{
    bool success = false;
    juce::String name; // set once the conversion succeeded, even when a later step fails
    juce::String error;
    juce::String warnings;

    InstrumentPlaybackMode mode = InstrumentPlaybackMode::Tone;
    sfz::SfzDocument document; // the cleaned sample map
    std::shared_ptr<const PlaybackInstrument> instrument;
    std::shared_ptr<const GroupPlaybackState> groupState;
    GroupRuntimeSettings globalSettings;
    bool useModeDefaults = true;
};

namespace import_texts
{
inline const juce::String ready = "Ready";
} // namespace import_texts
} // namespace orvella::engine
