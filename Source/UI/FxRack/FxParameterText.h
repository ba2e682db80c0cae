#pragma once

#include "FX/EffectParameters.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace orvella::ui
{
/** The text an FX slot field shows for a parameter value, by the descriptor's unit. */
juce::String formatParameterValue (const fx::EffectParameterDescriptor&, float value);

/** Typed text to a field position 0..1, or none for text that is empty once its units are gone or
    whose number is not finite. "35" and "35%" are both 35 % of a 0..1 percentage; "3.6k" is 3600 Hz. */
std::optional<float> parseParameterText (const fx::EffectParameterDescriptor&, const juce::String& text);

/** The field position of a value and back: choices and switches in steps, a skewed range when the
    skew centre lies strictly inside the range, linear otherwise. Values and positions are clamped. */
float parameterToProportion (const fx::EffectParameterDescriptor&, float value);
float proportionToParameter (const fx::EffectParameterDescriptor&, float proportion);

/** The Send slot's Amount field: 0.25 shows "25%". */
juce::String formatAmountText (float amount);

/** "25" or "25%" gives 0.25 (clamped to 0..1); empty text gives none. */
std::optional<float> parseAmountText (const juce::String& text);
} // namespace orvella::ui
