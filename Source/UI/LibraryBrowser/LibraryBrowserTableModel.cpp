#include "UI/LibraryBrowser/LibraryBrowserTableList.h"
#include "UI/Common/ControlAccessibility.h"

namespace orvella::ui
{
// The stock list's model: the rows it draws and reads, and what the list tells the table.

void LibraryBrowserTable::layoutList()
{
    if (list == nullptr)
        return;

    const juce::ScopedValueSetter<bool> quiet (updatingList, true);

    if (list->getRowHeight() != rowHeight())
        list->setRowHeight (rowHeight());

    if (list->getHeaderHeight() != headerHeight())
        list->setHeaderHeight (headerHeight());

    // One pixel wider, for the header's last separator just right of the rows when no scroll bar is there.
    const auto content = getContentBounds();
    list->setBounds (content.withWidth (content.getWidth() + 1));
    const auto widths = computeColumnWidths (getColumnsWidth());

    for (size_t i = 0; i < widths.size(); ++i)
        list->getHeader().setColumnWidth ((int)getDisplayedColumns()[i], widths[i]);
}

void LibraryBrowserTable::updateList()
{
    if (list == nullptr)
        return;

    const juce::ScopedValueSetter<bool> quiet (updatingList, true);
    list->updateContent();
    showSelectionInList (*list, (int)visibleRows.size(), [this] (int row) { return isRowSelected (row); });
    list->getViewport()->setViewPosition (0, scrollOffset);
}

int LibraryBrowserTable::getNumRows()
{
    return (int)visibleRows.size();
}

void LibraryBrowserTable::paintRowBackground (juce::Graphics& g, int row, int, int height, bool)
{
    // While dropped rows glide, paintOverChildren draws every row where it is on its way.
    if (!juce::isPositiveAndBelow (row, visibleRows.size()) || isSettling())
        return;

    // Drawn in the table's coordinates, so every edge rounds as where the table draws a row itself.
    const auto origin = list->getPosition() + list->getRowPosition (row, true).getPosition();
    const juce::Rectangle<int> bounds (origin.x, origin.y, getColumnsWidth(), height);
    const juce::Graphics::ScopedSaveState saved (g);
    g.setOrigin (-origin);
    g.reduceClipRegion (bounds);

    // Each row's bottom line lies on the next row's top, and shows through a selected row's tint or the gap
    // of a lifted row, when the row above is drawn.
    if (row > 0 && !isDraggedAway (row - 1) && row - 1 >= scrollOffset / rowHeight())
    {
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8)0x57));
        g.fillRect (bounds.getX(), bounds.getY(), bounds.getWidth(), 1);
    }

    if (isDraggedAway (row))
        return;

    paintRowFill (g, row, bounds);
    paintRowLines (g, bounds);
}

void LibraryBrowserTable::paintCell (juce::Graphics&, int, int, int, int, bool)
{
    // Every cell is a Cell, which draws itself.
}

juce::Component* LibraryBrowserTable::refreshComponentForCell (int row, int columnId, bool, juce::Component* existing)
{
    auto* cell = dynamic_cast<Cell*> (existing);

    if (cell == nullptr)
    {
        delete existing;
        cell = new Cell (*this);
    }

    cell->show (row, toColumnId (columnId));
    return cell;
}

void LibraryBrowserTable::selectedRowsChanged (int)
{
    if (updatingList || list == nullptr)
        return;

    // A screen reader picked rows in the list.
    const auto rows = list->getSelectedRows();
    selectedPaths.clear();

    for (int i = 0; i < rows.size(); ++i)
        if (juce::isPositiveAndBelow (rows[i], visibleRows.size()))
            selectedPaths.add (visibleRows[(size_t)rows[i]].path);

    repaint();
}

void LibraryBrowserTable::returnKeyPressed (int)
{
    if (!updatingList)
        keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
}

void LibraryBrowserTable::listWasScrolled()
{
    if (updatingList || list == nullptr)
        return;

    scrollOffset = list->getViewport()->getViewPositionY();
    repaint();
}

std::unique_ptr<juce::AccessibilityHandler> LibraryBrowserTable::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::group);
}
} // namespace orvella::ui
