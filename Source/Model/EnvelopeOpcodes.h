#pragma once

#include "Document/SfzDocument.h"
#include "Document/SfzValueParsers.h"
#include "Model/GroupRuntimeSettings.h"

namespace orvella::sfz
{
/** One flex envelope family: its number (1..99), the parameter it drives (0 amplitude,
    1 filter 1 cutoff, 2 filter 2 cutoff, 3 pitch) and its depth in that parameter's unit. */
struct EnvelopeTarget
{
    int index = 1;
    int target = 0;
    double depth = 0.0;
};

/** The envelope numbers the group sections use. */
namespace envelope_numbers
{
constexpr int amp = 1, filter1 = 2, filter2 = 3, pitch = 4;
}

/** "eg" + the number clamped to 1..99 in two digits + "_". */
juce::String envelopePrefix (int envelopeNumber);

/** The prefix followed by "amplitude", "cutoff", "cutoff2" or "pitch". */
juce::String envelopeTargetOpcode (const EnvelopeTarget& target);

/** The opcode's number, or the fallback when it is absent or empty. */
double readNumberOr (const SfzSection& section, const juce::String& name, double fallback);

bool hasEnvelope (const SfzSection& section, int envelopeNumber);

/** Removes every opcode whose name begins with the envelope's prefix. */
void removeEnvelope (SfzSection& section, int envelopeNumber);

/** Replaces the family with six points (sustain at point 4) describing the envelope. */
void writeEnvelope (SfzSection& section, const EnvelopeTarget& target, const GroupRuntimeSettings::Envelope& envelope);

/** Reads the family when its points opcode is present; the depth, when asked for, falls back
    to the target's depth. */
void readEnvelope (const SfzSection& section, const EnvelopeTarget& target, GroupRuntimeSettings::Envelope& envelope,
                   double* depth = nullptr);
} // namespace orvella::sfz
