#include "UI/SoundEditors/RegionRowSelection.h"

#include <algorithm>

namespace orvella::ui
{
int findRowById (const std::vector<RegionEditState>& rows, int regionId)
{
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].regionIndex == regionId)
            return static_cast<int> (i);
    return -1;
}

bool RegionRowSelection::contains (int regionId) const
{
    return std::find (selected.begin(), selected.end(), regionId) != selected.end();
}

RegionRowSelection RegionRowSelection::applyRowClick (RegionRowSelection current,
                                                      const std::vector<RegionEditState>& rows, int position,
                                                      int modifierFlags)
{
    const int count = static_cast<int> (rows.size());
    if (position < 0 || position >= count)
        return current;

    const int id = rows[(size_t)position].regionIndex;
    if ((modifierFlags & 1) != 0 && current.anchor >= 0 && current.anchor < count)
    {
        current.selected.clear();
        for (int i = std::min (current.anchor, position); i <= std::max (current.anchor, position); ++i)
            current.selected.push_back (rows[(size_t)i].regionIndex);
    }
    else
    {
        if ((modifierFlags & 2) != 0)
        {
            auto found = std::find (current.selected.begin(), current.selected.end(), id);
            if (found != current.selected.end())
                current.selected.erase (found);
            else
                current.selected.push_back (id);
        }
        else
        {
            current.selected = { id };
        }
        current.anchor = position;
    }

    if (current.selected.empty())
        current.focus = -1;
    else
        current.focus = current.contains (id) ? id : current.selected.front();
    return current;
}

RegionRowSelection RegionRowSelection::retainRowIds (RegionRowSelection current,
                                                     const std::vector<RegionEditState>& rows)
{
    auto& s = current.selected;
    s.erase (std::remove_if (s.begin(), s.end(), [&rows] (int id) { return findRowById (rows, id) < 0; }), s.end());
    if (findRowById (rows, current.focus) < 0)
        current.focus = s.empty() ? -1 : s.front();
    if (current.focus >= 0 && !current.contains (current.focus))
        s.push_back (current.focus);
    if (current.anchor < 0 || current.anchor >= static_cast<int> (rows.size()))
        current.anchor = -1;
    return current;
}

RegionRowSelection RegionRowSelection::removeIds (RegionRowSelection current, const std::vector<int>& ids)
{
    const auto listed = [&ids] (int id) { return std::find (ids.begin(), ids.end(), id) != ids.end(); };
    auto& s = current.selected;
    s.erase (std::remove_if (s.begin(), s.end(), listed), s.end());
    if (listed (current.focus))
        current.focus = s.empty() ? -1 : s.front();
    if (s.empty())
        current.anchor = -1;
    return current;
}

int regionIdAfterRemoval (int regionId, const std::vector<int>& removedIds)
{
    if (regionId < 0 || std::find (removedIds.begin(), removedIds.end(), regionId) != removedIds.end())
        return -1;
    std::vector<int> below;
    for (const auto id : removedIds)
        if (id >= 0 && id < regionId && std::find (below.begin(), below.end(), id) == below.end())
            below.push_back (id);
    return regionId - (int)below.size();
}

RegionRowSelection RegionRowSelection::afterRegionsRemoved (RegionRowSelection current,
                                                            const std::vector<int>& removedIds)
{
    auto result = removeIds (std::move (current), removedIds);
    for (auto& id : result.selected)
        id = regionIdAfterRemoval (id, removedIds);
    result.focus = regionIdAfterRemoval (result.focus, removedIds);
    // The anchor is a row position, and rows of other ids moved: a Shift range starts afresh.
    result.anchor = -1;
    return result;
}

RegionRowSelection RegionRowSelection::selectAllRows (const std::vector<RegionEditState>& rows)
{
    RegionRowSelection all;
    for (const auto& row : rows)
        all.selected.push_back (row.regionIndex);
    if (!rows.empty())
    {
        all.focus = rows.front().regionIndex;
        all.anchor = 0;
    }
    return all;
}

RegionRowSelection RegionRowSelection::selectSingleRow (const std::vector<RegionEditState>& rows, int position)
{
    return applyRowClick ({}, rows, position, 0);
}
} // namespace orvella::ui
