#include "UI/Common/RowReorderState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

using orvella::ui::RowReorderState;

namespace
{
const juce::ModifierKeys ctrl{ juce::ModifierKeys::commandModifier };

// Rows of height 20 stacked from y = 10.
std::vector<juce::Rectangle<int>> stackedRows (int count, int height = 20)
{
    std::vector<juce::Rectangle<int>> rows;
    for (int i = 0; i < count; ++i)
        rows.emplace_back (0, 10 + i * height, 200, height);
    return rows;
}

std::vector<int> identity (size_t count)
{
    std::vector<int> order (count);
    std::iota (order.begin(), order.end(), 0);
    return order;
}
} // namespace

TEST (RowReorderState, BeginDragNeedsCtrlAndAnExistingRow)
{
    RowReorderState state;
    ASSERT_TRUE (state.beginDrag (stackedRows (6), 2, { 5, 2, 2, 9 }, 65.0f, ctrl, 1.0f));
    EXPECT_EQ (state.draggedRows, (std::vector<int>{ 2, 5 }));
    EXPECT_EQ (state.insertionIndex, 2);
    EXPECT_FLOAT_EQ (state.grabOffset, 15.0f);

    // A refused press leaves nothing of the earlier drag behind.
    EXPECT_FALSE (state.beginDrag (stackedRows (6), 2, { 2 }, 65.0f, {}, 1.0f));
    EXPECT_EQ (state.pressedRow, -1);
    EXPECT_EQ (state.insertionIndex, -1);
    EXPECT_TRUE (state.draggedRows.empty());
    EXPECT_TRUE (state.rows.empty());
    EXPECT_TRUE (state.computeNewOrder().order.empty());
    EXPECT_EQ (state.computeNewOrder().insertPosition, -1);

    EXPECT_FALSE (state.beginDrag (stackedRows (6), 6, {}, 0.0f, ctrl, 1.0f));
    EXPECT_FALSE (state.beginDrag (stackedRows (6), -1, {}, 0.0f, ctrl, 1.0f));
    EXPECT_FALSE (state.beginDrag ({}, 0, {}, 0.0f, ctrl, 1.0f));

    // The pressed row joins a selection that does not hold it; invalid indices are dropped.
    ASSERT_TRUE (state.beginDrag (stackedRows (6), 3, { -1, 0, 6, 4 }, 75.0f, ctrl, 1.0f));
    EXPECT_EQ (state.draggedRows, (std::vector<int>{ 0, 3, 4 }));
}

TEST (RowReorderState, DragThresholdFollowsTheScale)
{
    RowReorderState state;
    for (const auto& [scale, threshold] : { std::pair{ 0.5f, 4.0f }, { 1.0f, 8.0f }, { 2.0f, 16.0f }, { 0.1f, 1.0f } })
    {
        ASSERT_TRUE (state.beginDrag (stackedRows (3), 0, {}, 12.0f, ctrl, scale));
        EXPECT_FLOAT_EQ (state.dragThreshold, threshold) << scale;
    }
}

TEST (RowReorderState, NewOrderPlacesTheBlockBeforeTheInsertionIndex)
{
    struct Case
    {
        std::vector<int> selection;
        int pressed;
        int insertion;
        std::vector<int> order;
        int position;
        bool changed;
    };
    const Case cases[] = {
        { { 1, 2 }, 1, 4, { 0, 3, 1, 2, 4 }, 2, true },
        { { 1, 2 }, 1, 1, { 0, 1, 2, 3, 4 }, 1, false }, // dropped where it was
        { { 1, 2 }, 2, 3, { 0, 1, 2, 3, 4 }, 1, false }, // just below itself is where it was too
        { { 1, 2 }, 1, 0, { 1, 2, 0, 3, 4 }, 0, true },
        { { 1, 2 }, 1, 5, { 0, 3, 4, 1, 2 }, 3, true },
        { { 0, 4 }, 4, 2, { 1, 0, 4, 2, 3 }, 1, true }, // a gapped selection closes up
        { {}, 3, 0, { 3, 0, 1, 2, 4 }, 0, true },
        { {}, 3, 99, { 0, 1, 2, 4, 3 }, 4, true }, // clamped to the end
    };

    for (const auto& c : cases)
    {
        RowReorderState state;
        ASSERT_TRUE (state.beginDrag (stackedRows (5), c.pressed, c.selection, 0.0f, ctrl, 1.0f));
        state.insertionIndex = c.insertion;
        const auto result = state.computeNewOrder();
        EXPECT_EQ (result.order, c.order) << "insertion " << c.insertion;
        EXPECT_EQ (result.insertPosition, c.position) << "insertion " << c.insertion;
        EXPECT_EQ (result.changed, c.changed) << "insertion " << c.insertion;
    }
}

