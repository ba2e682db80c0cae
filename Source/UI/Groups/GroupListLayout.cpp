#include "UI/Groups/GroupListLayout.h"

#include "UI/Common/UiRounding.h"

#include <algorithm>

namespace orvella::ui
{
bool isWhiteKey (int note)
{
    switch (((note % 12) + 12) % 12)
    {
        case 1:
        case 3:
        case 6:
        case 8:
        case 10:
            return false;
        default:
            return true;
    }
}

int countWhiteKeys()
{
    int count = 0;
    for (int note = 0; note < 128; ++note)
        count += isWhiteKey (note) ? 1 : 0;
    return count;
}

DrumKeyboardLayout computeDrumKeyboardLayout (juce::Rectangle<int> area, float scale)
{
    DrumKeyboardLayout layout;
    const int keyboardWidth = std::min (scaledLength (92.0f, scale), area.getWidth());
    layout.keyboardBounds = { area.getRight() - keyboardWidth, area.getY(), keyboardWidth, area.getHeight() };
    layout.sendColumnBounds = { area.getX() + scaledLength (8.0f, scale), area.getY(), scaledLength (88.0f, scale),
                                area.getHeight() };
    const int whiteKeys = countWhiteKeys();
    // All 128 keys in the panel's height would be a few pixels each: below a readable height the keyboard
    // scrolls instead.
    const auto readable = 18.0f * scale;
    layout.keyWidth =
        whiteKeys > 0 ? std::max (readable, static_cast<float> (area.getHeight()) / (float)whiteKeys) : readable;
    return layout;
}

GroupListMetrics computeGroupListMetrics (int rowCount, int width, int viewportHeight, float scale)
{
    GroupListMetrics m;
    m.margin = m.spacing = scaledLength (4.0f, scale);
    m.rowHeight = scaledLength (48.0f, scale);
    m.width = std::max (0, width);
    const int n = std::max (0, rowCount);
    m.contentHeight = std::max (viewportHeight, n * m.rowHeight + m.margin * (n >= 2 ? n + 1 : 2));
    return m;
}

juce::Rectangle<int> computeGroupRowBounds (const GroupListMetrics& m, int index, int level, float scale)
{
    const int indent = scaledLength (18.0f * (float)level, scale);
    return { m.margin + indent, m.margin + index * (m.spacing + m.rowHeight),
             std::max (0, m.width - 2 * m.margin - indent), m.rowHeight };
}

int autoScrollDirection (int pointerY, int viewportTop, int viewportBottom, float scale)
{
    const int edge = roundHalfToEven (28.0 * scale);
    if (pointerY < viewportTop + edge)
        return -1;
    if (pointerY > viewportBottom - edge)
        return 1;
    return 0;
}

int autoScrollStep (float scale)
{
    return std::max (1, roundHalfToEven (16.0 * scale));
}

GroupListContent::GroupListContent()
{
    setTitle ("Group List");
    setFocusContainerType (FocusContainerType::focusContainer); // a screen reader finds the rows inside it
}

std::unique_ptr<juce::AccessibilityHandler> GroupListContent::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::list);
}
} // namespace orvella::ui
