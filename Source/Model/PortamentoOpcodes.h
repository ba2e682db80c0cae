#pragma once

#include "Model/ModulationOpcodes.h"

namespace orvella::sfz
{
/** A depth as percent: clamped to -1..1, times 100, three decimals without trailing zeros. */
juce::String formatModulationPercent (double depth);

/** Adds one route {source, portamento time} read from one opcode of the family. */
void addPortamentoTimeRoute (const SfzSection& section, const juce::String& name, ModulationMatrix& pitchMatrix,
                             ModulationSource source);

/** Adds a route for each LFO and controller opcode of the family. */
void readPortamentoTimeRoutes (const SfzSection& section, ModulationMatrix& pitchMatrix);

/** One opcode per pitch-matrix route to portamento time. */
void writePortamentoTimeRoutes (SfzSection& section, const ModulationMatrix& pitchMatrix);

void removePortamentoTimeModulationOpcodes (SfzSection& section);

/** The last step of the group reader: LFOs, modulation, then this family. */
void readPortamentoTimeModulation (const SfzSection& section, GroupRuntimeSettings& settings);

/** Every modulation-related opcode of a group, old ones removed first, in the fixed order. */
void writeModulationOpcodes (SfzSection& section, const GroupRuntimeSettings& settings);
} // namespace orvella::sfz
