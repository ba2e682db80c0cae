#pragma once

#include "Model/RegionEditState.h"

#include <vector>

namespace orvella::ui
{
/** The region table's selection: `focus` and `selected` hold region ids (`regionIndex`), `anchor` a row
    position. Holding ids lets it survive sorting and fresh rows. `selected` keeps the order of selecting. */
struct RegionRowSelection
{
    int focus = -1;
    int anchor = -1;
    std::vector<int> selected;

    bool contains (int regionId) const;

    /** Plain click selects the row alone, Ctrl (flag 2) toggles it (and may empty the selection), Shift
        (flag 1) with an anchor inside the rows selects the range from it. A position outside changes nothing. */
    static RegionRowSelection applyRowClick (RegionRowSelection current, const std::vector<RegionEditState>& rows,
                                             int position, int modifierFlags);
    /** Drops ids that name no row; a lost focus moves to the first selected id; a focus missing from
        `selected` is appended; an anchor outside the rows becomes -1. */
    static RegionRowSelection retainRowIds (RegionRowSelection current, const std::vector<RegionEditState>& rows);
    static RegionRowSelection removeIds (RegionRowSelection current, const std::vector<int>& ids);
    /** After the regions of removedIds left the instrument: their ids are dropped and every id above one of
        them moves down, as the instrument numbers its regions by position. */
    static RegionRowSelection afterRegionsRemoved (RegionRowSelection current, const std::vector<int>& removedIds);
    static RegionRowSelection selectAllRows (const std::vector<RegionEditState>& rows);
    static RegionRowSelection selectSingleRow (const std::vector<RegionEditState>& rows, int position);
};

/** What a region id names once the regions of removedIds are gone: -1 for a removed one. */
int regionIdAfterRemoval (int regionId, const std::vector<int>& removedIds);

/** Position of the row whose id is regionId, or -1. */
int findRowById (const std::vector<RegionEditState>& rows, int regionId);
} // namespace orvella::ui
