#include "UI/Groups/GroupsPanel.h"

#include "UI/Groups/ToneReorderDrag.h"

#include <algorithm>

namespace orvella::ui
{
namespace
{
using RowPointer = juce::Component::SafePointer<GroupItemComponent>;
using PanelPointer = juce::Component::SafePointer<GroupsPanel>;
} // namespace

juce::PopupMenu makePopupMenu (const PanelMenu& items, juce::LookAndFeel* lookAndFeel)
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (lookAndFeel);
    int id = 1;
    for (const auto& item : items)
    {
        juce::PopupMenu::Item entry (item.text);
        entry.setID (id++).setEnabled (item.enabled).setAction (item.action);
        menu.addItem (std::move (entry));
    }
    return menu;
}

std::vector<int>
GroupsPanel::indicesOfRows (const std::vector<juce::Component::SafePointer<GroupItemComponent>>& rows) const
{
    std::vector<int> indices;
    for (const auto& row : rows)
        if (row != nullptr)
            if (const int at = indexOfRow (row.getComponent()); at >= 0)
                indices.push_back (at);
    return indices;
}

void GroupsPanel::configureGroupCallbacks (GroupItemComponent& row)
{
    auto* r = &row; // the row is a child of this panel and owns these callbacks, so it outlives every call
    row.onClick = [this, r] (const juce::MouseEvent& e) { handleRowClick (indexOfRow (r), e); };
    row.onEnableChanged = [this, r] (bool on)
    {
        if (!r->isLayer)
            setLayerItemsEnabled (r->key, on);
        const int index = indexOfRow (r);
        if (index >= 0 && onGroupEnabledChanged)
            onGroupEnabledChanged (r->key, on);
        if (index >= 0 && index == selection.focus)
            notifySelectionChanged();
    };
    row.onRename = [this, r] (const juce::String& oldName, const juce::String& newName)
    {
        const int index = indexOfRow (r);
        if (index >= 0 && !r->isLayer && onRenameGroup && !onRenameGroup (r->key, oldName, newName))
            return false;
        if (index >= 0 && index == selection.focus)
            notifySelectionChanged();
        return true;
    };
    row.onContextMenu = [this, r] (juce::Point<int> position) { showGroupContextMenu (*r, position); };
    row.onDragStart = [this, r] (const juce::MouseEvent& e) { toneDragStart (*r, e); };
    row.onDragMove = [this, r] (const juce::MouseEvent& e) { toneDragMove (*r, e); };
    row.onDragEnd = [this, r] (const juce::MouseEvent& e) { toneDragEnd (*r, e); };
}

