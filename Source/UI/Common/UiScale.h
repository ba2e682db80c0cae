#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvella::ui
{
/** Gives a component the editor's scale (clamped to 0.5..2.0). The main view sets it once; everything inside
    reads it with findUiScale. A component shown alone (a test, a pop-up off the tree) takes one of its own.
    Returns true when the component's scale changed. Set it before the bounds, so that resized() reads it. */
bool setUiScale (juce::Component&, float scale);

/** The scale of the component or its nearest ancestor that holds one; 1 when none does. */
float findUiScale (const juce::Component&);

/** Lays out and repaints every descendant once, parents first: after a scale change, a child whose bounds
    stayed the same still has to place its own children and text at the new scale. */
void layOutDescendantsAgain (juce::Component&);

/** For a component shown alone and already placed: sets its scale and, when that changed, lays it and its
    descendants out again, as the main view's resized() does for the editor. */
void applyUiScale (juce::Component&, float scale);
} // namespace orvella::ui
