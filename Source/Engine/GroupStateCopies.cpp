#include "Engine/GroupStateCopies.h"

namespace orvella::engine::group_state
{
std::shared_ptr<GroupPlaybackState> copy (const StatePtr& state)
{
    return state != nullptr ? std::make_shared<GroupPlaybackState> (*state) : std::make_shared<GroupPlaybackState>();
}

std::shared_ptr<GroupPlaybackState> withMode (const StatePtr& state, InstrumentPlaybackMode mode)
{
    auto next = copy (state);
    next->mode = mode;
    return next;
}

std::shared_ptr<GroupPlaybackState> withGlobalSettings (const StatePtr& state, const GroupRuntimeSettings& settings)
{
    auto next = copy (state);
    next->global = settings;
    return next;
}

std::shared_ptr<GroupPlaybackState> withGroupSettings (const StatePtr& state, const juce::String& name,
                                                       const GroupRuntimeSettings& settings)
{
    auto next = copy (state);

    for (auto& entry : next->groups)
    {
        if (entry.name.equalsIgnoreCase (name))
        {
            entry.name = name;
            entry.settings = settings;
            entry.setByEditor = true;
            return next;
        }
    }

    next->groups.push_back ({ name, settings, true });
    return next;
}

std::shared_ptr<GroupPlaybackState> withNoteSettings (const StatePtr& state, int note,
                                                      const GroupRuntimeSettings& settings)
{
    auto next = copy (state);
    next->mode = InstrumentPlaybackMode::Drums;

    for (auto& entry : next->notes)
    {
        if (entry.note == note)
        {
            entry.settings = settings;
            entry.setByEditor = true;
            return next;
        }
    }

    next->notes.push_back ({ note, settings, true });
    return next;
}

std::shared_ptr<GroupPlaybackState> withGroupEnabled (const StatePtr& state, const juce::String& name, bool enabled)
{
    auto next = copy (state);

    if (enabled)
        next->disabledGroups.removeString (name, true);
    else if (!next->disabledGroups.contains (name, false))
        next->disabledGroups.add (name);

    return next;
}

std::shared_ptr<GroupPlaybackState> renameGroup (const StatePtr& state, const juce::String& oldNameIn,
                                                 const juce::String& newNameIn)
{
    auto next = copy (state);
    const auto oldName = oldNameIn.trim();
    const auto newName = newNameIn.trim();

    // Found ignoring case; a rename that changes only the case still renames.
    if (oldName.isEmpty() || newName.isEmpty() || oldName == newName)
        return next;

    if (next->disabledGroups.contains (oldName, true))
    {
        next->disabledGroups.removeString (oldName, true);
        if (!next->disabledGroups.contains (newName, false))
            next->disabledGroups.add (newName);
    }

    bool removed = false;
    bool removedByEditor = false;
    GroupRuntimeSettings remembered;

    for (auto it = next->groups.begin(); it != next->groups.end();)
    {
        if (it->name.equalsIgnoreCase (oldName))
        {
            removed = true;
            removedByEditor = removedByEditor || it->setByEditor;
            remembered = it->settings;
            it = next->groups.erase (it);
        }
        else
        {
            ++it;
        }
    }

    if (!removed)
        return next;

    for (auto& entry : next->groups)
    {
        if (entry.name.equalsIgnoreCase (newName))
        {
            entry.name = newName;
            entry.settings = remembered;
            entry.setByEditor = entry.setByEditor || removedByEditor;
            return next;
        }
    }

    next->groups.push_back ({ newName, remembered, removedByEditor });
    return next;
}
} // namespace orvella::engine::group_state
