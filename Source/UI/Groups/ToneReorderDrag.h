#pragma once

#include "UI/Common/RowReorderState.h"
#include "UI/Groups/GroupsPanel.h"

namespace orvella::ui
{
/** The record of one Tone reorder drag and of the settle animation after its drop. A group row and its
    layer rows move as one block; blocks are numbered in list order of their group rows. Its 16 ms timer
    scrolls the list near the viewport's edges while dragging, and eases the rows into place after a drop. */
class GroupsPanel::ToneReorderDrag : public juce::Timer
{
public:
    struct SettleTarget
    {
        int rowKey = 0;
        int blockPosition = 0;
        juce::Rectangle<int> bounds;
    };

    explicit ToneReorderDrag (GroupsPanel& owner)
        : panel (owner)
    {
    }
    ~ToneReorderDrag() override { stopTimer(); }

    void timerCallback() override;
    void layoutRows();
    void animateRows();
    bool isDragging() const { return reorder.active; }
    bool isSettling() const { return !reorder.offsets.empty(); }

    GroupsPanel& panel;
    RowReorderState reorder;
    std::vector<int> blockKeys;
    std::vector<std::vector<int>> blockRowKeys;
    std::vector<std::vector<juce::Rectangle<int>>> blockRowBounds;
    std::vector<int> savedSelectedKeys;
    int savedFocusKey = 0;
    int pressedIndex = -1;
    std::optional<juce::MouseEvent> pendingClick;
    bool hasPendingClick = false;
    juce::Point<int> lastScreenPosition;
    std::vector<SettleTarget> settleTargets;

private:
    GroupItemComponent* findRow (int key) const;
};
} // namespace orvella::ui
