#include "UI/Common/RowReorderState.h"

#include <algorithm>

namespace orvella::ui
{
void RowReorderState::reset()
{
    pressedRow = -1;
    insertionIndex = -1;
    active = false;
    draggedRows.clear();
    rows.clear();
    offsets.clear();
}

bool RowReorderState::beginDrag (const std::vector<juce::Rectangle<int>>& rowBounds, int pressed,
                                 const std::vector<int>& selection, float y, juce::ModifierKeys modifiers,
                                 float uiScale)
{
    reset();

    // A plain press selects; only Ctrl held at the press starts a reorder.
    if (!modifiers.isCommandDown())
        return false;

    const auto rowCount = static_cast<int> (rowBounds.size());
    if (pressed < 0 || pressed >= rowCount)
        return false;

    pressedRow = pressed;
    rows = rowBounds;

    for (const auto index : selection)
        if (index >= 0 && index < rowCount)
            draggedRows.push_back (index);

    draggedRows.push_back (pressed);
    std::sort (draggedRows.begin(), draggedRows.end());
    draggedRows.erase (std::unique (draggedRows.begin(), draggedRows.end()), draggedRows.end());

    pointerY = y;
    insertionIndex = pressed;
    grabOffset = y - static_cast<float> (rows[static_cast<size_t> (pressed)].getY());
    dragThreshold = std::max (8.0f * uiScale, 1.0f);
    return true;
}

int RowReorderState::insertionIndexFor (float y) const
{
    int count = 0;
    for (const auto& row : rows)
    {
        const auto midpoint = row.getY() + row.getHeight() / 2;
        if (static_cast<float> (midpoint) > y)
            break;
        ++count;
    }
    return count;
}

void RowReorderState::updateInsertionIndex()
{
    insertionIndex = insertionIndexFor (pointerY);
}

void RowReorderState::setRows (const std::vector<juce::Rectangle<int>>& rowBounds)
{
    if (pressedRow < 0 || rowBounds.size() != rows.size())
        return;

    rows = rowBounds;
    if (active && !rows.empty())
        updateInsertionIndex();
}

bool RowReorderState::isDragged (int row) const
{
    return std::binary_search (draggedRows.begin(), draggedRows.end(), row);
}

RowReorderState::NewOrder RowReorderState::computeNewOrder() const
{
    NewOrder result;
    if (pressedRow < 0)
        return result;

    const auto rowCount = static_cast<int> (rows.size());
    for (int row = 0; row < rowCount; ++row)
        if (!isDragged (row))
            result.order.push_back (row);

    const auto draggedAbove = static_cast<int> (
        std::count_if (draggedRows.begin(), draggedRows.end(), [this] (int row) { return row < insertionIndex; }));
    const auto position = std::clamp (insertionIndex - draggedAbove, 0, static_cast<int> (result.order.size()));

    result.order.insert (result.order.begin() + position, draggedRows.begin(), draggedRows.end());
    result.insertPosition = position;

    for (size_t j = 0; j < result.order.size(); ++j)
        if (result.order[j] != static_cast<int> (j))
            result.changed = true;

    return result;
}

void RowReorderState::updateOffsets (const std::vector<int>& displayedOrder,
                                     const std::vector<juce::Rectangle<int>>& slots, double timeStampMs)
{
    offsets.assign (slots.size(), 0.0f);

    const auto displacement =
        pressedRow < 0 ? 0.0f
                       : pointerY - grabOffset - static_cast<float> (rows[static_cast<size_t> (pressedRow)].getY());

    const auto count = std::min (displayedOrder.size(), slots.size());
    for (size_t i = 0; i < count; ++i)
    {
        const auto row = displayedOrder[i];
        if (row < 0 || row >= static_cast<int> (rows.size()))
            continue;

        const auto follows = active && isDragged (row) ? displacement : 0.0f;
        offsets[i] = static_cast<float> (rows[static_cast<size_t> (row)].getY()) + follows -
                     static_cast<float> (slots[i].getY());
    }

    offsetsTimeMs = timeStampMs;
}

float easeInOutCubic (double t)
{
    if (t <= 0.0)
        return 0.0f;
    t = std::min (t, 1.0);
    const double eased = t < 0.5 ? 4.0 * t * t * t : 1.0 - 4.0 * (1.0 - t) * (1.0 - t) * (1.0 - t);
    return static_cast<float> (eased);
}

float settleProgress (double elapsedMs)
{
    return easeInOutCubic (elapsedMs / reorderSettleMs);
}

void drawReorderInsertionMarker (juce::Graphics& g, juce::Rectangle<int> bar, juce::Colour colour, float uiScale)
{
    const auto s = uiScale;
    const auto thickness = std::max (2.0f * s, 2.0f);
    g.setColour (colour.brighter (0.55f).withAlpha (static_cast<juce::uint8> (0xe0)));
    g.fillRoundedRectangle (
        static_cast<float> (bar.getX()) + 2.0f * s, static_cast<float> (bar.getY()) - thickness / 2.0f,
        std::max (static_cast<float> (bar.getWidth()) - 4.0f * s, 0.0f), thickness, thickness / 2.0f);
}
} // namespace orvella::ui
