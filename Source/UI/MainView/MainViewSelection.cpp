#include "UI/MainView/MainView.h"

#include "Document/SfzGroupKeys.h"
#include "Model/MidiNoteName.h"
#include "Model/MultiGroupEditing.h"
#include "Model/NoteLayerQueries.h"
#include "UI/MainView/GroupRuntimeKeys.h"
#include "UI/MainView/InterfaceStateRules.h"

#include <algorithm>

namespace orvella::ui
{
// Group, note and region selection and the per-selection effect state.

namespace
{
bool listHolds (const std::vector<int>& list, int value)
{
    return std::find (list.begin(), list.end(), value) != list.end();
}

constexpr int groupRack = static_cast<int> (fx::RackType::group);
} // namespace

void MainView::initialiseSelectionCallbacks()
{
    groupsPanel.onSelectionChanged = [this] (int focusedKey, bool focusedEnabled, const std::vector<int>& keys)
    { handleGroupSelectionChanged (focusedKey, focusedEnabled, keys); };
    groupsPanel.onDrumNoteSelected = [this] (int note) { selectDrumNote (note); };
    groupsPanel.onDrumNotesSelected = [this] (int focusNote, const std::vector<int>& notes)
    { selectDrumNotes (focusNote, notes); };
    groupsPanel.onDrumLayerSelected = [this] (int layer) { setCurrentLayer (layer); };
}

void MainView::handleGroupSelectionChanged (int focusedKey, bool focusedEnabled, const std::vector<int>& selectedKeys)
{
    if (focusedKey < 1)
        return;
    if (viewState.currentGroupId > 0 && viewState.currentGroupId != focusedKey)
        storeLiveGroupValues();

    viewState.selectedGroupIds = selectedKeys;
    GroupSettingsStore::ensureGroupStates (viewState.selectedGroupIds, viewState.groupPanelStates,
                                           viewState.groupSoundSettings, viewState.defaultPanelState,
                                           viewState.defaultSoundSettings);

    if (focusedKey == viewState.currentGroupId)
    {
        storeLiveGroupValues();
        setTargetEnabled (focusedEnabled);
        updateRoundRobinControls();
        updateSelectionTitles();
        refreshRegionTable();
        updateMixedValueFlags();
    }
    else
    {
        viewState.currentGroupId = focusedKey;
        viewState.ensureGroupSettings (viewState.currentGroupId);
        showStoredGroup (viewState.currentGroupId, true);
        effectsController.showGroupRack (viewState.currentFxState());
        setTargetEnabled (focusedEnabled);
        updateRoundRobinControls();
        updateSelectionTitles();
        refreshRegionTable();
    }

    publishGroupEnabledState();
    publishAllGroupRuntimeSettings();
    effectsController.publishCurrentGroupFxState();
}

void MainView::setTargetEnabled (bool enabled)
{
    editorPanel.setTargetEnabled (enabled);
    groupSettingsPanel.setTargetEnabled (enabled);
}

void MainView::showSelectionSettings (const GroupPanelState& panel, const GroupSoundSettings& sound,
                                      bool showEnvelopeFlags)
{
    groupSettingsPanel.setState (panel, juce::dontSendNotification);
    updateSendKnobs (panel);
    editorPanel.setGroupSoundSettings (sound, juce::dontSendNotification);
    editorPanel.setEnvelopeOverrideFlags (showEnvelopeFlags && sound.ampEnvelopeMixed,
                                          showEnvelopeFlags && sound.filterEnvelopeMixed);
    updateMixedValueFlags();
}

void MainView::updateSelectionTitles()
{
    const auto name = viewState.drumMode ? midiNoteName (viewState.currentNote) : groupsPanel.getSelectedGroupName();
    editorPanel.setSecondaryTitle (name);
    groupSettingsPanel.setSecondaryTitle (name);
    editorPanel.repaint();
    groupSettingsPanel.repaint();
}

void MainView::updateMixedValueFlags()
{
    std::vector<GroupSoundSettings> items;
    if (viewState.playbackMode == InstrumentPlaybackMode::Drums)
    {
        for (const auto note : viewState.selectedNotes)
        {
            const auto stored = viewState.noteSoundSettings.find (std::clamp (note, 0, 127));
            items.push_back (stored != viewState.noteSoundSettings.end()
                                 ? stored->second
                                 : GroupSettingsStore::newNoteSoundSettings (viewState.defaultSoundSettings));
        }
    }
    else
    {
        for (const auto id : viewState.selectedGroupIds)
            if (const auto stored = viewState.groupSoundSettings.find (id);
                id > 0 && stored != viewState.groupSoundSettings.end())
                items.push_back (stored->second);
    }
    editorPanel.setMixedValueFlags (computeMixedValueFlags (items));
}

void MainView::updateRoundRobinControls()
{
    // A drum note's trigger and crossfade fields belong to its layers: without a layer there is nothing to edit.
    groupSettingsPanel.setGroupTargeted (!(viewState.drumMode && viewState.currentLayer < 0));

    bool applies = false, modeEditable = false, positionEditable = false, positionMixed = false, shown = false;
    int mode = 0, position = 1;

    const auto modeOfCopies = [] (const std::vector<InstrumentStructure::RoundRobinCopy>& copies, bool ownRegions)
    {
        const auto hasMode = [&copies] (int m)
        {
            return std::any_of (copies.begin(), copies.end(),
                                [m] (const InstrumentStructure::RoundRobinCopy& c) { return c.mode == m; });
        };
        return hasMode (1) ? 1 : hasMode (2) ? 2 : ownRegions ? 1 : 0;
    };

    if (viewState.drumMode)
    {
        const auto* entry = findNoteEntry (viewState.instrumentStructure, viewState.currentNote);
        if (viewState.currentLayer < 0)
        {
            if (entry != nullptr && !entry->roundRobinCopies.empty())
            {
                mode = modeOfCopies (entry->roundRobinCopies, !entry->regions.empty());
                applies = modeEditable = shown = mode != 0;
            }
        }
        else if (const auto slot = roundRobinInfoForLayer (viewState.instrumentStructure, viewState.currentNote,
                                                           viewState.currentLayer))
        {
            mode = slot->mode;
            position = slot->position;
            applies = positionEditable = shown = true;
            const auto notes =
                viewState.selectedNotes.empty() ? std::vector<int>{ viewState.currentNote } : viewState.selectedNotes;
            for (const auto note : notes)
                for (const auto layer : viewState.selectedLayers)
                    if (const auto other = roundRobinInfoForLayer (viewState.instrumentStructure, note, layer))
                        positionMixed = positionMixed || other->position != position;
        }
    }
    else if (groupsPanel.isFocusedRowLayer())
    {
        mode = groupsPanel.getFocusedLayerRoundRobinMode();
        position = std::max (1, groupsPanel.getFocusedLayerRoundRobinPosition());
        applies = positionEditable = shown = mode != 0;
    }
    else
    {
        const auto focusedKey = groupsPanel.getSelectedGroupKey();
        const auto name = groupsPanel.getSelectedGroupName().trim();
        const auto& groups = viewState.instrumentStructure.groups;
        auto entry =
            std::find_if (groups.begin(), groups.end(),
                          [focusedKey, &name] (const InstrumentStructure::GroupEntry& e)
                          { return focusedKey > 0 ? e.groupId == focusedKey : (e.name == name || e.label == name); });
        if (entry != groups.end())
        {
            mode = modeOfCopies (entry->roundRobinCopies, !entry->regions.empty());
            if (entry->roundRobinCopies.size() == 1 && entry->regions.empty())
            {
                position = std::max (1, entry->roundRobinCopies.front().position);
                positionEditable = true;
            }
            applies = modeEditable = shown = mode != 0;
        }
        if (viewState.selectedGroupIds.size() >= 2)
        {
            const auto singleUnit = [&groups] (int id)
            {
                const auto e =
                    std::find_if (groups.begin(), groups.end(),
                                  [id] (const InstrumentStructure::GroupEntry& g) { return g.groupId == id; });
                return e != groups.end() && e->roundRobinCopies.size() <= 1 &&
                       (e->regions.empty() != e->roundRobinCopies.empty());
            };
            if (std::all_of (viewState.selectedGroupIds.begin(), viewState.selectedGroupIds.end(), singleUnit))
                applies = modeEditable = true;
        }
    }

    if (!applies)
    {
        groupSettingsPanel.setRoundRobinState (0, 1);
        positionEditable = modeEditable = positionMixed = false;
    }
    else if (shown)
    {
        groupSettingsPanel.setRoundRobinState (mode, position);
    }
    groupSettingsPanel.setRoundRobinModeEditable (modeEditable);
    groupSettingsPanel.setRoundRobinPositionEditable (positionEditable);
    groupSettingsPanel.setRoundRobinPositionMixed (positionMixed);
    groupSettingsPanel.setRoundRobinAvailable (applies);
}

std::vector<RegionEditState> MainView::getSelectionRegions() const
{
    RegionRemovalScope scope;
    scope.mode = viewState.drumMode ? InstrumentPlaybackMode::Drums : InstrumentPlaybackMode::Tone;
    if (!viewState.drumMode)
    {
        scope.groupId = groupsPanel.getSelectedGroupKey();
        scope.groupName = groupsPanel.getSelectedGroupName().trim();
        scope.roundRobinOnly = groupsPanel.isFocusedRowLayer();
        scope.roundRobinMode = groupsPanel.getFocusedLayerRoundRobinMode();
        scope.roundRobinPosition = groupsPanel.getFocusedLayerRoundRobinPosition();
    }
    return collectRegionEditStates (viewState.instrumentStructure, viewState.drumMode, viewState.selectedNotes,
                                    viewState.selectedLayers, scope);
}

bool MainView::selectionShowsRegion (int regionIndex) const
{
    const auto regions = getSelectionRegions();
    return std::any_of (regions.begin(), regions.end(),
                        [regionIndex] (const RegionEditState& r) { return r.regionIndex == regionIndex; });
}

void MainView::refreshRegionTable()
{
    editorPanel.setRegionRows (getSelectionRegions());
}

void MainView::refreshLayerSelection()
{
    const auto names = viewState.drumMode ? layerNamesForNote (viewState.instrumentStructure, viewState.currentNote)
                                          : juce::StringArray();
    const auto count = names.size();
    if (viewState.currentLayer >= count)
        viewState.currentLayer = -1;
    viewState.selectedLayers.erase (std::remove_if (viewState.selectedLayers.begin(), viewState.selectedLayers.end(),
                                                    [count] (int layer) { return layer < 0 || layer >= count; }),
                                    viewState.selectedLayers.end());

    auto& strip = groupsPanel.getDrumLayerStrip();
    if (strip.getLayerNames() != names)
        groupsPanel.setDrumLayerNames (names);
    strip.setVisible (viewState.drumMode && count > 0);
    groupsPanel.resized();
    groupsPanel.setSelectedIds (viewState.selectedLayers, viewState.currentLayer);
    viewState.selectedLayers = strip.getSelectedIndices();
}

void MainView::setCurrentLayer (int layer)
{
    viewState.currentLayer = layer;
    viewState.selectedLayers = groupsPanel.getDrumLayerStrip().getSelectedIndices();
    updateRoundRobinControls();
    showDrumLayerTriggerValues();
    refreshRegionTable();
}

void MainView::updateDrumKeyboardNotes()
{
    groupsPanel.setAvailableDrumNotes (GroupSettingsStore::noteNumbersOf (viewState.instrumentStructure.notes));
}

void MainView::updateSendKnobs (const GroupPanelState& panel)
{
    groupsPanel.updateSendKnobs (panel.sends.data());
}

void MainView::selectDrumNote (int note)
{
    const auto clamped = std::clamp (note, 0, 127);
    selectDrumNotes (clamped, { clamped });
}

void MainView::selectDrumNotes (int focusNote, const std::vector<int>& notes, bool selectFirstRegion)
{
    const auto selection = GroupSettingsStore::makeDrumNoteSelection (focusNote, notes);
    if (selection.anchor == viewState.currentNote && selection.notes == viewState.selectedNotes)
        return;
    if (viewState.drumMode)
        storeLiveNoteValues();

    viewState.currentNote = selection.anchor;
    viewState.selectedNotes = selection.notes;
    viewState.currentLayer = -1;
    viewState.selectedLayers.clear();
    if (auto* keyboard = groupsPanel.getDrumKeyboard();
        keyboard == nullptr || keyboard->getSelectedNotes() != viewState.selectedNotes)
        groupsPanel.setSelectedNotes (viewState.selectedNotes, viewState.currentNote);

    for (const auto n : viewState.selectedNotes)
        viewState.ensureNoteSettings (n);
    showStoredNote (viewState.currentNote);
    effectsController.showGroupRack (viewState.currentFxState());
    updateSelectionTitles();
    refreshLayerSelection();
    updateRoundRobinControls();
    refreshRegionTable();

    if (!viewState.drumMode || !selectFirstRegion)
        return;
    const auto regions = getSelectionRegions();
    if (regions.empty() || regions.front().regionIndex < 0)
        return;
    viewState.selectedRegionIndex = regions.front().regionIndex;
    editorPanel.selectRegionById (viewState.selectedRegionIndex);
    if (editorPanel.isShowing())
    {
        if (auto* table = editorPanel.getRegionTable(); table != nullptr && table->isShowing())
            table->grabKeyboardFocus();
        else
            editorPanel.grabKeyboardFocus();
    }
}

void MainView::selectFromMidiNote (int note, bool isNoteOn, bool apply, juce::ModifierKeys modifiers)
{
    if (!viewState.drumMode || !midiSelectsNotes)
        return;
    const auto n = std::clamp (note, 0, 127);

    if (isNoteOn && apply && modifiers.isShiftDown())
    {
        viewState.noteSelection.clear();
        std::vector<int> range;
        for (int i = std::min (n, viewState.currentNote); i <= std::max (n, viewState.currentNote); ++i)
            range.push_back (i);
        selectDrumNotes (n, range);
        return;
    }
    if (isNoteOn && apply && modifiers.isCommandDown())
    {
        viewState.noteSelection.clear();
        auto notes = viewState.selectedNotes;
        if (const auto at = std::find (notes.begin(), notes.end(), n); at == notes.end())
            notes.push_back (n);
        else if (notes.size() > 1)
            notes.erase (at);
        selectDrumNotes (listHolds (notes, n) ? n : notes.front(), notes);
        return;
    }

    const auto toggled = viewState.noteSelection.toggleNote (n, isNoteOn, viewState.selectedNotes);
    if (apply && toggled.selecting)
    {
        selectDrumNotes (toggled.note, toggled.notes, midiSelectsRegions);
    }
}

void MainView::selectRegionOwner (int regionIndex, bool keepNoteSelection, bool selectFirstRegion)
{
    const auto location = locateRegion (viewState.instrumentStructure, viewState.drumMode, regionIndex);
    if (!location.found)
        return;
    if (!viewState.drumMode)
    {
        if (groupsPanel.selectGroupByName (location.groupName))
            refreshRegionTable();
        return;
    }
    if (!midiSelectsNotes)
        return;
    if (!listHolds (viewState.selectedNotes, location.note))
    {
        if (keepNoteSelection)
            return;
        const auto note = std::clamp (location.note, 0, 127);
        selectDrumNotes (note, { note }, selectFirstRegion);
    }
    else
    {
        selectDrumNotes (location.note, viewState.selectedNotes, selectFirstRegion);
    }

    if (!midiSelectsLayers || location.layer < 0)
        return;
    auto layers = layersWithMatchingRegion (viewState.instrumentStructure, location.note, regionIndex);
    if (layers.empty())
        layers = { location.layer };
    viewState.selectedLayers = layers;
    viewState.currentLayer = listHolds (layers, location.layer) ? location.layer : layers.front();
    groupsPanel.setSelectedIds (viewState.selectedLayers, viewState.currentLayer);
    updateRoundRobinControls();
    showDrumLayerTriggerValues();
    refreshRegionTable();
}

void MainView::selectRegion (int regionIndex)
{
    if (regionIndex < 0)
        return;
    if (!selectionShowsRegion (regionIndex))
        selectRegionOwner (regionIndex, false);
    viewState.selectedRegionIndex = regionIndex;
    editorPanel.selectRegionById (regionIndex);
}

void MainView::selectFromPlayedNote (int regionIndex)
{
    if (regionIndex < 0)
        return;
    const auto shown = [this, regionIndex] { return selectionShowsRegion (regionIndex); };
    const auto selectRow = [this, regionIndex]
    {
        if (!midiSelectsRegions)
            return;
        viewState.selectedRegionIndex = regionIndex;
        editorPanel.selectRegionById (regionIndex);
    };
    const auto showOwner = [this, regionIndex]
    { selectRegionOwner (regionIndex, true, midiSelectsRegions); };

    if (!viewState.drumMode)
    {
        if (shown())
            selectRow();
        return;
    }
    if (midiSelectsNotes && midiSelectsLayers)
        showOwner();
    if (shown())
    {
        selectRow();
    }
    else if (midiSelectsNotes)
    {
        showOwner();
        if (shown())
            selectRow();
    }
}

void MainView::selectFromPlayedNotes (const std::vector<int>& regionIndices)
{
    if (regionIndices.empty())
        return;
    if (viewState.drumMode)
    {
        selectFromPlayedNote (regionIndices.back());
        return;
    }
    for (const auto index : regionIndices)
        selectFromPlayedNote (index);
}

void MainView::updateGroupFxButtonText()
{
    const juce::String text (viewState.playbackMode == InstrumentPlaybackMode::Drums ? "Note FX" : "Group FX");
    groupFxButton.setLabel (text);
    editorPanel.setGroupFxTitle (text);
}
} // namespace orvella::ui
