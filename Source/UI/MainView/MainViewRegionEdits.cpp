#include "UI/MainView/MainView.h"

#include "Model/NoteLayerQueries.h"

namespace orvella::ui
{
// Region edits from the editor panel's table. Edits go into the view's copy at once and are taken back
// when the engine refuses them; removals are worked out on a copy and left to the editor.

void MainView::initialiseRegionEditCallbacks()
{
    initialiseFxAndTuningCallbacks();
    editorPanel.onRegionStateEdited = [this] (const RegionEditState& state) { applyRegionEdits ({ state }, false); };
    editorPanel.onRegionStatesEdited = [this] (const std::vector<RegionEditState>& states)
    { applyRegionEdits (states, true); };
    editorPanel.onRegionFocused = [this] (const RegionEditState& state) { selectedRegionIndex = state.regionIndex; };
}

void MainView::applyRegionEdits (const std::vector<RegionEditState>& states, bool several)
{
    const auto groupName = groupsPanel.getSelectedGroupName();
    const auto engineStructure = instrumentStructure;
    const auto engineSelection = regionSelection;

    if (drumMode)
    {
        for (const auto& entry : instrumentStructure.notes)
            regionSelection.rememberNoteRegionOrder (entry.note, entry);
        regionSelection.rememberRegionStates (states);
        if (const auto* entry = findNoteEntry (instrumentStructure, currentNote))
            regionSelection.selectLayers (*entry, selectedLayers, currentLayer);
    }

    const bool changed = applyRegionEditStates (instrumentStructure, states, drumMode, groupName);

    bool accepted = true;
    if (several && onRegionsEdited)
        accepted = onRegionsEdited (states);
    else if (!several && onRegionEdited && !states.empty())
        accepted = onRegionEdited (states.front());

    if (!accepted)
    {
        restoreRefusedEdit (engineStructure, engineSelection);
        return;
    }

    if (changed && !drumMode)
    {
        groupsPanel.setInstrumentStructure (instrumentStructure);
        currentGroupId = groupsPanel.getSelectedGroupKey();
        selectedGroupIds = groupsPanel.getSelectedGroupKeys();
    }
    refreshAfterRegionEdit();
}

void MainView::refreshAfterRegionEdit()
{
    updateDrumKeyboardNotes();
    refreshLayerSelection();
    updateRoundRobinControls();
    if (drumMode && currentLayer >= 0)
        showDrumLayerTriggerValues();
    refreshRegionTable();
}

void MainView::restoreRefusedEdit (const InstrumentStructure& engineStructure, const RegionSelectionModel& selection)
{
    // Not refreshInstrumentStructure: that one follows a save and also clears every panel's transpose.
    regionSelection = selection;
    setInstrumentStructure (engineStructure);
    refreshAfterRegionEdit();
}

MainView::GroupSelectionSnapshot MainView::makeGroupSelectionSnapshot() const
{
    GroupSelectionSnapshot snapshot;
    snapshot.mode = drumMode ? InstrumentPlaybackMode::Drums : InstrumentPlaybackMode::Tone;
    snapshot.groupId = groupsPanel.getSelectedGroupKey();
    snapshot.groupName = groupsPanel.getSelectedGroupName();
    snapshot.roundRobinOnly = groupsPanel.isFocusedRowLayer();
    if (snapshot.roundRobinOnly)
    {
        snapshot.roundRobinMode = groupsPanel.getFocusedLayerRoundRobinMode();
        snapshot.roundRobinPosition = groupsPanel.getFocusedLayerRoundRobinPosition();
    }
    snapshot.notes = selectedNotes.empty() ? std::vector<int>{ currentNote } : selectedNotes;
    snapshot.layers = selectedLayers;
    return snapshot;
}

std::optional<InstrumentStructure>
MainView::buildStructureWithoutRegions (const std::vector<RegionEditState>& regions) const
{
    std::vector<int> indices;
    for (const auto& region : regions)
        indices.push_back (region.regionIndex);
    if (indices.empty())
        return std::nullopt;

    const auto snapshot = makeGroupSelectionSnapshot();
    auto reduced = instrumentStructure;
    const bool removed = drumMode ? reduced.removeRegionsFromNoteEntries (snapshot, indices)
                                  : reduced.removeRegionsFromGroupEntry (snapshot, indices);
    if (!removed)
        return std::nullopt;
    return reduced;
}
} // namespace orvella::ui
