#pragma once

#include "Document/SfzDocument.h"
#include "FX/FxState.h"
#include "Model/GroupPlaybackState.h"
#include "Model/InstrumentStructure.h"
#include "Model/PlaybackInstrument.h"

#include <functional>
#include <map>
#include <vector>

namespace orvella::sfz
{
/** Rewrites a document's groups and round-robin opcodes from an instrument structure (document, structure,
    force); the save builder passes the structure with force off. */
using InstrumentStructureWriter = std::function<bool (SfzDocument&, const InstrumentStructure&, bool)>;

/** The writer every save passes: the structure's group order and round-robin families go back into the
    document. An empty writer leaves the document's groups as they are, so round-robin lanes made in the
    editor would be lost. */
bool writeStructureForSave (SfzDocument& document, const InstrumentStructure& structure, bool force);

/** The key a Tone group record's settings are written under: the hidden key of the matching named group
    entry's position, else the trimmed name. */
juce::String groupKeyForSave (const InstrumentStructure& structure, const juce::String& name);

/** The document that represents the instrument as it plays and is edited: rebuilt from the playback
    instrument when it has regions, then the runtime settings, crossfades between neighbouring tonal groups,
    the structure, the effect racks and the one-shot and release-envelope normalisations on top.
    title gets the mode comment; regionOrder the playback region behind each region section. Reads nothing
    but its arguments, so any thread owning them may call it. Always true. */
bool buildDocumentForSave (const SfzDocument& source, const engine::PlaybackInstrument* instrument,
                           const engine::GroupPlaybackState* state, const fx::FxState& fxState, SfzDocument& target,
                           juce::String& title, std::vector<int>& regionOrder,
                           const std::map<juce::String, fx::FxState>* groupFxStates,
                           const InstrumentStructureWriter& writeStructure);
} // namespace orvella::sfz
