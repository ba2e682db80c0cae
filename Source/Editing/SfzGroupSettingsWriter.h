#pragma once

#include "Document/SfzDocument.h"
#include "Model/GroupRuntimeSettings.h"

namespace orvella::sfz
{
// Runtime settings written into a document's group and global sections. A group name is trimmed; a hidden
// group key selects the group section with its number, any other name the group labelled exactly so.

/** The named group's section, created when missing: before the first region carrying the label, else at the
    end. Nothing for an empty name or a hidden key whose group does not exist. Valid until the section list
    changes. */
SfzSection* findOrCreateGroupSection (SfzDocument& document, const juce::String& name);

/** Writes the settings into the group's section and cleans the group's regions of opcodes that would
    override them. False for an empty name, an empty document or a missing numbered group. */
bool writeGroupSettings (SfzDocument& document, const juce::String& name, const GroupRuntimeSettings& settings);

/** Applies a group transpose by moving the key opcodes of the group's regions by -transpose (limited to
    -24..24), keeping the lowest and highest key of every velocity layer where they were. */
void shiftGroupKeysForTranspose (SfzDocument& document, const juce::String& name, int transpose);

/** Every one-shot marking ("one_shot" or "oneshot" in trigger or loop_mode) becomes trigger=one_shot. */
void normaliseOneShotTrigger (SfzDocument& document);

/** The bend range as bend_up and bend_down cents in the first global section (added when missing), which
    loses its volume and pan. False for a document without sections. */
bool writeGlobalBendOpcodes (SfzDocument& document, const GroupRuntimeSettings& settings);

/** A file Orvella did not write: the bend range as bend_up and bend_down cents in its first global section
    (added ahead of its first header when missing); the rest of the file stays as it is. */
void writeStandardBendRange (SfzDocument& document, const GroupRuntimeSettings& settings);
} // namespace orvella::sfz
