#include "UI/MainView/MainView.h"

#include "Document/SfzGroupKeys.h"

#include <algorithm>

namespace orvella::ui
{
// Effect-slot, portamento and scale edits of the selection, and where the group settings panel's edits go.

namespace
{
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

    groupSettingsPanel.onSettingsChanged = [this] { handleGroupSettingsChanged(); };
    groupSettingsPanel.onPortamentoStateChanged = [this] (const PortamentoControlState& state)
    { editorPanel.setPortamentoState (state); };
    groupSettingsPanel.onPortamentoEditorToggled = [this] (bool shown) { showPortamentoPage (shown); };
    editorPanel.onPortamentoStateChanged = [this] (const PortamentoControlState& state)
    {
        groupSettingsPanel.setPortamentoControlState (state);
        handleGroupSettingsChanged();
    };
    groupSettingsPanel.onDrumCcChanged = [this] (const GroupPanelState& state, GroupSettingsPanel::DrumCcChange change)
    { applyDrumLayerTriggerChange (state, change); };

    microtuningEditor.onScaleChanged = [this] (const MicrotuningScale& scale)
    {
        viewState.instrumentStructure.scale = scale;
        if (!applyingState && onMicrotuningScaleChanged)
            onMicrotuningScaleChanged (viewState.instrumentStructure.scale);
    };
    // What a scale file import or export came to: a refused file that showed nothing would look ignored.
    microtuningEditor.onMessage = [this] (const juce::String& message) { showToast (message, false); };
}

void MainView::applyFxSlotEdit (fx::RackType rack, int slot, const std::function<bool (fx::FxSlotState&)>& setField,
                                const std::function<void()>& sendInstrumentEdit)
{
    const auto storedSlot = std::clamp (slot, 0, fx::numSlotsPerRack - 1);

    if (rack == fx::RackType::group)
    {
        if (viewState.drumMode)
        {
            for (const auto note : viewState.fxTargetNotes())
            {
                auto& state = viewState.noteFxStates.try_emplace (note, viewState.instrumentFxState).first->second;
                if (setField (state.getSlot (fx::RackType::group, storedSlot)))
                    publishGroupFxStateForKey (makeNoteKey (note), state);
            }
            return;
        }

        for (const auto id :
             GroupSettingsStore::normaliseGroupSelection (viewState.selectedGroupIds, viewState.currentGroupId))
        {
            auto& state = viewState.groupFxStates.try_emplace (id, viewState.instrumentFxState).first->second;
            if (setField (state.getSlot (fx::RackType::group, storedSlot)))
                publishGroupFxState (id, state);
        }
        return;
    }

    // The instrument's own racks reach the engine even while received state is applied.
    if (setField (viewState.instrumentFxState.getSlot (clampedRack (rack), storedSlot)))
        sendInstrumentEdit();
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

} // namespace orvella::ui
