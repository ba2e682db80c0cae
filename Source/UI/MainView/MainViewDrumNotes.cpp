#include "UI/MainView/MainView.h"

#include "Document/SfzGroupKeys.h"
#include "Model/NoteLayerQueries.h"
#include "UI/Common/SFZKnob.h"
#include "UI/MainView/DrumLayerTriggerEdit.h"
#include "UI/MainView/InterfaceStateRules.h"
#include "UI/MainView/ProcessClipboards.h"

#include <algorithm>
#include <climits>
#include <set>

namespace orvella::ui
{
// Drum-note settings copy and paste, and the edits of the selected drum layers' regions.

namespace
{
using LayerEntry = InstrumentStructure::LayerEntry;

bool listHas (const std::vector<int>& list, int value)
{
    return std::find (list.begin(), list.end(), value) != list.end();
}

InstrumentStructure::NoteEntry* noteEntryOf (InstrumentStructure& structure, int note)
{
    for (auto& entry : structure.notes)
        if (entry.note == note)
            return &entry;
    return nullptr;
}

bool isRegion (const InstrumentStructure& structure, int index)
{
    return index >= 0 && index < (int)structure.regions.size();
}

/** The layer's first own region, else the first of its first lane; nothing when that is no region. */
std::optional<int> firstRegionOf (const InstrumentStructure& structure, const LayerEntry& layer)
{
    int index = -1;
    if (!layer.regions.empty())
        index = layer.regions.front();
    else if (!layer.roundRobinCopies.empty() && !layer.roundRobinCopies.front().regions.empty())
        index = layer.roundRobinCopies.front().regions.front();
    return isRegion (structure, index) ? std::optional<int> (index) : std::nullopt;
}

/** Own regions first, then the lanes', each once; the order the region-settings paste visits them in. */
std::vector<int> regionsOwnThenLanes (const LayerEntry& layer)
{
    std::vector<int> result;
    const auto add = [&result] (int r)
    {
        if (!listHas (result, r))
            result.push_back (r);
    };
    for (auto r : layer.regions)
        add (r);
    for (const auto& lane : layer.roundRobinCopies)
        for (auto r : lane.regions)
            add (r);
    return result;
}

std::optional<RegionEditState> firstExistingRegionState (const InstrumentStructure& structure, const LayerEntry& layer)
{
    for (auto r : regionsOwnThenLanes (layer))
        if (isRegion (structure, r))
            return structure.regions[(size_t)r];
    return std::nullopt;
}
} // namespace

std::vector<int> MainView::concernedNotes() const
{
    return viewState.selectedNotes.empty() ? std::vector<int>{ viewState.currentNote } : viewState.selectedNotes;
}

void MainView::forEachSelectedLayer (
    const std::function<void (const InstrumentStructure::NoteEntry&, const LayerEntry&)>& visit) const
{
    for (const auto note : concernedNotes())
        if (const auto* entry = findNoteEntry (viewState.instrumentStructure, note))
            for (const auto layer : viewState.selectedLayers)
                if (layer >= 0 && layer < (int)entry->layers.size())
                    visit (*entry, entry->layers[(size_t)layer]);
}

GroupPanelState MainView::notePanelStateOrDefault (int note) const
{
    const auto it = viewState.notePanelStates.find (note);
    return it != viewState.notePanelStates.end() ? it->second : viewState.noteDefaultsFor (note).panel;
}

bool MainView::commitRegionEdits (const std::vector<RegionEditState>& edits, const InstrumentStructure& before,
                                  const RegionSelectionModel& selectionBefore)
{
    if (listener == nullptr || listener->regionsEdited (edits))
        return true;
    // Refused: the engine still holds the rows as they were, so the view shows those again.
    refreshInstrumentStructure (before);
    viewState.regionSelection = selectionBefore;
    return false;
}

// ---- Copy and paste of drum-note settings -----------------------------------------------------------------

bool MainView::hasCopiedDrumNoteSettings (bool editorCopy) const
{
    return !ProcessClipboards::get().drumNoteSettings (editorCopy).empty();
}

bool MainView::copyDrumNoteSettings (int note, bool editorCopy)
{
    if (!viewState.drumMode)
        return false;

    storeLiveNoteValues();

    auto notes = viewState.selectedNotes;
    notes.push_back (note);
    std::sort (notes.begin(), notes.end());
    notes.erase (std::unique (notes.begin(), notes.end()), notes.end());

    std::vector<DrumNoteSettingsClipboardEntry> entries;
    for (const auto n : notes)
    {
        if (n < 0 || n > 127)
            return false;
        viewState.ensureNoteSettings (n);

        DrumNoteSettingsClipboardEntry entry;
        entry.settings.group.key = n;
        entry.settings.panelState = viewState.notePanelStates.at (n);
        entry.settings.soundSettings = viewState.noteSoundSettings.at (n);
        const auto fx = viewState.noteFxStates.find (n);
        entry.settings.fxState = fx != viewState.noteFxStates.end() ? fx->second : viewState.instrumentFxState;
        entry.settings.ampEnvelopeOverride = GroupSettingsStore::flagForGroup (viewState.noteAmpEnvelopeOverrides, n,
                                                                               viewState.defaultAmpEnvelopeOverride);
        entry.settings.filterEnvelopeOverride = GroupSettingsStore::flagForGroup (
            viewState.noteFilterEnvelopeOverrides, n, viewState.defaultFilterEnvelopeOverride);

        if (!editorCopy)
            if (const auto* noteEntry = findNoteEntry (viewState.instrumentStructure, n))
                for (const auto& layer : noteEntry->layers)
                    entry.layerRegions.push_back (firstExistingRegionState (viewState.instrumentStructure, layer));

        entries.push_back (std::move (entry));
    }

    ProcessClipboards::get().drumNoteSettings (editorCopy) = std::move (entries);
    return true;
}

bool MainView::pasteDrumNoteSettings (int startNote, bool editorCopy)
{
    // A copy: the paste below may run code that copies into the same list.
    const auto entries = ProcessClipboards::get().drumNoteSettings (editorCopy);
    if (!viewState.drumMode || entries.empty() || startNote < 0 || startNote > 127)
        return false;

    const auto shift = startNote - entries.front().settings.group.key;
    std::vector<int> destinations;
    for (const auto& entry : entries)
    {
        const auto destination = entry.settings.group.key + shift;
        if (destination < 0 || destination > 127)
            return false;
        destinations.push_back (destination);
    }

    selectDrumNotes (startNote, destinations);

    if (!editorCopy)
    {
        std::vector<std::vector<std::optional<RegionEditState>>> layerStates;
        for (const auto& entry : entries)
            layerStates.push_back (entry.layerRegions);
        pasteDrumNoteRegionSettings (layerStates, destinations);
    }

    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto& copied = entries[i].settings;
        const auto note = destinations[i];
        const auto own = notePanelStateOrDefault (note);

        // The pasted note keeps its place on the keyboard, and its own lanes unless the editor pastes
        // whole notes.
        auto state = copied.panelState;
        state.centerKey = own.centerKey;
        state.keyLow = own.keyLow;
        state.keyHigh = own.keyHigh;
        if (own.keyHigh < own.keyLow)
            state.centerKey = state.keyLow = state.keyHigh = note;
        if (!editorCopy)
        {
            state.roundRobinChoice = own.roundRobinChoice;
            state.roundRobinPosition = own.roundRobinPosition;
        }

        viewState.notePanelStates[note] = state;
        viewState.noteSoundSettings[note] = copied.soundSettings;
        viewState.noteFxStates[note] = copied.fxState;
        viewState.noteAmpEnvelopeOverrides[note] =
            copied.ampEnvelopeOverride.value_or (viewState.defaultAmpEnvelopeOverride);
        viewState.noteFilterEnvelopeOverrides[note] =
            copied.filterEnvelopeOverride.value_or (viewState.defaultFilterEnvelopeOverride);
        effectsController.publishGroupFxStateForKey (makeNoteKey (note), copied.fxState);
    }

