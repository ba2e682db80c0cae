#pragma once

#include <juce_core/juce_core.h>

namespace orvella::sfz
{
/** The text of a number for an opcode value: fixed notation with that many decimals, rounded to
    nearest, then trailing zeros and a trailing point removed; "-0" and an empty text become "0".
    A value that is not finite is written "0", so a damaged setting never reaches a file as "nan". */
juce::String formatNumber (double value, int decimals);

/** Fixed notation with exactly that many decimals, zeros kept (scale and rack opcodes); a value that is not
    finite is written as 0. */
juce::String formatFixed (double value, int decimals);

/** The text of printf's "%.*f" in the "C" locale ("inf" and "nan" included), in every process locale: a point,
    never a comma. Every number written as text goes through this, formatFixed or formatNumber. */
juce::String fixedNotation (double value, int decimals);

/** Trimmed, with one leading and one trailing double quote or apostrophe removed. */
juce::String unquoteOpcodeValue (const juce::String& text);

/** True for a non-empty text made only of "0123456789-+". */
bool isSignedIntegerText (const juce::String& text);

/** Rounds half away from zero. */
double roundHalfAway (double value);

/** A finite double as a float, limited to the float range (a plain cast of a larger value is undefined). */
float toFloat (double value);

/** "0" padded to two digits: 1 gives "01", 12 gives "12". */
juce::String twoDigits (int number);
} // namespace orvella::sfz
