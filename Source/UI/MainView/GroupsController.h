#pragma once

#include "Document/SfzGroupClipboard.h"
#include "Model/GroupSettingsStore.h"
#include "Model/InstrumentStructure.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>
#include <vector>

namespace orvella::ui
{
class MainView;

/** The group list's actions on the main view's groups: switching a group on or off, duplicating, copying a
    group's state, removing, renaming and merging groups, and copying and pasting whole groups or their settings
    through the process-wide clipboards. Changes to the instrument go to the engine through the view's listener,
    which answers with the structure (or the result) the engine took; the view then shows it. The main view owns
    it. Message thread only. */
class GroupsController
{
public:
    explicit GroupsController (MainView&);

    // Each returns false, changing nothing, when it is refused; the groups panel then undoes its own change.
    bool handleGroupsMerged (int targetId, const juce::String& newName, const std::vector<int>& mergedIds,
                             const juce::StringArray& names, bool asRoundRobin);
    bool renameGroup (int groupId, const juce::String& oldName, const juce::String& newName);
    bool copyGroup (const ClipboardGroup& row);
    bool copyGroupSettings (int groupId);
    bool pasteGroup (int targetId, const juce::String& previousName);
    bool pasteGroupSettings (int targetId);
    void handleGroupDuplicated (int newId, int sourceId);
    void copyGroupState (int sourceId, int targetId);

private:
    friend class MainView;
    void initialiseGroupActionCallbacks();
    void initialiseGroupClipboardCallbacks();
    /** The names the engine knows a list row by: the member names the row was given (a fresh copy shares its
        source's name and, until the list is rebuilt, maybe another group's id), else the structure's rule. */
    juce::StringArray rowRuntimeKeys (int key, const juce::String& name) const;
    GroupClipboardContent storedGroupContent (int key) const;
    /** The member names of the group the new structure added, for a row that stands for it. */
    void adoptAddedGroupMembers (int key, const InstrumentStructure& before, const juce::String& fallbackName);
    /** Gives the shown structure's groups the keys of the rows that stand for them (by member names), so
        that until the list is rebuilt a lookup by key finds the row's own group and a later structure
        carries the values over from the right ones. */
    void alignGroupIdsWithRows();
    /** Both maps of a row's runtime names, kept alike. */
    void setRowMembers (int key, const juce::StringArray& names);
    void applyCopiedSettings (int targetId, const GroupClipboardContent&);
    void applyClipboardGroup (int targetId, const GroupClipboardContent&);
    /** Stores the content under the group (keeping its round-robin place when asked), shows it when the
        group is the current one and publishes its rack. */
    void applyGroupContent (int targetId, const GroupClipboardContent&, bool keepRoundRobin);
    /** After a rename or paste: titles, round-robin controls and regions, then the focused switch, every
        group's settings and the current rack go out. */
    void showAndPublishGroupEdit();
    void handleGroupEnabledChanged (int key, bool enabled);
    struct MergeCapture;
    /** Loads the merged group's values into the panels. */
    void showMergeTarget();
    void finishGroupsMerge (const MergeCapture&);

    MainView& view;

    JUCE_DECLARE_NON_COPYABLE (GroupsController)
};
} // namespace orvella::ui
