#pragma once

#include "Editing/SfzDocumentBuilder.h"

namespace orvella::sfz
{
/** How the sample opcodes of a saved file name their files. */
enum class StandardSamplePaths
{
    save,         // kept where they still reach their file from the destination, else named from there
    exportCopies, // the samples copied beside the destination, as an export does
    state         // kept where they still reach their file from the document's own path, else absolute
};

/** The instrument as it is now, as a save of a file Orvella did not write needs it. */
struct StandardSaveInput
{
    const SfzDocument& document;                 // the engine's: the file's opcodes with the edits made on them
    const engine::PlaybackInstrument& instrument; // compiled from that document
    const std::vector<int>& regionSections;       // per playback region, the ordinal of its region section
    const engine::GroupPlaybackState* state;      // as it plays now
    const engine::GroupPlaybackState* readState;  // as the document gives it, with nothing the editor set
    const fx::FxState& fxState;
    const std::map<juce::String, fx::FxState>* groupFxStates;
    const InstrumentStructureWriter& writeStructure;
};

/** The text a file Orvella did not write is saved as: its own text, with only what the user changed written
    anew. The engine's document already holds the edits of regions and structure; the settings the editor
    holds for groups, drum notes, the whole instrument and the racks are laid over it as the opcodes they
    change, each region keeping what it played, and the samples named as `paths` asks. Everything else
    (opcodes Orvella does not play, headers, comments, defines, includes, the resolution of each value)
    stays as the file has it. Fails with the sample export's message; false with no message when the
    changes cannot be laid over the file's opcodes, for the caller to save the rebuilt document instead. */
bool writeStandardSaveText (const StandardSaveInput& input, const juce::File& destination, StandardSamplePaths paths,
                            juce::String& text, juce::String* error);
} // namespace orvella::sfz
