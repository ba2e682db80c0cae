#pragma once

#include <vector>

namespace orvella::ui
{
/** A selection in a list of `count` items: the focused index, the fixed end of Shift ranges and the
    selected indices. After every operation `selected` is ascending and unique, holds only valid indices
    and contains `focus` when it is not empty; an empty selection has focus and anchor -1. Shared by the
    group list, the region table and the main view. */
struct IndexSelection
{
    int focus = -1;
    int anchor = -1;
    std::vector<int> selected;

    IndexSelection() = default;
    /** Takes the indices, focus and anchor at focus, then normalises. */
    IndexSelection (std::vector<int> selectedIndices, int focusIndex, int count);

    void normalize (int count);
    bool contains (int index) const;

    /** Plain click selects the index alone; Shift (flag 1) selects the range from the anchor; Ctrl (flag 2)
        toggles the index but never empties the selection. An index outside the list changes nothing. */
    static IndexSelection applyClick (IndexSelection current, int index, int count, int modifierFlags);
    static IndexSelection single (int index, int count);
    static IndexSelection singleClamped (int index, int count);
};

/** Ascending, unique and within 0..count-1. */
std::vector<int> sanitizeIndexList (std::vector<int> indices, int count);
} // namespace orvella::ui
