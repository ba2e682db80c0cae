#pragma once

#include "Model/SettingsEnums.h"

#include <juce_core/juce_core.h>

namespace orvella::sfz
{
// The opcode words of the named settings, read by the region compiler and the group-settings reader and
// written by the group-settings writer. Words are read trimmed and in any case.

/** "attack", "release", "first", "legato" or "one_shot"; anything unnamed writes "attack". */
juce::String triggerWord (TriggerMode trigger);
/** The mode a "trigger" word names ("oneshot" too); Attack for any other text. */
TriggerMode triggerFromWord (const juce::String& text);

/** "lpf_2p" .. "bpf_4p"; Off and unnamed types write "lpf_2p". */
juce::String filterTypeWord (FilterType type);
/** The type a "fil_type" word names (also the 1-pole and short spellings); Off for any other text. */
FilterType filterTypeFromWord (const juce::String& text);
} // namespace orvella::sfz
