#include "UI/MainView/EffectsController.h"

#include "Document/SfzGroupKeys.h"
#include "UI/MainView/GroupRuntimeKeys.h"
#include "UI/MainView/InterfaceStateRules.h"
#include "UI/MainView/MainView.h"

#include <algorithm>

namespace orvella::ui
{
namespace
{
constexpr int groupRack = static_cast<int> (fx::RackType::group);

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

EffectsController::EffectsController (MainView& v)
    : view (v)
{
}

const fx::FxState& EffectsController::getInstrumentFxState() const noexcept
{
    return view.viewState.instrumentFxState;
}

juce::String EffectsController::currentFxKey() const
{
    if (view.viewState.playbackMode == InstrumentPlaybackMode::Drums)
        return makeNoteKey (view.viewState.currentNote);
    const auto keys = ui::runtimeKeysForGroup (view.viewState.instrumentStructure, view.viewState.currentGroupId,
                                               view.groupsPanel.getGroupNameForKey (view.viewState.currentGroupId));
    return keys.isEmpty() ? juce::String() : keys[0];
}

void EffectsController::showGroupRack (const fx::FxState& state)
{
    const auto& rack = state.getRack (fx::RackType::group);
    for (int slot = 0; slot < static_cast<int> (rack.size()); ++slot)
    {
        const auto& s = rack[static_cast<size_t> (slot)];
        view.editorPanel.setFxSlotEffectType (groupRack, slot, static_cast<int> (s.effectType));
        view.editorPanel.setFxSlotAmount (groupRack, slot, std::clamp (s.amount, 0.0f, 1.0f));
        view.editorPanel.setFxSlotEnabled (groupRack, slot, s.enabled);
        view.editorPanel.setFxSlotParameters (groupRack, slot, s.parameters.data());
    }
}

void EffectsController::setInstrumentFxState (const fx::FxState& state, bool publish)
{
    view.viewState.instrumentFxState = state;
    view.viewState.currentFxState() = state;
    for (const auto rack : { fx::RackType::send, fx::RackType::master })
    {
        const auto& slots = state.getRack (rack);
        for (int slot = 0; slot < static_cast<int> (slots.size()); ++slot)
        {
            const auto& s = slots[static_cast<size_t> (slot)];
            view.editorPanel.setFxSlotEffectType (static_cast<int> (rack), slot, static_cast<int> (s.effectType));
            view.editorPanel.setFxSlotAmount (static_cast<int> (rack), slot, std::clamp (s.amount, 0.0f, 1.0f));
            view.editorPanel.setFxSlotEnabled (static_cast<int> (rack), slot, s.enabled);
            view.editorPanel.setFxSlotParameters (static_cast<int> (rack), slot, s.parameters.data());
        }
    }
    showGroupRack (view.viewState.currentFxState());
    if (publish)
        publishInstrumentFxStates();
}

void EffectsController::setGroupFxStates (const std::map<juce::String, fx::FxState>& states)
{
    const juce::ScopedValueSetter<bool> applying (view.applyingState, true);
    view.viewState.groupFxStates.clear();
    view.viewState.noteFxStates.clear();
    if (view.viewState.playbackMode == InstrumentPlaybackMode::Drums)
    {
        for (const auto& [key, state] : states)
            if (const auto note = parseNoteFxKey (key))
                view.viewState.noteFxStates[*note] = state;
    }
    else
    {
        auto ids = view.groupsPanel.getAllGroupKeys();
        ids.push_back (view.viewState.currentGroupId);
        for (const auto& entry : view.viewState.instrumentStructure.groups)
            ids.push_back (entry.groupId);
        for (const auto id : GroupSettingsStore::normaliseGroupSelection (ids, 0))
            for (const auto& key : view.runtimeKeysForGroup (id))
                if (const auto found = states.find (key); found != states.end())
                {
                    view.viewState.groupFxStates[id] = found->second;
                    break;
                }
    }
    showGroupRack (view.viewState.currentFxState());
}

void EffectsController::setFxSlotState (int rack, int slot, const fx::FxSlotState& state)
{
    view.viewState.slotForEdit (rack, slot) = state;
    view.editorPanel.setFxSlotParameters (rack, slot, state.parameters.data());
}

void EffectsController::setFxSlotEnabled (int rack, int slot, bool enabled)
{
    view.viewState.slotForEdit (rack, slot).enabled = enabled;
    view.editorPanel.setFxSlotEnabled (rack, slot, enabled);
}

void EffectsController::setFxSlotAmount (int rack, int slot, float amount)
{
    const auto clamped = std::clamp (amount, 0.0f, 1.0f);
    view.viewState.slotForEdit (rack, slot).amount = clamped;
    view.editorPanel.setFxSlotAmount (rack, slot, clamped);
}

void EffectsController::setFxSlotType (int rack, int slot, int type)
{
    view.viewState.slotForEdit (rack, slot).effectType = fx::effectTypeFromInt (type);
    view.editorPanel.setFxSlotEffectType (rack, slot, type);
}

void EffectsController::publishRackSlots (const juce::String& key, fx::RackType rack, const fx::FxState::Rack& slots)
{
    auto* listener = view.listener;
    if (listener == nullptr)
        return;
    for (int slot = 0; slot < static_cast<int> (slots.size()); ++slot)
    {
        const auto& state = slots[static_cast<size_t> (slot)];
        listener->fxSlotTypeChanged (key, rack, slot, state.effectType);
        listener->fxSlotAmountChanged (key, rack, slot, state.amount);
        listener->fxSlotEnabledChanged (key, rack, slot, state.enabled);
        listener->fxSlotParametersChanged (key, rack, slot, state.parameters);
    }
}

void EffectsController::publishGroupFxStateForKey (const juce::String& key, const fx::FxState& state)
{
    if (view.applyingState || key.isEmpty())
        return;
    publishRackSlots (key, fx::RackType::group, state.getRack (fx::RackType::group));
}

void EffectsController::publishGroupFxState (int groupId, const fx::FxState& state)
{
    if (view.applyingState || groupId <= 0)
        return;
    for (const auto& key : view.runtimeKeysForGroup (groupId))
        publishGroupFxStateForKey (key, state);
}

void EffectsController::publishGroupFxState (int groupId)
{
    const auto stored = view.viewState.groupFxStates.find (groupId);
    publishGroupFxState (groupId, stored != view.viewState.groupFxStates.end() ? stored->second
                                                                               : view.viewState.instrumentFxState);
}

void EffectsController::publishCurrentGroupFxState()
{
    if (view.applyingState)
        return;
    if (view.viewState.playbackMode == InstrumentPlaybackMode::Drums)
        publishGroupFxStateForKey (currentFxKey(), view.viewState.currentFxState());
    else
        publishGroupFxState (view.viewState.currentGroupId, view.viewState.currentFxState());
}

void EffectsController::publishAllGroupFxStates()
{
    if (view.applyingState)
        return;
    if (view.viewState.playbackMode == InstrumentPlaybackMode::Drums)
    {
        for (const auto& [note, state] : view.viewState.noteFxStates)
            publishGroupFxStateForKey (makeNoteKey (std::clamp (note, 0, 127)), state);
        return;
    }

    for (const auto id : view.viewState.groupsSendingRacks (view.groupsPanel.getAllGroupKeys()))
        publishGroupFxState (id);
}

void EffectsController::publishInstrumentFxStates()
{
    if (view.applyingState)
        return;
    publishRackSlots ({}, fx::RackType::send, view.viewState.instrumentFxState.getRack (fx::RackType::send));
    publishRackSlots ({}, fx::RackType::master, view.viewState.instrumentFxState.getRack (fx::RackType::master));
    publishAllGroupFxStates();
}

void EffectsController::connect()
{
    view.editorPanel.onFxEffectTypeChanged = [this] (fx::RackType rack, int slot, fx::EffectType type)
    {
        applyFxSlotEdit (
            rack, slot, [type] (fx::FxSlotState& s) { return assignIfDifferent (s.effectType, type); },
            [this, rack, slot, type]
            {
                if (view.listener != nullptr)
                    view.listener->fxSlotTypeChanged ({}, rack, slot, type);
            });
    };
    view.editorPanel.onFxAmountChanged = [this] (fx::RackType rack, int slot, float amount)
    {
        const auto stored = std::clamp (amount, 0.0f, 1.0f);
        applyFxSlotEdit (
            rack, slot, [stored] (fx::FxSlotState& s) { return assignIfDifferent (s.amount, stored); },
            [this, rack, slot, amount]
            {
                if (view.listener != nullptr)
                    view.listener->fxSlotAmountChanged ({}, rack, slot, amount);
            });
    };
    view.editorPanel.onFxSlotEnabledChanged = [this] (fx::RackType rack, int slot, bool enabled)
    {
        applyFxSlotEdit (
            rack, slot, [enabled] (fx::FxSlotState& s) { return assignIfDifferent (s.enabled, enabled); },
            [this, rack, slot, enabled]
            {
                if (view.listener != nullptr)
                    view.listener->fxSlotEnabledChanged ({}, rack, slot, enabled);
            });
    };
    view.editorPanel.onFxParametersChanged = [this] (fx::RackType rack, int slot, const float* values)
    {
        if (values == nullptr)
            return;
        fx::EffectParameterValues parameters{};
        std::copy (values, values + parameters.size(), parameters.begin());
        applyFxSlotEdit (
            rack, slot, [&parameters] (fx::FxSlotState& s) { return assignIfDifferent (s.parameters, parameters); },
            [this, rack, slot, &parameters]
            {
                if (view.listener != nullptr)
                    view.listener->fxSlotParametersChanged ({}, rack, slot, parameters);
            });
    };
}

void EffectsController::applyFxSlotEdit (fx::RackType rack, int slot,
                                         const std::function<bool (fx::FxSlotState&)>& setField,
                                         const std::function<void()>& sendInstrumentEdit)
{
    const auto storedSlot = std::clamp (slot, 0, fx::numSlotsPerRack - 1);

    if (rack == fx::RackType::group)
    {
        if (view.viewState.drumMode)
        {
            for (const auto note : view.viewState.fxTargetNotes())
            {
                auto& state =
                    view.viewState.noteFxStates.try_emplace (note, view.viewState.instrumentFxState).first->second;
                if (setField (state.getSlot (fx::RackType::group, storedSlot)))
                    publishGroupFxStateForKey (makeNoteKey (note), state);
            }
            return;
        }

        for (const auto id : GroupSettingsStore::normaliseGroupSelection (view.viewState.selectedGroupIds,
                                                                          view.viewState.currentGroupId))
        {
            auto& state = view.viewState.groupFxStates.try_emplace (id, view.viewState.instrumentFxState).first->second;
            if (setField (state.getSlot (fx::RackType::group, storedSlot)))
                publishGroupFxState (id, state);
        }
        return;
    }

    // The instrument's own racks reach the engine even while received state is applied.
    if (setField (view.viewState.instrumentFxState.getSlot (clampedRack (rack), storedSlot)))
        sendInstrumentEdit();
}

} // namespace orvella::ui
