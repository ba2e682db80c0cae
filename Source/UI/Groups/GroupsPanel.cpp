#include "UI/Groups/GroupsPanel.h"

#include "UI/Common/Fonts.h"
#include "UI/Common/Palette.h"
#include "UI/Common/SharedPainters.h"
#include "UI/Common/UiRounding.h"
#include "UI/Groups/GroupListLayout.h"
#include "UI/Groups/ToneReorderDrag.h"

#include <algorithm>
#include <map>

namespace orvella::ui
{
namespace
{
std::vector<int> sortedUnique (std::vector<int> keys)
{
    keys.erase (std::remove_if (keys.begin(), keys.end(), [] (int k) { return k <= 0; }), keys.end());
    std::sort (keys.begin(), keys.end());
    keys.erase (std::unique (keys.begin(), keys.end()), keys.end());
    return keys;
}
} // namespace

GroupsPanel::GroupsPanel (DrumKeyboardFactory keyboardFactory)
    : SFZPanel (palette::panelBackground, palette::glowOutline, palette::glowHighlight)
{
    menuLookAndFeel.setAccentColour (palette::plum);
    setLookAndFeel (&menuLookAndFeel);
    listViewport.setLookAndFeel (&menuLookAndFeel);
    listContent.setLookAndFeel (&menuLookAndFeel);

    listViewport.setViewedComponent (&listContent, false);
    listViewport.setScrollBarsShown (true, false, false, false);
    listViewport.setScrollBarThickness (10);
    listViewport.setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::all);
    listViewport.addMouseListener (this, false);
    listContent.addMouseListener (this, false);
    addAndMakeVisible (listViewport);

    if (keyboardFactory)
        drumKeyboard = keyboardFactory (keyboardState);
    initialiseDrumControls();

    addGroupItem (true, {}, true, 0, 0, false, 0, 0, true, 0);
}

GroupsPanel::~GroupsPanel()
{
    toneDrag.reset();
    for (auto& row : items)
        row->setLookAndFeel (nullptr);
    listContent.setLookAndFeel (nullptr);
    listViewport.setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
    listContent.removeMouseListener (this);
    listViewport.removeMouseListener (this);
    items.clear();
}

void GroupsPanel::setClock (Clock newClock)
{
    clock = newClock;
    drumLayerStrip.setClock (std::move (newClock));
}

double GroupsPanel::now() const
{
    return clock ? clock() : juce::Time::getMillisecondCounterHiRes();
}

juce::PopupMenu::Options GroupsPanel::makeMenuOptions (juce::Component* target, juce::Point<int> screenPosition) const
{
    return juce::PopupMenu::Options().withTargetComponent (target).withTargetScreenArea (
        { screenPosition.x, screenPosition.y, 1, 1 });
}

// ---- Rows -------------------------------------------------------------------------------------------------

int GroupsPanel::addGroupItem (bool select, juce::String name, bool enabled, int parentKey, int level, bool isLayer,
                               int roundRobinMode, int roundRobinPosition, bool notify, int key)
{
    if (key < 1)
        key = nextKey;
    nextKey = std::max (nextKey, key + 1);
    if (name.isEmpty())
        name = "Group " + juce::String (key);

    auto row = std::make_unique<GroupItemComponent> (key, name);
    if (&row->getLookAndFeel() != &menuLookAndFeel)
        row->setLookAndFeel (&menuLookAndFeel);
    row->setIndentLevel (level);
    row->setLayerItem (isLayer);
    row->parentKey = isLayer ? parentKey : 0;
    row->setRoundRobin (roundRobinMode, roundRobinPosition);
    row->setGroupEnabled (enabled, false);
    configureGroupCallbacks (*row);
    listContent.addAndMakeVisible (*row);

    const int at = (isLayer && parentKey > 0) ? findChildInsertIndex (parentKey) : (int)items.size();
    items.insert (items.begin() + at, std::move (row));

    if (notify && onGroupAdded)
        onGroupAdded (key, parentKey);
    if (select)
        selectSingleRow (at);
    layoutGroupRows();
    return key;
}

void GroupsPanel::clearItems()
{
    toneDrag.reset();
    for (auto& row : items)
        row->setLookAndFeel (nullptr);
    items.clear();
    nextKey = 1;
    selection = {};
}

void GroupsPanel::removeRowAt (int index)
{
    if (index < 0 || index >= (int)items.size())
        return;
    items[(size_t)index]->setLookAndFeel (nullptr);
    items.erase (items.begin() + index);
}

