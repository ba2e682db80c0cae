#pragma once

#include "Model/InstrumentStructure.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace orvella::ui
{
// The main view keys its per-group state by group id; the engine keys a group by name. These rules carry
// one to the other and keep the state with its group when a new structure renumbers the groups.

/** The names the engine knows a group by: the member names of the entry `findGroupEntry` finds (a name
    that contradicts the id wins); an entry without member names gives its label, or its name when the label
    is empty. Empty when no entry matches. */
juce::StringArray runtimeKeysForGroup (const InstrumentStructure& structure, int groupId, const juce::String& name);

/** Every entry's member names, or for an id of 1 or more without any the hidden key "__orvella_group_" and
    the id; an entry with neither gets none. */
std::unordered_map<int, juce::StringArray> makeGroupRuntimeKeys (const InstrumentStructure& structure);

/** Whether the ids of the groups held changed: some held group (name and id together) has no entry of the
    same name and id in the new list, or the new list has none. Nothing held is no change. */
bool groupIdsChanged (const std::vector<InstrumentStructure::GroupEntry>& held,
                      const std::vector<InstrumentStructure::GroupEntry>& incoming);

/** Moves per-group values from the held ids to the new ones by name: the new entry that is the k-th of its
    name (in list order) takes what the k-th held entry of that name had. Values of held ids go first; a new
    group without a match gets nothing (its defaults follow when it is first shown). */
template <typename Value>
void rekeyByName (const std::vector<InstrumentStructure::GroupEntry>& held,
                  const std::vector<InstrumentStructure::GroupEntry>& incoming, std::unordered_map<int, Value>& map)
{
    auto rekeyed = map;
    for (const auto& entry : held)
        rekeyed.erase (entry.groupId);

    for (auto entry = incoming.begin(); entry != incoming.end(); ++entry)
    {
        if (entry->groupId <= 0)
            continue;
        auto namesakesBefore = std::count_if (
            incoming.begin(), entry, [&] (const InstrumentStructure::GroupEntry& e) { return e.name == entry->name; });
        for (const auto& old : held)
        {
            if (old.name != entry->name || namesakesBefore-- != 0)
                continue;
            if (const auto value = map.find (old.groupId); value != map.end())
                rekeyed[entry->groupId] = value->second;
            break;
        }
    }
    map = std::move (rekeyed);
}
} // namespace orvella::ui
