#pragma once

#include "Model/ModulationOpcodes.h"

namespace orvella::sfz
{
/** What a modulation destination means for a flex envelope: a point's time or level, or the
    envelope's depth opcode, with the setting it changes and that setting's range. */
struct EnvelopeModulationTarget
{
    enum class Kind
    {
        time,
        level,
        targetWord
    };

    int envelopeNumber = 1;
    int point = 1;
    Kind kind = Kind::time;
    juce::String targetWord;
    double baseValue = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
    bool valid = false;
};

/** filterIndex picks the filter envelope (limited to 0..1; -1 is filter 1). */
EnvelopeModulationTarget envelopeModulationTarget (ModulationDestination destination,
                                                   const GroupRuntimeSettings& settings, int filterIndex);

/** For example eg01_time1_oncc131 or eg02_cutoff_oncc129. */
juce::String envelopeModulationOpcodeName (const EnvelopeModulationTarget& target, int controllerNumber);

/** Writes a route to an envelope stage or depth; false when the destination is no envelope one.
    Controller number 131 (velocity) squares the depth. */
bool writeEnvelopeRoute (SfzSection& section, const ModulationRoute& route, int controllerNumber,
                         const GroupRuntimeSettings& settings, int filterIndex);

/** Reads every envelope opcode of one source and controller number into the matrices. */
void readEnvelopeRoutes (const SfzSection& section, GroupRuntimeSettings& settings, ModulationSource source,
                         int controllerNumber);
} // namespace orvella::sfz
