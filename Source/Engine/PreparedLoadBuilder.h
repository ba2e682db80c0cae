#pragma once

#include "Engine/SampleStore.h"
#include "Model/PreparedSfzLoad.h"

#include <functional>
#include <memory>

namespace orvella::engine
{
/** A read SFZ document and how to turn it into a load. */
struct LoadRecipe
{
    sfz::SfzDocument document;
    InstrumentPlaybackMode mode = InstrumentPlaybackMode::Tone;
    bool useModeDefaults = false;
    juce::String readWarnings;  // the reader's, put before the compile's own
    bool structureWarnings = true;
    juce::File extraSampleFolder; // where the user located missing samples, or none
    std::shared_ptr<const PlaybackInstrument> previous; // whose samples may be reused
};

/** Steps a caller follows; each may be empty. */
struct LoadBuildHooks
{
    /** After the compile; false ends the build without an error. */
    std::function<bool (const CompiledInstrument&)> compiled;
    LoadProgressFunction sampleProgress;
    /** After the samples, before the settings are read. */
    std::function<void (const PlaybackInstrument&)> samplesLoaded;
};

struct BuiltLoad
{
    std::shared_ptr<PreparedSfzLoad> load; // null on failure or when the compile hook ended the build
    juce::String error;
    juce::String compileWarnings, sampleWarnings;
};

/** The one way a document becomes a PreparedSfzLoad: compile, samples, racks and runtime settings. The
    engine's load on demand and the host's program pass both take it, so that a program prepared ahead keys
    and sets its groups as the same program loaded when asked for. Runs on the calling thread. */
BuiltLoad buildPreparedLoad (LoadRecipe recipe, SampleStore& store, const LoadBuildHooks& hooks);

/** The runtime settings of every group (Tone) or note (Drums) of an instrument, read from its document. */
std::shared_ptr<GroupPlaybackState> buildGroupPlaybackState (const sfz::SfzDocument& document,
                                                             const PlaybackInstrument& instrument,
                                                             InstrumentPlaybackMode mode, bool applyModeDefaults);
} // namespace orvella::engine
