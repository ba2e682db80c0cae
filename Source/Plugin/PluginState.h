#pragma once

#include "FX/FxState.h"
#include "Model/InstrumentPlaybackMode.h"

#include <juce_core/juce_core.h>

#include <map>

namespace orvella
{
/** The content of a plug-in state as the host stores it in its project: the instrument (path and
    SFZ text), the playback mode, the output trim and the effect racks. A plain value; any thread. */
struct PluginStateData
{
    static constexpr const char* rootTag = "OrvellaPluginState";
    static constexpr const char* documentTag = "SfzDocument";
    static constexpr const char* veldraFactoryScheme = "veldra-factory://";

    bool valid = false; // false when the block is not a readable "OrvellaPluginState"
    juce::String sfzPath;
    juce::String documentText;
    bool veldraSamplePaths = false; // the text's sample paths are stored paths still to be resolved
    InstrumentPlaybackMode playbackMode = InstrumentPlaybackMode::Tone;
    float outputTrimVolumeDb = 0.0f; // -96..6
    float outputTrimPan = 0.0f;      // -100..100
    bool hasFxStates = false;        // states written before racks were stored carry none
    fx::FxState rackStates{};
    std::map<juce::String, fx::FxState> groupFxStates;
};

/** Reads a state in JUCE's binary XML form. Anything malformed, truncated or of another root gives
    a record whose valid flag is false; values out of range are clamped, non-finite ones dropped.
    A "veldra-factory://" path resolves below the folder of the settings file, and one that would
    leave that folder reads as empty. */
PluginStateData readPluginState (const void* data, size_t sizeInBytes);

/** The state as binary XML; the valid flag is not stored. */
juce::MemoryBlock writePluginState (const PluginStateData& state);

/** The XML form behind both. */
std::unique_ptr<juce::XmlElement> pluginStateToXml (const PluginStateData& state);
PluginStateData pluginStateFromXml (const juce::XmlElement& root);

/** A stored instrument path: "veldra-factory://" followed by a relative path becomes a file below
    the folder, empty when it would leave it; any other text is returned as it is. */
juce::String resolveVeldraFactoryPath (const juce::String& storedPath, const juce::File& folder);
} // namespace orvella
