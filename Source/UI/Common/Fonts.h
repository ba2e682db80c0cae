#pragma once

#include <juce_graphics/juce_graphics.h>

namespace orvella::ui
{
// The editor's fonts, one per kind of text. All are Montserrat asked for by name, which the default
// look-and-feel serves from the embedded faces; sizes are at scale 1.

/** Bold 14: captions, section and column headings, values that read as labels. */
juce::Font captionFont (float scale);

/** 13 with juce::Font style flags: table cells, knob values and small headings. */
juce::Font bodyFont (float scale, int styleFlags = juce::Font::plain);

/** Plain 14: running text of dialogs, toggles and notes. */
juce::Font textFont (float scale);

/** Plain 18: panel titles. */
juce::Font titleFont (float scale);

/** Plain 12: labels beside graphs and small fields. */
juce::Font smallFont (float scale);

/** 9: the scales and numbers drawn inside a graph. */
juce::Font graphFont (float scale, bool bold = false);

/** The header's project name at a height: the Bitcount face, or a monospaced face when it cannot be made. */
juce::Font projectNameFont (float height);

/** Montserrat at a height a layout has fitted (buttons, toasts, titles). */
juce::Font editorFont (float height, bool bold = false);
} // namespace orvella::ui
