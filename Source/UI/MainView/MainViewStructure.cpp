#include "UI/MainView/MainView.h"

#include "Document/SfzGroupKeys.h"
#include "Model/NoteLayerQueries.h"
#include "UI/MainView/GroupRuntimeKeys.h"
#include "UI/MainView/InterfaceStateRules.h"
#include "UI/SoundEditors/RegionRowSelection.h"

#include <algorithm>

namespace orvella::ui
{
// The instrument structure the engine holds, and the state reset of a new instrument. Nothing here sends to
// the engine (apart from a reset asked to publish): the engine already holds what is being applied.

namespace
{
constexpr auto drums = InstrumentPlaybackMode::Drums;
constexpr auto tone = InstrumentPlaybackMode::Tone;

int clampNote (int note)
{
    return std::clamp (note, 0, 127);
}
} // namespace

GroupStateMaps MainView::groupStateMaps()
{
    return { groupPanelStates, groupSoundSettings, groupFxStates, groupAmpEnvelopeOverrides,
             groupFilterEnvelopeOverrides };
}

void MainView::ensureGroupSettings (int groupId)
{
    ui::ensureGroupSettings (groupId, groupStateMaps(), editorDefaults(), instrumentFxState);
}

std::array<float, 4> MainView::noteSendLevelsFor (int note) const
{
    const auto levels = noteSendLevels.find (clampNote (note));
    return levels != noteSendLevels.end() ? levels->second : defaultPanelState.sends;
}

NoteDefaults MainView::noteDefaultsFor (int note) const
{
    return drumNoteDefaults (editorDefaults(), noteSendLevelsFor (note));
}

void MainView::ensureNoteSettings (int note)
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

void MainView::showStoredGroup (int groupId, bool keepViewSelectors)
{
    const auto state = GroupSettingsStore::stateForGroup (groupId, groupPanelStates, groupSoundSettings,
                                                          defaultPanelState, defaultSoundSettings);
    auto sound = state.sound;
    if (keepViewSelectors)
    {
        // Which sub-view each selector shows belongs to the panel, not to the group.
        const auto live = editorPanel.getGroupSoundSettings();
        sound.shownKeytrack = live.shownKeytrack;
        sound.selectedFilter = live.selectedFilter;
        sound.lfoToggle = live.lfoToggle;
        sound.keytrackToggle = live.keytrackToggle;
    }
    showSelectionSettings (state.panel, sound, true);
}

void MainView::showStoredNote (int note)
{
    ensureNoteSettings (note);
    const auto [panel, sound] = GroupSettingsStore::stateForNote (
        note, notePanelStates, noteSoundSettings, noteAmpEnvelopeOverrides, defaultPanelState, defaultSoundSettings);
    showSelectionSettings (panel, sound, true);
}

void MainView::adoptListSelection()
{
    currentGroupId = groupsPanel.getSelectedGroupKey();
    selectedGroupIds = groupsPanel.getSelectedGroupKeys();
    for (const auto& entry : instrumentStructure.groups)
        ensureGroupSettings (entry.groupId);
    ensureGroupSettings (currentGroupId);
}

void MainView::setInstrumentStructure (const InstrumentStructure& structure)
{
    const ScopedFlag applying (applyingState);
    if (structure.kind != playbackMode)
        setPlaybackMode (structure.kind, false);

    bool rekeyed = false;
    if (structure.kind == tone && groupIdsChanged (instrumentStructure.groups, structure.groups))
    {
        storeLiveGroupValues();
        const auto& held = instrumentStructure.groups;
        rekeyByName (held, structure.groups, groupPanelStates);
        rekeyByName (held, structure.groups, groupSoundSettings);
        rekeyByName (held, structure.groups, groupFxStates);
        rekeyByName (held, structure.groups, groupAmpEnvelopeOverrides);
        rekeyByName (held, structure.groups, groupFilterEnvelopeOverrides);
        rekeyed = true;
    }

    instrumentStructure = structure;
    groupRuntimeKeys = makeGroupRuntimeKeys (instrumentStructure);
    groupMemberNames = groupRuntimeKeys;

    // Layers keep the order the user saw, and regions the controller range an edit took away.
    regionSelection.restoreLayerOrder (instrumentStructure);
    regionSelection.restoreControllerRanges (instrumentStructure);
    if (drumMode)
        if (const auto* entry = findNoteEntry (instrumentStructure, currentNote))
            regionSelection.layersHoldingSelection (*entry, selectedLayers, currentLayer);
    regionSelection.clearSelection();

    microtuningEditor.setMicrotuningScale (instrumentStructure.scale, false);

    if (structure.kind == tone && !drumMode)
    {
        groupsPanel.setInstrumentStructure (instrumentStructure);
        adoptListSelection();
        if (rekeyed && currentGroupId > 0)
        {
            showStoredGroup (currentGroupId, false);
            showGroupRack (currentFxState());
        }
    }

    for (const auto& entry : instrumentStructure.notes)
    {
        const auto note = clampNote (entry.note);
        const auto stored = notePanelStates.find (note);
        auto panel = stored != notePanelStates.end() ? stored->second : noteDefaultsFor (note).panel;
        panel.centerKey = entry.centerNote;
        panel.keyLow = entry.keyLow;
        panel.keyHigh = entry.keyHigh;
        panel.velocityLow = entry.velocityLow;
        panel.velocityHigh = entry.velocityHigh;
        notePanelStates[note] = panel;
        ensureNoteSettings (note);
    }

    updateDrumKeyboardNotes();
    if (structure.kind == drums && !instrumentStructure.notes.empty() &&
        findNoteEntry (instrumentStructure, currentNote) == nullptr)
        selectDrumNote (instrumentStructure.notes.front().note);
    refreshLayerSelection();
    updateRoundRobinControls();
    if (drumMode && currentLayer >= 0)
        showDrumLayerTriggerValues();
    refreshRegionTable();
    publishAllGroupFxStates();
}

void MainView::handleRegionsRemoved (const std::vector<int>& regionIndices)
{
    regionSelection.clear();
    editorPanel.regionsRemoved (regionIndices);
    selectedRegionIndex = regionIdAfterRemoval (selectedRegionIndex, regionIndices);
}

void MainView::refreshInstrumentStructure (const InstrumentStructure& structure)
{
    const ScopedFlag applying (applyingState);
    const auto selectedName = drumMode ? juce::String() : groupsPanel.getSelectedGroupName();
    regionSelection.clear();
    setInstrumentStructure (structure);
    if (!drumMode && selectedName.isNotEmpty())
    {
        const ScopedFlag quiet (listSelectionQuiet);
        groupsPanel.selectGroupByName (selectedName);
        currentGroupId = groupsPanel.getSelectedGroupKey();
        selectedGroupIds = groupsPanel.getSelectedGroupKeys();
    }

    // A save writes the transposes into the file, so the panels start again from none.
    for (auto* states : { &groupPanelStates, &notePanelStates })
        for (auto& entry : *states)
            entry.second.transpose = 0;
    auto shown = groupSettingsPanel.getState();
    shown.transpose = 0;
    const ScopedFlag loading (updatingSettingsPanel);
    groupSettingsPanel.setState (shown);
}

void MainView::resetInstrumentState (InstrumentPlaybackMode mode, const juce::String& newProjectName, bool publish)
{
    const auto silent = applyingState || !publish;
    const ScopedFlag applying (applyingState);
    applyingState = silent;

    const auto forgetStoredValues = [this]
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
    };
    forgetStoredValues();
    regionSelection.clear();
    selectedGroupIds.clear();
    instrumentStructure = {};
    instrumentStructure.kind = mode;
    groupRuntimeKeys.clear();
    groupMemberNames.clear();
    microtuningEditor.setMicrotuningScale (instrumentStructure.scale, false);

