#include "UI/SoundEditors/RegionRowSelection.h"

#include <gtest/gtest.h>

using namespace orvella;
using namespace orvella::ui;

namespace
{
// Ids differ from positions so that a mix-up of the two shows.
std::vector<RegionEditState> rowsWithIds (std::vector<int> ids)
{
    std::vector<RegionEditState> rows;
    for (int id : ids)
    {
        RegionEditState r;
        r.regionIndex = id;
        rows.push_back (r);
    }
    return rows;
}

RegionRowSelection sel (int focus, int anchor, std::vector<int> selected)
{
    return { focus, anchor, std::move (selected) };
}

void expectSelection (const RegionRowSelection& s, int focus, int anchor, std::vector<int> selected, const char* what)
{
    EXPECT_EQ (s.focus, focus) << what;
    EXPECT_EQ (s.anchor, anchor) << what;
    EXPECT_EQ (s.selected, selected) << what;
}
} // namespace

TEST (RegionRowSelection, RowClicks)
{
    const auto rows = rowsWithIds ({ 40, 10, 30, 20 });
    struct Case
    {
        const char* what;
        RegionRowSelection start;
        int position, flags;
        RegionRowSelection expected;
    };
    const std::vector<Case> cases = {
        { "plain", sel (-1, -1, {}), 2, 0, sel (30, 2, { 30 }) },
        { "outside", sel (10, 1, { 10 }), 4, 0, sel (10, 1, { 10 }) },
        { "ctrl adds", sel (10, 1, { 10 }), 3, 2, sel (20, 3, { 10, 20 }) },
        { "ctrl removes focus", sel (20, 3, { 10, 20 }), 3, 2, sel (10, 3, { 10 }) },
        { "ctrl empties", sel (10, 1, { 10 }), 1, 2, sel (-1, 1, {}) },
        { "shift range in row order", sel (20, 3, { 20 }), 1, 1, sel (10, 3, { 10, 30, 20 }) },
        { "shift without anchor is plain", sel (-1, -1, {}), 2, 1, sel (30, 2, { 30 }) },
    };
    for (const auto& c : cases)
    {
        const auto s = RegionRowSelection::applyRowClick (c.start, rows, c.position, c.flags);
        expectSelection (s, c.expected.focus, c.expected.anchor, c.expected.selected, c.what);
    }
}

TEST (RegionRowSelection, RetainRemoveAndSelectAll)
{
    const auto rows = rowsWithIds ({ 40, 10, 30 });
    expectSelection (RegionRowSelection::retainRowIds (sel (99, 5, { 99, 30, 77, 10 }), rows), 30, -1, { 30, 10 },
                     "lost focus moves to the first kept id");
    expectSelection (RegionRowSelection::retainRowIds (sel (40, 0, { 10 }), rows), 40, 0, { 10, 40 },
                     "focus missing from the selected ids is appended");
    expectSelection (RegionRowSelection::retainRowIds (sel (5, 1, { 5 }), rows), -1, 1, {}, "nothing left");

    expectSelection (RegionRowSelection::removeIds (sel (30, 2, { 40, 30, 10 }), { 30, 40 }), 10, 2, { 10 },
                     "removed focus");
    expectSelection (RegionRowSelection::removeIds (sel (30, 2, { 30 }), { 30 }), -1, -1, {}, "all removed");

    expectSelection (RegionRowSelection::selectAllRows (rows), 40, 0, { 40, 10, 30 }, "all");
    expectSelection (RegionRowSelection::selectAllRows ({}), -1, -1, {}, "all of none");
    expectSelection (RegionRowSelection::selectSingleRow (rows, 1), 10, 1, { 10 }, "single");
}
