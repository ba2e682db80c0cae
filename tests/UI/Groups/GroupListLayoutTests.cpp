#include "UI/Groups/GroupListLayout.h"

#include <gtest/gtest.h>

using namespace orvella::ui;

TEST (GroupListLayout, DrumKeyboardLayout)
{
    EXPECT_EQ (countWhiteKeys(), 75);
    EXPECT_TRUE (isWhiteKey (60));
    EXPECT_FALSE (isWhiteKey (61));
    EXPECT_FALSE (isWhiteKey (70));

    const auto one = computeDrumKeyboardLayout ({ 8, 40, 300, 900 }, 1.0f);
    EXPECT_EQ (one.keyboardBounds, juce::Rectangle<int> (216, 40, 92, 900));
    EXPECT_EQ (one.sendColumnBounds, juce::Rectangle<int> (16, 40, 88, 900));
    EXPECT_FLOAT_EQ (one.keyWidth, 18.0f) << "12 pixels a key would fit all 75 white keys: it scrolls instead";

    const auto tall = computeDrumKeyboardLayout ({ 0, 0, 300, 1500 }, 1.0f);
    EXPECT_FLOAT_EQ (tall.keyWidth, 20.0f) << "every key fits";

    const auto narrow = computeDrumKeyboardLayout ({ 0, 0, 150, 30 }, 2.0f);
    EXPECT_EQ (narrow.keyboardBounds, juce::Rectangle<int> (0, 0, 150, 30));
    EXPECT_FLOAT_EQ (narrow.keyWidth, 36.0f);
}

TEST (GroupListLayout, RowGeometryAtSeveralScales)
{
    struct Case
    {
        float scale;
        int rows, width, viewport, contentHeight;
        int index, level;
        juce::Rectangle<int> row;
    };
    const Case cases[] = {
        { 1.0f, 0, 200, 0, 8, 0, 0, { 5, 4, 191, 48 } },
        { 1.0f, 3, 200, 100, 160, 2, 0, { 5, 108, 191, 48 } },
        { 1.0f, 3, 200, 400, 400, 1, 1, { 22, 56, 174, 48 } },
        { 2.0f, 2, 400, 0, 216, 1, 0, { 9, 112, 383, 96 } },
        { 0.5f, 2, 100, 0, 54, 1, 1, { 11, 28, 87, 24 } },
        { 0.75f, 1, 100, 0, 42, 0, 1, { 17, 3, 80, 36 } }, // 3 and 13.5 round away from zero
    };
    for (const auto& c : cases)
    {
        const auto m = computeGroupListMetrics (c.rows, c.width, c.viewport, c.scale);
        EXPECT_EQ (m.contentHeight, c.contentHeight) << c.scale << " " << c.rows;
        EXPECT_EQ (computeGroupRowBounds (m, c.index, c.level, c.scale), c.row) << c.scale << " " << c.index;
    }
}

TEST (GroupListLayout, AutoScroll)
{
    struct Case
    {
        float scale;
        int pointerY, direction, step;
    };
    // viewport from 100 to 400
    const Case cases[] = {
        { 1.0f, 110, -1, 16 }, { 1.0f, 128, 0, 16 }, { 1.0f, 127, -1, 16 }, { 1.0f, 373, 1, 16 },
        { 1.0f, 372, 0, 16 },  { 0.5f, 113, -1, 8 }, { 0.5f, 114, 0, 8 },   { 2.0f, 155, -1, 32 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (autoScrollDirection (c.pointerY, 100, 400, c.scale), c.direction) << c.scale << " " << c.pointerY;
        EXPECT_EQ (autoScrollStep (c.scale), c.step) << c.scale;
    }
}