GroupItemComponent* GroupsPanel::getRow (int index) const
{
    return index >= 0 && index < (int)items.size() ? items[(size_t)index].get() : nullptr;
}

void GroupsPanel::setGroupNames (const juce::StringArray& names, juce::NotificationType notification)
{
    clearItems();
    for (const auto& raw : names)
    {
        const auto name = raw.trim();
        if (name.isNotEmpty())
            addGroupItem (false, name, true, 0, 0, false, 0, 0, false, 0);
    }
    selectSingleRow (0, notification);
    layoutGroupRows();
}

void GroupsPanel::setInstrumentStructure (const InstrumentStructure& structure)
{
    struct SelectionMemo
    {
        int key;
        juce::String name, parentName;
        bool isLayer;
        int roundRobinMode, roundRobinPosition, occurrence;
    };
    struct EnableMemo
    {
        int key;
        bool enabled;
        juce::String name;
    };

    // How many group rows before the group row of key g carry the same name (telling two "Pad"s apart).
    const auto occurrenceOf = [this] (int groupKey)
    {
        const int at = findItemIndexByKey (groupKey);
        if (at < 0)
            return 0;
        const auto& groupName = items[(size_t)at]->name;
        int count = 0;
        for (int i = 0; i < at; ++i)
            if (!items[(size_t)i]->isLayer && items[(size_t)i]->name == groupName)
                ++count;
        return count;
    };

    const int focusedKey = getRow (selection.focus) != nullptr ? getRow (selection.focus)->key : 0;
    std::vector<SelectionMemo> selectionMemos;
    for (int index : selection.selected)
        if (auto* row = getRow (index))
            selectionMemos.push_back ({ row->key, row->name, row->isLayer ? getGroupNameForKey (row->parentKey) : "",
                                        row->isLayer, row->roundRobinMode, row->roundRobinPosition,
                                        occurrenceOf (row->isLayer ? row->parentKey : row->key) });
    std::vector<EnableMemo> enableMemos;
    for (int i = 0; i < (int)items.size(); ++i)
        if (!items[(size_t)i]->isLayer)
            enableMemos.push_back ({ items[(size_t)i]->key, isGroupEnabled (i), items[(size_t)i]->name });

    clearItems();
    const auto entries = buildGroupEntries (structure);
    for (const auto& entry : entries)
        if (!entry.isLayer)
            nextKey = std::max (nextKey, entry.key + 1);

    std::vector<int> rowKeys (entries.size(), 0);
    std::vector<bool> rowEnabled (entries.size(), true);
    std::map<juce::String, int> seenNames;
    for (size_t t = 0; t < entries.size(); ++t)
    {
        const auto& e = entries[t];
        const bool validParent = e.parentIndex >= 0 && e.parentIndex < (int)entries.size();
        const int parentKey = validParent ? rowKeys[(size_t)e.parentIndex] : 0;
        bool enabled = true;
        if (e.isLayer && validParent)
        {
            enabled = rowEnabled[(size_t)e.parentIndex];
        }
        else
        {
            const int n = seenNames[e.name]++;
            int matched = 0;
            const EnableMemo* found = nullptr;
            for (const auto& memo : enableMemos)
                if (memo.name == e.name && matched++ == n)
                {
                    found = &memo;
                    break;
                }
            if (found == nullptr)
                for (const auto& memo : enableMemos)
                    if (memo.key == e.key)
                    {
                        found = &memo;
                        break;
                    }
            enabled = found == nullptr || found->enabled;
        }
        rowEnabled[t] = enabled;
        rowKeys[t] = addGroupItem (false, e.name, enabled, parentKey, e.level, e.isLayer, e.roundRobinMode,
                                   e.roundRobinPosition, false, e.isLayer ? 0 : e.key);
    }

    const auto passes = [&] (const GroupItemComponent& r, const SelectionMemo& m)
    {
        const int g = r.isLayer ? r.parentKey : r.key;
        if (occurrenceOf (g) != m.occurrence)
            return false;
        if (m.isLayer)
            return getGroupNameForKey (r.parentKey) == m.parentName && r.roundRobinMode == m.roundRobinMode &&
                   r.roundRobinPosition == m.roundRobinPosition;
        return true;
    };
    std::vector<int> restored;
    int focus = -1;
    for (const auto& m : selectionMemos)
    {
        int found = -1;
        for (int i = 0; i < (int)items.size() && found < 0; ++i)
        {
            const auto& r = *items[(size_t)i];
            if (r.key == m.key && r.isLayer == m.isLayer && r.name == m.name && passes (r, m))
                found = i;
        }
        for (int i = 0; i < (int)items.size() && found < 0; ++i)
        {
            const auto& r = *items[(size_t)i];
            if (r.isLayer == m.isLayer && r.name == m.name && passes (r, m))
                found = i;
        }
        if (found < 0)
            found = findItemIndexByKey (m.key);
        if (found < 0)
            continue;
        if (std::find (restored.begin(), restored.end(), found) == restored.end())
            restored.push_back (found);
        if (m.key == focusedKey)
            focus = found;
    }

    if (!restored.empty())
    {
        if (std::find (restored.begin(), restored.end(), focus) == restored.end())
            focus = restored.back();
        selection = IndexSelection (restored, focus, (int)items.size());
        updateSelectedFlags();
    }
    else if (!items.empty())
    {
        selection = IndexSelection::single (0, (int)items.size());
        updateSelectedFlags();
    }
    layoutGroupRows();
}

