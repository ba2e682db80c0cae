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
    editorPanel.onRegionFocused = [this] (const RegionEditState& state)
    { viewState.selectedRegionIndex = state.regionIndex; };
}

void MainView::applyRegionEdits (const std::vector<RegionEditState>& states, bool several)
{
    const auto groupName = groupsPanel.getSelectedGroupName();
    const auto engineStructure = viewState.instrumentStructure;
    const auto engineSelection = viewState.regionSelection;

    if (viewState.drumMode)
    {
        for (const auto& entry : viewState.instrumentStructure.notes)
            viewState.regionSelection.rememberNoteRegionOrder (entry.note, entry);
        viewState.regionSelection.rememberRegionStates (states);
        if (const auto* entry = findNoteEntry (viewState.instrumentStructure, viewState.currentNote))
            viewState.regionSelection.selectLayers (*entry, viewState.selectedLayers, viewState.currentLayer);
    }

    const bool changed = applyRegionEditStates (viewState.instrumentStructure, states, viewState.drumMode, groupName);

    bool accepted = true;
    if (several && listener != nullptr)
        accepted = listener->regionsEdited (states);
    else if (!several && listener != nullptr && !states.empty())
        accepted = listener->regionEdited (states.front());

    if (!accepted)
    {
        restoreRefusedEdit (engineStructure, engineSelection);
        return;
    }

    if (changed && !viewState.drumMode)
    {
        groupsPanel.setInstrumentStructure (viewState.instrumentStructure);
        viewState.currentGroupId = groupsPanel.getSelectedGroupKey();
        viewState.selectedGroupIds = groupsPanel.getSelectedGroupKeys();
    }
    refreshAfterRegionEdit();
}

void MainView::refreshAfterRegionEdit()
{
    updateDrumKeyboardNotes();
    refreshLayerSelection();
    updateRoundRobinControls();
    if (viewState.drumMode && viewState.currentLayer >= 0)
        showDrumLayerTriggerValues();
    refreshRegionTable();
}

void MainView::restoreRefusedEdit (const InstrumentStructure& engineStructure, const RegionSelectionModel& selection)
{
    // Not refreshInstrumentStructure: that one follows a save and also clears every panel's transpose.
    viewState.regionSelection = selection;
    setInstrumentStructure (engineStructure);
    refreshAfterRegionEdit();
}

MainView::GroupSelectionSnapshot MainView::makeGroupSelectionSnapshot() const
{
    GroupSelectionSnapshot snapshot;
    snapshot.mode = viewState.drumMode ? InstrumentPlaybackMode::Drums : InstrumentPlaybackMode::Tone;
    snapshot.groupId = groupsPanel.getSelectedGroupKey();
    snapshot.groupName = groupsPanel.getSelectedGroupName();
    snapshot.roundRobinOnly = groupsPanel.isFocusedRowLayer();
    if (snapshot.roundRobinOnly)
    {
        snapshot.roundRobinMode = groupsPanel.getFocusedLayerRoundRobinMode();
        snapshot.roundRobinPosition = groupsPanel.getFocusedLayerRoundRobinPosition();
    }
    snapshot.notes =
        viewState.selectedNotes.empty() ? std::vector<int>{ viewState.currentNote } : viewState.selectedNotes;
    snapshot.layers = viewState.selectedLayers;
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
    auto reduced = viewState.instrumentStructure;
    const bool removed = viewState.drumMode ? reduced.removeRegionsFromNoteEntries (snapshot, indices)
                                            : reduced.removeRegionsFromGroupEntry (snapshot, indices);
    if (!removed)
        return std::nullopt;
    return reduced;
}
} // namespace orvella::ui
