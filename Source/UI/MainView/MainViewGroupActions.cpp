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

/** What a merge carries to its continuation: the per-group values by name, taken before the ids changed. */
struct MainView::MergeCapture
{
    juce::String targetName;
    juce::Component::SafePointer<GroupItemComponent> targetRow;
    CapturedByName<GroupPanelState> panelStates;
    CapturedByName<GroupSoundSettings> soundSettings;
    CapturedByName<bool> ampFlags, filterFlags;
    CapturedByName<fx::FxState> fxStates;
};

juce::StringArray MainView::rowRuntimeKeys (int key, const juce::String& name) const
{
    if (const auto members = viewState.groupMemberNames.find (key);
        members != viewState.groupMemberNames.end() && !members->second.isEmpty())
        return members->second;
    return ui::runtimeKeysForGroup (viewState.instrumentStructure, key, name);
}

void MainView::setRowMembers (int key, const juce::StringArray& names)
{
    viewState.groupMemberNames[key] = names;
    viewState.groupRuntimeKeys[key] = names;
}

void MainView::adoptAddedGroupMembers (int key, const InstrumentStructure& before, const juce::String& fallbackName)
{
    if (const auto* added = before.findAddedGroupEntry (viewState.instrumentStructure))
    {
        if (const auto names = entryRuntimeNames (*added); !names.isEmpty())
            setRowMembers (key, names);
    }
    else if (fallbackName.isNotEmpty())
    {
        setRowMembers (key, ui::runtimeKeysForGroup (viewState.instrumentStructure, key, fallbackName));
    }
}