void GroupsPanel::setPlaybackMode (InstrumentPlaybackMode newMode)
{
    if (newMode == mode)
        return;
    mode = newMode;
    const bool drums = mode == InstrumentPlaybackMode::Drums;
    listViewport.setVisible (!drums);
    if (drumKeyboard != nullptr)
        drumKeyboard->getKeyboardComponent().setVisible (drums);
    drumLayerStrip.setVisible (drums && !drumLayerStrip.getLayerNames().isEmpty());
    for (size_t i = 0; i < 4; ++i)
    {
        sendCaptions[i].setVisible (drums);
        sendKnobs[i]->setVisible (drums);
    }
    resized();
    repaint();
}

void GroupsPanel::resized()
{
    const auto scale = getScale();
    listViewport.setScrollBarThickness (std::max (8, roundHalfAwayFromZero (10.0 * scale)));
    for (auto& caption : sendCaptions)
        caption.setFont (captionFont (scale));

    const int m = scaledLength (8.0f, scale);
    const int w = std::max (0, getWidth() - 2 * m), h = std::max (0, getHeight() - 2 * m);
    const int t = std::min (getTitleHeight(), h);
    const juce::Rectangle<int> body (m, m + t, w, h - t);

    if (mode == InstrumentPlaybackMode::Drums)
    {
        listViewport.setBounds ({});
        layoutDrumControls (body);
        return;
    }
    if (drumKeyboard != nullptr)
        drumKeyboard->getKeyboardComponent().setBounds ({});
    drumLayerStrip.setBounds ({});
    for (size_t i = 0; i < 4; ++i)
    {
        sendCaptions[i].setBounds ({});
        sendKnobs[i]->setBounds ({});
    }
    listViewport.setBounds (body);
    layoutGroupRows();
}

void GroupsPanel::layoutGroupRows()
{
    if (mode == InstrumentPlaybackMode::Drums)
        return;
    auto metrics =
        computeGroupListMetrics ((int)items.size(), listViewport.getWidth(), listViewport.getHeight(), getScale());
    if (metrics.contentHeight > listViewport.getHeight())
        metrics.width = std::max (0, metrics.width - listViewport.getScrollBarThickness());
    listContent.setBounds (listContent.getX(), listContent.getY(), metrics.width, metrics.contentHeight);
    for (int i = 0; i < (int)items.size(); ++i)
        items[(size_t)i]->setBounds (computeGroupRowBounds (metrics, i, items[(size_t)i]->indentLevel, getScale()));
}

void GroupsPanel::mouseDown (const juce::MouseEvent& e)
{
    if (mode != InstrumentPlaybackMode::Drums && e.mods.isRightButtonDown())
        showEmptyContextMenu (e.getScreenPosition());
}

// ---- Selection --------------------------------------------------------------------------------------------

void GroupsPanel::applySelection (IndexSelection s, bool notify)
{
    selection = std::move (s);
    updateSelectedFlags();
    if (notify)
        notifySelectionChanged();
}

void GroupsPanel::updateSelectedFlags()
{
    for (int i = 0; i < (int)items.size(); ++i)
        items[(size_t)i]->setSelected (selection.contains (i));
}

void GroupsPanel::notifySelectionChanged()
{
    if (onSelectionChanged)
        onSelectionChanged (getSelectedGroupKey(), isGroupEnabled (selection.focus), getSelectedGroupKeys());
}

