#include "UI/MainView/MainViewState.h"

#include "Model/NoteLayerQueries.h"
#include "UI/MainView/GroupRuntimeKeys.h"
#include "UI/SoundEditors/RegionRowSelection.h"

#include <algorithm>

namespace orvella::ui
{
namespace
{
int clampNote (int note)
{
    return std::clamp (note, 0, 127);
}

GroupPanelState withRanges (GroupPanelState panel, const InstrumentStructure::NoteEntry& entry)
{
    panel.centerKey = entry.centerNote;
    panel.keyLow = entry.keyLow;
    panel.keyHigh = entry.keyHigh;
    panel.velocityLow = entry.velocityLow;
    panel.velocityHigh = entry.velocityHigh;
    return panel;
}

template <typename Value> void rekey (std::unordered_map<int, Value>& map, const std::unordered_map<int, int>& newIds)
{
    std::unordered_map<int, Value> rebuilt;
    for (auto& [id, value] : map)
        if (const auto to = newIds.find (id); to != newIds.end())
            rebuilt[to->second] = std::move (value);
    map = std::move (rebuilt);
}
} // namespace

fx::FxState MainViewState::resetFxState()
{
    fx::FxState state;
    state.reset();
    return state;
}

EditorDefaults MainViewState::editorDefaults() const
{
    return { defaultPanelState, defaultSoundSettings, defaultAmpEnvelopeOverride, defaultFilterEnvelopeOverride,
             defaultsFromFile };
}

GroupStateMaps MainViewState::groupStateMaps()
{
    return { groupPanelStates, groupSoundSettings, groupFxStates, groupAmpEnvelopeOverrides,
             groupFilterEnvelopeOverrides };
}

GroupSettingsStore MainViewState::makeStoreView() const
{
    GroupSettingsStore store;
    store.panelStates = groupPanelStates;
    store.soundSettings = groupSoundSettings;
    store.ampEnvelopeOverrides = groupAmpEnvelopeOverrides;
    store.filterEnvelopeOverrides = groupFilterEnvelopeOverrides;
    store.notePanelStates = notePanelStates;
    store.noteSoundSettings = noteSoundSettings;
    store.noteAmpEnvelopeOverrides = noteAmpEnvelopeOverrides;
    store.noteFilterEnvelopeOverrides = noteFilterEnvelopeOverrides;
    return store;
}

std::array<float, 4> MainViewState::noteSendLevelsFor (int note) const
{
    const auto levels = noteSendLevels.find (clampNote (note));
    return levels != noteSendLevels.end() ? levels->second : defaultPanelState.sends;
}

NoteDefaults MainViewState::noteDefaultsFor (int note) const
{
    return drumNoteDefaults (editorDefaults(), noteSendLevelsFor (note));
}

void MainViewState::ensureGroupSettings (int groupId)
{
    ui::ensureGroupSettings (groupId, groupStateMaps(), editorDefaults(), instrumentFxState);
}

void MainViewState::ensureNoteSettings (int note)
{
    note = clampNote (note);
    const auto defaults = noteDefaultsFor (note);
    notePanelStates.try_emplace (note, defaults.panel);
    noteFxStates.try_emplace (note, instrumentFxState);
    if (noteSoundSettings.try_emplace (note, defaults.sound).second)
    {
        noteAmpEnvelopeOverrides[note] = defaults.ampEnvelopeOverride;
        noteFilterEnvelopeOverrides[note] = defaults.filterEnvelopeOverride;
    }
}

GroupPanelState MainViewState::withNoteRanges (int note, GroupPanelState panel) const
{
    const auto* entry = findNoteEntry (instrumentStructure, note);
    return entry != nullptr ? withRanges (panel, *entry) : panel;
}

bool MainViewState::renumbersGroups (const InstrumentStructure& structure) const
{
    return structure.kind == InstrumentPlaybackMode::Tone &&
           groupIdsChanged (instrumentStructure.groups, structure.groups);
}

bool MainViewState::takeStructure (const InstrumentStructure& structure)
{
    const auto rekeyed = renumbersGroups (structure);
    if (rekeyed)
    {
        const auto& held = instrumentStructure.groups;
        rekeyByName (held, structure.groups, groupPanelStates);
        rekeyByName (held, structure.groups, groupSoundSettings);
        rekeyByName (held, structure.groups, groupFxStates);
        rekeyByName (held, structure.groups, groupAmpEnvelopeOverrides);
        rekeyByName (held, structure.groups, groupFilterEnvelopeOverrides);
    }

    instrumentStructure = structure;
    groupRuntimeKeys = makeGroupRuntimeKeys (instrumentStructure);
    groupMemberNames = groupRuntimeKeys;

    regionSelection.restoreLayerOrder (instrumentStructure);
    regionSelection.restoreControllerRanges (instrumentStructure);
    if (drumMode)
        if (const auto* entry = findNoteEntry (instrumentStructure, currentNote))
            regionSelection.layersHoldingSelection (*entry, selectedLayers, currentLayer);
    regionSelection.clearSelection();
    return rekeyed;
}

void MainViewState::takeNoteRanges()
{
    for (const auto& entry : instrumentStructure.notes)
    {
        const auto note = clampNote (entry.note);
        const auto stored = notePanelStates.find (note);
        notePanelStates[note] =
            withRanges (stored != notePanelStates.end() ? stored->second : noteDefaultsFor (note).panel, entry);
        ensureNoteSettings (note);
    }
}

void MainViewState::reorderGroups (const std::unordered_map<int, int>& newIds, const GroupKeyRemap& remap)
{
    rekey (groupPanelStates, newIds);
    rekey (groupSoundSettings, newIds);
    rekey (groupFxStates, newIds);
    rekey (groupAmpEnvelopeOverrides, newIds);
    rekey (groupFilterEnvelopeOverrides, newIds);
    rekey (groupRuntimeKeys, newIds);
    for (auto& [id, keys] : groupRuntimeKeys)
        for (auto& key : keys)
            key = remapGroupKey (key, remap);
}

fx::FxState& MainViewState::currentFxState()
{
    if (playbackMode == InstrumentPlaybackMode::Drums)
        return noteFxStates.try_emplace (clampNote (currentNote), instrumentFxState).first->second;
    if (currentGroupId > 0)
        return groupFxStates.try_emplace (currentGroupId, instrumentFxState).first->second;
    return instrumentFxState;
}

fx::FxSlotState& MainViewState::slotForEdit (int& rack, int& slot)
{
    rack = std::clamp (rack, 0, 2);
    slot = std::clamp (slot, 0, 3);
    auto& target = rack == static_cast<int> (fx::RackType::group) ? currentFxState() : instrumentFxState;
    return target.getSlot (fx::rackTypeFromInt (rack), slot);
}

std::vector<int> MainViewState::fxTargetNotes() const
{
    std::vector<int> notes;
    for (const auto note : selectedNotes.empty() ? std::vector<int>{ currentNote } : selectedNotes)
        notes.push_back (clampNote (note));
    std::sort (notes.begin(), notes.end());
    notes.erase (std::unique (notes.begin(), notes.end()), notes.end());
    return notes;
}

std::vector<int> MainViewState::groupsSendingRacks (const std::vector<int>& listedGroups) const
{
    auto ids = listedGroups;
    for (const auto& entry : groupFxStates)
        ids.push_back (entry.first);
    ids.push_back (currentGroupId);
    return GroupSettingsStore::normaliseGroupSelection (ids, 0);
}

void MainViewState::regionsRemoved (const std::vector<int>& regionIndices)
{
    regionSelection.clear();
    selectedRegionIndex = regionIdAfterRemoval (selectedRegionIndex, regionIndices);
}

void MainViewState::forgetStoredValues()
{
    for (auto* map : { &groupPanelStates, &notePanelStates })
        map->clear();
    for (auto* map : { &groupSoundSettings, &noteSoundSettings })
        map->clear();
    for (auto* map : { &groupFxStates, &noteFxStates })
        map->clear();
    for (auto* map : { &groupAmpEnvelopeOverrides, &groupFilterEnvelopeOverrides, &noteAmpEnvelopeOverrides,
                       &noteFilterEnvelopeOverrides })
        map->clear();
}
} // namespace orvella::ui
