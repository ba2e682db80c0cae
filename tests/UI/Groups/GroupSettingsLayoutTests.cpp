#include "UI/Groups/GroupSettingsLayout.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace orvella::ui;

namespace
{
struct LayoutCase
{
    float scale;
    int width, height, titleHeight;
    bool drums;
    std::vector<int> columnWidths;
    int firstX;
    int captionY[2], controlY[2], captionHeight, controlHeight;
    std::array<int, 7> minimumWidths{};
};
} // namespace

TEST (GroupSettingsLayout, ColumnsAndRowsAtEveryScale)
{
    const LayoutCase cases[] = {
        { 1.0f, 738, 149, 22, false, { 93, 93, 93, 93, 93, 93, 92 }, 20, { 33, 89 }, { 53, 109 }, 18, 28 },
        { 1.0f, 738, 149, 22, true, { 110, 110, 110, 110, 109, 109 }, 20, { 33, 89 }, { 53, 109 }, 18, 28 },
        { 2.0f, 1476, 298, 44, false, { 186, 186, 186, 186, 186, 185, 185 }, 40, { 67, 179 }, { 107, 219 }, 36, 56 },
        { 0.5f, 369, 75, 11, false, { 47, 47, 47, 46, 46, 46, 46 }, 10, { 17, 45 }, { 27, 55 }, 9, 14 },
        // A column whose caption needs more than a share gets it; two such columns; no room for them at all.
        { 1.0f, 738, 149, 22, false, { 91, 91, 91, 90, 90, 90, 107 }, 20, { 33, 89 }, { 53, 109 }, 18, 28,
          { 0, 0, 0, 0, 0, 0, 107 } },
        { 1.0f, 738, 149, 22, false, { 100, 90, 87, 87, 87, 87, 112 }, 20, { 33, 89 }, { 53, 109 }, 18, 28,
          { 100, 90, 0, 0, 0, 0, 112 } },
        { 1.0f, 738, 149, 22, false, { 93, 93, 93, 93, 93, 93, 92 }, 20, { 33, 89 }, { 53, 109 }, 18, 28,
          { 0, 0, 0, 0, 300, 300, 300 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.scale << (c.drums ? " drums" : " tone"));
        const auto content = groupSettingsContentBounds (c.width, c.height, c.titleHeight, c.scale);
        const auto layout = computeGroupSettingsLayout (content, c.scale, c.drums, c.minimumWidths);
        ASSERT_EQ (layout.columnCount, (int)c.columnWidths.size());

        const auto gap = (int)(8 * c.scale + 0.5f);
        auto x = c.firstX;
        for (int column = 0; column < layout.columnCount; ++column)
            for (int row = 0; row < 2; ++row)
            {
                SCOPED_TRACE (::testing::Message() << "column " << column + 1 << " row " << row);
                const auto& cell = layout.cell (column, row);
                EXPECT_EQ (cell.caption,
                           juce::Rectangle<int> (x, c.captionY[row], c.columnWidths[(size_t)column], c.captionHeight));
                EXPECT_EQ (cell.control,
                           juce::Rectangle<int> (x, c.controlY[row], c.columnWidths[(size_t)column], c.controlHeight));
                if (row == 1)
                    x += c.columnWidths[(size_t)column] + gap;
            }
        if (c.drums)
        {
            EXPECT_TRUE (layout.cell (6, 0).control.isEmpty());
        }
    }

    EXPECT_EQ (groupSettingsContentBounds (738, 149, 22, 1.0f), juce::Rectangle<int> (12, 32, 714, 107));
    EXPECT_EQ (groupSettingsContentBounds (10, 10, 22, 1.0f).getHeight(), 0);
}

TEST (GroupSettingsLayout, RangeFieldsSplitIntoLowAndHigh)
{
    struct Case
    {
        juce::Rectangle<int> control;
        float scale;
        juce::Rectangle<int> low, high;
    };
    const Case cases[] = {
        { { 20, 53, 93, 28 }, 1.0f, { 20, 53, 44, 28 }, { 68, 53, 45, 28 } },
        { { 20, 53, 110, 28 }, 1.0f, { 20, 53, 53, 28 }, { 77, 53, 53, 28 } },
        { { 0, 0, 3, 5 }, 1.0f, { 0, 0, 1, 5 }, { 2, 0, 1, 5 } }, // the gap shrinks before the controls do
        { { 0, 0, 1, 5 }, 1.0f, { 0, 0, 1, 5 }, { 1, 0, 0, 5 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.control.toString());
        const auto [low, high] = splitRangeField (c.control, c.scale);
        EXPECT_EQ (low, c.low);
        EXPECT_EQ (high, c.high);
    }
}