    showStoredNote (viewState.currentNote);
    effectsController.showGroupRack (viewState.currentFxState());
    if (!editorCopy)
    {
        updateRoundRobinControls();
        showDrumLayerTriggerValues();
    }
    updateMixedValueFlags();
    publishSelectedGroupRuntimeSettings();
    return true;
}

void MainView::pasteDrumNoteRegionSettings (const std::vector<std::vector<std::optional<RegionEditState>>>& layerStates,
                                            const std::vector<int>& destinations)
{
    const auto structureBefore = viewState.instrumentStructure;
    const auto selectionBefore = viewState.regionSelection;

    std::vector<RegionEditState> edits;
    std::set<int> visited;
    for (size_t i = 0; i < destinations.size() && i < layerStates.size(); ++i)
    {
        const auto* entry = findNoteEntry (viewState.instrumentStructure, destinations[i]);
        const auto& copied = layerStates[i];
        if (entry == nullptr || copied.empty())
            continue;

        viewState.regionSelection.rememberNoteRegionOrder (entry->note, *entry);
        for (size_t layer = 0; layer < copied.size() && layer < entry->layers.size(); ++layer)
        {
            if (!copied[layer].has_value())
                continue;
            for (const auto r : regionsOwnThenLanes (entry->layers[layer]))
            {
                if (!isRegion (viewState.instrumentStructure, r) || !visited.insert (r).second)
                    continue;
                auto edit = viewState.instrumentStructure.regions[(size_t)r];
                edit.ccNumber = copied[layer]->ccNumber;
                edit.ccLow = copied[layer]->ccLow;
                edit.ccHigh = copied[layer]->ccHigh;
                edit.crossfade = copied[layer]->crossfade;
                edits.push_back (edit);
            }
        }
    }
    if (edits.empty())
        return;

    viewState.regionSelection.rememberRegionStates (edits);
    if (const auto* current = findNoteEntry (viewState.instrumentStructure, viewState.currentNote))
        viewState.regionSelection.selectLayers (*current, viewState.selectedLayers, viewState.currentLayer);
    applyRegionEditStates (viewState.instrumentStructure, edits, true, {});
    commitRegionEdits (edits, structureBefore, selectionBefore);
    refreshLayerSelection();
    refreshRegionTable();
}

