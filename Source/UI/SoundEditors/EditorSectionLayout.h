#pragma once

#include "UI/Common/Palette.h"

#include "EditorSection.h"

namespace orvella::ui
{
/** Places the controls of the amp, filter and pitch rows (any may be null) in the editor panel's sound
    area. */
void layoutEditorSections (juce::Rectangle<int> area, float scale, EditorSection* amp, EditorSection* filter,
                           EditorSection* pitch);

/** One row's envelope, third knob, row control, caption, type toggle and matrix; knobX, topY and bottomY
    are where the first two knobs sit, knobSize their size. */
void layoutEditorSectionRow (juce::Rectangle<int> inner, EnvelopePanel*, juce::Component* knobC,
                             juce::Component* rowControl, juce::Component* caption, juce::Component* typeToggle,
                             juce::Component* matrix, int knobX, int topY, int bottomY, int knobSize, int knobInset,
                             float scale);

/** The knob size of a sound area of the height. */
int editorKnobSize (int areaHeight, float scale);

/** Where a section toggle column sits: at x, below the title rows, with the height the row leaves. */
juce::Rectangle<int> editorToggleColumnBounds (int x, int areaY, int rowHeight, int rowOffset, float scale);

/** Row captions "AMP", "FILTER", "PITCH" and their fading lines, greyed when the group is off. */
void paintSectionRowLabels (juce::Graphics&, juce::Rectangle<int> area, float scale, bool enabled);

/** A 1-pixel line whose colour fades in and out over min (width / 2, 50) pixels at each end. */
void drawFadingLine (juce::Graphics&, float x, float y, float width, juce::Colour);
} // namespace orvella::ui