void MainView::alignGroupIdsWithRows()
{
    std::vector<int> keys;
    for (const auto& [key, names] : viewState.groupMemberNames)
        keys.push_back (key);
    std::sort (keys.begin(), keys.end());

    auto& groups = viewState.instrumentStructure.groups;
    std::vector<int> ids (groups.size(), 0);
    std::set<int> taken;
    for (size_t i = 0; i < groups.size(); ++i)
    {
        const auto names = entryRuntimeNames (groups[i]);
        for (const auto key : keys)
            if (taken.count (key) == 0 && listsAny (viewState.groupMemberNames[key], names))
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

void MainView::showAndPublishGroupEdit()
{
    updateSelectionTitles();
    updateRoundRobinControls();
    refreshRegionTable();
    publishGroupEnabledState();
    publishAllGroupRuntimeSettings();
    publishCurrentGroupFxState();
}

void MainView::handleGroupEnabledChanged (int key, bool enabled)
{
    if (!onGroupEnabledChanged)
        return;
    for (const auto& runtimeKey : rowRuntimeKeys (key, groupsPanel.getGroupNameForKey (key)))
        onGroupEnabledChanged (runtimeKey, enabled);
}

void MainView::handleGroupDuplicated (int newId, int sourceId)
{
    if (newId <= 0)
        return;
    if (viewState.currentGroupId > 0 && sourceId == viewState.currentGroupId)
        storeLiveGroupValues();

    if (sourceId > 0)
    {
        publishAllGroupRuntimeSettings();
        const auto sourceName = groupsPanel.getGroupNameForKey (sourceId);
        const auto newName = groupsPanel.getGroupNameForKey (newId);
        const auto sourceKeys = rowRuntimeKeys (sourceId, sourceName);
        const auto sourceRuntimeKey = sourceKeys.isEmpty() ? sourceName : sourceKeys[0];
        const auto before = viewState.instrumentStructure;
        if (sourceName.isNotEmpty() && newName.isNotEmpty() && onDuplicateGroupRegions)
            if (const auto result = onDuplicateGroupRegions (sourceRuntimeKey, newName))
            {
                viewState.instrumentStructure = *result;
                adoptAddedGroupMembers (newId, before, {});
                alignGroupIdsWithRows();
            }
    }

    GroupSettingsStore::copyGroupSettingsOrDefaults (
        newId, sourceId, viewState.groupPanelStates, viewState.groupSoundSettings, viewState.groupAmpEnvelopeOverrides,
        viewState.groupFilterEnvelopeOverrides, viewState.defaultPanelState, viewState.defaultSoundSettings);
    if (sourceId <= 0)
        viewState.groupFxStates[newId] = viewState.instrumentFxState;
    else if (const auto fx = viewState.groupFxStates.find (sourceId); fx != viewState.groupFxStates.end())
        viewState.groupFxStates[newId] = fx->second;

    if (viewState.groupFxStates.count (newId) != 0)
        publishGroupFxState (newId);
    publishAllGroupRuntimeSettings();
}

void MainView::copyGroupState (int sourceId, int targetId)
{
    if (sourceId <= 0 || targetId <= 0)
        return;
    if (sourceId == viewState.currentGroupId || targetId == viewState.currentGroupId)
        storeLiveGroupValues();

    GroupSettingsStore::copyGroupSettings (sourceId, targetId, viewState.groupPanelStates, viewState.groupSoundSettings,
                                           viewState.groupAmpEnvelopeOverrides, viewState.groupFilterEnvelopeOverrides);
    if (const auto fx = viewState.groupFxStates.find (sourceId); fx != viewState.groupFxStates.end())
        viewState.groupFxStates[targetId] = fx->second;
    const bool targetHasRack = viewState.groupFxStates.count (targetId) != 0;
    if (targetHasRack)
        publishGroupFxState (targetId);

    if (targetId == viewState.currentGroupId)
    {
        showStoredGroup (targetId, false);
        if (targetHasRack)
        {
            showGroupRack (viewState.groupFxStates[targetId]);
            publishCurrentGroupFxState();
        }
    }
    updateRoundRobinControls();
}

bool MainView::renameGroup (int groupId, const juce::String& oldName, const juce::String& newName)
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
    if (onRenameGroup && !onRenameGroup (target, to))
        return false;

    for (auto& entry : viewState.instrumentStructure.groups)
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

bool MainView::handleGroupsMerged (int targetId, const juce::String& newName, const std::vector<int>& mergedIds,
                                   const juce::StringArray& names, bool asRoundRobin)
{
    if (targetId < 1 || newName.trim().isEmpty() || names.isEmpty())
        return false;
    storeLiveGroupValues();

    const auto keys = groupsPanel.getAllGroupKeys();
    GroupNamesByKey listNames;
    for (const auto key : keys)
        listNames[key] = groupsPanel.getGroupNameForKey (key);

    MergeCapture capture;
    capture.targetName = newName;
    capture.targetRow = groupsPanel.getRow (groupsPanel.findItemIndexByKey (targetId));
    capture.panelStates = GroupSettingsStore::collectByName (keys, listNames, viewState.groupPanelStates);
    capture.soundSettings = GroupSettingsStore::collectByName (keys, listNames, viewState.groupSoundSettings);
    capture.ampFlags = GroupSettingsStore::collectByName (keys, listNames, viewState.groupAmpEnvelopeOverrides);
    capture.filterFlags = GroupSettingsStore::collectByName (keys, listNames, viewState.groupFilterEnvelopeOverrides);
    capture.fxStates = GroupSettingsStore::collectByName (keys, listNames, viewState.groupFxStates);

    if (onMergeGroups)
    {
        const auto result = onMergeGroups (names, newName, asRoundRobin);
        if (!result.has_value())
            return false;
        viewState.instrumentStructure = *result;
    }
    else
    {
        mergeGroups (viewState.instrumentStructure, names, newName, asRoundRobin);
    }

    // The rows that stay keep their keys until the continuation rebuilds the list; the k-th row of a name
    // stands for the k-th entry of that name now.
    const auto oldMembers = viewState.groupMemberNames;
    viewState.groupMemberNames.clear();
    viewState.groupRuntimeKeys.clear();
    std::vector<juce::String> seen;
    for (const auto key : keys)
    {
        if (hasKey (mergedIds, key) || oldMembers.count (key) == 0)
            continue;
        const auto name = listNames[key];
        auto namesakesBefore = std::count (seen.begin(), seen.end(), name);
        seen.push_back (name);
        for (const auto& entry : viewState.instrumentStructure.groups)
            if (entry.name == name && namesakesBefore-- == 0)
            {
                setRowMembers (key, entryRuntimeNames (entry));
                break;
            }
    }

    alignGroupIdsWithRows();

    GroupSettingsStore::eraseGroups (mergedIds, viewState.groupPanelStates, viewState.groupSoundSettings,
                                     viewState.groupAmpEnvelopeOverrides, viewState.groupFilterEnvelopeOverrides);
    for (const auto id : mergedIds)
        viewState.groupFxStates.erase (id);

    viewState.currentGroupId = targetId;
    viewState.selectedGroupIds = { targetId };
    showMergeTarget();

    // The panel removes the merged rows after this returns; the list is rebuilt once it has.
    juce::Component::SafePointer<MainView> view (this);
    juce::MessageManager::callAsync (
        [view, capture = std::move (capture)]
        {
            if (view != nullptr)
                view->finishGroupsMerge (capture);
        });
    return true;
}

void MainView::showMergeTarget()
{
    const auto state = GroupSettingsStore::stateForGroup (viewState.currentGroupId, viewState.groupPanelStates,
                                                          viewState.groupSoundSettings, viewState.defaultPanelState,
                                                          viewState.defaultSoundSettings);
    showSelectionSettings (state.panel, state.sound, true);
    updateSendKnobs (state.panel);
    updateMixedValueFlags();
    if (const auto rack = viewState.groupFxStates.find (viewState.currentGroupId);
        rack != viewState.groupFxStates.end())
        showGroupRack (rack->second);
    updateSelectionTitles();
    refreshRegionTable();
}

void MainView::finishGroupsMerge (const MergeCapture& capture)
{
    // The merged list was rebuilt meanwhile (another instrument arrived): the captured values are not its
    // groups', and its rows are not the ones the merge left.
    if (capture.targetRow == nullptr)
        return;

    {
        const ScopedFlag guard (applyingState);
        groupsPanel.setInstrumentStructure (viewState.instrumentStructure);
        viewState.groupMemberNames.clear();
        viewState.groupRuntimeKeys.clear();
        for (const auto& [id, names] : makeGroupRuntimeKeys (viewState.instrumentStructure))
            setRowMembers (id, names);

        const auto keys = groupsPanel.getAllGroupKeys();
        GroupNamesByKey listNames;
        for (const auto key : keys)
            listNames[key] = groupsPanel.getGroupNameForKey (key);
        GroupSettingsStore::restoreByName (keys, listNames, viewState.groupPanelStates, capture.panelStates);
        GroupSettingsStore::restoreByName (keys, listNames, viewState.groupSoundSettings, capture.soundSettings);
        GroupSettingsStore::restoreByName (keys, listNames, viewState.groupAmpEnvelopeOverrides, capture.ampFlags);
        GroupSettingsStore::restoreByName (keys, listNames, viewState.groupFilterEnvelopeOverrides,
                                           capture.filterFlags);
        GroupSettingsStore::restoreByName (keys, listNames, viewState.groupFxStates, capture.fxStates);

        viewState.currentGroupId = 0;
        groupsPanel.selectGroupByName (capture.targetName);
        viewState.currentGroupId = groupsPanel.getSelectedGroupKey();
        viewState.selectedGroupIds = groupsPanel.getSelectedGroupKeys();

        if (viewState.currentGroupId > 0)
            showMergeTarget();
    }
    publishGroupEnabledState();
    publishAllGroupRuntimeSettings();
    publishAllGroupFxStates();
}

void MainView::initialiseGroupActionCallbacks()
{
    groupsPanel.onGroupEnabledChanged = [this] (int key, bool enabled) { handleGroupEnabledChanged (key, enabled); };
    groupsPanel.onGroupAdded = [this] (int newKey, int sourceKey) { handleGroupDuplicated (newKey, sourceKey); };
    groupsPanel.onCopyGroupState = [this] (int sourceKey, int targetKey) { copyGroupState (sourceKey, targetKey); };
    groupsPanel.onReorderToneGroups = [this] (const std::vector<int>& groupKeys)
    { return reorderToneGroups (groupKeys); };

    // A removal asks the engine first and takes the structure it returns once the panel has dropped the rows.
    auto pendingStructure = std::make_shared<std::optional<InstrumentStructure>>();
    auto removedNames = std::make_shared<juce::StringArray>();
    groupsPanel.onRemoveGroups = [this, pendingStructure, removedNames] (const std::vector<int>& keys)
    {
        pendingStructure->reset();
        removedNames->clear();
        juce::StringArray names;
        for (const auto key : keys)
            if (const auto members = viewState.groupMemberNames.find (key); members != viewState.groupMemberNames.end())
                for (const auto& name : members->second)
                    names.addIfNotAlreadyThere (name);
        if (names.isEmpty())
            return true;
        if (!onRemoveGroups)
            return false;
        storeLiveGroupValues();
        auto result = onRemoveGroups (names);
        if (!result.has_value())
            return false;
        *pendingStructure = std::move (result);
        *removedNames = names;
        return true;
    };
    groupsPanel.onGroupRowsRemoved = [this, pendingStructure, removedNames]
    {
        if (!pendingStructure->has_value())
            return;

        std::vector<int> keys;
        for (const auto& [key, members] : viewState.groupMemberNames)
            keys.push_back (key);
        std::sort (keys.begin(), keys.end());
        for (const auto key : keys)
            if (listsAny (viewState.groupMemberNames[key], *removedNames))
            {
                viewState.groupPanelStates.erase (key);
                viewState.groupSoundSettings.erase (key);
                viewState.groupFxStates.erase (key);
                viewState.groupAmpEnvelopeOverrides.erase (key);
                viewState.groupFilterEnvelopeOverrides.erase (key);
            }

        // Carry the rows' keys into the structure being left, so the new one re-keys by them.
        auto& groups = viewState.instrumentStructure.groups;
        groups.erase (std::remove_if (groups.begin(), groups.end(),
                                      [&removedNames] (const InstrumentStructure::GroupEntry& e)
                                      { return listsAny (e.memberNames, *removedNames); }),
                      groups.end());
        for (auto& entry : groups)
            for (const auto key : keys)
                if (listsAny (viewState.groupMemberNames[key], entry.memberNames))
                {
                    entry.groupId = key;
                    break;
                }

        {
            const ScopedFlag guard (applyingState);
            setInstrumentStructure (**pendingStructure);
            handleGroupSelectionChanged (groupsPanel.getSelectedGroupKey(), groupsPanel.isFocusedGroupEnabled(),
                                         groupsPanel.getSelectedGroupKeys());
        }
        publishAllGroupRuntimeSettings();
        publishAllGroupFxStates();
        pendingStructure->reset();
    };

    groupsPanel.onRenameGroup = [this] (int key, const juce::String& oldName, const juce::String& newName)
    { return renameGroup (key, oldName, newName); };
    groupsPanel.onMergeGroups = [this] (int targetKey, const juce::String& targetName,
                                        const std::vector<int>& sourceKeys, const juce::StringArray& names,
                                        bool toRoundRobin)
    { return handleGroupsMerged (targetKey, targetName, sourceKeys, names, toRoundRobin); };

    initialiseGroupClipboardCallbacks();
}
} // namespace orvella::ui
