#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <utility>

namespace orvella::ui
{
/** One field's place in the group settings panel. */
struct GroupSettingsCell
{
    juce::Rectangle<int> caption;
    juce::Rectangle<int> control;

    bool operator== (const GroupSettingsCell& other) const
    {
        return caption == other.caption && control == other.control;
    }
};

/** The panel's equal columns of two rows: seven in Tone mode, six in Drums mode. */
struct GroupSettingsLayout
{
    int columnCount = 7;
    std::array<std::array<GroupSettingsCell, 2>, 7> cells{}; // [column][row]; unused columns are empty

    const GroupSettingsCell& cell (int column, int row) const { return cells[(std::size_t)column][(std::size_t)row]; }
};

/** The content area of a panel of width x height under a title row of titleHeight, at the scale. */
juce::Rectangle<int> groupSettingsContentBounds (int width, int height, int titleHeight, float scale);

/** The columns in the content area. Content too narrow for the columns' minimum width shares what there is. */
GroupSettingsLayout computeGroupSettingsLayout (juce::Rectangle<int> content, float scale, bool drumMode);

/** A range field's low and high controls side by side within the control rectangle. */
std::pair<juce::Rectangle<int>, juce::Rectangle<int>> splitRangeField (juce::Rectangle<int> control, float scale);
} // namespace orvella::ui