TEST (RowReorderState, InsertionIndexCountsRowsWhoseMidpointIsAtOrAboveThePointer)
{
    // Rows of height 21 at 10, 31, 52: integer midpoints 20, 41, 62.
    RowReorderState state;
    ASSERT_TRUE (state.beginDrag (stackedRows (3, 21), 0, {}, 12.0f, ctrl, 1.0f));
    for (const auto& [y, expected] : { std::pair{ -100.0f, 0 },
                                       { 19.9f, 0 },
                                       { 20.0f, 1 },
                                       { 40.9f, 1 },
                                       { 41.0f, 2 },
                                       { 62.0f, 3 },
                                       { 1000.0f, 3 } })
    {
        state.pointerY = y;
        state.updateInsertionIndex();
        EXPECT_EQ (state.insertionIndex, expected) << y;
    }

    // Counting stops at the first row below the pointer, even if a later row (out of order) lies above it.
    auto rows = stackedRows (3);
    rows[2].setY (0);
    ASSERT_TRUE (state.beginDrag (rows, 0, {}, 12.0f, ctrl, 1.0f));
    state.pointerY = 25.0f;
    state.updateInsertionIndex();
    EXPECT_EQ (state.insertionIndex, 1);
}

TEST (RowReorderState, SetRowsOnlyDuringADragWithTheSameRowCount)
{
    RowReorderState idle;
    idle.setRows (stackedRows (3));
    EXPECT_TRUE (idle.rows.empty());

    RowReorderState state;
    ASSERT_TRUE (state.beginDrag (stackedRows (3), 0, {}, 12.0f, ctrl, 1.0f));
    state.pointerY = 45.0f;
    state.setRows (stackedRows (4, 5));
    EXPECT_EQ (state.rows, stackedRows (3));

    // Not yet active: the rows change but the insertion index waits for the drag.
    state.setRows (stackedRows (3, 10));
    EXPECT_EQ (state.rows, stackedRows (3, 10));
    EXPECT_EQ (state.insertionIndex, 0);

    // Active: rows scrolled up by 30 put the pointer below all three midpoints.
    state.active = true;
    auto scrolled = stackedRows (3);
    for (auto& row : scrolled)
        row.translate (0, -30);
    state.setRows (scrolled);
    EXPECT_EQ (state.insertionIndex, 3);
}

TEST (RowReorderState, OffsetsLetDraggedRowsFollowThePointerAndOthersStartFromTheirOldPlace)
{
    RowReorderState state;
    ASSERT_TRUE (state.beginDrag (stackedRows (4), 1, {}, 35.0f, ctrl, 1.0f)); // grab 5 px into row 1 (top 30)
    state.pointerY = 72.0f;                                                    // moved 37 px down
    state.insertionIndex = 3;

    const auto order = state.computeNewOrder().order; // 0, 2, 1, 3
    const auto slots = stackedRows (4);
    std::vector<int> displayed = order;
    displayed.push_back (7); // a stray index is skipped, a missing slot ignored

    // Before the threshold the dragged row does not follow yet.
    state.updateOffsets (displayed, slots, 500.0);
    EXPECT_EQ (state.offsets, (std::vector<float>{ 0.0f, 20.0f, -20.0f, 0.0f }));

    state.active = true;
    state.updateOffsets (displayed, slots, 1234.5);
    EXPECT_EQ (state.offsets, (std::vector<float>{ 0.0f, 20.0f, 17.0f, 0.0f }));
    EXPECT_DOUBLE_EQ (state.offsetsTimeMs, 1234.5);

    // More slots than displayed rows: the rest stay at 0.
    state.updateOffsets ({ 1 }, slots, 0.0);
    EXPECT_EQ (state.offsets, (std::vector<float>{ 57.0f, 0.0f, 0.0f, 0.0f }));

    RowReorderState idle;
    idle.updateOffsets ({ 0, 1 }, slots, 0.0);
    EXPECT_EQ (idle.offsets, (std::vector<float>{ 0.0f, 0.0f, 0.0f, 0.0f }));
}

