#include "UI/MainView/MainView.h"

#include "Document/SfzGroupKeys.h"
#include "Model/MultiGroupEditing.h"
#include "Model/NoteLayerQueries.h"
#include "UI/Common/SFZKnob.h"
#include "UI/MainView/DrumLayerTriggerEdit.h"

#include <algorithm>

namespace orvella::ui
{
// Effect-slot, group-settings, portamento, drum controller and scale edits of the selection.

namespace
{
std::vector<int> targetDrumNotes (const std::vector<int>& selected, int current)
{
    std::vector<int> notes;
    for (const auto note : selected.empty() ? std::vector<int>{ current } : selected)
        notes.push_back (std::clamp (note, 0, 127));
    std::sort (notes.begin(), notes.end());
    notes.erase (std::unique (notes.begin(), notes.end()), notes.end());
    return notes;
}

fx::RackType clampedRack (fx::RackType rack)
{
    return static_cast<fx::RackType> (std::clamp (static_cast<int> (rack), 0, fx::numRackTypes - 1));
}

template <typename Value> bool assignIfDifferent (Value& field, const Value& value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

/** The region a layer's controller values are measured from: its first own region, else the first of its
    first lane. */
const RegionEditState* referenceRegion (const InstrumentStructure& structure,
                                        const InstrumentStructure::LayerEntry& layer)
{
    int index = -1;
    if (!layer.regions.empty() && layer.regions.front() >= 0)
        index = layer.regions.front();
    else if (!layer.roundRobinCopies.empty() && !layer.roundRobinCopies.front().regions.empty())
        index = layer.roundRobinCopies.front().regions.front();
    if (index < 0 || index >= static_cast<int> (structure.regions.size()))
        return nullptr;
    return &structure.regions[(size_t)index];
}
} // namespace

void MainView::initialiseFxAndTuningCallbacks()
{
    editorPanel.onFxEffectTypeChanged = [this] (fx::RackType rack, int slot, fx::EffectType type)
    {
        applyFxSlotEdit (
            rack, slot, [type] (fx::FxSlotState& s) { return assignIfDifferent (s.effectType, type); },
            [this, rack, slot, type]
            {
                if (onFxSlotTypeChanged)
                    onFxSlotTypeChanged ({}, rack, slot, type);
            });
    };
    editorPanel.onFxAmountChanged = [this] (fx::RackType rack, int slot, float amount)
    {
        const auto stored = std::clamp (amount, 0.0f, 1.0f);
        applyFxSlotEdit (
            rack, slot, [stored] (fx::FxSlotState& s) { return assignIfDifferent (s.amount, stored); },
            [this, rack, slot, amount]
            {
                if (onFxSlotAmountChanged)
                    onFxSlotAmountChanged ({}, rack, slot, amount);
            });
    };
    editorPanel.onFxSlotEnabledChanged = [this] (fx::RackType rack, int slot, bool enabled)
    {
        applyFxSlotEdit (
            rack, slot, [enabled] (fx::FxSlotState& s) { return assignIfDifferent (s.enabled, enabled); },
            [this, rack, slot, enabled]
            {
                if (onFxSlotEnabledChanged)
                    onFxSlotEnabledChanged ({}, rack, slot, enabled);
            });
    };
    editorPanel.onFxParametersChanged = [this] (fx::RackType rack, int slot, const float* values)
    {
        if (values == nullptr)
            return;
        fx::EffectParameterValues parameters{};
        std::copy (values, values + parameters.size(), parameters.begin());
        applyFxSlotEdit (
            rack, slot, [&parameters] (fx::FxSlotState& s) { return assignIfDifferent (s.parameters, parameters); },
            [this, rack, slot, &parameters]
            {
                if (onFxSlotParametersChanged)
                    onFxSlotParametersChanged ({}, rack, slot, parameters);
            });
    };

    groupSettingsPanel.onSettingsChanged = [this] { applyGroupSettingsPanelChange(); };
    groupSettingsPanel.onPortamentoStateChanged = [this] (const PortamentoControlState& state)
    { editorPanel.setPortamentoState (state); };
    groupSettingsPanel.onPortamentoEditorToggled = [this] (bool shown) { showPortamentoPage (shown); };
    editorPanel.onPortamentoStateChanged = [this] (const PortamentoControlState& state)
    {
        groupSettingsPanel.setPortamentoControlState (state);
        applyGroupSettingsPanelChange();
    };
    groupSettingsPanel.onDrumCcChanged = [this] (const GroupPanelState& state, GroupSettingsPanel::DrumCcChange change)
    { applyDrumCcChange (state, change); };

    microtuningEditor.onScaleChanged = [this] (const MicrotuningScale& scale)
    {
        instrumentStructure.scale = scale;
        if (!applyingState && onMicrotuningScaleChanged)
            onMicrotuningScaleChanged (instrumentStructure.scale);
    };
    microtuningEditor.onMessage = [] (const juce::String&) {};
}

void MainView::applyFxSlotEdit (fx::RackType rack, int slot, const std::function<bool (fx::FxSlotState&)>& setField,
                                const std::function<void()>& sendInstrumentEdit)
{
    const auto storedSlot = std::clamp (slot, 0, fx::numSlotsPerRack - 1);

    if (rack == fx::RackType::group)
    {
        if (drumMode)
        {
            for (const auto note : targetDrumNotes (selectedNotes, currentNote))
            {
                auto& state = noteFxStates.try_emplace (note, instrumentFxState).first->second;
                if (setField (state.getSlot (fx::RackType::group, storedSlot)))
                    publishGroupFxStateForKey (makeNoteKey (note), state);
            }
            return;
        }

        for (const auto id : GroupSettingsStore::normaliseGroupSelection (selectedGroupIds, currentGroupId))
        {
            auto& state = groupFxStates.try_emplace (id, instrumentFxState).first->second;
            if (setField (state.getSlot (fx::RackType::group, storedSlot)))
                publishGroupFxState (id, state);
        }
        return;
    }

    // The instrument's own racks reach the engine even while received state is applied.
    if (setField (instrumentFxState.getSlot (clampedRack (rack), storedSlot)))
        sendInstrumentEdit();
}

void MainView::applyGroupSettingsPanelChange()
{
    if (updatingSettingsPanel)
        return;

    const auto newState = groupSettingsPanel.getState();
    GroupPanelState oldState = drumMode ? defaultStateForDrumNote (currentNote) : defaultPanelState;
    const auto& stored = drumMode ? notePanelStates : groupPanelStates;
    if (const auto it = stored.find (drumMode ? std::clamp (currentNote, 0, 127) : currentGroupId); it != stored.end())
        oldState = it->second;

    const bool roundRobinChanged = oldState.roundRobinChoice != newState.roundRobinChoice;
    const auto notes = selectedNotes.empty() ? std::vector<int>{ currentNote } : selectedNotes;
    applyPanelChangesToGroups ({ groupPanelStates, notePanelStates, defaultPanelState }, drumMode, notes,
                               selectedGroupIds, currentGroupId, oldState, newState, SFZKnob::isRelativeDragActive());

    if (roundRobinChanged)
        updateRoundRobinControls();
    publishSelectedGroupRuntimeSettings();
}

void MainView::showPortamentoPage (bool shown)
{
    if (shown)
    {
        setMainPage (0);
        setFxPage (0);
    }
    editorPanel.setPortamentoPageShown (shown);
}

void MainView::applyDrumCcChange (const GroupPanelState& state, GroupSettingsPanel::DrumCcChange change)
{
    if (!drumMode || selectedLayers.empty())
        return;
    const auto* current = findNoteEntry (instrumentStructure, currentNote);
    if (current == nullptr || currentLayer < 0 || currentLayer >= static_cast<int> (current->layers.size()))
        return;
    const auto* reference = referenceRegion (instrumentStructure, current->layers[(size_t)currentLayer]);
    if (reference == nullptr)
        return;

    DrumCcEdit edit{ state, change, *reference, SFZKnob::isRelativeDragActive(), {}, {} };
    const auto notes = selectedNotes.empty() ? std::vector<int>{ currentNote } : selectedNotes;
    for (const auto note : notes)
    {
        const auto* entry = findNoteEntry (instrumentStructure, note);
        if (entry == nullptr)
            continue;
        for (const auto layerIndex : selectedLayers)
        {
            if (layerIndex < 0 || layerIndex >= static_cast<int> (entry->layers.size()))
                continue;
            const auto& layer = entry->layers[(size_t)layerIndex];
            for (const auto region : layer.regions)
                applyDrumCcChangeToRegion (region, edit);
            for (const auto& copy : layer.roundRobinCopies)
                for (const auto region : copy.regions)
                    applyDrumCcChangeToRegion (region, edit);
        }
    }
    if (edit.edited.empty())
        return;

    const auto engineStructure = instrumentStructure;
    const auto engineSelection = regionSelection;
    for (const auto note : notes)
        if (const auto* entry = findNoteEntry (instrumentStructure, note))
            regionSelection.rememberNoteRegionOrder (note, *entry);
    regionSelection.rememberRegionStates (edit.edited);
    regionSelection.selectLayers (*current, selectedLayers, currentLayer);
    for (const auto& region : edit.edited)
        instrumentStructure.regions[(size_t)region.regionIndex] = region;

    const bool accepted = onRegionsEdited == nullptr || onRegionsEdited (edit.edited);
    if (!accepted)
    {
        restoreRefusedEdit (engineStructure, engineSelection);
        return;
    }
    applyRegionEditStates (instrumentStructure, edit.edited, true, {});

    refreshLayerSelection();
    updateRoundRobinControls();
    refreshRegionTable();
}

void MainView::applyDrumCcChangeToRegion (int regionIndex, DrumCcEdit& edit)
{
    if (regionIndex < 0 || regionIndex >= static_cast<int> (instrumentStructure.regions.size()))
        return;
    if (std::find (edit.visited.begin(), edit.visited.end(), regionIndex) != edit.visited.end())
        return;
    auto region = instrumentStructure.regions[(size_t)regionIndex];
    region.regionIndex = regionIndex;
    if (const auto next = editLayerTrigger (region, edit.panel, edit.reference, edit.change, edit.relative))
    {
        edit.visited.push_back (regionIndex);
        edit.edited.push_back (*next);
    }
}
} // namespace orvella::ui
