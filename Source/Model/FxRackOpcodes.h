#pragma once

#include "Document/SfzDocument.h"
#include "FX/EffectParameters.h"
#include "FX/FxState.h"
#include "Model/InstrumentStructure.h"

#include <map>

namespace orvella::sfz
{
// Effect racks stored as opcodes: the instrument's Send, Group and Master racks in the first
// <global> section, each group's Group rack in its <group> section. Slot s of a rack is
// "kelvane_send_fx", "kelvane_group_fx" or "kelvane_master_fx" followed by s + 1.

juce::String rackSlotOpcode (fx::RackType rack, int slot);
juce::String rackEnabledOpcode (fx::RackType rack, int slot);
juce::String rackAmountOpcode (fx::RackType rack, int slot);
juce::String rackParameterOpcode (fx::RackType rack, int slot, const fx::EffectParameterDescriptor& descriptor);

/** "reverb", "delay", "eq", "phaser", "chorus", "compressor", "amplifier"; "none" otherwise. */
juce::String effectTypeName (fx::EffectType type);

/** The type of a name (trimmed, any case); unknown names and "none" give none. */
fx::EffectType effectTypeFromName (const juce::String& name);

/** Writes the four slots of one rack; parameters of every other effect type are removed, so no
    value of an earlier effect is left behind. Send slots carry an amount, the others a switch. */
void writeRackOpcodes (SfzSection& section, fx::RackType rack, const fx::FxState& state);

/** Reads the four slots of one rack; each slot's parameters start from its type's defaults. */
void readRackOpcodes (const SfzSection& section, fx::RackType rack, fx::FxState& state);

/** The three racks of the first global section, over an empty state. */
fx::FxState readGlobalFxState (const SfzDocument& document);

/** Group racks by hidden group key (Tone) or by "note:" key (Drums). */
std::map<juce::String, fx::FxState> readGroupFxStates (const SfzDocument& document,
                                                       const InstrumentStructure& structure);

/** The three racks into the first global section, which is added at the start when missing. */
void writeGlobalFxOpcodes (SfzDocument& document, const fx::FxState& state);

/** The state's Group rack into a group section; empty slots are written as "none". */
void writeGroupFxOpcodes (SfzSection& group, const fx::FxState& state);

const SfzSection* findGlobalSection (const SfzDocument& document);
SfzSection* findGlobalSection (SfzDocument& document);

/** The first global section, or a new empty one inserted before every other section. */
SfzSection& findOrAddGlobalSection (SfzDocument& document);
} // namespace orvella::sfz
