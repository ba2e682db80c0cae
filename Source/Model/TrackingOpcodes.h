#pragma once

#include "Model/ModulationOpcodes.h"

namespace orvella::sfz
{
/** A velocity route: envelope opcodes first, else amp_, fil_, fil2_ or pitch_veltrack; routes to
    other destinations are not stored. */
void writeVelocityRoute (SfzSection& section, const ModulationRoute& route, const GroupRuntimeSettings& settings,
                         int filterIndex);

/** A key route to volume, pan or a cutoff: the per-key amount and the key centre of its source. */
void writeKeyRoute (SfzSection& section, const ModulationRoute& route, const GroupRuntimeSettings& settings);

/** A note name or signed integer into a key-track root; other values leave it. */
void readKeyCentre (const SfzSection& section, const juce::String& name, int& root);

/** The reading steps of the tracking opcodes, in the order the matrix reader calls them. */
void readKeyCentres (const SfzSection& section, GroupRuntimeSettings& settings);
void readAmpTracking (const SfzSection& section, GroupRuntimeSettings& settings);
void readFilterTracking (const SfzSection& section, GroupRuntimeSettings& settings);
void readPitchVelocityTracking (const SfzSection& section, GroupRuntimeSettings& settings);
} // namespace orvella::sfz
