#include "UI/MainView/GroupRuntimeKeys.h"

#include "Document/SfzGroupKeys.h"
#include "Model/NoteLayerQueries.h"

namespace orvella::ui
{
juce::StringArray runtimeKeysForGroup (const InstrumentStructure& structure, int groupId, const juce::String& name)
{
    const auto* entry = findGroupEntry (structure, groupId, name);
    if (entry == nullptr)
        return {};
    if (!entry->memberNames.isEmpty())
        return entry->memberNames;
    return juce::StringArray (entry->label.isNotEmpty() ? entry->label : entry->name);
}

std::unordered_map<int, juce::StringArray> makeGroupRuntimeKeys (const InstrumentStructure& structure)
{
    std::unordered_map<int, juce::StringArray> keys;
    for (const auto& entry : structure.groups)
    {
        if (!entry.memberNames.isEmpty())
            keys[entry.groupId] = entry.memberNames;
        else if (entry.groupId >= 1)
            keys[entry.groupId] = juce::StringArray (makeGroupKey (entry.groupId));
    }
    return keys;
}

bool groupIdsChanged (const std::vector<InstrumentStructure::GroupEntry>& held,
                      const std::vector<InstrumentStructure::GroupEntry>& incoming)
{
    if (held.empty())
        return false;
    if (incoming.empty())
        return true;
    return std::any_of (held.begin(), held.end(),
                        [&incoming] (const InstrumentStructure::GroupEntry& old)
                        {
                            return std::none_of (incoming.begin(), incoming.end(),
                                                 [&old] (const InstrumentStructure::GroupEntry& e)
                                                 { return e.name == old.name && e.groupId == old.groupId; });
                        });
}
} // namespace orvella::ui
