#pragma once

#include "Model/ModulationOpcodes.h"

namespace orvella::sfz
{
/** Writes the active routes of one matrix. filterIndex is 0 or 1 for the filter matrices and -1
    for the amp and pitch matrices. Run removeModulationOpcodes first. Always true. */
bool writeModulationMatrix (SfzSection& section, const ModulationMatrix& matrix, const GroupRuntimeSettings& settings,
                            bool isPitchMatrix, int filterIndex);

/** Adds the routes the section's opcodes express to the four matrices (routes already there keep
    their slots) and sets the key-track roots. Run after volume, pan, tune, filters, envelopes and
    LFOs are read: the amounts convert against them. */
void readModulation (const SfzSection& section, GroupRuntimeSettings& settings);

/** One route from a controller source with controller number N. */
void writeControllerRoute (SfzSection& section, const ModulationRoute& route, int controllerNumber,
                           const ModulationMatrix& matrix, const GroupRuntimeSettings& settings, int filterIndex);

/** One route from an LFO source. */
void writeLfoSourceRoute (SfzSection& section, const ModulationRoute& route, const ModulationMatrix& matrix,
                          const GroupRuntimeSettings& settings);
} // namespace orvella::sfz
