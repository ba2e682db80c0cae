#pragma once

#include "Model/GroupPanelState.h"
#include "Model/PortamentoControlState.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace orvella::ui
{
// How the group settings panel's values sit in its controls: value controls hold 0..1, choosers item ids.
// Rounding is to nearest with halves away from zero.

float rangeToControl (int value) noexcept; // keys and controller values 0..127
int controlToRange (float control) noexcept;
float velocityToControl (int velocity) noexcept; // 1..127
int controlToVelocity (float control) noexcept;
float transposeToControl (int semitones) noexcept; // -24..24
int controlToTranspose (float control) noexcept;
float ccTriggerToControl (int controller) noexcept; // -1 off, 0..127
int controlToCcTrigger (float control) noexcept;
float crossfadeToControl (float percent) noexcept; // 0..100, not rounded
float controlToCrossfade (float control) noexcept;
int curveToChoiceId (int powerCurve) noexcept; // 1 "Power", 2 "Gain"
int choiceIdToCurve (int id) noexcept;

/** A chooser's id as a choice: nothing selected (0) or below 2 gives the first item. */
int choiceIdOrFirst (int id) noexcept;

/** The stored portamento values: type and mode 1..2, time 0..500 ms, curve and velocity depth -100..100, a
    limit of 24 or more is no limit (127), 0 or less is 1. */
PortamentoControlState clampPortamentoControlState (const PortamentoControlState&) noexcept;
PortamentoControlState portamentoStateOf (const GroupPanelState&) noexcept;
void setPortamentoFields (GroupPanelState&, const PortamentoControlState&) noexcept;

// The texts of the value-entry dialog: what the dialog opens with, and what a typed text means (nothing for
// text that gives no value, so nothing changes). A typed "nan" or "inf" is no value.

juce::String rangeValueText (float control);
std::optional<float> rangeFromText (const juce::String&);
juce::String velocityValueText (float control);
std::optional<float> velocityFromText (const juce::String&);
juce::String keyValueText (float control);
std::optional<float> keyFromText (const juce::String&); // "F#3", "60" or a number
juce::String ccTriggerValueText (float control);
std::optional<float> ccTriggerFromText (const juce::String&); // "off" or "-" switch it off
juce::String transposeValueText (float control);
std::optional<float> transposeFromText (const juce::String&);
juce::String crossfadeValueText (float control); // "30%"
std::optional<float> crossfadeFromText (const juce::String&);
} // namespace orvella::ui
