#include "UI/MainView/MainView.h"

#include "Document/SfzGroupKeys.h"
#include "UI/MainView/GroupRuntimeKeys.h"
#include "UI/MainView/InterfaceStateRules.h"
#include "UI/MainView/RuntimeSettingsPublishing.h"

#include <algorithm>

namespace orvella::ui
{
namespace
{
GroupSettingsSender groupSender (MainViewListener* listener)
{
    if (listener == nullptr)
        return {};
    return [listener] (const juce::String& key, const GroupRuntimeSettings& settings)
    { listener->groupRuntimeSettingsChanged (key, settings); };
}

NoteSettingsSender noteSender (MainViewListener* listener)
{
    if (listener == nullptr)
        return {};
    return [listener] (int note, const GroupRuntimeSettings& settings)
    { listener->drumNoteRuntimeSettingsChanged (note, settings); };
}
} // namespace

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
    if (listener == nullptr)
        return;

    storeLiveGroupValues();
    publishGroups (
        groupsPanel.getAllGroupKeys(), [this] (int key) { return groupsPanel.getGroupNameForKey (key); },
        viewState.instrumentStructure, viewState.makeStoreView(), viewState.editorDefaults(), groupSender (listener));
}

void MainView::publishSelectedGroupRuntimeSettings()
{
    if (applyingState)
        return;

    const LivePanelValues live{ groupSettingsPanel.getState(), editorPanel.getGroupSoundSettings() };
    if (viewState.playbackMode == InstrumentPlaybackMode::Drums)
    {
        publishSelectedNotes (viewState.selectedNotes, viewState.makeStoreView(), live, viewState.editorDefaults(),
                              noteSender (listener));
        return;
    }
    publishSelectedGroups (
        { viewState.selectedGroupIds, viewState.currentGroupId, groupsPanel.getSelectedGroupName() },
        [this] (int key) { return groupsPanel.getGroupNameForKey (key); }, viewState.instrumentStructure,
        viewState.makeStoreView(), live, viewState.editorDefaults(), groupSender (listener));
}

juce::StringArray MainView::runtimeKeysForGroup (int groupId) const
{
    return ui::runtimeKeysForGroup (viewState.instrumentStructure, groupId, groupsPanel.getGroupNameForKey (groupId));
}

void MainView::publishGroupEnabledState()
{
    if (applyingState || viewState.drumMode || listener == nullptr)
        return;
    const auto keys = ui::runtimeKeysForGroup (viewState.instrumentStructure, groupsPanel.getSelectedGroupKey(),
                                               groupsPanel.getSelectedGroupName());
    const auto enabled = groupsPanel.isFocusedGroupEnabled();
    for (const auto& key : keys)
        listener->groupEnabledChanged (key, enabled);
}

void MainView::publishGroupEnabledState (int groupId)
{
    if (applyingState || viewState.drumMode || listener == nullptr || groupId <= 0)
        return;
    const auto enabled = groupsPanel.isGroupKeyEnabled (groupId);
    for (const auto& key : runtimeKeysForGroup (groupId))
        listener->groupEnabledChanged (key, enabled);
}

} // namespace orvella::ui