    playbackMode = mode;
    applyModeDefaults (false);
    setProjectName (newProjectName);
    setPlaybackMode (mode, publish);
    // A layout switch stores what the panels showed under the previous instrument's note or group; kept, a
    // later kit or instrument with that note or id would start from the old instrument's values.
    forgetStoredValues();

    {
        const ScopedFlag quiet (listSelectionQuiet);
        groupsPanel.setGroupNames (juce::StringArray ("Group 1"));
    }
    currentGroupId = groupsPanel.getSelectedGroupKey();
    selectedGroupIds = groupsPanel.getSelectedGroupKeys();

    currentNote = 60;
    selectedNotes = { 60 };
    noteSelection.clear();
    currentLayer = -1;
    selectedLayers.clear();
    groupsPanel.setSelectedNotes (selectedNotes, currentNote);

    const auto noteDefaults = noteDefaultsFor (currentNote);
    if (mode == drums && !defaultsFromFile)
        showSelectionSettings (noteDefaults.panel, noteDefaults.sound, false);
    else
        showSelectionSettings (defaultPanelState, defaultSoundSettings, false);

    if (publish)
        publishInstrumentFxStates();

    ensureGroupSettings (currentGroupId);
    if (mode == drums)
        ensureNoteSettings (currentNote);

    updateDrumKeyboardNotes();
    refreshLayerSelection();
    updateSelectionTitles();
    refreshRegionTable();
    publishGroupEnabledState();
    publishSelectedGroupRuntimeSettings();
    updateRoundRobinControls();
}

