#pragma once

#include <juce_graphics/juce_graphics.h>

namespace orvella::ui
{
/** A key cell holds whole cents within this range. */
constexpr double keyCellLimitCents = 1200.0;

/** Whole cents clamped to +-1200 (halves away from zero; not a number gives 0). */
double keyCellWholeCents (double cents);

/** "0" near zero, else "+14" or "-7". */
juce::String keyCellValueText (double cents);

/** The value after a vertical drag from startY to currentY (screen pixels): 10 cents per 9 pixels up. */
double keyCellDragValue (double startValue, int startY, int currentY);

/** The leading number of typed text ("+25", "-7.6 cents"), 0 when there is none. */
double parseKeyCellText (const juce::String& text);

/** The value box of a key of width x height. */
juce::Rectangle<float> keyCellValueBoxBounds (int width, int height, float scale, bool blackKey);
} // namespace orvella::ui