// ---- Drum layers ------------------------------------------------------------------------------------------

bool MainView::applyDrumLayerTriggerChange (const GroupPanelState& state, GroupSettingsPanel::DrumCcChange change)
{
    if (!viewState.drumMode || viewState.selectedLayers.empty())
        return false;
    const auto* current = findNoteEntry (viewState.instrumentStructure, viewState.currentNote);
    if (current == nullptr || viewState.currentLayer < 0 || viewState.currentLayer >= (int)current->layers.size())
        return false;
    const auto referenceIndex =
        firstRegionOf (viewState.instrumentStructure, current->layers[(size_t)viewState.currentLayer]);
    if (!referenceIndex)
        return false;

    const auto reference = viewState.instrumentStructure.regions[(size_t)*referenceIndex];
    const bool relative = SFZKnob::isRelativeDragActive();

    std::vector<RegionEditState> changed;
    std::set<int> visited;
    forEachSelectedLayer (
        [&] (const InstrumentStructure::NoteEntry&, const LayerEntry& layer)
        {
            for (const auto r : layerRegionIndices (layer))
                if (isRegion (viewState.instrumentStructure, r) && visited.insert (r).second)
                    if (auto edited = editLayerTrigger (viewState.instrumentStructure.regions[(size_t)r], state,
                                                        reference, change, relative))
                        changed.push_back (*edited);
        });
    if (changed.empty())
        return false;

    return applyLayerRegionEdits (changed, true);
}

void MainView::showDrumLayerTriggerValues()
{
    if (!viewState.drumMode || viewState.currentLayer < 0)
        return;
    const auto* current = findNoteEntry (viewState.instrumentStructure, viewState.currentNote);
    if (current == nullptr || viewState.currentLayer >= (int)current->layers.size())
        return;
    const auto referenceIndex =
        firstRegionOf (viewState.instrumentStructure, current->layers[(size_t)viewState.currentLayer]);
    if (!referenceIndex)
        return;
    const auto& reference = viewState.instrumentStructure.regions[(size_t)*referenceIndex];

    auto state = groupSettingsPanel.getState();
    state.ccNumber = reference.ccNumber;
    state.ccLow = reference.ccLow;
    state.ccHigh = reference.ccHigh;
    state.ccCrossfadePercent = reference.crossfade.percent;
    state.ccCrossfadeCurve = toStored (reference.crossfade.curve);
    state.xfinSet = reference.crossfade.fadeIn.enabled;
    state.xfinLow = reference.crossfade.fadeIn.low;
    state.xfinHigh = reference.crossfade.fadeIn.high;
    state.xfoutSet = reference.crossfade.fadeOut.enabled;
    state.xfoutLow = reference.crossfade.fadeOut.low;
    state.xfoutHigh = reference.crossfade.fadeOut.high;
    groupSettingsPanel.setState (state, juce::dontSendNotification);

    std::vector<RegionEditState> firstRegions;
    forEachSelectedLayer (
        [&] (const InstrumentStructure::NoteEntry&, const LayerEntry& layer)
        {
            if (const auto first = firstRegionOf (viewState.instrumentStructure, layer))
                firstRegions.push_back (viewState.instrumentStructure.regions[(size_t)*first]);
        });

    const auto mixed = compareLayerTriggers (reference, firstRegions);
    groupSettingsPanel.showMixedCcValues (mixed.ccNumber, mixed.ccLow, mixed.ccHigh, mixed.crossfadeCurve,
                                          mixed.crossfadePercent);
}

