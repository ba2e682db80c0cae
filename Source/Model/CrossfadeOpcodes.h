#pragma once

#include "Document/SfzDocument.h"
#include "Model/GroupRuntimeSettings.h"

#include <utility>

namespace orvella::sfz
{
/** One crossfade zone found in a section (fade-in or fade-out); zone.enabled when found. */
struct CrossfadeRange
{
    int controller = -1;
    CrossfadeZone zone;
};

/** The zone of one kind; the last matching opcode decides the controller (wanted -1: any). */
CrossfadeRange findCrossfadeRange (const SfzSection& section, const juce::String& lowPrefix,
                                   const juce::String& highPrefix, int wanted);

/** True for "xf_cccurve" and the names of the controller crossfade zones ("xfin_loccN", ...). */
bool isCrossfadeOpcode (const juce::String& name);

/** Reads "xf_cccurve" and both zones; a group without a CC trigger gets one from its zones. */
void readCrossfade (const SfzSection& section, GroupRuntimeSettings& settings);

void removeCrossfadeOpcodesFor (SfzSection& section, int controller);

/** Removes the zones of the section's last crossfade controller and of the given one, and the curve. */
void removeCrossfadeOpcodes (SfzSection& section, int controller);

void writeCrossfadeCurve (SfzSection& section, CrossfadeCurve curve);
void writeCrossfadeIn (SfzSection& section, int controller, int low, int high);
void writeCrossfadeOut (SfzSection& section, int controller, int low, int high);

/** The zone around a centre: low = round (centre - below), high = round (centre + above), widened
    to at least one step. */
std::pair<int, int> crossfadeZone (float centre, float below, float above);

/** (min, max) of ccLow and ccHigh, each clamped to 0..127. */
std::pair<int, int> clampedRange (const GroupRuntimeSettings& settings);

/** The range's width times the crossfade percent (as a 0..1 factor). */
float crossfadeWidth (const GroupRuntimeSettings& settings);
} // namespace orvella::sfz