TEST (RowReorderState, RandomDragsGiveAPermutationWithTheBlockInPlace)
{
    std::mt19937 random (20261227);
    for (int round = 0; round < 2000; ++round)
    {
        const auto rowCount = std::uniform_int_distribution<int> (1, 24) (random);
        std::vector<int> selection (std::uniform_int_distribution<size_t> (0, 8) (random));
        for (auto& index : selection)
            index = std::uniform_int_distribution<int> (-2, rowCount + 2) (random);
        const auto pressed = std::uniform_int_distribution<int> (0, rowCount - 1) (random);

        RowReorderState state;
        ASSERT_TRUE (state.beginDrag (stackedRows (rowCount), pressed, selection, 0.0f, ctrl, 1.0f));
        state.active = true;
        state.pointerY = std::uniform_real_distribution<float> (-50.0f, 30.0f * rowCount) (random);
        state.updateInsertionIndex();
        ASSERT_GE (state.insertionIndex, 0);
        ASSERT_LE (state.insertionIndex, rowCount);

        const auto result = state.computeNewOrder();
        const auto& block = state.draggedRows;
        SCOPED_TRACE (testing::Message() << "round " << round);

        auto sorted = result.order;
        std::sort (sorted.begin(), sorted.end());
        ASSERT_EQ (sorted, identity (static_cast<size_t> (rowCount)));

        ASSERT_TRUE (std::is_sorted (block.begin(), block.end()));
        ASSERT_GE (result.insertPosition, 0);
        ASSERT_LE ((size_t)result.insertPosition + block.size(), result.order.size());
        ASSERT_TRUE (std::equal (block.begin(), block.end(), result.order.begin() + result.insertPosition));

        // The rows left behind keep their order around the block.
        std::vector<int> rest;
        for (const auto row : result.order)
            if (!std::binary_search (block.begin(), block.end(), row))
                rest.push_back (row);
        ASSERT_TRUE (std::is_sorted (rest.begin(), rest.end()));

        ASSERT_EQ (result.changed, result.order != identity (result.order.size()));
    }
}

TEST (RowReorderState, InsertionMarkerIsABrightBarOnTheLineBetweenRows)
{
    for (const auto scale : { 0.5f, 1.0f, 2.0f })
    {
        juce::Image image (juce::Image::ARGB, 100, 40, true);
        {
            juce::Graphics g (image);
            orvella::ui::drawReorderInsertionMarker (g, { 10, 20, 80, 999 }, juce::Colour (0xff523760), scale);
        }
        const auto thickness = std::max (2.0f * scale, 2.0f);
        const auto inside = image.getPixelAt (50, 20);
        EXPECT_EQ (inside.getAlpha(), 0xe0) << scale;
        const auto expected = juce::Colour (0xff523760).brighter (0.55f);
        EXPECT_NEAR (inside.getRed(), expected.getRed(), 1) << scale;
        EXPECT_NEAR (inside.getGreen(), expected.getGreen(), 1) << scale;
        EXPECT_NEAR (inside.getBlue(), expected.getBlue(), 1) << scale;
        EXPECT_EQ (image.getPixelAt (50, 20 + (int)thickness + 1).getAlpha(), 0) << scale; // h is not used
        EXPECT_EQ (image.getPixelAt (50, 20 - (int)thickness - 1).getAlpha(), 0) << scale;
        EXPECT_EQ (image.getPixelAt (10 + (int)(2 * scale) - 1, 20).getAlpha(), 0) << scale;
        EXPECT_EQ (image.getPixelAt (90 - (int)(2 * scale), 20).getAlpha(), 0) << scale;
    }
}

TEST (RowReorderState, SettleEasing)
{
    const std::pair<double, float> ease[] = { { -5.0, 0.0f },     { 0.0, 0.0f },   { 45.0, 0.0625f }, { 90.0, 0.5f },
                                              { 135.0, 0.9375f }, { 180.0, 1.0f }, { 200.0, 1.0f } };
    for (const auto& [ms, expected] : ease)
        EXPECT_FLOAT_EQ (orvella::ui::settleProgress (ms), expected) << ms;
}
