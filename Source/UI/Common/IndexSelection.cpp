#include "UI/Common/IndexSelection.h"

#include <algorithm>

namespace orvella::ui
{
std::vector<int> sanitizeIndexList (std::vector<int> indices, int count)
{
    indices.erase (std::remove_if (indices.begin(), indices.end(), [count] (int i) { return i < 0 || i >= count; }),
                   indices.end());
    std::sort (indices.begin(), indices.end());
    indices.erase (std::unique (indices.begin(), indices.end()), indices.end());
    return indices;
}

IndexSelection::IndexSelection (std::vector<int> selectedIndices, int focusIndex, int count)
    : focus (focusIndex)
    , anchor (focusIndex)
    , selected (std::move (selectedIndices))
{
    normalize (count);
}

void IndexSelection::normalize (int count)
{
    selected = sanitizeIndexList (std::move (selected), count);
    if (focus < 0 || focus >= count)
    {
        focus = anchor = -1;
        selected.clear();
        return;
    }
    if (selected.empty())
        selected.push_back (focus);
    if (!contains (focus))
        focus = selected.back();
    if (anchor < 0 || anchor >= count)
        anchor = focus;
}

bool IndexSelection::contains (int index) const
{
    return std::find (selected.begin(), selected.end(), index) != selected.end();
}

IndexSelection IndexSelection::applyClick (IndexSelection current, int index, int count, int modifierFlags)
{
    if (index < 0 || index >= count)
        return current;

    const bool shift = (modifierFlags & 1) != 0;
    const bool ctrl = (modifierFlags & 2) != 0;
    if (shift && current.anchor >= 0 && current.anchor < count)
    {
        current.selected.clear();
        for (int i = std::min (index, current.anchor); i <= std::max (index, current.anchor); ++i)
            current.selected.push_back (i);
        current.focus = index;
    }
    else if (ctrl)
    {
        auto& s = current.selected;
        const auto found = std::find (s.begin(), s.end(), index);
        if (found != s.end())
        {
            if (s.size() >= 2)
                s.erase (found);
        }
        else
        {
            s.push_back (index);
        }
        const bool nowSelected = current.contains (index);
        current.focus = (nowSelected || s.empty()) ? index : s.back();
        current.anchor = index;
    }
    else
    {
        current.focus = current.anchor = index;
        current.selected = { index };
    }
    current.normalize (count);
    return current;
}

IndexSelection IndexSelection::single (int index, int count)
{
    IndexSelection s;
    if (index >= 0 && index < count)
    {
        s.focus = s.anchor = index;
        s.selected = { index };
    }
    return s;
}

IndexSelection IndexSelection::singleClamped (int index, int count)
{
    if (count <= 0)
        return {};
    return single (std::clamp (index, 0, count - 1), count);
}
} // namespace orvella::ui
