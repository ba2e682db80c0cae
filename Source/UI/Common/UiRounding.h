#pragma once

namespace orvella::ui
{
// Rounding of the editor's scaled sizes. juce::roundToInt rounds halves to even, which puts 0.75 and
// 1.25 scales a pixel off, so every widget goes through these instead.

/** Nearest integer, halves away from zero (2.5 -> 3, -2.5 -> -3); saturates at the int range, NaN gives 0. */
int roundHalfAwayFromZero (double value) noexcept;

/** Nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4); for drag offsets that ask for it. */
int roundHalfToEven (double value) noexcept;

/** A scaled pixel length: max (1, round (length x scale)), halves away from zero. */
int scaledLength (float length, float scale) noexcept;

/** The UI scale every widget keeps: 0.5..2.0; a value that is not a number counts as 1. */
float clampUiScale (float scale) noexcept;
} // namespace orvella::ui