PanelMenu GroupsPanel::prepareGroupContextMenu (GroupItemComponent& row)
{
    const int i = indexOfRow (&row);
    if (i < 0)
        return {};
    if (!selection.contains (i))
        selectSingleRow (i);

    const auto duplicateList = getDuplicateActionIndices (i);
    const auto mergeList = getMergeActionIndices (i);
    const auto removeList = getRemoveActionIndices (i);

    // Menus run later: each action holds the panel and the rows it acts on, looks them up when it runs and
    // drops what has gone (a list rebuilt while the menu was open would otherwise hand it another row).
    const PanelPointer panel (this);
    const RowPointer clicked (&row);
    const int clickedKey = row.key;
    const auto rowsOf = [this] (const std::vector<int>& indices)
    {
        std::vector<RowPointer> rows;
        for (int index : indices)
            rows.emplace_back (items[(size_t)index].get());
        return rows;
    };
    const auto withClicked = [panel, clicked, clickedKey] (std::function<void (GroupsPanel&, int)> run)
    {
        return [panel, clicked, clickedKey, run]
        {
            if (panel == nullptr || clicked == nullptr || clicked->key != clickedKey)
                return;
            if (const int index = panel->indexOfRow (clicked.getComponent()); index >= 0)
                run (*panel, index);
        };
    };
    const auto withRows =
        [panel] (std::vector<RowPointer> rows, std::function<void (GroupsPanel&, std::vector<int>)> run)
    {
        return [panel, rows, run]
        {
            if (panel != nullptr)
                run (*panel, panel->indicesOfRows (rows));
        };
    };

    PanelMenu menu;
    menu.push_back ({ "Copy", true,
                      withClicked (
                          [] (GroupsPanel& p, int index)
                          {
                              if (p.onCopyGroup)
                              {
                                  const auto& r = *p.items[(size_t)index];
                                  p.onCopyGroup ({ r.key, r.name, r.enabled });
                              }
                          }) });
    menu.push_back ({ "Copy Settings", true,
                      withClicked (
                          [] (GroupsPanel& p, int index)
                          {
                              if (p.onCopyGroupSettings)
                                  p.onCopyGroupSettings (p.getGroupKeyAt (index));
                          }) });
    menu.push_back ({ "Import Group", true,
                      [panel]
                      {
                          if (panel != nullptr && panel->onImportGroup)
                              panel->onImportGroup();
                      } });
    menu.push_back ({ "Paste", canPasteGroup && canPasteGroup(),
                      withClicked ([] (GroupsPanel& p, int index) { p.pasteGroupInto (index); }) });
    menu.push_back ({ "Paste Settings", canPasteGroupSettings && canPasteGroupSettings(),
                      withClicked ([] (GroupsPanel& p, int index) { p.pasteGroupSettings (index); }) });
    const bool canMerge = mergeList.size() >= 2;
    menu.push_back ({ "Merge", canMerge,
                      withRows (rowsOf (mergeList), [] (GroupsPanel& p, std::vector<int> indices)
                                { p.mergeGroupRows (std::move (indices), false); }) });
    menu.push_back ({ "Merge to Round Robin", canMerge,
                      withRows (rowsOf (mergeList), [] (GroupsPanel& p, std::vector<int> indices)
                                { p.mergeGroupRows (std::move (indices), true); }) });
    menu.push_back ({ "Remove", !items.empty() && canRemoveRows (removeList),
                      withRows (rowsOf (removeList), [] (GroupsPanel& p, std::vector<int> indices)
                                { p.removeGroupRows (std::move (indices)); }) });
    menu.push_back ({ "Duplicate", true,
                      withRows (rowsOf (duplicateList), [] (GroupsPanel& p, std::vector<int> indices)
                                { p.duplicateGroupRows (std::move (indices)); }) });
    return menu;
}

PanelMenu GroupsPanel::prepareEmptyContextMenu()
{
    const PanelPointer panel (this);
    PanelMenu menu;
    menu.push_back ({ "Add Group", true,
                      [panel]
                      {
                          if (panel != nullptr)
                              panel->addGroupItem (true, {}, true, 0, 0, false, 0, 0, true, 0);
                      } });
    menu.push_back ({ "Import Group", true,
                      [panel]
                      {
                          if (panel != nullptr && panel->onImportGroup)
                              panel->onImportGroup();
                      } });
    menu.push_back ({ "Paste", canPasteGroup && canPasteGroup(),
                      [panel]
                      {
                          if (panel != nullptr)
                              panel->pasteGroupAsNew();
                      } });
    return menu;
}

void GroupsPanel::showGroupContextMenu (GroupItemComponent& row, juce::Point<int> screenPosition)
{
    const auto menu = prepareGroupContextMenu (row);
    if (menu.empty())
        return;
    makePopupMenu (menu, &menuLookAndFeel).showMenuAsync (makeMenuOptions (&row, screenPosition));
}

void GroupsPanel::showEmptyContextMenu (juce::Point<int> screenPosition)
{
    makePopupMenu (prepareEmptyContextMenu(), &menuLookAndFeel).showMenuAsync (makeMenuOptions (this, screenPosition));
}

bool GroupsPanel::pasteGroupInto (int index)
{
    const auto clip = getClipboardGroup ? getClipboardGroup() : std::nullopt;
    auto* row = getRow (index);
    if (!clip.has_value() || row == nullptr)
        return false;

    const auto previousName = row->name;
    row->setGroupName (resolvePastedGroupName (clip->name));
    if (onPasteGroup && onPasteGroup (row->key, previousName))
    {
        row->setGroupEnabled (clip->enabled, false);
        if (onGroupEnabledChanged)
            onGroupEnabledChanged (row->key, row->enabled);
        if (index == selection.focus)
            notifySelectionChanged();
        return true;
    }
    row->setGroupName (previousName);
    return false;
}

