#pragma once

#include "Document/SfzDocument.h"
#include "Document/SfzValueParsers.h"
#include "Model/GroupRuntimeSettings.h"

namespace orvella::sfz
{
using ModulationRoute = GroupRuntimeSettings::ModulationRoute;
using ModulationMatrix = GroupRuntimeSettings::Matrix;

/** Modulation source and destination ids as stored in settings files; see GroupRuntimeSettings. */
namespace mod
{
constexpr int sourceNone = 1, sourceLfo1 = 2, sourceLfo2 = 3, sourceLfo3 = 4, sourceVelocity = 5, sourceModWheel = 6,
              sourceLfo4 = 7, sourceLfo5 = 8, sourceKeyAmp = 9, sourceKeyFilter = 10, sourceKeyPitch = 11,
              sourceChannelAftertouch = 12, sourcePitchBend = 13, sourceSustain = 14, sourcePolyAftertouch = 15,
              sourceController0 = 100;

constexpr int destNone = 0, destVolume = 1, destPan = 2, destAmpAttack = 3, destAmpHold = 4, destAmpDecay1 = 5,
              destAmpSustain1 = 6, destAmpRelease = 7, destLfo1Depth = 9, destLfo1Rate = 10, destCutoff1 = 11,
              destResonance1 = 12, destFilter1EnvelopeDepth = 13, destCutoff2 = 14, destResonance2 = 15,
              destFilter2EnvelopeDepth = 16, destFilterAttack = 17, destFilterHold = 18, destFilterDecay1 = 19,
              destFilterSustain1 = 20, destFilterRelease = 21, destLfo2Depth = 22, destLfo2Rate = 23, destPitch = 24,
              destLfo3Depth = 25, destLfo3Rate = 26, destPitchEnvelopeDepth = 27, destPitchAttack = 28,
              destPitchHold = 29, destPitchDecay1 = 30, destPitchSustain1 = 31, destPitchRelease = 32,
              destAmpDecay2 = 33, destAmpSustain2 = 34, destFilterDecay2 = 35, destFilterSustain2 = 36,
              destPitchDecay2 = 37, destPitchSustain2 = 38, destLfo4Depth = 39, destLfo4Rate = 40, destLfo5Depth = 41,
              destLfo5Rate = 42, destPortamentoTime = 43;

/** Controller number that stands for velocity in envelope opcodes. */
constexpr int velocityControllerNumber = 131;

/** The source of LFO i (0-based), and the rate and depth destinations of LFO i. */
int lfoSource (int lfoIndex);
int lfoRateDestination (int lfoIndex);
int lfoDepthDestination (int lfoIndex);

/** 0-based LFO of an LFO source id, or -1. */
int lfoIndexOfSource (int source);

/** Controller number of a controller source (ModWheel 1, Sustain 64, PitchBend 128,
    ChannelAftertouch 129, PolyAftertouch 130, Controller N), or -1 for other sources. */
int controllerNumberOfSource (int source);
bool isControllerSource (int source);

/** The source a controller number reads back as. */
int sourceOfControllerNumber (int number);
} // namespace mod

bool isRouteEmpty (const ModulationRoute& route);
bool isRouteActive (const ModulationRoute& route);

/** Stores an active route in the first empty slot; a seventh route is dropped silently. */
void addRoute (ModulationMatrix& matrix, int source, int destination, double depth);

double clampDepth (double depth);
double depthToRange (double depth, double base, double low, double high, bool squared = false);
double rangeToDepth (double value, double base, double low, double high, bool rooted = false);
double depthToCents (double depth, double cutoff, bool squared = false);
double centsToDepth (double cents, double cutoff, bool rooted = false);

/** The lower bound of LFO rates: the single-precision value nearest 0.01. */
constexpr double lfoRateLow = (double)0.01f;
constexpr double lfoRateHigh = 20.0;

/** "lfo01" .. "lfo05" for 0-based LFO indices. */
juce::String lfoPrefix (int lfoIndex);

/** Appends, once each, the names "prefix" + N of the section (N 0..130, no leading zeros). */
void collectNumberedOpcodes (const SfzSection& section, const juce::String& prefix, juce::StringArray& names);

/** Removes every opcode that a matrix, a key centre or an LFO's timing can produce. */
void removeModulationOpcodes (SfzSection& section);

/** Reads an opcode with parseDouble; nothing when absent or empty. */
std::optional<double> readOpcodeNumber (const SfzSection& section, const juce::String& name);
} // namespace orvella::sfz
