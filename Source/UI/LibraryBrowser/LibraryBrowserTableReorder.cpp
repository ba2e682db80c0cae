#include "UI/LibraryBrowser/LibraryBrowserTable.h"
#include "UI/Common/RowReorderState.h"
#include "UI/Common/UiRounding.h"

namespace orvella::ui
{
// The reorder drag (Ctrl-press, drag, drop) and the settle of the dropped rows into their places.

void LibraryBrowserTable::setClock (Clock newClock)
{
    clock = std::move (newClock);
}

double LibraryBrowserTable::now() const
{
    return clock ? clock() : juce::Time::getMillisecondCounterHiRes();
}

bool LibraryBrowserTable::isSettling() const
{
    return !reorder.offsets.empty() && now() < reorder.offsetsTimeMs + reorderSettleMs;
}

void LibraryBrowserTable::timerCallback()
{
    if (isScanning())
        takeScanResults();

    if (reorder.active)
    {
        const auto content = getContentBounds();
        const auto edge = scaledLength (28.0f, getScale());
        const auto step = std::max (1, rowHeight() / 3);
        const auto y = (int)reorder.pointerY;

        if (y < content.getY() + headerHeight() + edge)
            scrollOffset -= step;
        else if (y > content.getBottom() - edge)
            scrollOffset += step;

        clampScroll();
    }

    if (!reorder.offsets.empty() && !isSettling())
        reorder.offsets.clear();

    updateTimer();
    repaint();
}

void LibraryBrowserTable::updateTimer()
{
    if (reorder.active || isSettling())
        startTimer (16);
    else if (isScanning())
        startTimer (33);
    else
        stopTimer();
}

void LibraryBrowserTable::endReorderDrag()
{
    const auto offsets = reorder.offsets;
    const auto offsetsTime = reorder.offsetsTimeMs;
    reorder = RowReorderState();
    reorder.offsets = offsets;
    reorder.offsetsTimeMs = offsetsTime;
    updateTimer();
    updateMouseCursor();
}

void LibraryBrowserTable::updateMouseCursor()
{
    setMouseCursor (reorder.active ? juce::MouseCursor::DraggingHandCursor : juce::MouseCursor::NormalCursor);
}

void LibraryBrowserTable::modifierKeysChanged (const juce::ModifierKeys&)
{
    updateMouseCursor();
}

void LibraryBrowserTable::mouseDrag (const juce::MouseEvent& event)
{
    if (scrollbarDragging)
    {
        scrollToThumbPosition (event.getPosition().y - scrollbarGrabOffset);
        repaint();
        return;
    }

    if (!reorder.isPrepared())
        return;

    reorder.pointerY = (float)event.position.y;

    if (!reorder.active)
    {
        if (juce::roundToInt (event.getDistanceFromDragStart()) <= reorder.dragThreshold)
            return;

        reorder.active = true;

        if (!isRowSelected (reorder.pressedRow))
        {
            selectedPaths = juce::StringArray (visibleRows[(size_t)reorder.pressedRow].path);
            updateList();
        }
    }

    reorder.updateInsertionIndex();
    updateTimer();
    updateMouseCursor();
    repaint();
}

void LibraryBrowserTable::mouseUp (const juce::MouseEvent&)
{
    if (scrollbarDragging)
    {
        scrollbarDragging = false;
        repaint();
        return;
    }

    if (reorder.active)
    {
        const auto newOrder = reorder.computeNewOrder();

        if (newOrder.changed)
        {
            std::vector<Row> reordered;

            for (const auto index : newOrder.order)
                reordered.push_back (visibleRows[(size_t)index]);

            visibleRows = std::move (reordered);
        }

        // Every row glides from where it was drawn (the dragged ones from under the pointer) to its place.
        std::vector<juce::Rectangle<int>> slots;

        for (int i = 0; i < (int)visibleRows.size(); ++i)
            slots.push_back (getRowBounds (i));

        reorder.updateOffsets (newOrder.order, slots, now());
        endReorderDrag();

        if (newOrder.changed)
            commitVisibleOrder();

        updateTimer();
    }
    else if (reorder.isPrepared())
    {
        const auto& path = visibleRows[(size_t)reorder.pressedRow].path;

        if (selectedPaths.contains (path))
            selectedPaths.removeString (path);
        else
            selectedPaths.add (path);

        endReorderDrag();
    }

    updateList();
    repaint();
}

void LibraryBrowserTable::commitVisibleOrder()
{
    sort = {};
    ui::commitVisibleOrder (allRows, visibleRows, settings);
    settingsChanged();
    repaint();
}
} // namespace orvella::ui
