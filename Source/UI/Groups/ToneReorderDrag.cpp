#include "UI/Groups/ToneReorderDrag.h"

#include "UI/Common/Palette.h"
#include "UI/Common/UiRounding.h"
#include "UI/Groups/GroupListLayout.h"

#include <algorithm>

namespace orvella::ui
{
namespace
{
constexpr int tickMs = 16;

juce::Rectangle<int> unite (juce::Rectangle<int> block, juce::Rectangle<int> row)
{
    if (row.getWidth() < 1 || row.getHeight() < 1)
        return block;
    return block.isEmpty() ? row : block.getUnion (row);
}
} // namespace

GroupItemComponent* GroupsPanel::ToneReorderDrag::findRow (int key) const
{
    const int at = panel.findItemIndexByKey (key);
    return panel.getRow (at);
}

void GroupsPanel::ToneReorderDrag::layoutRows()
{
    const int pressed = reorder.pressedRow;
    const bool haveLift = reorder.active && pressed >= 0 && pressed < (int)reorder.rows.size();
    const int lift =
        haveLift ? roundHalfToEven (reorder.pointerY - reorder.grabOffset - (float)reorder.rows[(size_t)pressed].getY())
                 : 0;
    for (size_t b = 0; b < blockRowKeys.size(); ++b)
    {
        const bool lifted = haveLift && reorder.isDragged ((int)b);
        for (size_t j = 0; j < blockRowKeys[b].size(); ++j)
        {
            auto* row = findRow (blockRowKeys[b][j]);
            if (row == nullptr)
                continue;
            row->setBounds (blockRowBounds[b][j].translated (0, lifted ? lift : 0));
            const float alpha = lifted ? 0.88f : 1.0f;
            if (row->getAlpha() != alpha)
                row->setAlpha (alpha);
            if (lifted)
                row->toFront (false);
        }
    }
    panel.repaint();
}

void GroupsPanel::ToneReorderDrag::animateRows()
{
    const float eased = settleProgress (panel.now() - reorder.offsetsTimeMs);
    for (const auto& target : settleTargets)
    {
        auto* row = findRow (target.rowKey);
        if (row == nullptr)
            continue;
        row->setAlpha (1.0f);
        const float offset = target.blockPosition < (int)reorder.offsets.size()
                                 ? (1.0f - eased) * reorder.offsets[(size_t)target.blockPosition]
                                 : 0.0f;
        row->setBounds (target.bounds.translated (0, roundHalfToEven (offset)));
    }
    panel.repaint();
}

void GroupsPanel::ToneReorderDrag::timerCallback()
{
    if (reorder.active)
    {
        const auto p = panel.getLocalPoint (nullptr, lastScreenPosition);
        const int top = panel.listViewport.getY();
        const int direction = autoScrollDirection (p.y, top, top + panel.listViewport.getHeight(), panel.getScale());
        if (direction == 0)
        {
            layoutRows();
            return;
        }
        const auto view = panel.listViewport.getViewPosition();
        panel.listViewport.setViewPosition (view.x, view.y + direction * autoScrollStep (panel.getScale()));
        const auto inContent = panel.listContent.getLocalPoint (nullptr, lastScreenPosition);
        if (reorder.pressedRow >= 0)
        {
            reorder.pointerY = (float)inContent.y;
            reorder.updateInsertionIndex();
        }
        layoutRows();
        return;
    }

    animateRows();
    if (reorder.offsets.empty() || panel.now() >= reorder.offsetsTimeMs + reorderSettleMs)
    {
        stopTimer();
        reorder.offsets.clear();
    }
}

// ---- The gesture ------------------------------------------------------------------------------------------

void GroupsPanel::toneDragStart (GroupItemComponent& row, const juce::MouseEvent& e)
{
    const int pressedIndex = indexOfRow (&row);
    if (mode != InstrumentPlaybackMode::Tone || pressedIndex < 0)
        return;
    toneDrag.reset();
    layoutGroupRows();

    auto drag = std::make_unique<ToneReorderDrag> (*this);
    drag->pressedIndex = pressedIndex;
    drag->pendingClick.emplace (e);
    drag->hasPendingClick = true;
    drag->savedSelectedKeys = getSelectedGroupKeys();
    drag->savedFocusKey = getSelectedGroupKey();

    const int pressedKey = getGroupKeyAt (pressedIndex);
    int pressedBlock = -1;
    std::vector<int> draggedBlocks;
    std::vector<juce::Rectangle<int>> blockRects;
    for (int i = 0; i < (int)items.size(); ++i)
    {
        const auto& groupRow = *items[(size_t)i];
        if (groupRow.isLayer)
            continue;
        const int b = (int)drag->blockKeys.size();
        if (groupRow.key == pressedKey)
            pressedBlock = b;
        if (std::find (drag->savedSelectedKeys.begin(), drag->savedSelectedKeys.end(), groupRow.key) !=
            drag->savedSelectedKeys.end())
            draggedBlocks.push_back (b);
        drag->blockKeys.push_back (groupRow.key);

        std::vector<int> keys;
        std::vector<juce::Rectangle<int>> bounds;
        juce::Rectangle<int> block;
        for (int j : getGroupAndChildIndices (i))
        {
            auto& member = *items[(size_t)j];
            member.setAlpha (1.0f);
            keys.push_back (member.key);
            bounds.push_back (member.getBounds());
            block = unite (block, member.getBounds());
        }
        drag->blockRowKeys.push_back (std::move (keys));
        drag->blockRowBounds.push_back (std::move (bounds));
        blockRects.push_back (block);
    }

    if (pressedBlock < 0)
        return;
    const float pointerY = (float)e.getEventRelativeTo (&listContent).position.y;
    if (!drag->reorder.beginDrag (blockRects, pressedBlock, draggedBlocks, pointerY, e.mods, getScale()))
        return;
    drag->lastScreenPosition = e.getScreenPosition();
    toneDrag = std::move (drag);
}

void GroupsPanel::toneDragMove (GroupItemComponent&, const juce::MouseEvent& e)
{
    if (toneDrag == nullptr)
        return;
    auto& drag = *toneDrag;
    const bool wasActive = drag.reorder.active;
    drag.lastScreenPosition = e.getScreenPosition();
    const int distance = roundHalfToEven (e.getDistanceFromDragStart());
    if (drag.reorder.pressedRow < 0)
        return;
    drag.reorder.pointerY = (float)e.getEventRelativeTo (&listContent).position.y;
    if (!wasActive && drag.reorder.dragThreshold >= (float)distance)
        return;

    drag.reorder.active = true;
    drag.reorder.updateInsertionIndex();
    if (!wasActive)
    {
        std::vector<int> keys;
        for (int b : drag.reorder.draggedRows)
            keys.push_back (drag.blockKeys[(size_t)b]);
        const bool focusKept = std::find (keys.begin(), keys.end(), drag.savedFocusKey) != keys.end();
        selectGroupsByKeys (keys, focusKept ? drag.savedFocusKey : drag.blockKeys[(size_t)drag.reorder.pressedRow]);
        drag.startTimer (tickMs);
    }
    drag.layoutRows();
}

void GroupsPanel::toneDragEnd (GroupItemComponent&, const juce::MouseEvent&)
{
    // The row that raised this may be deleted below (the owner rebuilds the list): use only the record.
    auto drag = std::move (toneDrag);
    if (drag == nullptr)
        return;
    drag->stopTimer();

    if (!drag->reorder.active)
    {
        layoutGroupRows();
        if (drag->hasPendingClick && drag->pendingClick.has_value())
            handleRowClick (drag->pressedIndex, *drag->pendingClick);
        return;
    }

    const auto result = drag->reorder.computeNewOrder();
    for (auto& row : items)
        row->setAlpha (1.0f);
    std::vector<int> newKeys;
    for (int b : result.order)
        newKeys.push_back (drag->blockKeys[(size_t)b]);

    std::optional<std::vector<int>> accepted;
    if (result.changed)
    {
        if (onReorderToneGroups)
        {
            const juce::Component::SafePointer<GroupsPanel> self (this);
            accepted = onReorderToneGroups (newKeys);
            if (self == nullptr)
                return; // the owner went away while answering
        }
        else
        {
            std::vector<std::unique_ptr<GroupItemComponent>> reordered;
            for (int b : result.order)
                for (int key : drag->blockRowKeys[(size_t)b])
                    for (auto& row : items)
                        if (row != nullptr && row->key == key)
                        {
                            reordered.push_back (std::move (row));
                            break;
                        }
            for (auto& row : items)
                if (row != nullptr)
                    row->setLookAndFeel (nullptr);
            items = std::move (reordered);
            std::vector<int> keys;
            for (int b : drag->reorder.draggedRows)
                keys.push_back (drag->blockKeys[(size_t)b]);
            const bool focusKept = std::find (keys.begin(), keys.end(), drag->savedFocusKey) != keys.end();
            selectGroupsByKeys (keys,
                                focusKept ? drag->savedFocusKey : drag->blockKeys[(size_t)drag->reorder.pressedRow]);
            layoutGroupRows();
            accepted = newKeys;
        }
    }
    else
    {
        layoutGroupRows();
        accepted = newKeys;
    }

    if (!accepted.has_value() || accepted->size() != newKeys.size())
    {
        layoutGroupRows();
        selectGroupsByKeys (drag->savedSelectedKeys, drag->savedFocusKey);
        repaint();
        return;
    }

    std::vector<juce::Rectangle<int>> targets;
    for (int p = 0; p < (int)accepted->size(); ++p)
    {
        const int at = findItemIndexByKey ((*accepted)[(size_t)p]);
        if (at < 0)
        {
            layoutGroupRows();
            repaint();
            return;
        }
        juce::Rectangle<int> block;
        for (int j : getGroupAndChildIndices (at))
        {
            drag->settleTargets.push_back ({ items[(size_t)j]->key, p, items[(size_t)j]->getBounds() });
            block = unite (block, items[(size_t)j]->getBounds());
        }
        targets.push_back (block);
    }

    drag->reorder.updateOffsets (result.order, targets, now());
    drag->reorder.pressedRow = drag->reorder.insertionIndex = -1;
    drag->reorder.active = false;
    drag->reorder.draggedRows.clear();
    drag->reorder.rows.clear();
    drag->animateRows();
    drag->startTimer (tickMs);
    toneDrag = std::move (drag);
}

void GroupsPanel::paintOverChildren (juce::Graphics& g)
{
    if (toneDrag == nullptr || !toneDrag->reorder.active)
        return;
    const auto& rows = toneDrag->reorder.rows;
    int y = 0;
    if (!rows.empty())
    {
        const int at = std::max (0, toneDrag->reorder.insertionIndex);
        y = at < (int)rows.size() ? rows[(size_t)at].getY() : rows.back().getBottom();
    }
    const auto converted = getLocalPoint (&listContent, juce::Point<int> (0, y));
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (listViewport.getBounds());
    drawReorderInsertionMarker (g, { listViewport.getX(), converted.y, listViewport.getWidth(), 0 }, palette::plum,
                                getScale());
}
} // namespace orvella::ui