void MainView::setDrumLayerRoundRobinPosition (int position)
{
    if (!viewState.drumMode || viewState.selectedLayers.empty())
        return;

    const auto slot =
        roundRobinInfoForLayer (viewState.instrumentStructure, viewState.currentNote, viewState.currentLayer);
    const auto reference = slot ? std::max (1, slot->position) : 1;
    const auto wanted = std::max (1, position);
    const bool relative = SFZKnob::isRelativeDragActive();

    std::vector<RegionEditState> changed;
    std::set<int> visited;
    const auto setLayerPosition = [&] (const LayerEntry& layer, int p, bool primary)
    {
        for (const auto r : layerRegionIndices (layer))
        {
            if (!isRegion (viewState.instrumentStructure, r) || visited.count (r) != 0)
                continue;
            const auto& row = viewState.instrumentStructure.regions[(size_t)r];
            const auto from = row.roundRobinPosition;
            auto to = p;
            if (relative && primary)
                to = p == reference
                         ? std::max (1, from)
                         : (int)std::clamp ((long long)std::max (1, from) + p - reference, 1LL, (long long)INT_MAX);
            if (to == from)
                continue;
            visited.insert (r);
            auto edit = row;
            edit.roundRobinPosition = to;
            changed.push_back (edit);
        }
    };

    forEachSelectedLayer ([&] (const InstrumentStructure::NoteEntry&, const LayerEntry& layer)
                          { setLayerPosition (layer, wanted, true); });

    // A layer that now plays in turn takes the siblings on its trigger that played always into the turn.
    if (wanted > 1)
        forEachSelectedLayer (
            [&] (const InstrumentStructure::NoteEntry& entry, const LayerEntry& layer)
            {
                const auto first = firstRegionOf (viewState.instrumentStructure, layer);
                if (!first)
                    return;
                const auto& trigger = viewState.instrumentStructure.regions[(size_t)*first];
                for (const auto& sibling : entry.layers)
                {
                    const auto siblingFirst = firstRegionOf (viewState.instrumentStructure, sibling);
                    if (!siblingFirst)
                        continue;
                    const auto& s = viewState.instrumentStructure.regions[(size_t)*siblingFirst];
                    if (s.ccNumber == trigger.ccNumber && s.ccLow == trigger.ccLow && s.ccHigh == trigger.ccHigh &&
                        s.roundRobinPosition < 1)
                        setLayerPosition (sibling, 1, false);
                }
            });

    if (changed.empty())
        return;

    applyLayerRegionEdits (changed, false);
}

bool MainView::applyLayerRegionEdits (const std::vector<RegionEditState>& edits, bool rememberTriggers)
{
    const auto structureBefore = viewState.instrumentStructure;
    const auto selectionBefore = viewState.regionSelection;
    for (const auto note : concernedNotes())
        if (const auto* entry = findNoteEntry (viewState.instrumentStructure, note))
            viewState.regionSelection.rememberNoteRegionOrder (note, *entry);
    if (rememberTriggers)
        viewState.regionSelection.rememberRegionStates (edits);
    if (const auto* current = findNoteEntry (viewState.instrumentStructure, viewState.currentNote))
        viewState.regionSelection.selectLayers (*current, viewState.selectedLayers, viewState.currentLayer);
    applyRegionEditStates (viewState.instrumentStructure, edits, true, {});
    const bool taken = commitRegionEdits (edits, structureBefore, selectionBefore);

    refreshLayerSelection();
    updateRoundRobinControls();
    showDrumLayerTriggerValues();
    refreshRegionTable();
    return taken;
}

