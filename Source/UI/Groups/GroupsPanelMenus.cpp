#include "UI/Groups/GroupsPanel.h"

#include "UI/Common/CommandTable.h"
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

GroupsPanel::CommandContext GroupsPanel::contextForRow (int index)
{
    CommandContext context;
    auto* row = getRow (index);
    if (row == nullptr)
        return context;
    const auto rowsOf = [this] (const std::vector<int>& indices)
    {
        std::vector<RowPointer> rows;
        for (int at : indices)
            rows.emplace_back (items[(size_t)at].get());
        return rows;
    };
    context.onRow = true;
    context.clicked = row;
    context.clickedKey = row->key;
    context.duplicateRows = rowsOf (getDuplicateActionIndices (index));
    context.mergeRows = rowsOf (getMergeActionIndices (index));
    context.removeRows = rowsOf (getRemoveActionIndices (index));
    return context;
}

GroupsPanel::CommandContext GroupsPanel::currentCommandContext()
{
    return menuContext.has_value() ? *menuContext : contextForRow (selection.focus);
}

int GroupsPanel::clickedIndexOf (const CommandContext& context) const
{
    if (!context.onRow || context.clicked == nullptr || context.clicked->key != context.clickedKey)
        return -1;
    return indexOfRow (context.clicked.getComponent());
}

void GroupsPanel::getAllCommands (juce::Array<juce::CommandID>& ids)
{
    ids.addArray (commands::idsOwnedBy (commands::Owner::groupList));
}

void GroupsPanel::getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info)
{
    commands::describe (id, info);
    const auto context = currentCommandContext();
    const int clicked = clickedIndexOf (context);
    const bool tone = mode != InstrumentPlaybackMode::Drums;
    const auto count = [this] (const std::vector<RowPointer>& rows) { return indicesOfRows (rows).size(); };
    bool active = false;
    switch (id)
    {
        case commands::addGroup:
            active = true;
            break;
        case commands::copyGroup:
        case commands::copyGroupSettings:
        case commands::renameGroup:
            active = clicked >= 0;
            break;
        case commands::pasteGroup:
            active = (clicked >= 0 || !context.onRow) && canPasteGroup && canPasteGroup();
            break;
        case commands::pasteGroupSettings:
            active = clicked >= 0 && canPasteGroupSettings && canPasteGroupSettings();
            break;
        case commands::mergeGroups:
        case commands::mergeGroupsToRoundRobin:
            active = count (context.mergeRows) >= 2;
            break;
        case commands::removeGroups:
        {
            const auto indices = indicesOfRows (context.removeRows);
            active = !indices.empty() && canRemoveRows (indices);
            break;
        }
        case commands::duplicateGroups:
            active = count (context.duplicateRows) > 0;
            break;
        default:
            break;
    }
    info.setActive (tone && active);
}

bool GroupsPanel::perform (const InvocationInfo& invocation)
{
    const auto context = currentCommandContext();
    const int clicked = clickedIndexOf (context);
    switch (invocation.commandID)
    {
        case commands::addGroup:
            addGroupItem (true, {}, true, 0, 0, false, 0, 0, true, 0);
            return true;
        case commands::copyGroup:
            if (clicked >= 0 && onCopyGroup)
            {
                const auto& r = *items[(size_t)clicked];
                onCopyGroup ({ r.key, r.name, r.enabled });
            }
            return true;
        case commands::copyGroupSettings:
            if (clicked >= 0 && onCopyGroupSettings)
                onCopyGroupSettings (getGroupKeyAt (clicked));
            return true;
        case commands::pasteGroup:
            if (context.onRow)
                pasteGroupInto (clicked);
            else
                pasteGroupAsNew();
            return true;
        case commands::pasteGroupSettings:
            pasteGroupSettings (clicked);
            return true;
        case commands::mergeGroups:
        case commands::mergeGroupsToRoundRobin:
            mergeGroupRows (indicesOfRows (context.mergeRows),
                            invocation.commandID == commands::mergeGroupsToRoundRobin);
            return true;
        case commands::removeGroups:
            removeGroupRows (indicesOfRows (context.removeRows));
            return true;
        case commands::duplicateGroups:
            duplicateGroupRows (indicesOfRows (context.duplicateRows));
            return true;
        case commands::renameGroup:
            if (clicked >= 0)
                items[(size_t)clicked]->getNameLabel().showEditor();
            return true;
        default:
            return false;
    }
}

void GroupsPanel::invokeFromMenu (juce::CommandID id, const CommandContext& context)
{
    const juce::ScopedValueSetter<std::optional<CommandContext>> scope (menuContext, context);
    commands::invokeOwn (*this, *this, id);
}

PanelMenuItem GroupsPanel::menuItem (juce::CommandID id, const CommandContext& context, bool several)
{
    const juce::ScopedValueSetter<std::optional<CommandContext>> scope (menuContext, context);
    bool enabled = false;
    if (auto* manager = commands::findManager (*this))
        enabled = commands::isActive (manager, id);
    else if (getTargetForCommand (id) == this)
        enabled = isCommandActive (id);

    // Menus run later: the item holds the panel and the rows the menu was built for, and looks them up when
    // it runs (a list rebuilt while the menu was open would otherwise hand it another row).
    const PanelPointer panel (this);
    return { commands::nameOf (id, several), enabled,
             [panel, id, context]
             {
                 if (panel != nullptr)
                     panel->invokeFromMenu (id, context);
             },
             id };
}

PanelMenu GroupsPanel::prepareGroupContextMenu (GroupItemComponent& row)
{
    const int i = indexOfRow (&row);
    if (i < 0)
        return {};
    if (!selection.contains (i))
        selectSingleRow (i);

    const auto context = contextForRow (i);
    PanelMenu menu;
    for (const auto id : { commands::copyGroup, commands::copyGroupSettings, commands::importGroup,
                           commands::pasteGroup, commands::pasteGroupSettings, commands::mergeGroups,
                           commands::mergeGroupsToRoundRobin, commands::removeGroups, commands::duplicateGroups })
        menu.push_back (menuItem (id, context));
    return menu;
}

PanelMenu GroupsPanel::prepareEmptyContextMenu()
{
    const CommandContext emptyArea;
    PanelMenu menu;
    for (const auto id : { commands::addGroup, commands::importGroup, commands::pasteGroup })
        menu.push_back (menuItem (id, emptyArea));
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