bool GroupsPanel::pasteGroupAsNew()
{
    const auto clip = getClipboardGroup ? getClipboardGroup() : std::nullopt;
    if (!clip.has_value())
        return false;

    const int newKey =
        addGroupItem (false, resolvePastedGroupName (clip->name), clip->enabled, 0, 0, false, 0, 0, true, 0);
    const int index = findItemIndexByKey (newKey);
    const bool pasted = onPasteGroup && onPasteGroup (newKey, {});
    if (!pasted)
    {
        if (index >= 0)
            removeGroupRows ({ index });
        return false;
    }
    if (index >= 0)
        selectSingleRow (index);
    return true;
}

bool GroupsPanel::pasteGroupSettings (int index)
{
    if (!canPasteGroupSettings || !canPasteGroupSettings() || getRow (index) == nullptr || !onPasteGroupSettings)
        return false;
    if (!onPasteGroupSettings (getGroupKeyAt (index)))
        return false;
    if (index == selection.focus)
        notifySelectionChanged();
    return true;
}

void GroupsPanel::mergeGroupRows (std::vector<int> indices, bool toRoundRobin)
{
    indices = GroupActionIndexModel::sanitizeIndices (std::move (indices), (int)items.size());
    indices.erase (
        std::remove_if (indices.begin(), indices.end(), [this] (int i) { return items[(size_t)i]->isLayer; }),
        indices.end());
    if (indices.size() < 2)
        return;

    const int targetKey = items[(size_t)indices.front()]->key;
    const auto targetName = items[(size_t)indices.front()]->name;
    juce::StringArray names{ targetName };
    std::vector<int> sourceKeys;
    for (size_t k = 1; k < indices.size(); ++k)
    {
        names.add (items[(size_t)indices[k]]->name);
        sourceKeys.push_back (items[(size_t)indices[k]]->key);
    }
    if (onMergeGroups && !onMergeGroups (targetKey, targetName, sourceKeys, names, toRoundRobin))
        return;

    std::vector<int> doomed;
    for (size_t k = 1; k < indices.size(); ++k)
    {
        const auto block = getGroupAndChildIndices (indices[k]);
        doomed.insert (doomed.end(), block.begin(), block.end());
    }
    doomed = GroupActionIndexModel::sanitizeIndices (doomed, (int)items.size());
    const int targetIndex = indices.front();
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it)
        if (*it != targetIndex)
            removeRowAt (*it);

    if (findItemIndexByKey (targetKey) >= 0)
    {
        if (toRoundRobin)
            for (int k = 1; k <= names.size(); ++k)
                addGroupItem (false, names[k - 1], true, targetKey, 1, true, 1, k, false, 0);
        selectSingleRow (findItemIndexByKey (targetKey));
    }
    layoutGroupRows();
}

void GroupsPanel::removeGroupRows (std::vector<int> indices)
{
    indices = GroupActionIndexModel::sanitizeIndices (std::move (indices), (int)items.size());
    if (indices.empty() || !canRemoveRows (indices))
        return;

    const int first = indices.front();
    std::vector<int> keys;
    for (int index : indices)
        keys.push_back (items[(size_t)index]->key);
    if (onRemoveGroups && !onRemoveGroups (keys))
        return;

    for (auto it = indices.rbegin(); it != indices.rend(); ++it)
        removeRowAt (*it);
    selection = IndexSelection::singleClamped (first, (int)items.size());
    updateSelectedFlags();
    if (onGroupRowsRemoved)
        onGroupRowsRemoved();
    layoutGroupRows();
    notifySelectionChanged();
}

void GroupsPanel::duplicateGroupRows (std::vector<int> indices)
{
    indices = GroupActionIndexModel::sanitizeIndices (std::move (indices), (int)items.size());
    std::vector<int> sourceKeys;
    for (int index : indices)
        sourceKeys.push_back (items[(size_t)index]->key);

    std::vector<int> added;
    for (int sourceKey : sourceKeys)
    {
        const int at = findItemIndexByKey (sourceKey);
        if (at < 0)
            continue;
        const auto& source = *items[(size_t)at];
        const int newKey = addGroupItem (false, source.name, source.enabled, sourceKey, 0, false, 0, 0, true, 0);
        added.push_back (findItemIndexByKey (newKey));
    }
    if (!added.empty())
        setSelection (added, added.back());
}
} // namespace orvella::ui
