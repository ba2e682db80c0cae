#include "UI/Groups/GroupListEntries.h"

#include <algorithm>
#include <limits>

namespace orvella::ui
{
int smallestRegionIndex (const InstrumentStructure::RoundRobinCopy& copy)
{
    if (copy.regions.empty())
        return std::numeric_limits<int>::max();
    return *std::min_element (copy.regions.begin(), copy.regions.end());
}

bool isFirstRoundRobinCopy (const InstrumentStructure::RoundRobinCopy& copy)
{
    return copy.mode == 1 && std::max (1, copy.position) == 1;
}

int roundRobinPositionFor (const InstrumentStructure::RoundRobinCopy& copy, int sortedIndex, bool groupHasOwnRegions)
{
    // The own regions play first whenever they exist, so every copy moves one slot down.
    const int position = copy.position > 0 ? copy.position : sortedIndex + 1;
    return position + (groupHasOwnRegions ? 1 : 0);
}

std::vector<GroupListEntry> buildGroupEntries (const InstrumentStructure& structure)
{
    std::vector<GroupListEntry> entries;
    for (const auto& group : structure.groups)
    {
        const int parent = static_cast<int> (entries.size());
        GroupListEntry row;
        row.name = group.name;
        row.key = group.groupId;
        entries.push_back (row);

        if (group.familyName.isNotEmpty() && group.roundRobinCopies.size() == 1 && group.regions.empty())
        {
            entries.back().roundRobinMode = group.roundRobinCopies.front().mode;
            entries.back().roundRobinPosition = group.roundRobinCopies.front().position;
            continue;
        }

        struct Lane
        {
            InstrumentStructure::RoundRobinCopy copy;
            bool ownRegions = false;
        };
        std::vector<Lane> lanes;
        for (const auto& copy : group.roundRobinCopies)
            lanes.push_back ({ copy, false });

        const bool hasOwn = !group.regions.empty() && !lanes.empty();
        if (hasOwn &&
            std::none_of (group.roundRobinCopies.begin(), group.roundRobinCopies.end(), isFirstRoundRobinCopy))
        {
            Lane own;
            own.copy.label = group.name;
            own.copy.mode = 1;
            own.copy.position = 1;
            own.copy.regions = group.regions;
            own.ownRegions = true;
            lanes.push_back (own);
        }
        std::stable_sort (lanes.begin(), lanes.end(),
                          [] (const Lane& a, const Lane& b)
                          { return smallestRegionIndex (a.copy) < smallestRegionIndex (b.copy); });

        for (size_t i = 0; i < lanes.size(); ++i)
        {
            const auto& copy = lanes[i].copy;
            GroupListEntry layer;
            layer.name = copy.label.isNotEmpty() ? copy.label : group.name;
            layer.parentIndex = parent;
            layer.level = 1;
            layer.isLayer = true;
            layer.roundRobinMode = copy.mode;
            // The row standing for the own regions is the first slot itself, not a copy pushed down by it.
            layer.roundRobinPosition =
                lanes[i].ownRegions ? 1 : roundRobinPositionFor (copy, static_cast<int> (i), hasOwn);
            entries.push_back (layer);
        }
    }
    return entries;
}
} // namespace orvella::ui
