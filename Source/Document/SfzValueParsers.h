#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace orvella::sfz
{
// Opcode values stay text in the document; these read them where they are used. Each trims the text and
// drops surrounding quotes first. An unreadable value gives an empty optional and the caller's default applies.

/** Only "0123456789-+" allowed; then read like atoi (so "5-" is 5 and "+-1" is 0). No range is applied. */
std::optional<int> parseInteger (const juce::String& text);

/** Any non-empty text gives a value (0 when no number begins it); inf and nan are read in any case. */
std::optional<double> parseDouble (const juce::String& text);

/** parseDouble of a text that may be missing; NaN and infinities count as no value. */
std::optional<double> parseFiniteDouble (const juce::String* text);

/** A MIDI note 0..127 from a number or a note name with C4 = 60 ("c#4", "Bb3", "C-1"). */
std::optional<int> parseNoteNumber (const juce::String& text);

/** A cutoff in Hz: 0..1 is a fraction of 20..20000 Hz, other values are clamped to that range. */
double normaliseCutoff (double value);
} // namespace orvella::sfz
