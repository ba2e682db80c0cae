#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvella::ui
{
// Painters shared by the header's drop-downs and the library browser's bank menu.

/** A dark rounded card with a black outline over the integer rectangle. */
void drawDropdownPanel (juce::Graphics&, juce::Rectangle<int> panel, float scale);

/** The part of a row that is lit or marked: the row less px (4) left and right and px (2) top and bottom. */
juce::Rectangle<int> getDropdownItemArea (juce::Rectangle<int> row, float scale);

/** One row: lit in the accent only when highlighted and enabled; the text dimmed when disabled. */
void drawDropdownItem (juce::Graphics&, juce::Rectangle<int> row, const juce::String& text, bool enabled,
                       bool highlighted, juce::Colour accent, float scale);
} // namespace orvella::ui
