#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvella::ui
{
// Geometry and motion of the group list and the drum controls, in design pixels times the UI scale.

struct DrumKeyboardLayout
{
    juce::Rectangle<int> keyboardBounds;
    juce::Rectangle<int> sendColumnBounds;
    float keyWidth = 8.0f;
};

struct GroupListMetrics
{
    int margin = 0;
    int rowHeight = 0;
    int spacing = 0;
    int width = 0;
    int contentHeight = 0;
};

bool isWhiteKey (int note);
/** White keys among notes 0..127 (75). */
int countWhiteKeys();

/** The vertical keyboard at the area's right edge, the send column at its left. */
DrumKeyboardLayout computeDrumKeyboardLayout (juce::Rectangle<int> area, float scale);

GroupListMetrics computeGroupListMetrics (int rowCount, int width, int viewportHeight, float scale);
/** Row i of the list, indented by level (a level-0 row still sits one pixel in). */
juce::Rectangle<int> computeGroupRowBounds (const GroupListMetrics&, int index, int level, float scale);

/** -1 to scroll up, +1 down, 0 inside: the pointer within round (28 x scale) of the viewport's top or bottom. */
int autoScrollDirection (int pointerY, int viewportTop, int viewportBottom, float scale);
/** Pixels scrolled per tick: max (1, round (16 x scale)). */
int autoScrollStep (float scale);

/** What the group list's viewport scrolls: to a screen reader, the list titled "Group List" whose items are
    the group rows placed on it. */
class GroupListContent : public juce::Component
{
public:
    GroupListContent();
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
};
} // namespace orvella::ui
