#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvella::ui
{
/** Gives a component the editor's scale (clamped to 0.5..2.0). The main view and every panel hold one; the
    controls inside read it with findUiScale, so a scale set once at the top reaches them all. */
void setUiScale (juce::Component&, float scale);

/** The scale of the component or its nearest ancestor that holds one; 1 when none does. */
float findUiScale (const juce::Component&);
} // namespace orvella::ui
