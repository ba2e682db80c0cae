#pragma once

#include "Document/SfzDocument.h"
#include "Document/SfzValueParsers.h"
#include "Model/GroupRuntimeSettings.h"

namespace orvella::sfz
{
using ModulationRoute = GroupRuntimeSettings::ModulationRoute;
using ModulationMatrix = GroupRuntimeSettings::Matrix;

/** Modulation ids and their controller numbers. */
namespace mod
{
/** Controller number that stands for velocity in envelope opcodes. */
constexpr int velocityControllerNumber = 131;

/** The source of LFO i (0-based), and the rate and depth destinations of LFO i. */
ModulationSource lfoSource (int lfoIndex);
ModulationDestination lfoRateDestination (int lfoIndex);
ModulationDestination lfoDepthDestination (int lfoIndex);

/** 0-based LFO of an LFO source, or -1. */
int lfoIndexOfSource (ModulationSource source);

/** Controller number of a controller source (ModWheel 1, Sustain 64, PitchBend 128,
    ChannelAftertouch 129, PolyAftertouch 130, Controller N), or -1 for other sources. */
int controllerNumberOfSource (ModulationSource source);
bool isControllerSource (ModulationSource source);

/** The source a controller number reads back as. */
ModulationSource sourceOfControllerNumber (int number);

/** MIDI controller N as a source, whatever N: Controller0 + N. */
constexpr ModulationSource controllerSource (int number) noexcept
{
    return fromStored<ModulationSource> (toStored (ModulationSource::Controller0) + number);
}
} // namespace mod

bool isRouteEmpty (const ModulationRoute& route);
bool isRouteActive (const ModulationRoute& route);

/** Stores an active route in the first empty slot; a seventh route is dropped silently. */
void addRoute (ModulationMatrix& matrix, ModulationSource source, ModulationDestination destination, double depth);

double clampDepth (double depth) noexcept;
/** The share of a range a depth reaches from a base: +1 reaches high, -1 low; squared for velocity. */
double depthToRange (double depth, double base, double low, double high, bool squared = false) noexcept;
double rangeToDepth (double value, double base, double low, double high, bool rooted = false);
/** Cents from a cutoff towards 20 kHz (positive depth) or 20 Hz (negative). */
double depthToCents (double depth, double cutoff, bool squared = false) noexcept;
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
std::optional<double> readOpcodeNumber (const SfzSection& section, const char* utf8Name);

/** True when some opcode name of the section contains the text (or starts with it): a reader whose names
    all do passes over a section without one instead of looking each name up. */
bool hasOpcodeNameContaining (const SfzSection& section, const char* text);
bool hasOpcodeNameStartingWith (const SfzSection& section, const char* text);
} // namespace orvella::sfz