void MainView::resetGroupStates (const juce::StringArray& groupNames)
{
    const ScopedFlag applying (applyingState);
    setPlaybackMode (tone, false);
    groupPanelStates.clear();
    groupSoundSettings.clear();
    groupFxStates.clear();
    groupAmpEnvelopeOverrides.clear();
    groupFilterEnvelopeOverrides.clear();
    noteFxStates.clear();
    selectedGroupIds.clear();
    currentGroupId = 0;
    {
        const ScopedFlag quiet (listSelectionQuiet);
        if (instrumentStructure.groups.empty())
            groupsPanel.setGroupNames (groupNames);
        else
            groupsPanel.setInstrumentStructure (instrumentStructure);
    }
    adoptListSelection();
    showSelectionSettings (defaultPanelState, defaultSoundSettings, false);
    updateSelectionTitles();
    updateRoundRobinControls();
    refreshRegionTable();
    publishGroupEnabledState();
    publishSelectedGroupRuntimeSettings();
    publishAllGroupFxStates();
}

void MainView::setPlaybackMode (InstrumentPlaybackMode mode, bool publish)
{
    const ScopedFlag applying (applyingState);
    applyingState = applying.previous || !publish;
    playbackMode = mode;
    setDrumLayout (mode == drums);
    updateGroupFxButtonText();
    publishSelectedGroupRuntimeSettings();
}

void MainView::setDrumLayout (bool drumsShown)
{
    if (drumMode == drumsShown)
        return;

    if (drumMode)
        storeLiveNoteValues();
    else
        storeLiveGroupValues();

    drumMode = drumsShown;
    groupsPanel.setPlaybackMode (drumsShown ? drums : tone);
    groupsPanel.setPanelTitle (drumsShown ? "Notes" : "Groups");
    groupSettingsPanel.setPanelTitle (drumsShown ? "Note Settings" : "Group Settings");
    groupSettingsPanel.setDrumModeActive (drumsShown);
    editorPanel.setDrumModeActive (drumsShown);

    if (drumsShown)
    {
        groupsPanel.setSelectedNotes (selectedNotes, currentNote);
        showStoredNote (currentNote);
        showGroupRack (currentFxState());
        setTargetEnabled (true);
    }
    else if (currentGroupId > 0)
    {
        showStoredGroup (currentGroupId, false);
        setTargetEnabled (groupsPanel.isFocusedGroupEnabled());
        publishGroupEnabledState();
        publishSelectedGroupRuntimeSettings();
    }

    updateSelectionTitles();
    updateRoundRobinControls();
    refreshLayerSelection();
    refreshRegionTable();
    resized();
    repaint();
}

void MainView::setGroupRuntimeSettings (const juce::String& runtimeKey, const GroupRuntimeSettings& settings)
{
    const ScopedFlag applying (applyingState);
    const auto hidden = parseGroupKey (runtimeKey);
    const auto groupId = hidden > 0 ? hidden : groupsPanel.findGroupKeyByName (runtimeKey.trim());
    if (groupId <= 0)
        return;

    const auto state = toEditorState (settings, defaultPanelState, defaultSoundSettings, false, 0);
    groupPanelStates[groupId] = state.panel;
    groupSoundSettings[groupId] = state.sound;
    groupAmpEnvelopeOverrides[groupId] = state.ampEnvelopeOverride;
    groupFilterEnvelopeOverrides[groupId] = state.filterEnvelopeOverride;
    if (groupId == currentGroupId)
    {
        showSelectionSettings (state.panel, state.sound, true);
        updateRoundRobinControls();
        setGlobalSettings (settings);
    }
}

void MainView::setDrumNoteRuntimeSettings (int note, const GroupRuntimeSettings& settings)
{
    const ScopedFlag applying (applyingState);
    note = clampNote (note);
    const auto stored = notePanelStates.find (note);
    auto base = stored != notePanelStates.end() ? stored->second : defaultPanelState;
    if (stored == notePanelStates.end() && !defaultsFromFile)
        base.triggerChoice = 5;

    const auto state = toEditorState (settings, base, defaultSoundSettings, true, note);
    notePanelStates[note] = state.panel;
    noteSoundSettings[note] = state.sound;
    noteAmpEnvelopeOverrides[note] = state.ampEnvelopeOverride;
    noteFilterEnvelopeOverrides[note] = state.filterEnvelopeOverride;
    if (drumMode && note == currentNote)
    {
        showSelectionSettings (state.panel, state.sound, true);
        updateRoundRobinControls();
    }
}
} // namespace orvella::ui
