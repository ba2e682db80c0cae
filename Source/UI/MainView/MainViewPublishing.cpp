#include "UI/MainView/MainView.h"

#include "Document/SfzGroupKeys.h"
#include "UI/MainView/GroupRuntimeKeys.h"
#include "UI/MainView/InterfaceStateRules.h"
#include "UI/MainView/RuntimeSettingsPublishing.h"

#include <algorithm>

namespace orvella::ui
{
// Runtime settings leave the view here, once per runtime key. Every sender is silent while the view applies
// what the engine holds: the engine has that state already.

void MainView::storeLiveGroupValues()
{
    if (viewState.currentGroupId > 0)
        GroupSettingsStore::setGroupState (viewState.currentGroupId, viewState.groupPanelStates,
                                           viewState.groupSoundSettings, groupSettingsPanel.getState(),
                                           editorPanel.getGroupSoundSettings());
}

void MainView::storeLiveNoteValues()
{
    GroupSettingsStore::setNoteState (viewState.currentNote, viewState.notePanelStates, viewState.noteSoundSettings,
                                      groupSettingsPanel.getState(), editorPanel.getGroupSoundSettings());
}

void MainView::publishAllGroupRuntimeSettings()
{
    if (applyingState)
        return;
    if (viewState.playbackMode == InstrumentPlaybackMode::Drums)
    {
        publishSelectedGroupRuntimeSettings();
        return;
    }
    if (onGroupRuntimeSettingsChanged == nullptr)
        return;

    storeLiveGroupValues();
    publishGroups (
        groupsPanel.getAllGroupKeys(), [this] (int key) { return groupsPanel.getGroupNameForKey (key); },
        viewState.instrumentStructure, viewState.makeStoreView(), viewState.editorDefaults(),
        onGroupRuntimeSettingsChanged);
}

void MainView::publishSelectedGroupRuntimeSettings()
{
    if (applyingState)
        return;

    const LivePanelValues live{ groupSettingsPanel.getState(), editorPanel.getGroupSoundSettings() };
    if (viewState.playbackMode == InstrumentPlaybackMode::Drums)
    {
        publishSelectedNotes (viewState.selectedNotes, viewState.makeStoreView(), live, viewState.editorDefaults(),
                              onDrumNoteRuntimeSettingsChanged);
        return;
    }
    publishSelectedGroups (
        { viewState.selectedGroupIds, viewState.currentGroupId, groupsPanel.getSelectedGroupName() },
        [this] (int key) { return groupsPanel.getGroupNameForKey (key); }, viewState.instrumentStructure,
        viewState.makeStoreView(), live, viewState.editorDefaults(), onGroupRuntimeSettingsChanged);
}

juce::StringArray MainView::runtimeKeysForGroup (int groupId) const
{
    return ui::runtimeKeysForGroup (viewState.instrumentStructure, groupId, groupsPanel.getGroupNameForKey (groupId));
}

void MainView::publishGroupEnabledState()
{
    if (applyingState || viewState.drumMode || onGroupEnabledChanged == nullptr)
        return;
    const auto keys = ui::runtimeKeysForGroup (viewState.instrumentStructure, groupsPanel.getSelectedGroupKey(),
                                               groupsPanel.getSelectedGroupName());
    const auto enabled = groupsPanel.isFocusedGroupEnabled();
    for (const auto& key : keys)
        onGroupEnabledChanged (key, enabled);
}

void MainView::publishGroupEnabledState (int groupId)
{
    if (applyingState || viewState.drumMode || onGroupEnabledChanged == nullptr || groupId <= 0)
        return;
    const auto enabled = groupsPanel.isGroupKeyEnabled (groupId);
    for (const auto& key : runtimeKeysForGroup (groupId))
        onGroupEnabledChanged (key, enabled);
}

void MainView::publishRackSlots (const juce::String& key, fx::RackType rack, const fx::FxState::Rack& slots)
{
    for (int slot = 0; slot < static_cast<int> (slots.size()); ++slot)
    {
        const auto& state = slots[static_cast<size_t> (slot)];
        if (onFxSlotTypeChanged)
            onFxSlotTypeChanged (key, rack, slot, state.effectType);
        if (onFxSlotAmountChanged)
            onFxSlotAmountChanged (key, rack, slot, state.amount);
        if (onFxSlotEnabledChanged)
            onFxSlotEnabledChanged (key, rack, slot, state.enabled);
        if (onFxSlotParametersChanged)
            onFxSlotParametersChanged (key, rack, slot, state.parameters);
    }
}

void MainView::publishGroupFxStateForKey (const juce::String& key, const fx::FxState& state)
{
    if (applyingState || key.isEmpty())
        return;
    publishRackSlots (key, fx::RackType::group, state.getRack (fx::RackType::group));
}

void MainView::publishGroupFxState (int groupId, const fx::FxState& state)
{
    if (applyingState || groupId <= 0)
        return;
    for (const auto& key : runtimeKeysForGroup (groupId))
        publishGroupFxStateForKey (key, state);
}

void MainView::publishGroupFxState (int groupId)
{
    const auto stored = viewState.groupFxStates.find (groupId);
    publishGroupFxState (groupId,
                         stored != viewState.groupFxStates.end() ? stored->second : viewState.instrumentFxState);
}

void MainView::publishCurrentGroupFxState()
{
    if (applyingState)
        return;
    if (viewState.playbackMode == InstrumentPlaybackMode::Drums)
        publishGroupFxStateForKey (currentFxKey(), viewState.currentFxState());
    else
        publishGroupFxState (viewState.currentGroupId, viewState.currentFxState());
}

void MainView::publishAllGroupFxStates()
{
    if (applyingState)
        return;
    if (viewState.playbackMode == InstrumentPlaybackMode::Drums)
    {
        for (const auto& [note, state] : viewState.noteFxStates)
            publishGroupFxStateForKey (makeNoteKey (std::clamp (note, 0, 127)), state);
        return;
    }

    for (const auto id : viewState.groupsSendingRacks (groupsPanel.getAllGroupKeys()))
        publishGroupFxState (id);
}

void MainView::publishInstrumentFxStates()
{
    if (applyingState)
        return;
    publishRackSlots ({}, fx::RackType::send, viewState.instrumentFxState.getRack (fx::RackType::send));
    publishRackSlots ({}, fx::RackType::master, viewState.instrumentFxState.getRack (fx::RackType::master));
    publishAllGroupFxStates();
}
} // namespace orvella::ui