void GroupsPanel::selectSingleRow (int index, juce::NotificationType notification)
{
    if (index < 0 || index >= (int)items.size())
        return;
    applySelection (IndexSelection::single (index, (int)items.size()), notification != juce::dontSendNotification);
}

void GroupsPanel::setSelection (std::vector<int> indices, int focusIndex)
{
    IndexSelection s (std::move (indices), focusIndex, (int)items.size());
    if (!s.selected.empty())
        applySelection (std::move (s), true);
}

void GroupsPanel::handleRowClick (int index, const juce::MouseEvent& e)
{
    if (index < 0 || index >= (int)items.size())
        return;
    applySelection (IndexSelection::applyClick (selection, index, (int)items.size(), e.mods.getRawFlags()), true);
}

void GroupsPanel::selectGroupsByKeys (const std::vector<int>& keys, int focusKey)
{
    std::vector<int> indices;
    for (int key : keys)
        if (const int at = findItemIndexByKey (key); at >= 0)
            indices.push_back (at);
    setSelection (indices, findItemIndexByKey (focusKey));
}

bool GroupsPanel::selectGroupByName (const juce::String& name, juce::NotificationType notification)
{
    const auto wanted = name.trim();
    if (wanted.isEmpty())
        return false;
    for (int i = 0; i < (int)items.size(); ++i)
        if (items[(size_t)i]->name.equalsIgnoreCase (wanted))
        {
            selectSingleRow (i, notification);
            return true;
        }
    return false;
}

// ---- Queries ----------------------------------------------------------------------------------------------

int GroupsPanel::getGroupKeyAt (int index) const
{
    const auto* row = getRow (index);
    if (row == nullptr)
        return 0;
    return row->isLayer && row->parentKey > 0 ? row->parentKey : row->key;
}

int GroupsPanel::getSelectedGroupKey() const
{
    return getGroupKeyAt (selection.focus);
}

std::vector<int> GroupsPanel::getSelectedGroupKeys() const
{
    std::vector<int> keys;
    for (int index : selection.selected)
        keys.push_back (getGroupKeyAt (index));
    return sortedUnique (keys);
}

std::vector<int> GroupsPanel::getAllGroupKeys() const
{
    return sortedUnique (getGroupKeysInListOrder());
}

std::vector<int> GroupsPanel::getGroupKeysInListOrder() const
{
    std::vector<int> keys;
    for (int i = 0; i < (int)items.size(); ++i)
    {
        const int key = getGroupKeyAt (i);
        if (key > 0 && std::find (keys.begin(), keys.end(), key) == keys.end())
            keys.push_back (key);
    }
    return keys;
}

juce::String GroupsPanel::getSelectedGroupName() const
{
    const auto* focused = getRow (selection.focus);
    if (focused == nullptr)
        return {};
    if (const int at = findItemIndexByKey (getGroupKeyAt (selection.focus)); at >= 0)
        return items[(size_t)at]->name;
    return focused->name;
}

juce::String GroupsPanel::getGroupNameForKey (int key) const
{
    const int at = findItemIndexByKey (key);
    return at >= 0 ? items[(size_t)at]->name : juce::String();
}

int GroupsPanel::findItemIndexByKey (int key) const
{
    for (int i = 0; i < (int)items.size(); ++i)
        if (items[(size_t)i]->key == key)
            return i;
    return -1;
}

int GroupsPanel::findGroupKeyByName (const juce::String& name) const
{
    const auto wanted = name.trim();
    if (wanted.isEmpty())
        return 0;
    for (const auto& row : items)
        if (row->name.equalsIgnoreCase (wanted))
            return row->key;
    return 0;
}

bool GroupsPanel::isGroupEnabled (int index) const
{
    const auto* row = getRow (index);
    if (row == nullptr)
        return false;
    if (row->isLayer && row->parentKey > 0)
    {
        const int parent = findItemIndexByKey (row->parentKey);
        return parent >= 0 && items[(size_t)parent]->enabled;
    }
    return row->enabled;
}

bool GroupsPanel::isFocusedGroupEnabled() const
{
    return isGroupEnabled (selection.focus);
}

bool GroupsPanel::isFocusedRowLayer() const
{
    const auto* row = getRow (selection.focus);
    return row != nullptr && row->isLayer;
}

int GroupsPanel::getFocusedLayerRoundRobinMode() const
{
    return isFocusedRowLayer() ? getRow (selection.focus)->roundRobinMode : 0;
}

int GroupsPanel::getFocusedLayerRoundRobinPosition() const
{
    return isFocusedRowLayer() ? getRow (selection.focus)->roundRobinPosition : 0;
}

