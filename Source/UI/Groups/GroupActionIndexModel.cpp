#include "UI/Groups/GroupActionIndexModel.h"

#include "UI/Common/IndexSelection.h"

#include <algorithm>

namespace orvella::ui::GroupActionIndexModel
{
namespace
{
bool onlyDigits (const juce::String& text)
{
    return text.containsOnly ("0123456789");
}
} // namespace

std::vector<int> actionIndices (int clickedIndex, const std::vector<int>& selectedIndices)
{
    if (std::find (selectedIndices.begin(), selectedIndices.end(), clickedIndex) != selectedIndices.end())
        return selectedIndices;
    return { clickedIndex };
}

std::vector<int> sanitizeIndices (std::vector<int> indices, int count)
{
    return sanitizeIndexList (std::move (indices), count);
}

std::vector<int> filterActionIndices (int clickedIndex, const std::vector<int>& selectedIndices, int count,
                                      const std::function<bool (int)>& keep)
{
    std::vector<int> kept;
    for (int index : sanitizeIndices (actionIndices (clickedIndex, selectedIndices), count))
        if (keep == nullptr || keep (index))
            kept.push_back (index);
    return sanitizeIndices (std::move (kept), count);
}

std::vector<int> groupAndChildIndices (int index, int count, const std::function<int (int)>& groupKeyOf,
                                       const std::function<bool (int)>& isChild,
                                       const std::function<int (int)>& parentKeyOf)
{
    if (index < 0 || index >= count || groupKeyOf == nullptr || isChild == nullptr || parentKeyOf == nullptr)
        return {};
    const int key = groupKeyOf (index);
    if (key <= 0)
        return {};
    std::vector<int> rows{ index };
    for (int j = 0; j < count; ++j)
        if (isChild (j) && parentKeyOf (j) == key)
            rows.push_back (j);
    return sanitizeIndices (std::move (rows), count);
}

bool canRemove (int count, const std::vector<int>& indices)
{
    return count > 0 && static_cast<int> (indices.size()) < count;
}

juce::String stripNumberedSuffix (juce::String text, const juce::String& marker)
{
    const int at = text.lastIndexOf (marker);
    if (at > 0 && onlyDigits (text.substring (at + marker.length()).trim()))
        return text.substring (0, at).trim();
    return text;
}

juce::String getBaseGroupName (juce::String name)
{
    name = name.trim();
    if (name.endsWithIgnoreCase (" Copy"))
        name = name.dropLastCharacters (5).trim();

    name = stripNumberedSuffix (name, " x");

    const int vel = name.lastIndexOfIgnoreCase (" Vel ");
    if (vel > 0)
    {
        const auto range = name.substring (vel + 5).trim();
        const int dash = range.indexOfChar ('-');
        if (dash > 0 && onlyDigits (range.substring (0, dash).trim()) && onlyDigits (range.substring (dash + 1).trim()))
            name = name.substring (0, vel).trim();
    }

    const int space = name.lastIndexOfChar (' ');
    if (space > 0)
    {
        const auto number = name.substring (space + 1).trim();
        if (number.isNotEmpty() && onlyDigits (number) && number.getLargeIntValue() >= 2)
            name = name.substring (0, space).trim();
    }
    return name;
}

juce::String makeUniqueGroupName (const juce::String& base, const std::function<bool (const juce::String&)>& isTaken)
{
    auto stem = getBaseGroupName (base);
    if (stem.isEmpty())
        stem = "Group";
    for (int n = 2; n <= 9999; ++n)
    {
        const auto candidate = stem + " " + juce::String (n);
        if (isTaken == nullptr || !isTaken (candidate))
            return candidate;
    }
    return stem + " 2";
}
} // namespace orvella::ui::GroupActionIndexModel
