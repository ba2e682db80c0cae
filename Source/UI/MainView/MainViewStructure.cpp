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

void MainView::showStoredGroup (int groupId, bool keepViewSelectors)
{
    const auto state =
        GroupSettingsStore::stateForGroup (groupId, viewState.groupPanelStates, viewState.groupSoundSettings,
                                           viewState.defaultPanelState, viewState.defaultSoundSettings);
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
    viewState.ensureNoteSettings (note);
    const auto [panel, sound] = GroupSettingsStore::stateForNote (
        note, viewState.notePanelStates, viewState.noteSoundSettings, viewState.noteAmpEnvelopeOverrides,
        viewState.defaultPanelState, viewState.defaultSoundSettings);
    showSelectionSettings (panel, sound, true);
}

void MainView::adoptListSelection()
{
    viewState.currentGroupId = groupsPanel.getSelectedGroupKey();
    viewState.selectedGroupIds = groupsPanel.getSelectedGroupKeys();
    for (const auto& entry : viewState.instrumentStructure.groups)
        viewState.ensureGroupSettings (entry.groupId);
    viewState.ensureGroupSettings (viewState.currentGroupId);
}

void MainView::setInstrumentStructure (const InstrumentStructure& structure)
{
    const ScopedFlag applying (applyingState);
    if (structure.kind != viewState.playbackMode)
        setPlaybackMode (structure.kind, false);

    if (viewState.renumbersGroups (structure))
        storeLiveGroupValues();
    const auto rekeyed = viewState.takeStructure (structure);

    microtuningEditor.setMicrotuningScale (viewState.instrumentStructure.scale, false);

    if (structure.kind == tone && !viewState.drumMode)
    {
        groupsPanel.setInstrumentStructure (viewState.instrumentStructure);
        adoptListSelection();
        if (rekeyed && viewState.currentGroupId > 0)
        {
            showStoredGroup (viewState.currentGroupId, false);
            effectsController.showGroupRack (viewState.currentFxState());
        }
    }

    viewState.takeNoteRanges();

    updateDrumKeyboardNotes();
    if (structure.kind == drums && !viewState.instrumentStructure.notes.empty() &&
        findNoteEntry (viewState.instrumentStructure, viewState.currentNote) == nullptr)
        selectDrumNote (viewState.instrumentStructure.notes.front().note);
    refreshLayerSelection();
    updateRoundRobinControls();
    if (viewState.drumMode && viewState.currentLayer >= 0)
        showDrumLayerTriggerValues();
    refreshRegionTable();
    effectsController.publishAllGroupFxStates();
}

void MainView::handleRegionsRemoved (const std::vector<int>& regionIndices)
{
    viewState.regionsRemoved (regionIndices);
    editorPanel.regionsRemoved (regionIndices);
}

void MainView::refreshInstrumentStructure (const InstrumentStructure& structure)
{
    const ScopedFlag applying (applyingState);
    const auto selectedName = viewState.drumMode ? juce::String() : groupsPanel.getSelectedGroupName();
    viewState.regionSelection.clear();
    setInstrumentStructure (structure);
    if (!viewState.drumMode && selectedName.isNotEmpty())
    {
        groupsPanel.selectGroupByName (selectedName, juce::dontSendNotification);
        viewState.currentGroupId = groupsPanel.getSelectedGroupKey();
        viewState.selectedGroupIds = groupsPanel.getSelectedGroupKeys();
    }

    // A save writes the transposes into the file, so the panels start again from none.
    for (auto* states : { &viewState.groupPanelStates, &viewState.notePanelStates })
        for (auto& entry : *states)
            entry.second.transpose = 0;
    auto shown = groupSettingsPanel.getState();
    shown.transpose = 0;
    groupSettingsPanel.setState (shown, juce::dontSendNotification);
}

