#include "UI/MainView/GroupsController.h"

#include "UI/MainView/MainView.h"

#include "UI/MainView/GroupRuntimeKeys.h"
#include "UI/MainView/ProcessClipboards.h"

#include <algorithm>

namespace orvella::ui
{
// Copy and paste of whole groups and of group settings, through the process-wide clipboards.

GroupClipboardContent GroupsController::storedGroupContent (int key) const
{
    GroupClipboardContent content;
    const auto panel = view.viewState.groupPanelStates.find (key);
    content.panelState =
        panel != view.viewState.groupPanelStates.end() ? panel->second : view.viewState.defaultPanelState;
    const auto sound = view.viewState.groupSoundSettings.find (key);
    content.soundSettings =
        sound != view.viewState.groupSoundSettings.end() ? sound->second : view.viewState.defaultSoundSettings;
    const auto fx = view.viewState.groupFxStates.find (key);
    content.fxState = fx != view.viewState.groupFxStates.end() ? fx->second : view.viewState.instrumentFxState;
    if (const auto amp = view.viewState.groupAmpEnvelopeOverrides.find (key);
        amp != view.viewState.groupAmpEnvelopeOverrides.end())
        content.ampEnvelopeOverride = amp->second;
    if (const auto filter = view.viewState.groupFilterEnvelopeOverrides.find (key);
        filter != view.viewState.groupFilterEnvelopeOverrides.end())
        content.filterEnvelopeOverride = filter->second;
    return content;
}

void GroupsController::applyGroupContent (int targetId, const GroupClipboardContent& content, bool keepRoundRobin)
{
    if (targetId < 1)
        return;
    if (view.viewState.currentGroupId > 0 && view.viewState.currentGroupId != targetId)
        view.storeLiveGroupValues();

    auto panel = content.panelState;
    if (keepRoundRobin)
    {
        const auto own = view.viewState.groupPanelStates.find (targetId);
        const auto& kept =
            own != view.viewState.groupPanelStates.end() ? own->second : view.viewState.defaultPanelState;
        panel.roundRobinChoice = kept.roundRobinChoice;
        panel.roundRobinPosition = kept.roundRobinPosition;
    }
    view.viewState.groupPanelStates[targetId] = panel;
    view.viewState.groupSoundSettings[targetId] = content.soundSettings;
    view.viewState.groupFxStates[targetId] = content.fxState;

    const auto setFlag = [targetId] (EnvelopeOverrideMap& overrides, const std::optional<bool>& flag)
    {
        if (flag.has_value())
            overrides[targetId] = *flag;
        else
            overrides.erase (targetId);
    };
    setFlag (view.viewState.groupAmpEnvelopeOverrides, content.ampEnvelopeOverride);
    setFlag (view.viewState.groupFilterEnvelopeOverrides, content.filterEnvelopeOverride);

    if (targetId == view.viewState.currentGroupId)
    {
        view.showStoredGroup (targetId, false);
        view.effectsController.showGroupRack (content.fxState);
    }
    view.effectsController.publishGroupFxState (targetId);
}

void GroupsController::applyCopiedSettings (int targetId, const GroupClipboardContent& content)
{
    applyGroupContent (targetId, content, true);
}

void GroupsController::applyClipboardGroup (int targetId, const GroupClipboardContent& content)
{
    applyGroupContent (targetId, content, false);
}

bool GroupsController::copyGroup (const ClipboardGroup& row)
{
    if (row.key < 1 || row.name.trim().isEmpty() || view.listener == nullptr)
        return false;
    if (row.key == view.viewState.currentGroupId)
        view.storeLiveGroupValues();

    const auto keys = rowRuntimeKeys (row.key, row.name);
    const auto snapshot = view.listener->copyGroup (keys.isEmpty() ? row.name : keys[0]);
    if (!snapshot.has_value())
        return false;

    auto content = storedGroupContent (row.key);
    content.group = row;
    content.snapshot = *snapshot;
    ProcessClipboards::get().group = std::move (content);
    return true;
}

bool GroupsController::copyGroupSettings (int groupId)
{
    const auto order = view.groupsPanel.getGroupKeysInListOrder();
    if (view.viewState.drumMode || std::find (order.begin(), order.end(), groupId) == order.end())
        return false;

    auto selected = view.groupsPanel.getSelectedGroupKeys();
    // A right-click outside the selection copies that group alone.
    if (std::find (selected.begin(), selected.end(), groupId) == selected.end())
        selected = { groupId };
    view.storeLiveGroupValues();

    std::vector<GroupSettingsClipboardEntry> entries;
    int first = -1;
    for (int i = 0; i < (int)order.size(); ++i)
    {
        const auto key = order[(size_t)i];
        if (std::find (selected.begin(), selected.end(), key) == selected.end())
            continue;
        if (first < 0)
            first = i;
        GroupSettingsClipboardEntry entry;
        entry.listOffset = i - first;
        entry.settings = storedGroupContent (key);
        entry.settings.group = { key, {}, true };
        entries.push_back (std::move (entry));
    }
    if (entries.empty())
        return false;
    ProcessClipboards::get().groupSettings = std::move (entries);
    return true;
}

bool GroupsController::pasteGroup (int targetId, const juce::String& previousName)
{
    const auto& clipboard = ProcessClipboards::get().group;
    if (!clipboard.has_value() || targetId <= 0 || view.listener == nullptr)
        return false;
    const auto content = *clipboard;
    const auto name = view.groupsPanel.getGroupNameForKey (targetId);
    if (name.trim().isEmpty())
        return false;

    const auto before = view.viewState.instrumentStructure;
    const bool replace = previousName.trim().isNotEmpty();
    juce::StringArray members;
    if (replace)
    {
        if (const auto known = view.viewState.groupMemberNames.find (targetId);
            known != view.viewState.groupMemberNames.end())
            members = known->second;
        if (members.isEmpty())
            members = ui::runtimeKeysForGroup (view.viewState.instrumentStructure, targetId, previousName);
    }
    const auto targetRuntimeKey = members.isEmpty() ? previousName : members[0];

    const auto result = view.listener->pasteGroup (content.snapshot, name, targetRuntimeKey, replace);
    if (!result.has_value())
        return false;
    view.viewState.instrumentStructure = *result;
    if (replace && !members.isEmpty())
        setRowMembers (targetId, members);
    else
        adoptAddedGroupMembers (targetId, before, name);
    alignGroupIdsWithRows();

    applyClipboardGroup (targetId, content);
    showAndPublishGroupEdit();
    return true;
}

bool GroupsController::pasteGroupSettings (int targetId)
{
    const auto entries = ProcessClipboards::get().groupSettings;
    const auto order = view.groupsPanel.getGroupKeysInListOrder();
    const auto at = std::find (order.begin(), order.end(), targetId);
    if (view.viewState.drumMode || entries.empty() || at == order.end())
        return false;

    // The copied groups land at the same distances from the clicked one; all of them or none.
    const auto position = (int)std::distance (order.begin(), at);
    std::vector<int> targets;
    for (const auto& entry : entries)
    {
        const auto destination = position + entry.listOffset;
        if (entry.listOffset < 0 || destination >= (int)order.size())
            return false;
        targets.push_back (order[(size_t)destination]);
    }

    view.groupsPanel.selectGroupsByKeys (targets, targetId);
    for (size_t i = 0; i < entries.size(); ++i)
        applyCopiedSettings (targets[i], entries[i].settings);

    view.updateSelectionTitles();
    view.updateRoundRobinControls();
    view.publishGroupEnabledState();
    view.publishAllGroupRuntimeSettings();
    view.effectsController.publishCurrentGroupFxState();
    view.updateMixedValueFlags();
    return true;
}

void GroupsController::initialiseGroupClipboardCallbacks()
{
    view.groupsPanel.onCopyGroup = [this] (const ClipboardGroup& row) { return copyGroup (row); };
    view.groupsPanel.onCopyGroupSettings = [this] (int key) { return copyGroupSettings (key); };
    view.groupsPanel.canPasteGroup = [] { return ProcessClipboards::get().group.has_value(); };
    view.groupsPanel.canPasteGroupSettings = [] { return !ProcessClipboards::get().groupSettings.empty(); };
    view.groupsPanel.getClipboardGroup = []() -> std::optional<ClipboardGroup>
    {
        const auto& group = ProcessClipboards::get().group;
        if (!group.has_value())
            return std::nullopt;
        return group->group;
    };
    view.groupsPanel.onPasteGroup = [this] (int targetKey, const juce::String& previousName)
    { return pasteGroup (targetKey, previousName); };
    view.groupsPanel.onPasteGroupSettings = [this] (int key) { return pasteGroupSettings (key); };
}
} // namespace orvella::ui
