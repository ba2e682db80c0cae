#pragma once

#include "Editing/SfzDocumentBuilder.h"

namespace orvella::sfz
{
/** Texts Save and Save As report, shown to the user as they are. */
namespace SfzSaveMessages
{
inline constexpr const char* factoryReadOnlyExport =
    "Factory instruments are read-only. Choose a destination outside the .sfzlib archive.";
inline constexpr const char* factoryReadOnlySave =
    "Factory instruments are read-only. Use Save As to create your own SFZ file.";
} // namespace SfzSaveMessages

/** Save As and Export: builds the document to store, copies its samples beside the destination and writes it;
    on success the document becomes the written one with the destination as its path. Message thread, or any
    thread that owns the arguments. */
bool exportSfz (const juce::File& destination, SfzDocument& document, const engine::PlaybackInstrument* instrument,
                const engine::GroupPlaybackState* state, const fx::FxState& fxState, juce::String* error,
                const std::map<juce::String, fx::FxState>* groupFxStates,
                const InstrumentStructureWriter& writeStructure);

/** Save: the same over the instrument's own file, refusing factory files and temporary samples; sample paths
    are written relative to the file. */
bool saveSfz (const juce::File& target, SfzDocument& document, const engine::PlaybackInstrument* instrument,
              const engine::GroupPlaybackState* state, const fx::FxState& fxState, juce::String* error,
              const std::map<juce::String, fx::FxState>* groupFxStates,
              const InstrumentStructureWriter& writeStructure);
} // namespace orvella::sfz