bool MainView::moveDrumLayers (const std::vector<int>& layers, int targetIndex)
{
    if (!viewState.drumMode || layers.empty())
        return false;

    std::vector<int> moving;
    for (const auto layer : layers)
        if (!listHas (moving, layer))
            moving.push_back (layer);

    const auto structureBefore = viewState.instrumentStructure;
    const auto layersBefore = viewState.selectedLayers;
    const auto currentBefore = viewState.currentLayer;
    const auto notes = concernedNotes();

    bool movedAny = false;
    for (const auto note : notes)
    {
        auto* entry = noteEntryOf (viewState.instrumentStructure, note);
        if (entry == nullptr)
            continue;
        const auto count = (int)entry->layers.size();
        if (targetIndex < 0 || count - (int)moving.size() < targetIndex ||
            std::any_of (moving.begin(), moving.end(), [count] (int l) { return l < 0 || l >= count; }))
            continue;

        // Names first, so that a layer keeps the one it was shown with wherever it lands.
        for (int i = 0; i < count; ++i)
            if (entry->layers[(size_t)i].name.isEmpty())
                entry->layers[(size_t)i].name = "Layer " + juce::String (i + 1);

        std::vector<LayerEntry> taken, rest;
        for (const auto l : moving)
            taken.push_back (entry->layers[(size_t)l]);
        for (int i = 0; i < count; ++i)
            if (!listHas (moving, i))
                rest.push_back (std::move (entry->layers[(size_t)i]));
        rest.insert (rest.begin() + targetIndex, taken.begin(), taken.end());
        entry->layers = std::move (rest);
        viewState.regionSelection.rememberNoteRegionOrder (note, *entry);
        movedAny = true;
    }
    if (!movedAny)
        return false;

    viewState.currentLayer = targetIndex;
    viewState.selectedLayers.clear();
    for (int i = 0; i < (int)moving.size(); ++i)
        viewState.selectedLayers.push_back (targetIndex + i);
    if (const auto* current = findNoteEntry (viewState.instrumentStructure, viewState.currentNote))
        viewState.regionSelection.selectLayers (*current, viewState.selectedLayers, viewState.currentLayer);

    // A group that two layers of one note share cannot move by section order alone: the lanes are rebuilt.
    bool shared = false;
    std::vector<DrumLayerGroupOrder> order;
    for (const auto note : notes)
    {
        const auto* entry = findNoteEntry (viewState.instrumentStructure, note);
        if (entry == nullptr)
            continue;
        std::set<int> seenInNote;
        for (int i = 0; i < (int)entry->layers.size(); ++i)
        {
            const auto& layer = entry->layers[(size_t)i];
            std::set<int> ofLayer (layer.groupIds.begin(), layer.groupIds.end());
            for (const auto id : ofLayer)
                shared = !seenInNote.insert (id).second || shared;

            auto ids = layer.groupIds;
            if (ids.empty())
                ids.push_back (layer.groupId);
            for (const auto id : ids)
                if (id > 0 && std::none_of (order.begin(), order.end(), [id] (const auto& o) { return o.group == id; }))
                    order.push_back ({ id, note, i });
        }
    }
    std::stable_sort (order.begin(), order.end(), [] (const auto& a, const auto& b) { return a.group < b.group; });

    bool refused = false;
    if (shared)
    {
        if (listener != nullptr)
        {
            if (const auto result = listener->roundRobinStructureChanged (viewState.instrumentStructure))
            {
                viewState.regionSelection.clear();
                setInstrumentStructure (*result);
            }
            else
            {
                refused = true;
            }
        }
    }
    else if (!order.empty() && listener != nullptr)
    {
        if (const auto result = listener->drumLayerOrderChanged (order))
        {
            viewState.regionSelection.rememberedStates.clear();
            viewState.regionSelection.clearSelection();
            setInstrumentStructure (*result);
        }
        else
        {
            refused = true;
        }
    }

    if (refused)
    {
        viewState.instrumentStructure = structureBefore;
        viewState.selectedLayers = layersBefore;
        viewState.currentLayer = currentBefore;
        viewState.regionSelection.clear();
    }

    refreshLayerSelection();
    updateRoundRobinControls();
    showDrumLayerTriggerValues();
    refreshRegionTable();
    return !refused;
}

// ---- Send levels ------------------------------------------------------------------------------------------

void MainView::applySendLevelChange (int sendIndex, float level)
{
    if (!viewState.drumMode || sendIndex < 0 || sendIndex > 3 || !std::isfinite (level))
        return;
    const auto v = std::clamp (level, 0.0f, 1.0f);

    for (const auto note : viewState.selectedNotes)
    {
        auto state = notePanelStateOrDefault (note);
        state.sends[(size_t)sendIndex] = v;
        viewState.notePanelStates[note] = state;
    }

    auto shown = groupSettingsPanel.getState();
    shown.sends[(size_t)sendIndex] = v;
    groupSettingsPanel.setState (shown, juce::dontSendNotification);
    groupsPanel.updateSendKnobs (shown.sends.data());
    publishSelectedGroupRuntimeSettings();
}
} // namespace orvella::ui
