#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace orvella::ui
{
/** The model of one drag-to-reorder gesture over a vertical list of rows (message thread).

    The list feeds it the row rectangles, its selection and the pointer; it answers where the dragged
    block would land, the per-row pixel offsets of the live animation and, at the end, the new order.
    It owns no component and draws nothing. The owner stores pointerY and sets active itself once the
    pointer has travelled dragThreshold pixels from the press. */
class RowReorderState
{
public:
    struct NewOrder
    {
        std::vector<int> order;  // row indices of the drag start in their new order
        int insertPosition = -1; // where the dragged block starts in order; -1 without a drag
        bool changed = false;    // order is not 0, 1, 2, ...
    };

    /** Prepares a drag from a press on pressedRow. Refused (state left reset) unless Ctrl (the command key) is
        held or when the row does not exist. The pressed row is always dragged along with the selection. */
    bool beginDrag (const std::vector<juce::Rectangle<int>>& rowBounds, int pressedRow,
                    const std::vector<int>& selection, float pointerY, juce::ModifierKeys modifiers, float uiScale);

    /** The insertion index from pointerY: the leading rows whose midpoint is at or above the pointer. */
    void updateInsertionIndex();

    /** Replaces the rows after a relayout or scroll; ignored without a drag or with another row count. */
    void setRows (const std::vector<juce::Rectangle<int>>& rowBounds);

    NewOrder computeNewOrder() const;

    /** One offset per slot: where each displayed row is drawn relative to its slot (dragged rows follow the
        pointer, the others start from where they were). timeStampMs starts the owner's ease into the slots. */
    void updateOffsets (const std::vector<int>& displayedOrder, const std::vector<juce::Rectangle<int>>& slots,
                        double timeStampMs);

    bool isPrepared() const noexcept { return pressedRow >= 0; }
    bool isDragged (int row) const;

    std::vector<juce::Rectangle<int>> rows;
    std::vector<int> draggedRows; // ascending, unique
    std::vector<float> offsets;
    int pressedRow = -1;
    int insertionIndex = -1; // counted in the list as it was when the drag began
    float pointerY = 0.0f;
    float grabOffset = 0.0f;
    float dragThreshold = 8.0f;
    bool active = false;
    double offsetsTimeMs = 0.0;

private:
    void reset();
    int insertionIndexFor (float y) const;
};

/** Length of the settle animation after a reorder drop. */
constexpr double reorderSettleMs = 180.0;

/** Cubic ease in and out of t; 0 below 0, 1 from 1 on. */
float easeInOutCubic (double t);
/** How far a settling row has come, elapsedMs after the drop (0..1). */
float settleProgress (double elapsedMs);

/** The drop-position bar of a reorder drag, centred on the line bar.getY() between two rows. */
void drawReorderInsertionMarker (juce::Graphics&, juce::Rectangle<int> bar, juce::Colour colour, float uiScale);
} // namespace orvella::ui
