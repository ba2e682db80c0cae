#include "UI/MainView/GroupsController.h"

#include "UI/MainView/MainView.h"

#include "Document/SfzGroupKeys.h"
#include "Model/StructureGroupMerge.h"
#include "UI/MainView/GroupRuntimeKeys.h"

#include <algorithm>
#include <memory>
#include <set>

namespace orvella::ui
{
// Group actions: switch, duplicate, copy state, remove, rename, merge, import pick.

namespace
{
juce::StringArray entryRuntimeNames (const InstrumentStructure::GroupEntry& entry)
{
    if (!entry.memberNames.isEmpty())
        return entry.memberNames;
    if (entry.groupId >= 1)
        return juce::StringArray (makeGroupKey (entry.groupId));
    return {};
}

bool listsAny (const juce::StringArray& names, const juce::StringArray& wanted)
{
    return std::any_of (wanted.begin(), wanted.end(), [&names] (const juce::String& n) { return names.contains (n); });
}

bool hasKey (const std::vector<int>& keys, int key)
{
    return std::find (keys.begin(), keys.end(), key) != keys.end();
}
} // namespace

GroupsController::GroupsController (MainView& v)
    : view (v)
{
}

/** What a merge carries to its continuation: the per-group values by name, taken before the ids changed. */
struct GroupsController::MergeCapture
{
    juce::String targetName;
    juce::Component::SafePointer<GroupItemComponent> targetRow;
    CapturedByName<GroupPanelState> panelStates;
    CapturedByName<GroupSoundSettings> soundSettings;
    CapturedByName<bool> ampFlags, filterFlags;
    CapturedByName<fx::FxState> fxStates;
};

juce::StringArray GroupsController::rowRuntimeKeys (int key, const juce::String& name) const
{
    if (const auto members = view.viewState.groupMemberNames.find (key);
        members != view.viewState.groupMemberNames.end() && !members->second.isEmpty())
        return members->second;
    return ui::runtimeKeysForGroup (view.viewState.instrumentStructure, key, name);
}

void GroupsController::setRowMembers (int key, const juce::StringArray& names)
{
    view.viewState.groupMemberNames[key] = names;
    view.viewState.groupRuntimeKeys[key] = names;
}

void GroupsController::adoptAddedGroupMembers (int key, const InstrumentStructure& before,
                                               const juce::String& fallbackName)
{
    if (const auto* added = before.findAddedGroupEntry (view.viewState.instrumentStructure))
    {
        if (const auto names = entryRuntimeNames (*added); !names.isEmpty())
            setRowMembers (key, names);
    }
    else if (fallbackName.isNotEmpty())
    {
        setRowMembers (key, ui::runtimeKeysForGroup (view.viewState.instrumentStructure, key, fallbackName));
    }
}

void GroupsController::alignGroupIdsWithRows()
{
    std::vector<int> keys;
    for (const auto& [key, names] : view.viewState.groupMemberNames)
        keys.push_back (key);
    std::sort (keys.begin(), keys.end());

    auto& groups = view.viewState.instrumentStructure.groups;
    std::vector<int> ids (groups.size(), 0);
    std::set<int> taken;
    for (size_t i = 0; i < groups.size(); ++i)
    {
        const auto names = entryRuntimeNames (groups[i]);
        for (const auto key : keys)
            if (taken.count (key) == 0 && listsAny (view.viewState.groupMemberNames[key], names))
            {
                ids[i] = key;
                taken.insert (key);
                break;
            }
    }
    // A group no row stands for keeps its number unless a row took it.
    int next = keys.empty() ? 1 : keys.back() + 1;
    for (const auto& entry : groups)
        next = std::max (next, entry.groupId + 1);
    for (size_t i = 0; i < groups.size(); ++i)
        if (ids[i] == 0)
        {
            ids[i] = groups[i].groupId > 0 && taken.count (groups[i].groupId) != 0 ? next++ : groups[i].groupId;
            taken.insert (ids[i]);
        }

    for (size_t i = 0; i < groups.size(); ++i)
    {
        auto& entry = groups[i];
        if (ids[i] == entry.groupId)
            continue;
        // A group known by its number keeps that name under its new id.
        if (entry.memberNames.isEmpty() && entry.groupId >= 1)
            entry.memberNames = juce::StringArray (makeGroupKey (entry.groupId));
        entry.groupId = ids[i];
    }
}

void GroupsController::showAndPublishGroupEdit()
{
    view.updateSelectionTitles();
    view.updateRoundRobinControls();
    view.refreshRegionTable();
    view.publishGroupEnabledState();
    view.publishAllGroupRuntimeSettings();
    view.effectsController.publishCurrentGroupFxState();
}

void GroupsController::handleGroupEnabledChanged (int key, bool enabled)
{
    if (view.listener == nullptr)
        return;
    for (const auto& runtimeKey : rowRuntimeKeys (key, view.groupsPanel.getGroupNameForKey (key)))
        view.listener->groupEnabledChanged (runtimeKey, enabled);
}

void GroupsController::handleGroupDuplicated (int newId, int sourceId)
{
    if (newId <= 0)
        return;
    if (view.viewState.currentGroupId > 0 && sourceId == view.viewState.currentGroupId)
        view.storeLiveGroupValues();

    if (sourceId > 0)
    {
        view.publishAllGroupRuntimeSettings();
        const auto sourceName = view.groupsPanel.getGroupNameForKey (sourceId);
        const auto newName = view.groupsPanel.getGroupNameForKey (newId);
        const auto sourceKeys = rowRuntimeKeys (sourceId, sourceName);
        const auto sourceRuntimeKey = sourceKeys.isEmpty() ? sourceName : sourceKeys[0];
        const auto before = view.viewState.instrumentStructure;
        if (sourceName.isNotEmpty() && newName.isNotEmpty() && view.listener != nullptr)
            if (const auto result = view.listener->duplicateGroupRegions (sourceRuntimeKey, newName))
            {
                view.viewState.instrumentStructure = *result;
                adoptAddedGroupMembers (newId, before, {});
                alignGroupIdsWithRows();
            }
    }

    GroupSettingsStore::copyGroupSettingsOrDefaults (
        newId, sourceId, view.viewState.groupPanelStates, view.viewState.groupSoundSettings,
        view.viewState.groupAmpEnvelopeOverrides, view.viewState.groupFilterEnvelopeOverrides,
        view.viewState.defaultPanelState, view.viewState.defaultSoundSettings);
    if (sourceId <= 0)
        view.viewState.groupFxStates[newId] = view.viewState.instrumentFxState;
    else if (const auto fx = view.viewState.groupFxStates.find (sourceId); fx != view.viewState.groupFxStates.end())
        view.viewState.groupFxStates[newId] = fx->second;

    if (view.viewState.groupFxStates.count (newId) != 0)
        view.effectsController.publishGroupFxState (newId);
    view.publishAllGroupRuntimeSettings();
}

void GroupsController::copyGroupState (int sourceId, int targetId)
{
    if (sourceId <= 0 || targetId <= 0)
        return;
    if (sourceId == view.viewState.currentGroupId || targetId == view.viewState.currentGroupId)
        view.storeLiveGroupValues();

    GroupSettingsStore::copyGroupSettings (sourceId, targetId, view.viewState.groupPanelStates,
                                           view.viewState.groupSoundSettings, view.viewState.groupAmpEnvelopeOverrides,
                                           view.viewState.groupFilterEnvelopeOverrides);
    if (const auto fx = view.viewState.groupFxStates.find (sourceId); fx != view.viewState.groupFxStates.end())
        view.viewState.groupFxStates[targetId] = fx->second;
    const bool targetHasRack = view.viewState.groupFxStates.count (targetId) != 0;
    if (targetHasRack)
        view.effectsController.publishGroupFxState (targetId);

    if (targetId == view.viewState.currentGroupId)
    {
        view.showStoredGroup (targetId, false);
        if (targetHasRack)
        {
            view.effectsController.showGroupRack (view.viewState.groupFxStates[targetId]);
            view.effectsController.publishCurrentGroupFxState();
        }
    }
    view.updateRoundRobinControls();
}

bool GroupsController::renameGroup (int groupId, const juce::String& oldName, const juce::String& newName)
{
    const auto from = oldName.trim();
    const auto to = newName.trim();
    // Case counts: "Pad" to "pad" is a rename.
    if (groupId <= 0 || from.isEmpty() || to.isEmpty() || from == to)
        return true;

    const auto keys = rowRuntimeKeys (groupId, from);
    if (keys.isEmpty())
        return false;
    const auto target = keys[0];
    if (view.listener != nullptr && !view.listener->renameGroup (target, to))
        return false;

    for (auto& entry : view.viewState.instrumentStructure.groups)
    {
        const auto names = entryRuntimeNames (entry);
        if (std::any_of (names.begin(), names.end(),
                         [&target] (const juce::String& n) { return n.equalsIgnoreCase (target); }))
        {
            entry.name = to;
            entry.label = to;
        }
    }

    showAndPublishGroupEdit();
    return true;
}

bool GroupsController::handleGroupsMerged (int targetId, const juce::String& newName, const std::vector<int>& mergedIds,
                                           const juce::StringArray& names, bool asRoundRobin)
{
    if (targetId < 1 || newName.trim().isEmpty() || names.isEmpty())
        return false;
    view.storeLiveGroupValues();

    const auto keys = view.groupsPanel.getAllGroupKeys();
    GroupNamesByKey listNames;
    for (const auto key : keys)
        listNames[key] = view.groupsPanel.getGroupNameForKey (key);

    MergeCapture capture;
    capture.targetName = newName;
    capture.targetRow = view.groupsPanel.getRow (view.groupsPanel.findItemIndexByKey (targetId));
    capture.panelStates = GroupSettingsStore::collectByName (keys, listNames, view.viewState.groupPanelStates);
    capture.soundSettings = GroupSettingsStore::collectByName (keys, listNames, view.viewState.groupSoundSettings);
    capture.ampFlags = GroupSettingsStore::collectByName (keys, listNames, view.viewState.groupAmpEnvelopeOverrides);
    capture.filterFlags =
        GroupSettingsStore::collectByName (keys, listNames, view.viewState.groupFilterEnvelopeOverrides);
    capture.fxStates = GroupSettingsStore::collectByName (keys, listNames, view.viewState.groupFxStates);

    if (view.listener != nullptr)
    {
        const auto result = view.listener->mergeGroups (names, newName, asRoundRobin);
        if (!result.has_value())
            return false;
        view.viewState.instrumentStructure = *result;
    }
    else
    {
        mergeGroups (view.viewState.instrumentStructure, names, newName, asRoundRobin);
    }

    // The rows that stay keep their keys until the continuation rebuilds the list; the k-th row of a name
    // stands for the k-th entry of that name now.
    const auto oldMembers = view.viewState.groupMemberNames;
    view.viewState.groupMemberNames.clear();
    view.viewState.groupRuntimeKeys.clear();
    std::vector<juce::String> seen;
    for (const auto key : keys)
    {
        if (hasKey (mergedIds, key) || oldMembers.count (key) == 0)
            continue;
        const auto name = listNames[key];
        auto namesakesBefore = std::count (seen.begin(), seen.end(), name);
        seen.push_back (name);
        for (const auto& entry : view.viewState.instrumentStructure.groups)
            if (entry.name == name && namesakesBefore-- == 0)
            {
                setRowMembers (key, entryRuntimeNames (entry));
                break;
            }
    }

    alignGroupIdsWithRows();

    GroupSettingsStore::eraseGroups (mergedIds, view.viewState.groupPanelStates, view.viewState.groupSoundSettings,
                                     view.viewState.groupAmpEnvelopeOverrides,
                                     view.viewState.groupFilterEnvelopeOverrides);
    for (const auto id : mergedIds)
        view.viewState.groupFxStates.erase (id);

    view.viewState.currentGroupId = targetId;
    view.viewState.selectedGroupIds = { targetId };
    showMergeTarget();

    // The panel removes the merged rows after this returns; the list is rebuilt once it has.
    juce::Component::SafePointer<MainView> safeView (&view);
    juce::MessageManager::callAsync (
        [safeView, capture = std::move (capture)]
        {
            if (safeView != nullptr)
                safeView->groupsController.finishGroupsMerge (capture);
        });
    return true;
}

void GroupsController::showMergeTarget()
{
    const auto state = GroupSettingsStore::stateForGroup (
        view.viewState.currentGroupId, view.viewState.groupPanelStates, view.viewState.groupSoundSettings,
        view.viewState.defaultPanelState, view.viewState.defaultSoundSettings);
    view.showSelectionSettings (state.panel, state.sound, true);
    view.updateSendKnobs (state.panel);
    view.updateMixedValueFlags();
    if (const auto rack = view.viewState.groupFxStates.find (view.viewState.currentGroupId);
        rack != view.viewState.groupFxStates.end())
        view.effectsController.showGroupRack (rack->second);
    view.updateSelectionTitles();
    view.refreshRegionTable();
}

void GroupsController::finishGroupsMerge (const MergeCapture& capture)
{
    // The merged list was rebuilt meanwhile (another instrument arrived): the captured values are not its
    // groups', and its rows are not the ones the merge left.
    if (capture.targetRow == nullptr)
        return;

    {
        const juce::ScopedValueSetter<bool> guard (view.applyingState, true);
        view.groupsPanel.setInstrumentStructure (view.viewState.instrumentStructure);
        view.viewState.groupMemberNames.clear();
        view.viewState.groupRuntimeKeys.clear();
        for (const auto& [id, names] : makeGroupRuntimeKeys (view.viewState.instrumentStructure))
            setRowMembers (id, names);

        const auto keys = view.groupsPanel.getAllGroupKeys();
        GroupNamesByKey listNames;
        for (const auto key : keys)
            listNames[key] = view.groupsPanel.getGroupNameForKey (key);
        GroupSettingsStore::restoreByName (keys, listNames, view.viewState.groupPanelStates, capture.panelStates);
        GroupSettingsStore::restoreByName (keys, listNames, view.viewState.groupSoundSettings, capture.soundSettings);
        GroupSettingsStore::restoreByName (keys, listNames, view.viewState.groupAmpEnvelopeOverrides, capture.ampFlags);
        GroupSettingsStore::restoreByName (keys, listNames, view.viewState.groupFilterEnvelopeOverrides,
                                           capture.filterFlags);
        GroupSettingsStore::restoreByName (keys, listNames, view.viewState.groupFxStates, capture.fxStates);

        view.viewState.currentGroupId = 0;
        view.groupsPanel.selectGroupByName (capture.targetName);
        view.viewState.currentGroupId = view.groupsPanel.getSelectedGroupKey();
        view.viewState.selectedGroupIds = view.groupsPanel.getSelectedGroupKeys();

        if (view.viewState.currentGroupId > 0)
            showMergeTarget();
    }
    view.publishGroupEnabledState();
    view.publishAllGroupRuntimeSettings();
    view.effectsController.publishAllGroupFxStates();
}

void GroupsController::initialiseGroupActionCallbacks()
{
    view.groupsPanel.onGroupEnabledChanged = [this] (int key, bool enabled)
    { handleGroupEnabledChanged (key, enabled); };
    view.groupsPanel.onGroupAdded = [this] (int newKey, int sourceKey) { handleGroupDuplicated (newKey, sourceKey); };
    view.groupsPanel.onCopyGroupState = [this] (int sourceKey, int targetKey)
    { copyGroupState (sourceKey, targetKey); };
    view.groupsPanel.onReorderToneGroups = [this] (const std::vector<int>& groupKeys)
    { return view.reorderToneGroups (groupKeys); };

    // A removal asks the engine first and takes the structure it returns once the panel has dropped the rows.
    auto pendingStructure = std::make_shared<std::optional<InstrumentStructure>>();
    auto removedNames = std::make_shared<juce::StringArray>();
    view.groupsPanel.onRemoveGroups = [this, pendingStructure, removedNames] (const std::vector<int>& keys)
    {
        pendingStructure->reset();
        removedNames->clear();
        juce::StringArray names;
        for (const auto key : keys)
            if (const auto members = view.viewState.groupMemberNames.find (key);
                members != view.viewState.groupMemberNames.end())
                for (const auto& name : members->second)
                    names.addIfNotAlreadyThere (name);
        if (names.isEmpty())
            return true;
        if (view.listener == nullptr)
            return false;
        view.storeLiveGroupValues();
        auto result = view.listener->removeGroups (names);
        if (!result.has_value())
            return false;
        *pendingStructure = std::move (result);
        *removedNames = names;
        return true;
    };
    view.groupsPanel.onGroupRowsRemoved = [this, pendingStructure, removedNames]
    {
        if (!pendingStructure->has_value())
            return;

        std::vector<int> keys;
        for (const auto& [key, members] : view.viewState.groupMemberNames)
            keys.push_back (key);
        std::sort (keys.begin(), keys.end());
        for (const auto key : keys)
            if (listsAny (view.viewState.groupMemberNames[key], *removedNames))
            {
                view.viewState.groupPanelStates.erase (key);
                view.viewState.groupSoundSettings.erase (key);
                view.viewState.groupFxStates.erase (key);
                view.viewState.groupAmpEnvelopeOverrides.erase (key);
                view.viewState.groupFilterEnvelopeOverrides.erase (key);
            }

        // Carry the rows' keys into the structure being left, so the new one re-keys by them.
        auto& groups = view.viewState.instrumentStructure.groups;
        groups.erase (std::remove_if (groups.begin(), groups.end(),
                                      [&removedNames] (const InstrumentStructure::GroupEntry& e)
                                      { return listsAny (e.memberNames, *removedNames); }),
                      groups.end());
        for (auto& entry : groups)
            for (const auto key : keys)
                if (listsAny (view.viewState.groupMemberNames[key], entry.memberNames))
                {
                    entry.groupId = key;
                    break;
                }

        {
            const juce::ScopedValueSetter<bool> guard (view.applyingState, true);
            view.setInstrumentStructure (**pendingStructure);
            view.handleGroupSelectionChanged (view.groupsPanel.getSelectedGroupKey(),
                                              view.groupsPanel.isFocusedGroupEnabled(),
                                              view.groupsPanel.getSelectedGroupKeys());
        }
        view.publishAllGroupRuntimeSettings();
        view.effectsController.publishAllGroupFxStates();
        pendingStructure->reset();
    };

    view.groupsPanel.onRenameGroup = [this] (int key, const juce::String& oldName, const juce::String& newName)
    { return renameGroup (key, oldName, newName); };
    view.groupsPanel.onMergeGroups = [this] (int targetKey, const juce::String& targetName,
                                             const std::vector<int>& sourceKeys, const juce::StringArray& names,
                                             bool toRoundRobin)
    { return handleGroupsMerged (targetKey, targetName, sourceKeys, names, toRoundRobin); };

    initialiseGroupClipboardCallbacks();
}
} // namespace orvella::ui
