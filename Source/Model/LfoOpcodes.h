#pragma once

#include "Document/SfzDocument.h"
#include "Document/SfzValueParsers.h"
#include "Model/GroupRuntimeSettings.h"

namespace orvella::sfz
{
/** "kelvane_lfo01_trigger" .. "kelvane_lfo05_trigger" for 0-based LFO indices. */
juce::String lfoTriggerOpcode (int lfoIndex);

/** Whether a matrix that can use the LFO holds a slot from it or to its rate or depth. */
bool isLfoInUse (const GroupRuntimeSettings& settings, int lfoIndex);

/** Trigger opcodes of all five LFOs; timing, wave and polarity of those in use. */
void writeLfos (SfzSection& section, const GroupRuntimeSettings& settings);

/** Updates the LFOs from the opcodes present; absent opcodes leave their fields. */
void readLfos (const SfzSection& section, GroupRuntimeSettings& settings);

void writeLfoWave (SfzSection& section, int lfoIndex, const GroupRuntimeSettings::Lfo& lfo);
void readLfoWave (const SfzSection& section, int lfoIndex, GroupRuntimeSettings::Lfo& lfo);
void writeLfoPolarity (SfzSection& section, int lfoIndex, const GroupRuntimeSettings::Lfo& lfo);
void readLfoPolarity (const SfzSection& section, int lfoIndex, GroupRuntimeSettings::Lfo& lfo);

/** The SFZ wave number written for a waveform id, and the id a wave number reads as. */
int lfoWaveNumberForWaveform (LfoWaveform waveform);
LfoWaveform lfoWaveformForWaveNumber (double waveNumber);
} // namespace orvella::sfz
