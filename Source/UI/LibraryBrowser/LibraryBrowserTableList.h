#pragma once

// The library table's own parts of the stock list: the list, its header and its cells, all drawn by the table.

#include "UI/Common/Palette.h"
#include "UI/LibraryBrowser/LibraryBrowserTable.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvella::ui
{
namespace library_table
{
/** The table's accent outside an import pick. */
inline const juce::Colour accent = palette::teal;
} // namespace library_table

// The stock table, whose rows a screen reader reads by their patch names.
class LibraryBrowserTable::RowList final : public juce::TableListBox
{
public:
    explicit RowList (LibraryBrowserTable& tableIn) : juce::TableListBox ("Instruments", &tableIn), table (tableIn)
    {
        setTitle ("Instruments");
    }

    juce::String getNameForRow (int row) override
    {
        return juce::isPositiveAndBelow (row, table.visibleRows.size()) ? table.visibleRows[(size_t)row].name
                                                                        : juce::String();
    }

    // After the rows and before whatever the table shows over the list.
    void paintOverChildren (juce::Graphics& g) override
    {
        g.setOrigin (-table.getLocalPoint (this, juce::Point<int>()));
        table.paintLastRowLine (g);
    }

private:
    LibraryBrowserTable& table;
};

// The stock header with the table's own look; its columns are there for the screen reader.
class LibraryBrowserTable::Header final : public juce::TableHeaderComponent
{
public:
    explicit Header (LibraryBrowserTable& tableIn) : table (tableIn) {}

    void paint (juce::Graphics& g) override
    {
        // Drawn in the table's coordinates, so every edge rounds as where the table draws the rest.
        g.setOrigin (-table.getLocalPoint (this, juce::Point<int>()));
        table.paintHeader (g);
    }

private:
    LibraryBrowserTable& table;
};

// One cell: read by its text, drawn by the table.
class LibraryBrowserTable::Cell final : public juce::Component
{
public:
    explicit Cell (LibraryBrowserTable& tableIn) : table (tableIn) { setInterceptsMouseClicks (false, false); }

    void show (int newRow, LibraryColumnId newColumn)
    {
        row = newRow;
        column = newColumn;
        const auto text = juce::isPositiveAndBelow (row, table.visibleRows.size())
                              ? getCellText (table.visibleRows[(size_t)row], column)
                              : juce::String();

        if (text != getTitle())
            setTitle (text);
    }

    void paint (juce::Graphics& g) override
    {
        if (!juce::isPositiveAndBelow (row, table.visibleRows.size()) || table.isSettling() ||
            table.isDraggedAway (row))
            return;

        // Drawn in the table's coordinates, so every edge rounds as where the table draws a row itself.
        const auto origin = table.getLocalPoint (this, juce::Point<int>());
        g.setOrigin (-origin);
        const auto rowsArea = table.getRowsArea();

        // Columns wider than the space left stop where the rows stop.
        if (g.reduceClipRegion (rowsArea.withY (origin.y).withHeight (getHeight())))
            table.paintCellText (g, row, column, { origin.x, origin.y, getWidth(), getHeight() });
    }

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override
    {
        return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::cell);
    }

private:
    LibraryBrowserTable& table;
    int row = -1;
    LibraryColumnId column = LibraryColumnId::none;
};
} // namespace orvella::ui
