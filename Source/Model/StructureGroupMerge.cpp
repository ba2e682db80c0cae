#include "Model/StructureGroupMerge.h"

#include <algorithm>

namespace orvella
{
namespace
{
using Entry = InstrumentStructure::GroupEntry;
using Copy = InstrumentStructure::RoundRobinCopy;

int findEntry (const InstrumentStructure& structure, const juce::String& name)
{
    for (size_t i = 0; i < structure.groups.size(); ++i)
        if (structure.groups[i].name == name || structure.groups[i].label == name)
            return (int)i;
    return -1;
}

Copy sequentialCopy (const juce::String& name, const juce::String& label, int position, int count)
{
    Copy copy;
    copy.name = name;
    copy.label = label;
    copy.mode = 1;
    copy.position = position;
    copy.count = count;
    return copy;
}

void append (std::vector<int>& to, const std::vector<int>& from)
{
    to.insert (to.end(), from.begin(), from.end());
}
} // namespace

void mergeGroups (InstrumentStructure& structure, const juce::StringArray& names, const juce::String& newName,
                  bool asRoundRobin)
{
    if (names.isEmpty())
        return;

    const auto survivorIndex = findEntry (structure, names[0].trim());
    if (survivorIndex < 0)
        return;

    std::vector<int> merged;
    for (const auto& name : names)
    {
        const auto index = findEntry (structure, name);
        if (index < 0 || index == survivorIndex || std::find (merged.begin(), merged.end(), index) != merged.end())
            continue;
        merged.push_back (index);
    }

    auto& survivor = structure.groups[(size_t)survivorIndex];

    if (!asRoundRobin)
    {
        survivor.name = survivor.label = newName;
        for (const auto index : merged)
        {
            const auto& entry = structure.groups[(size_t)index];
            append (survivor.regions, entry.regions);
            survivor.roundRobinCopies.insert (survivor.roundRobinCopies.end(), entry.roundRobinCopies.begin(),
                                              entry.roundRobinCopies.end());
        }
    }
    else
    {
        const auto formerCopies = std::exchange (survivor.roundRobinCopies, {});
        survivor.name = survivor.label = newName;

        auto first = sequentialCopy ("RR1", newName, 1, names.size());
        first.regions = std::exchange (survivor.regions, {});
        for (const auto& copy : formerCopies)
            append (first.regions, copy.regions);
        survivor.roundRobinCopies.push_back (std::move (first));

        int k = 2;
        for (const auto index : merged)
        {
            const auto& entry = structure.groups[(size_t)index];
            auto copy = sequentialCopy ("RR" + juce::String (k), {}, k, names.size());
            copy.regions = entry.regions;
            for (const auto& former : entry.roundRobinCopies)
                append (copy.regions, former.regions);
            survivor.roundRobinCopies.push_back (std::move (copy));
            ++k;
        }

        const auto copyCount = (int)survivor.roundRobinCopies.size();
        for (auto& copy : survivor.roundRobinCopies)
        {
            if (copy.mode != 1)
                continue;
            copy.count = copyCount;
            for (const auto index : copy.regions)
                if (index >= 0 && index < (int)structure.regions.size())
                    structure.regions[(size_t)index].roundRobinPosition = std::max (copy.position, 1);
        }
    }

    std::sort (merged.begin(), merged.end());
    for (auto it = merged.rbegin(); it != merged.rend(); ++it)
        structure.groups.erase (structure.groups.begin() + *it);
}
} // namespace orvella
