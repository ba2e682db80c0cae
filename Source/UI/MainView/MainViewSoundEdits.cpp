#include "UI/MainView/MainView.h"

#include "Document/SfzGroupKeys.h"
#include "Model/GroupKeys.h"
#include "Model/MultiGroupEditing.h"
#include "Model/NoteLayerQueries.h"
#include "Model/RoundRobinFamilies.h"
#include "UI/Common/SFZKnob.h"
#include "UI/MainView/CopyListRoundRobin.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <set>

namespace orvella::ui
{
// Sound and round-robin edits of the selection, the order of the Tone groups, and the drum-note controls
// of the group list.

namespace
{
/** Preview velocity of a played drum key: 0..1 to 1..127, halves away from zero. */
int previewVelocity (float velocity)
{
    if (!std::isfinite (velocity))
        return 1;
    return std::clamp ((int)std::lround (velocity * 127.0f), 1, 127);
}
} // namespace

void MainView::initialiseSoundEditCallbacks()
{
    groupsPanel.onDrumNotePlayed = [this] (int note, float velocity)
    {
        if (listener != nullptr)
            listener->keyboardNoteOn (note, previewVelocity (velocity));
    };
    groupsPanel.onDrumNoteReleased = [this] (int note)
    {
        if (listener != nullptr)
            listener->keyboardNoteOff (note);
    };
    groupsPanel.onDrumLayersMoved = [this] (const std::vector<int>& layers, int insertPosition)
    { return moveDrumLayers (layers, insertPosition); };
    groupsPanel.onSendLevelChanged = [this] (int sendIndex, float level) { applySendLevelChange (sendIndex, level); };

    editorPanel.onSoundSettingsChanged = [this] { handleSoundSettingsChanged(); };
    editorPanel.onPageChanged = [this] { syncPortamentoToggle(); };
    groupSettingsPanel.onRoundRobinPositionChanged = [this] (int position)
    { handleRoundRobinPositionChanged (position); };
}

// ---- Sound edits ------------------------------------------------------------------------------------------

void MainView::handleSoundSettingsChanged()
{
    const SoundSettingsMaps maps{ viewState.groupSoundSettings,        viewState.noteSoundSettings,
                                  viewState.groupAmpEnvelopeOverrides, viewState.groupFilterEnvelopeOverrides,
                                  viewState.noteAmpEnvelopeOverrides,  viewState.noteFilterEnvelopeOverrides,
                                  viewState.defaultSoundSettings };
    const auto result = applyChangesToGroups (maps, viewState.drumMode, viewState.currentNote, viewState.selectedNotes,
                                              viewState.selectedGroupIds, viewState.currentGroupId,
                                              editorPanel.getGroupSoundSettings(), SFZKnob::isRelativeDragActive());
    if (result.envelopesChanged)
        editorPanel.setEnvelopeOverrideFlags (result.settings.ampEnvelopeMixed, result.settings.filterEnvelopeMixed);

    updateMixedValueFlags();
    publishSelectedGroupRuntimeSettings();
}

void MainView::syncPortamentoToggle()
{
    groupSettingsPanel.setPortamentoEditorShown (currentTab == editorTab && editorPanel.isPortamentoPageVisible());
    resized();
}

void MainView::handleGroupSettingsChanged()
{
    const auto newState = groupSettingsPanel.getState();
    GroupPanelState oldState =
        viewState.drumMode ? notePanelStateOrDefault (viewState.currentNote) : viewState.defaultPanelState;
    if (!viewState.drumMode)
        if (const auto it = viewState.groupPanelStates.find (viewState.currentGroupId);
            viewState.currentGroupId > 0 && it != viewState.groupPanelStates.end())
            oldState = it->second;

    bool roundRobinChanged = false;
    if (oldState.roundRobinChoice != newState.roundRobinChoice)
        roundRobinChanged = applyRoundRobinChange (newState);

    applyPanelChangesToGroups ({ viewState.groupPanelStates, viewState.notePanelStates, viewState.defaultPanelState },
                               viewState.drumMode, viewState.selectedNotes, viewState.selectedGroupIds,
                               viewState.currentGroupId, oldState, newState, SFZKnob::isRelativeDragActive());

    if (roundRobinChanged)
        updateRoundRobinControls();
    publishSelectedGroupRuntimeSettings();
}

// ---- Round robin ------------------------------------------------------------------------------------------

void MainView::handleRoundRobinPositionChanged (int position)
{
    if (viewState.drumMode)
        setDrumLayerRoundRobinPosition (position);
    else
        setGroupRoundRobinPosition (position);
}

void MainView::setGroupRoundRobinPosition (int position)
{
    if (viewState.drumMode)
        return;
    auto states = getSelectionRegions();
    if (states.empty())
        return;

    const bool relative = SFZKnob::isRelativeDragActive();
    const auto reference = groupsPanel.isFocusedRowLayer() ? groupsPanel.getFocusedLayerRoundRobinPosition() : 0;
    for (auto& state : states)
    {
        auto x = (long long)std::max (1, position);
        if (relative)
            x += std::max (1, state.roundRobinPosition) - std::max (1, reference);
        state.roundRobinPosition = (int)std::clamp (x, 1LL, (long long)INT_MAX);
    }

    const auto structureBefore = viewState.instrumentStructure;
    const auto selectionBefore = viewState.regionSelection;
    applyRegionEditStates (viewState.instrumentStructure, states, false, groupsPanel.getSelectedGroupName());
    if (commitRegionEdits (states, structureBefore, selectionBefore))
        groupsPanel.setInstrumentStructure (viewState.instrumentStructure);

    viewState.currentGroupId = groupsPanel.getSelectedGroupKey();
    viewState.selectedGroupIds = groupsPanel.getSelectedGroupKeys();
    updateRoundRobinControls();
    refreshRegionTable();
}

bool MainView::applyRoundRobinChange (const GroupPanelState& state)
{
    const auto mode = state.roundRobinChoice == 2 ? 1 : state.roundRobinChoice == 3 ? 2 : 0;
    if (viewState.drumMode && mode == 0)
        return false;

    const auto before = viewState.instrumentStructure;
    bool changed = false;

    if (viewState.drumMode)
    {
        if (viewState.currentLayer >= 0)
            return false;
        for (const auto note : concernedNotes())
            for (auto& entry : viewState.instrumentStructure.notes)
                if (entry.note == note)
                    changed = setCopyListRoundRobinMode (entry.regions, entry.roundRobinCopies, mode, {}) || changed;
    }
    else
    {
        if (groupsPanel.isFocusedRowLayer())
            return false;
        auto ids = viewState.selectedGroupIds;
        if (ids.empty() && viewState.currentGroupId > 0)
            ids.push_back (viewState.currentGroupId);

        changed = mode == 0 ? clearRoundRobin (viewState.instrumentStructure, ids)
                            : setRoundRobinMode (viewState.instrumentStructure, ids, mode);

        // Groups outside any family take the mode on their own lanes.
        if (!changed && mode != 0)
            for (const auto id : ids)
            {
                const auto name = groupsPanel.getGroupNameForKey (id);
                auto& groups = viewState.instrumentStructure.groups;
                auto entry =
                    std::find_if (groups.begin(), groups.end(), [id] (const auto& g) { return g.groupId == id; });
                if (entry == groups.end())
                    entry = std::find_if (groups.begin(), groups.end(),
                                          [&name] (const auto& g)
                                          { return g.groupId <= 0 && (g.name == name || g.label == name); });
                if (entry != groups.end())
                    changed = setCopyListRoundRobinMode (entry->regions, entry->roundRobinCopies, mode,
                                                         entry->label.isNotEmpty() ? entry->label : entry->name) ||
                              changed;
            }
    }

    if (!changed)
        return false;

    if (listener != nullptr)
    {
        const auto result = listener->roundRobinStructureChanged (viewState.instrumentStructure);
        if (!result)
        {
            // Refused: the panel goes back to what the engine still plays.
            viewState.instrumentStructure = before;
            updateRoundRobinControls();
            return false;
        }
        viewState.instrumentStructure = *result;
    }

    if (viewState.drumMode)
    {
        refreshLayerSelection();
    }
    else
    {
        groupsPanel.setInstrumentStructure (viewState.instrumentStructure);
        viewState.currentGroupId = groupsPanel.getSelectedGroupKey();
        viewState.selectedGroupIds = groupsPanel.getSelectedGroupKeys();
    }
    updateRoundRobinControls();
    refreshRegionTable();
    return true;
}

// ---- Tone group order -------------------------------------------------------------------------------------

std::optional<std::vector<int>> MainView::reorderToneGroups (const std::vector<int>& requestedOrder)
{
    if (viewState.drumMode || listener == nullptr)
        return std::nullopt;

    auto sortedRequest = requestedOrder;
    std::sort (sortedRequest.begin(), sortedRequest.end());
    if (std::adjacent_find (sortedRequest.begin(), sortedRequest.end()) != sortedRequest.end() ||
        sortedRequest != groupsPanel.getAllGroupKeys())
        return std::nullopt;

    std::vector<int> physicalOrder;
    std::unordered_map<int, int> firstPhysical;
    std::unordered_map<int, bool> switchedOn;
    for (const auto id : requestedOrder)
    {
        const auto known = viewState.groupRuntimeKeys.find (id);
        const auto keys = known != viewState.groupRuntimeKeys.end() ? known->second : runtimeKeysForGroup (id);
        const auto entry = GroupSettingsStore::findGroupByNames (viewState.instrumentStructure.groups, keys);
        if (entry == viewState.instrumentStructure.groups.end())
            return std::nullopt;

        std::vector<int> numbers;
        for (const auto& member : entry->memberNames)
            numbers.push_back (parseGroupKey (member));
        for (const auto& lane : entry->roundRobinCopies)
            numbers.push_back (lane.groupNumber);
        numbers.erase (std::remove_if (numbers.begin(), numbers.end(), [] (int n) { return n < 1; }), numbers.end());
        std::sort (numbers.begin(), numbers.end());
        numbers.erase (std::unique (numbers.begin(), numbers.end()), numbers.end());
        if (numbers.empty())
            return std::nullopt;

        physicalOrder.insert (physicalOrder.end(), numbers.begin(), numbers.end());
        firstPhysical[id] = numbers.front();
        switchedOn[id] = groupsPanel.isGroupKeyEnabled (id);
    }

    // The engine renumbers the document's groups 1..n, so only an order of exactly those can go through.
    auto physicalSorted = physicalOrder;
    std::sort (physicalSorted.begin(), physicalSorted.end());
    for (size_t i = 0; i < physicalSorted.size(); ++i)
        if (physicalSorted[i] != (int)i + 1)
            return std::nullopt;
    const auto remap = makeGroupKeyRemap (physicalOrder);
    if (!remap)
        return std::nullopt;

    std::unordered_map<int, int> newIds;
    for (const auto id : requestedOrder)
        newIds[id] = remap->at (firstPhysical.at (id));

    publishAllGroupRuntimeSettings();
    effectsController.publishAllGroupFxStates();
    const auto selectedBefore = viewState.selectedGroupIds;
    const auto currentBefore = viewState.currentGroupId;

    const auto result = listener->toneGroupOrderChanged (physicalOrder);
    if (!result)
        return std::nullopt;

    {
        const ScopedFlag applying (applyingState);
        viewState.reorderGroups (newIds, *remap);

        viewState.instrumentStructure = *result;
        viewState.currentGroupId = 0;
        viewState.selectedGroupIds.clear();
        setInstrumentStructure (*result);
        // The panels still show the group that stood at the focused row (stored before the call): no group
        // may take those values as its own now that the rows hold other groups.
        viewState.currentGroupId = 0;
        viewState.selectedGroupIds.clear();
        for (const auto& [id, on] : switchedOn)
            groupsPanel.setGroupEnabled (newIds.at (id), on);

        std::vector<int> reselected;
        for (const auto id : selectedBefore)
            if (const auto to = newIds.find (id); to != newIds.end())
                reselected.push_back (to->second);
        const auto focus = newIds.count (currentBefore) != 0 ? newIds.at (currentBefore) : 0;
        groupsPanel.selectGroupsByKeys (reselected, focus);
    }

    publishGroupEnabledState();
    publishAllGroupRuntimeSettings();
    effectsController.publishAllGroupFxStates();

    std::vector<int> keys;
    for (const auto id : requestedOrder)
        keys.push_back (newIds.at (id));
    return keys;
}
} // namespace orvella::ui
