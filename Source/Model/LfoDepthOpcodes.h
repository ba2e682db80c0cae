#pragma once

#include "Model/CcModulationIndex.h"
#include "Model/ModulationOpcodes.h"

namespace orvella::sfz
{
/** The controller numbers of a section's "_oncc"/"_cc" opcodes, ascending. */
using ControllerNumbers = CcModulationIndex;

/** LFO 1's summed volume amount in dB, and LFO 2's summed cutoff amount in cents for filter f. */
double lfo1VolumeAmount (const ModulationMatrix& matrix, const GroupRuntimeSettings& settings);
double lfo2CutoffAmount (const ModulationMatrix& matrix, const GroupRuntimeSettings& settings, int filterIndex);

/** Whether the matrix holds a slot from LFO 2 with a destination and a depth. */
bool matrixHasLfo2Route (const ModulationMatrix& matrix);

/** A controller route (number N, depth x) to LFO 2's depth. */
void writeLfo2CutoffDepthControl (SfzSection& section, const ModulationMatrix& matrix,
                                  const GroupRuntimeSettings& settings, int filterIndex, int controllerNumber,
                                  double depth);

/** A controller route to LFO 4's or LFO 5's depth (lfoIndex 3 or 4): one opcode per route of that LFO. */
void writeLfoDepthControl (SfzSection& section, int lfoIndex, int controllerNumber, double depth,
                           const GroupRuntimeSettings& settings);

void readLfo1VolumeControl (const SfzSection& section, GroupRuntimeSettings& settings,
                            const ControllerNumbers& controllers);
void readLfo2CutoffDepthControl (const SfzSection& section, GroupRuntimeSettings& settings,
                                 const ControllerNumbers& controllers, int filterIndex);
void readLfoDepthControl (const SfzSection& section, GroupRuntimeSettings& settings,
                          const ControllerNumbers& controllers, int lfoIndex);
} // namespace orvella::sfz
