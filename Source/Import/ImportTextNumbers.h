#pragma once

#include <juce_core/juce_core.h>

namespace orvella::engine
{
/** Read the way C's atoi reads: leading white space, an optional sign, digits; 0 when there are none.
    Values past the int range stop at its ends instead of wrapping. */
int leadingInteger (const juce::String& text);

/** A decimal number as JUCE reads one; values that are not finite become 0. */
double finiteNumber (const juce::String& text);

/** Rounded to the nearest integer (halves away from zero) after limiting it to the int range. */
int roundToIntClamped (double value);
} // namespace orvella::engine