bool GroupsPanel::isGroupKeyEnabled (int key) const
{
    const int at = findItemIndexByKey (key);
    return at >= 0 && items[(size_t)at]->enabled;
}

int GroupsPanel::indexOfRow (const GroupItemComponent* row) const
{
    for (int i = 0; i < (int)items.size(); ++i)
        if (items[(size_t)i].get() == row)
            return i;
    return -1;
}

int GroupsPanel::findChildInsertIndex (int key) const
{
    const int at = key > 0 ? findItemIndexByKey (key) : -1;
    if (at < 0)
        return (int)items.size();
    int index = at + 1;
    while (index < (int)items.size() && items[(size_t)index]->isLayer && items[(size_t)index]->parentKey == key)
        ++index;
    return index;
}

void GroupsPanel::switchRow (GroupItemComponent& row, bool enabled)
{
    row.setGroupEnabled (enabled, false);
    row.updateNameStyle();
    row.repaint();
}

void GroupsPanel::setLayerItemsEnabled (int key, bool enabled)
{
    for (auto& row : items)
        if (row->isLayer && row->parentKey == key)
            switchRow (*row, enabled);
    updateSelectedFlags();
}

void GroupsPanel::setGroupEnabled (int key, bool enabled)
{
    if (const int at = findItemIndexByKey (key); at >= 0)
        switchRow (*items[(size_t)at], enabled);
    setLayerItemsEnabled (key, enabled);
}

// ---- Index sets and names ---------------------------------------------------------------------------------

std::vector<int> GroupsPanel::getGroupAndChildIndices (int index) const
{
    return GroupActionIndexModel::groupAndChildIndices (
        index, (int)items.size(), [this] (int j) { return getGroupKeyAt (j); },
        [this] (int j) { return getRow (j) != nullptr && getRow (j)->isLayer; },
        [this] (int j) { return getRow (j) != nullptr ? getRow (j)->parentKey : 0; });
}

std::vector<int> GroupsPanel::getMergeActionIndices (int clickedIndex) const
{
    return GroupActionIndexModel::filterActionIndices (clickedIndex, selection.selected, (int)items.size(),
                                                       [this] (int j)
                                                       { return getRow (j) != nullptr && !getRow (j)->isLayer; });
}

std::vector<int> GroupsPanel::getRemoveActionIndices (int clickedIndex) const
{
    const int count = (int)items.size();
    std::vector<int> result;
    for (int index : GroupActionIndexModel::sanitizeIndices (
             GroupActionIndexModel::actionIndices (clickedIndex, selection.selected), count))
    {
        if (!items[(size_t)index]->isLayer)
        {
            const auto block = getGroupAndChildIndices (index);
            result.insert (result.end(), block.begin(), block.end());
        }
        else
        {
            result.push_back (index);
        }
    }
    return GroupActionIndexModel::sanitizeIndices (result, count);
}

std::vector<int> GroupsPanel::getDuplicateActionIndices (int clickedIndex) const
{
    return GroupActionIndexModel::sanitizeIndices (
        GroupActionIndexModel::actionIndices (clickedIndex, selection.selected), (int)items.size());
}

bool GroupsPanel::canRemoveRows (const std::vector<int>& indices) const
{
    if (!GroupActionIndexModel::canRemove ((int)items.size(), indices))
        return false;
    for (int index : indices)
    {
        const auto* row = getRow (index);
        if (row != nullptr && row->isLayer)
        {
            const int parent = findItemIndexByKey (row->parentKey);
            if (parent < 0 || std::find (indices.begin(), indices.end(), parent) == indices.end())
                return false;
        }
    }
    return true;
}

bool GroupsPanel::isGroupNameTaken (const juce::String& candidate) const
{
    if (findGroupKeyByName (candidate) != 0)
        return true;
    for (const auto& row : items)
        if (GroupActionIndexModel::getBaseGroupName (row->name).equalsIgnoreCase (candidate))
            return true;
    return false;
}

juce::String GroupsPanel::makeDuplicateGroupName (const juce::String& name) const
{
    return GroupActionIndexModel::makeUniqueGroupName (name,
                                                       [this] (const juce::String& c) { return isGroupNameTaken (c); });
}

juce::String GroupsPanel::resolvePastedGroupName (const juce::String& name) const
{
    const auto trimmed = name.trim();
    return trimmed.isNotEmpty() ? trimmed : makeDuplicateGroupName ("Group");
}
} // namespace orvella::ui