void MainView::resetInstrumentState (InstrumentPlaybackMode mode, const juce::String& newProjectName, bool publish)
{
    const auto silent = applyingState || !publish;
    const ScopedFlag applying (applyingState);
    applyingState = silent;

    viewState.forgetStoredValues();
    viewState.regionSelection.clear();
    viewState.selectedGroupIds.clear();
    viewState.instrumentStructure = {};
    viewState.instrumentStructure.kind = mode;
    viewState.groupRuntimeKeys.clear();
    viewState.groupMemberNames.clear();
    microtuningEditor.setMicrotuningScale (viewState.instrumentStructure.scale, false);

    viewState.playbackMode = mode;
    applyModeDefaults (false);
    setProjectName (newProjectName);
    setPlaybackMode (mode, publish);
    // A layout switch stores what the panels showed under the previous instrument's note or group; kept, a
    // later kit or instrument with that note or id would start from the old instrument's values.
    viewState.forgetStoredValues();

    groupsPanel.setGroupNames (juce::StringArray ("Group 1"), juce::dontSendNotification);
    viewState.currentGroupId = groupsPanel.getSelectedGroupKey();
    viewState.selectedGroupIds = groupsPanel.getSelectedGroupKeys();

    viewState.currentNote = 60;
    viewState.selectedNotes = { 60 };
    viewState.noteSelection.clear();
    viewState.currentLayer = -1;
    viewState.selectedLayers.clear();
    groupsPanel.setSelectedNotes (viewState.selectedNotes, viewState.currentNote);

    const auto noteDefaults = viewState.noteDefaultsFor (viewState.currentNote);
    if (mode == drums && !viewState.defaultsFromFile)
        showSelectionSettings (noteDefaults.panel, noteDefaults.sound, false);
    else
        showSelectionSettings (viewState.defaultPanelState, viewState.defaultSoundSettings, false);

    if (publish)
        effectsController.publishInstrumentFxStates();

    viewState.ensureGroupSettings (viewState.currentGroupId);
    if (mode == drums)
        viewState.ensureNoteSettings (viewState.currentNote);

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
    viewState.groupPanelStates.clear();
    viewState.groupSoundSettings.clear();
    viewState.groupFxStates.clear();
    viewState.groupAmpEnvelopeOverrides.clear();
    viewState.groupFilterEnvelopeOverrides.clear();
    viewState.noteFxStates.clear();
    viewState.selectedGroupIds.clear();
    viewState.currentGroupId = 0;
    if (viewState.instrumentStructure.groups.empty())
        groupsPanel.setGroupNames (groupNames, juce::dontSendNotification);
    else
        groupsPanel.setInstrumentStructure (viewState.instrumentStructure);
    adoptListSelection();
    showSelectionSettings (viewState.defaultPanelState, viewState.defaultSoundSettings, false);
    updateSelectionTitles();
    updateRoundRobinControls();
    refreshRegionTable();
    publishGroupEnabledState();
    publishSelectedGroupRuntimeSettings();
    effectsController.publishAllGroupFxStates();
}

void MainView::setPlaybackMode (InstrumentPlaybackMode mode, bool publish)
{
    const ScopedFlag applying (applyingState);
    applyingState = applying.previous || !publish;
    viewState.playbackMode = mode;
    setDrumLayout (mode == drums);
    updateGroupFxButtonText();
    publishSelectedGroupRuntimeSettings();
}

void MainView::setDrumLayout (bool drumsShown)
{
    if (viewState.drumMode == drumsShown)
        return;

    if (viewState.drumMode)
        storeLiveNoteValues();
    else
        storeLiveGroupValues();

    viewState.drumMode = drumsShown;
    groupsPanel.setPlaybackMode (drumsShown ? drums : tone);
    groupsPanel.setPanelTitle (drumsShown ? "Notes" : "Groups");
    groupSettingsPanel.setPanelTitle (drumsShown ? "Note Settings" : "Group Settings");
    groupSettingsPanel.setDrumModeActive (drumsShown);
    editorPanel.setDrumModeActive (drumsShown);

    if (drumsShown)
    {
        groupsPanel.setSelectedNotes (viewState.selectedNotes, viewState.currentNote);
        showStoredNote (viewState.currentNote);
        effectsController.showGroupRack (viewState.currentFxState());
        setTargetEnabled (true);
    }
    else if (viewState.currentGroupId > 0)
    {
        showStoredGroup (viewState.currentGroupId, false);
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

    const auto state = toEditorState (settings, viewState.defaultPanelState, viewState.defaultSoundSettings, false, 0);
    viewState.groupPanelStates[groupId] = state.panel;
    viewState.groupSoundSettings[groupId] = state.sound;
    viewState.groupAmpEnvelopeOverrides[groupId] = state.ampEnvelopeOverride;
    viewState.groupFilterEnvelopeOverrides[groupId] = state.filterEnvelopeOverride;
    if (groupId == viewState.currentGroupId)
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
    const auto stored = viewState.notePanelStates.find (note);
    auto base = stored != viewState.notePanelStates.end() ? stored->second : viewState.defaultPanelState;
    if (stored == viewState.notePanelStates.end() && !viewState.defaultsFromFile)
        base.triggerChoice = 5;

    const auto state = toEditorState (settings, base, viewState.defaultSoundSettings, true, note);
    viewState.notePanelStates[note] = state.panel;
    viewState.noteSoundSettings[note] = state.sound;
    viewState.noteAmpEnvelopeOverrides[note] = state.ampEnvelopeOverride;
    viewState.noteFilterEnvelopeOverrides[note] = state.filterEnvelopeOverride;
    if (viewState.drumMode && note == viewState.currentNote)
    {
        showSelectionSettings (state.panel, state.sound, true);
        updateRoundRobinControls();
    }
}
} // namespace orvella::ui
