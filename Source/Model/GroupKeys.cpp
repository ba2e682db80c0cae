#include "Model/GroupKeys.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace orvella
{
std::optional<GroupKeyRemap> makeGroupKeyRemap (const std::vector<int>& newOrder)
{
    auto sorted = newOrder;
    std::sort (sorted.begin(), sorted.end());

    if (!sorted.empty() && (sorted.front() < 1 || std::adjacent_find (sorted.begin(), sorted.end()) != sorted.end()))
        return std::nullopt;

    GroupKeyRemap remap;
    for (size_t k = 0; k < newOrder.size(); ++k)
        remap[newOrder[k]] = sorted[k];

    return remap;
}

juce::String remapGroupKey (const juce::String& key, const GroupKeyRemap& remap)
{
    const auto found = remap.find (parseGroupKey (key));

    if (found == remap.end() || found->first == 0)
        return key;

    return makeGroupKey (found->second);
}

std::map<juce::String, fx::FxState> remapGroupFxStateKeys (const std::map<juce::String, fx::FxState>& states,
                                                           const GroupKeyRemap& remap)
{
    std::map<juce::String, fx::FxState> result;

    for (const auto& [key, state] : states)
        result.emplace (remapGroupKey (key, remap), state); // emplace keeps the first

    return result;
}
} // namespace orvella

namespace orvella::engine
{
namespace
{
template <typename Region>
std::vector<int> collectIds (const InstrumentStructure::GroupEntry& entry, const std::vector<Region>& regions)
{
    std::vector<int> ids{ entry.groupId };

    for (const auto& name : entry.memberNames)
        ids.push_back (parseGroupKey (name));

    const auto addRegions = [&] (const std::vector<int>& indices)
    {
        for (int index : indices)
            ids.push_back (
                index >= 0 && (size_t)index < regions.size() ? parseGroupKey (regions[(size_t)index].groupKey) : 0);
    };

    addRegions (entry.regions);

    for (const auto& copy : entry.roundRobinCopies)
    {
        ids.push_back (copy.groupNumber);
        addRegions (copy.regions);
    }

    ids.erase (std::remove_if (ids.begin(), ids.end(), [] (int n) { return n < 1; }), ids.end());
    std::sort (ids.begin(), ids.end());
    ids.erase (std::unique (ids.begin(), ids.end()), ids.end());
    return ids;
}
} // namespace

std::vector<int> collectGroupEntryIds (const InstrumentStructure::GroupEntry& entry,
                                       const std::vector<PlaybackRegion>& regions)
{
    return collectIds (entry, regions);
}

std::vector<int> collectGroupEntryIds (const InstrumentStructure::GroupEntry& entry,
                                       const std::vector<CompiledRegion>& regions)
{
    return collectIds (entry, regions);
}
} // namespace orvella::engine
