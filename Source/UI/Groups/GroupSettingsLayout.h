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

/** The panel's columns of two rows: seven in Tone mode, six in Drums mode, equal unless a column needs more. */
struct GroupSettingsLayout
{
    int columnCount = 7;
    std::array<std::array<GroupSettingsCell, 2>, 7> cells{}; // [column][row]; unused columns are empty

    const GroupSettingsCell& cell (int column, int row) const { return cells[(std::size_t)column][(std::size_t)row]; }
};

/** The content area of a panel of width x height under a title row of titleHeight, at the scale. */
juce::Rectangle<int> groupSettingsContentBounds (int width, int height, int titleHeight, float scale);

/** The columns in the content area. A column whose minimum width (its longest caption, by column index) is
    more than an equal share gets it, and the others share the rest equally; content too narrow for all that
    shares what there is. */
GroupSettingsLayout computeGroupSettingsLayout (juce::Rectangle<int> content, float scale, bool drumMode,
                                                const std::array<int, 7>& minimumWidths = {});

/** A range field's low and high controls side by side within the control rectangle. */
std::pair<juce::Rectangle<int>, juce::Rectangle<int>> splitRangeField (juce::Rectangle<int> control, float scale);
} // namespace orvella::ui
