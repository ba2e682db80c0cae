#include "UI/Common/IndexSelection.h"

#include <gtest/gtest.h>

using orvella::ui::IndexSelection;

namespace
{
IndexSelection make (std::vector<int> selected, int focus, int anchor)
{
    IndexSelection s;
    s.selected = std::move (selected);
    s.focus = focus;
    s.anchor = anchor;
    return s;
}

void expectSelection (const IndexSelection& s, std::vector<int> selected, int focus, int anchor, const char* what)
{
    EXPECT_EQ (s.selected, selected) << what;
    EXPECT_EQ (s.focus, focus) << what;
    EXPECT_EQ (s.anchor, anchor) << what;
}
} // namespace

TEST (IndexSelection, NormalizeDropsInvalidIndicesAndKeepsFocusInTheSelection)
{
    struct Case
    {
        const char* what;
        IndexSelection in;
        int count;
        std::vector<int> selected;
        int focus, anchor;
    };
    const Case cases[] = {
        { "out of range, repeated", make ({ 5, 1, 1, -2 }, 1, 1), 3, { 1 }, 1, 1 },
        { "no focus empties", make ({ 0, 2 }, -1, -1), 3, {}, -1, -1 },
        { "focus alone, anchor out of range", make ({}, 2, 7), 3, { 2 }, 2, 2 },
        { "focus outside selection moves to the last", make ({ 0, 1 }, 2, 2), 3, { 0, 1 }, 1, 2 },
        { "focus past the count", make ({ 0 }, 3, 0), 3, {}, -1, -1 },
    };
    for (const auto& c : cases)
    {
        auto s = c.in;
        s.normalize (c.count);
        expectSelection (s, c.selected, c.focus, c.anchor, c.what);
    }
}

TEST (IndexSelection, ClicksWithAndWithoutModifiers)
{
    constexpr int shift = 1, ctrl = 2;
    struct Case
    {
        const char* what;
        IndexSelection in;
        int index, flags;
        std::vector<int> selected;
        int focus, anchor;
    };
    const Case cases[] = {
        { "plain click", make ({ 1, 2, 3 }, 3, 1), 5, 0, { 5 }, 5, 5 },
        { "shift range from the anchor", make ({ 2 }, 2, 2), 5, shift, { 2, 3, 4, 5 }, 5, 2 },
        { "shift upwards", make ({ 5 }, 5, 5), 2, shift, { 2, 3, 4, 5 }, 2, 5 },
        { "ctrl removes one of several", make ({ 2, 3, 4, 5 }, 5, 2), 3, ctrl, { 2, 4, 5 }, 5, 3 },
        { "ctrl removes the focus", make ({ 2, 4 }, 4, 4), 4, ctrl, { 2 }, 2, 4 },
        { "ctrl on the only one keeps it", make ({ 2 }, 2, 2), 2, ctrl, { 2 }, 2, 2 },
        { "ctrl adds", make ({ 4 }, 4, 4), 1, ctrl, { 1, 4 }, 1, 1 },
        { "shift and ctrl is a range", make ({ 1 }, 1, 1), 3, shift | ctrl, { 1, 2, 3 }, 3, 1 },
        { "shift without an anchor is a plain click", make ({}, -1, -1), 3, shift, { 3 }, 3, 3 },
    };
    for (const auto& c : cases)
        expectSelection (IndexSelection::applyClick (c.in, c.index, 8, c.flags), c.selected, c.focus, c.anchor, c.what);
}

TEST (IndexSelection, ClickOutsideTheListReturnsTheSelectionUntouched)
{
    const auto unnormalised = make ({ 9, 3, 3 }, 7, -4);
    for (int index : { 8, -1, 100 })
        expectSelection (IndexSelection::applyClick (unnormalised, index, 8, 0), { 9, 3, 3 }, 7, -4, "outside");
}

TEST (IndexSelection, SingleAndClamped)
{
    expectSelection (IndexSelection::single (2, 3), { 2 }, 2, 2, "single");
    expectSelection (IndexSelection::single (3, 3), {}, -1, -1, "single past the end");
    expectSelection (IndexSelection::singleClamped (7, 3), { 2 }, 2, 2, "clamped high");
    expectSelection (IndexSelection::singleClamped (-4, 3), { 0 }, 0, 0, "clamped low");
    expectSelection (IndexSelection::singleClamped (0, 0), {}, -1, -1, "empty list");
    expectSelection (IndexSelection ({ 4, 0, 4 }, 0, 5), { 0, 4 }, 0, 0, "constructor normalises");
}
