#include "UI/MainView/RuntimeSettingsPublishing.h"

#include "UI/MainView/GroupRuntimeKeys.h"

#include <algorithm>

namespace orvella::ui
{
namespace
{
template <typename Value> const Value* find (const std::unordered_map<int, Value>& map, int key)
{
    const auto it = map.find (key);
    return it != map.end() ? &it->second : nullptr;
}

void sendGroup (int id, const juce::String& name, const GroupPanelState& panel, const GroupSoundSettings& sound,
                const InstrumentStructure& structure, const GroupSettingsStore& store, const EditorDefaults& defaults,
                const GroupSettingsSender& send)
{
    const auto settings = fromEditorState (
        panel, sound, GroupSettingsStore::flagForGroup (store.ampEnvelopeOverrides, id, defaults.ampEnvelopeOverride),
        GroupSettingsStore::flagForGroup (store.filterEnvelopeOverrides, id, defaults.filterEnvelopeOverride));
    for (const auto& key : runtimeKeysForGroup (structure, id, name))
        send (key, settings);
}

void sendStoredGroup (int id, const juce::String& name, const InstrumentStructure& structure,
                      const GroupSettingsStore& store, const EditorDefaults& defaults, const GroupSettingsSender& send)
{
    const auto* panel = find (store.panelStates, id);
    const auto* sound = find (store.soundSettings, id);
    sendGroup (id, name, panel != nullptr ? *panel : defaults.panel, sound != nullptr ? *sound : defaults.sound,
               structure, store, defaults, send);
}
} // namespace

std::vector<std::pair<int, juce::String>> groupsToPublish (const ToneSelection& selection,
                                                           const GroupNameLookup& nameForKey)
{
    std::vector<std::pair<int, juce::String>> groups;
    for (const auto id :
         GroupSettingsStore::normaliseGroupSelection (selection.selectedGroupIds, selection.currentGroupId))
    {
        auto name = nameForKey != nullptr ? nameForKey (id) : juce::String();
        if (name.isEmpty() && id == selection.currentGroupId)
            name = selection.focusedGroupName;
        if (name.isNotEmpty())
            groups.emplace_back (id, name);
    }
    return groups;
}

void publishSelectedGroups (const ToneSelection& selection, const GroupNameLookup& nameForKey,
                            const InstrumentStructure& structure, const GroupSettingsStore& store,
                            const LivePanelValues& live, const EditorDefaults& defaults,
                            const GroupSettingsSender& send)
{
    if (send == nullptr)
        return;
    for (const auto& [id, name] : groupsToPublish (selection, nameForKey))
    {
        if (id == selection.currentGroupId)
            sendGroup (id, name, live.panel, live.sound, structure, store, defaults, send);
        else
            sendStoredGroup (id, name, structure, store, defaults, send);
    }
}

void publishGroups (const std::vector<int>& groupKeys, const GroupNameLookup& nameForKey,
                    const InstrumentStructure& structure, const GroupSettingsStore& store,
                    const EditorDefaults& defaults, const GroupSettingsSender& send)
{
    if (send == nullptr)
        return;
    for (const auto id : GroupSettingsStore::normaliseGroupSelection (groupKeys, 0))
    {
        const auto name = nameForKey != nullptr ? nameForKey (id) : juce::String();
        if (name.isNotEmpty())
            sendStoredGroup (id, name, structure, store, defaults, send);
    }
}

GroupRuntimeSettings selectedNoteSettings (int note, const GroupSettingsStore& store, const LivePanelValues& live,
                                           const EditorDefaults& defaults)
{
    const auto key = std::clamp (note, 0, 127);
    GroupPanelState panel;
    if (const auto* stored = find (store.notePanelStates, key))
    {
        panel = *stored;
    }
    else
    {
        panel = live.panel;
        panel.centerKey = defaults.panel.centerKey;
        panel.keyLow = defaults.panel.keyLow;
        panel.keyHigh = defaults.panel.keyHigh;
        if (panel.keyLow > panel.keyHigh)
            panel.centerKey = panel.keyLow = panel.keyHigh = key;
    }

    const auto* storedSound = find (store.noteSoundSettings, key);
    const auto sound = sanitiseModulationRoutes (storedSound != nullptr ? *storedSound : live.sound);
    return fromEditorState (
        panel, sound,
        GroupSettingsStore::flagForGroup (store.noteAmpEnvelopeOverrides, key, defaults.ampEnvelopeOverride),
        GroupSettingsStore::flagForGroup (store.noteFilterEnvelopeOverrides, key, defaults.filterEnvelopeOverride));
}

void publishSelectedNotes (const std::vector<int>& selectedNotes, const GroupSettingsStore& store,
                           const LivePanelValues& live, const EditorDefaults& defaults, const NoteSettingsSender& send)
{
    if (send == nullptr)
        return;
    for (const auto note : selectedNotes)
        send (note, selectedNoteSettings (note, store, live, defaults));
}

bool putBackGroupPlaybackState (const std::shared_ptr<const engine::GroupPlaybackState>& readBeforeRebuild,
                                const std::function<void (std::shared_ptr<const engine::GroupPlaybackState>)>& store)
{
    if (readBeforeRebuild == nullptr || store == nullptr)
        return false;
    store (readBeforeRebuild);
    return true;
}
} // namespace orvella::ui
