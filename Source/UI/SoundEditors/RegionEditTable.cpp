#include "UI/SoundEditors/RegionEditTable.h"
#include "UI/Common/UiScale.h"
#include "UI/Common/Fonts.h"
#include "UI/Common/Palette.h"

#include "UI/Common/CommandTable.h"
#include "UI/Common/ControlAccessibility.h"
#include "UI/Common/EmbeddedFonts.h"
#include "UI/Common/SharedPainters.h"
#include "UI/Common/UiRounding.h"

#include <algorithm>

namespace orvella::ui
{
namespace
{
const juce::Colour tableAccent = palette::plum;
const juce::Colour sortColour = palette::teal;
const juce::Colour textColour = palette::text;
const juce::Colour missingColour = palette::missingSample;
const juce::Colour deleteColour = palette::dangerRed;

bool isTrimColumn (RegionEditColumn c)
{
    return c == RegionEditColumn::Volume || c == RegionEditColumn::Pan || c == RegionEditColumn::Tune;
}

int modifierFlags (juce::ModifierKeys modifiers)
{
    return (modifiers.isShiftDown() ? 1 : 0) | (modifiers.isCommandDown() ? 2 : 0);
}


int columnIdOf (RegionEditColumn column)
{
    return static_cast<int> (column) + 1; // the list's ids start at 1
}

RegionEditColumn columnOfId (int columnId)
{
    return static_cast<RegionEditColumn> (columnId - 1);
}

/** What a screen reader reads of one cell; the row paints the cell, so this draws nothing and lets the mouse
    through to the table. */
class CellReading : public juce::Component
{
public:
    CellReading() { setInterceptsMouseClicks (false, false); }

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override
    {
        return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::cell);
    }
};
} // namespace

/** The stock header, painted as the table always drew it; the table handles its clicks. */
class RegionEditTable::Header : public juce::TableHeaderComponent
{
public:
    explicit Header (RegionEditTable& owner) : table (owner)
    {
        setInterceptsMouseClicks (false, false);
        setPopupMenuActive (false);
        for (const auto& descriptor : regionColumnDescriptors())
            addColumn (descriptor.title, columnIdOf (descriptor.column), 40, 1, -1, visible);
    }

    void paint (juce::Graphics& g) override { table.paintHeader (g); }

private:
    RegionEditTable& table;
};

/** The stock list, naming each row by its region for screen readers. */
class RegionEditTable::List : public juce::TableListBox
{
public:
    explicit List (RegionEditTable& owner) : juce::TableListBox ("Regions", &owner), table (owner) {}

    juce::String getNameForRow (int row) override { return table.describeRow (row); }

private:
    RegionEditTable& table;
};

RegionEditTable::RegionEditTable() : list (std::make_unique<List> (*this))
{
    accentLookAndFeel.setAccentColour (tableAccent);
    list->setTitle ("Regions");
    list->setHeader (std::make_unique<Header> (*this));
    list->getHeader().setTitle ("Region Columns");
    list->setMultipleSelectionEnabled (true);
    list->setWantsKeyboardFocus (false);
    list->setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    list->setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);
    // The mouse reaches the rows and the header through this component; only the scroll bar takes it itself.
    list->setInterceptsMouseClicks (false, true);
    auto& viewport = *list->getViewport();
    viewport.setInterceptsMouseClicks (false, true);
    viewport.getViewedComponent()->setInterceptsMouseClicks (false, false);
    if (auto* holder = viewport.getViewedComponent()->getParentComponent(); holder != &viewport)
        holder->setInterceptsMouseClicks (false, false);
    viewport.setScrollBarsShown (true, false);
    viewport.getVerticalScrollBar().setLookAndFeel (&accentLookAndFeel);
    addAndMakeVisible (*list);
    setTitle ("Region Table");
    setWantsKeyboardFocus (true);
    setFocusContainerType (FocusContainerType::focusContainer); // a screen reader finds the list inside it
    updateScrollBar();
}

RegionEditTable::~RegionEditTable()
{
    list->getViewport()->getVerticalScrollBar().setLookAndFeel (nullptr);
}

const juce::ScrollBar& RegionEditTable::getScrollBar() const
{
    return list->getVerticalScrollBar();
}

juce::TableListBox& RegionEditTable::getList() const
{
    return *list;
}

std::unique_ptr<juce::AccessibilityHandler> RegionEditTable::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::group);
}

void RegionEditTable::setRows (std::vector<RegionEditState> newRows)
{
    // Rows that arrive during a drag belong to another load or program: the drag's start rows would be
    // written over them and reported under their old ids.
    editSnapshot = {};
    rows = std::move (newRows);
    sortRegionRows (rows, sortColumn, sortAscending);
    pruneSelection();
    updateScrollBar();
    refresh();
}

float RegionEditTable::getScale() const
{
    return findUiScale (*this);
}

void RegionEditTable::selectRegionById (int regionId)
{
    const int position = findRowById (rows, regionId);
    if (position < 0)
        return;
    selectRow (position);
    scrollToSelectedRow();
    refresh();
}

void RegionEditTable::regionsRemoved (const std::vector<int>& regionIds)
{
    selection = RegionRowSelection::afterRegionsRemoved (std::move (selection), regionIds);
    refresh();
}

void RegionEditTable::selectRow (int position)
{
    if (position < 0 || position >= (int)rows.size())
        return;
    selection = RegionRowSelection::selectSingleRow (rows, position);
    if (onRegionSelected)
        onRegionSelected (rows[(size_t)position]);
    refresh();
}

void RegionEditTable::clickRow (int position, juce::ModifierKeys modifiers)
{
    if (position < 0 || position >= (int)rows.size())
        return;
    selection = RegionRowSelection::applyRowClick (std::move (selection), rows, position, modifierFlags (modifiers));
    raiseSelected();
    refresh();
}

void RegionEditTable::raiseSelected()
{
    const int focused = findRowById (rows, selection.focus);
    if (focused >= 0 && onRegionSelected)
        onRegionSelected (rows[(size_t)focused]);
}

bool RegionEditTable::isRowSelected (int position) const
{
    return position >= 0 && position < (int)rows.size() && selection.contains (rows[(size_t)position].regionIndex);
}

std::vector<int> RegionEditTable::getSelectedRowIndices() const
{
    std::vector<int> positions;
    for (int i = 0; i < (int)rows.size(); ++i)
        if (isRowSelected (i))
            positions.push_back (i);
    return positions;
}

std::vector<RegionEditState> RegionEditTable::getSelectedRows() const
{
    return rowsAt (getSelectedRowIndices());
}

std::vector<RegionEditState> RegionEditTable::rowsAt (const std::vector<int>& positions) const
{
    std::vector<RegionEditState> copies;
    for (int p : positions)
        if (p >= 0 && p < (int)rows.size())
            copies.push_back (rows[(size_t)p]);
    return copies;
}

void RegionEditTable::notifyRowsEdited (const std::vector<int>& positions)
{
    const auto edited = rowsAt (positions);
    if (onRegionsEdited && !edited.empty())
        onRegionsEdited (edited);
    else if (onRegionEdited)
        for (const auto& row : edited)
            onRegionEdited (row);
}

void RegionEditTable::pruneSelection()
{
    selection = RegionRowSelection::retainRowIds (std::move (selection), rows);
}

void RegionEditTable::sortByColumn (RegionEditColumn column)
{
    if (column == RegionEditColumn::None)
        return;
    if (column == sortColumn)
        sortAscending = !sortAscending;
    else
    {
        sortColumn = column;
        sortAscending = true;
    }
    sortRegionRows (rows, sortColumn, sortAscending);
    updateScrollBar();
    scrollToSelectedRow();
    refresh();
}

RegionTableGeometry RegionEditTable::getGeometry() const
{
    return RegionTableGeometry::compute (getWidth(), getHeight(), rows.size(), getScale());
}

juce::Rectangle<int> RegionEditTable::getContentBounds() const
{
    const auto g = getGeometry();
    return { g.margin, g.margin, g.contentWidth, g.innerHeight };
}

RegionEditColumn RegionEditTable::getColumnAtX (int x) const
{
    const auto g = getGeometry();
    if (x < g.margin || x >= g.margin + g.contentWidth)
        return RegionEditColumn::None;
    const auto widths = regionColumnWidths (g.contentWidth);
    int right = g.margin;
    for (size_t i = 0; i < widths.size(); ++i)
    {
        right += widths[i];
        if (right > x)
            return regionTableColumns()[i];
    }
    return RegionEditColumn::None;
}

bool RegionEditTable::isInHeader (int y) const
{
    const auto g = getGeometry();
    return y >= g.margin && y < g.margin + g.headerHeight;
}

int RegionEditTable::getRowAtY (int y) const
{
    const auto g = getGeometry();
    if (y < g.margin + g.headerHeight || g.contentWidth <= 0 || y >= g.rowsBottom())
        return -1;
    return (scrollOffset + y - (g.margin + g.headerHeight)) / g.rowHeight;
}

void RegionEditTable::scrollToSelectedRow()
{
    const int position = selection.focus < 0 ? -1 : findRowById (rows, selection.focus);
    if (position < 0)
        return;
    const auto g = getGeometry();
    const int top = g.rowHeight * position;
    if (top < scrollOffset)
        scrollOffset = top;
    else if (scrollOffset + g.visibleRowsHeight < top + g.rowHeight)
        scrollOffset = top + g.rowHeight - g.visibleRowsHeight;
    updateScrollBar();
}

void RegionEditTable::updateScrollBar()
{
    const auto g = getGeometry();
    scrollOffset = std::clamp (scrollOffset, 0, g.maxScroll);
    {
        const juce::ScopedValueSetter<bool> laying (updatingScrollBar, true);
        list->setBounds (getLocalBounds());
        list->setOutlineThickness (g.margin);
        list->setHeaderHeight (g.headerHeight);
        list->setRowHeight (g.rowHeight);
        list->getViewport()->setScrollBarThickness (g.barWidth);
        const auto widths = regionColumnWidths (g.contentWidth);
        auto& header = list->getHeader();
        for (size_t i = 0; i < widths.size(); ++i)
            header.setColumnWidth (columnIdOf (regionTableColumns()[i]), widths[i]);
        header.setSortColumnId (sortColumn == RegionEditColumn::None ? 0 : columnIdOf (sortColumn), sortAscending);
        list->setMinimumContentWidth (header.getTotalWidth());
        list->updateContent();
        list->getViewport()->setViewPosition (0, scrollOffset);
    }
    mirrorSelection();
}

void RegionEditTable::refresh()
{
    mirrorSelection();
    list->updateContent();
    repaint();
}

void RegionEditTable::mirrorSelection()
{
    showSelectionInList (*list, (int)rows.size(), [this] (int row) { return isRowSelected (row); });
}

void RegionEditTable::listWasScrolled()
{
    // The scroll bar was dragged or stepped; the table's own scrolling sets the list while laying it out.
    if (updatingScrollBar)
        return;
    scrollOffset = list->getViewport()->getViewPositionY();
    repaint();
}

int RegionEditTable::getNumRows()
{
    return (int)rows.size();
}

juce::String RegionEditTable::describeRow (int row) const
{
    return row >= 0 && row < (int)rows.size() ? rows[(size_t)row].name : juce::String();
}

juce::Component* RegionEditTable::refreshComponentForCell (int row, int columnId, bool, juce::Component* existing)
{
    auto* cell = existing != nullptr ? existing : new CellReading();
    const auto column = columnOfId (columnId);
    cell->setTitle (row >= 0 && row < (int)rows.size() ? regionCellText (rows[(size_t)row], column) : juce::String());
    cell->setHelpText (regionColumnTitle (column));
    return cell;
}

void RegionEditTable::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    scrollOffset -= roundHalfAwayFromZero (wheel.deltaY * 120.0 * getScale());
    updateScrollBar();
    refresh();
}

void RegionEditTable::resized()
{
    updateScrollBar();
    repaint();
}

void RegionEditTable::mouseMove (const juce::MouseEvent& e)
{
    const auto column = getColumnAtX (e.x);
    if (isInHeader (e.y))
        setMouseCursor (column == RegionEditColumn::None ? juce::MouseCursor::NormalCursor
                                                         : juce::MouseCursor::PointingHandCursor);
    else
        setMouseCursor (isEditableRegionColumn (column) ? juce::MouseCursor::UpDownResizeCursor
                                                        : juce::MouseCursor::PointingHandCursor);
}

void RegionEditTable::mouseDown (const juce::MouseEvent& e)
{
    grabKeyboardFocus();
    editSnapshot = {};

    if (isInHeader (e.y))
    {
        sortByColumn (getColumnAtX (e.x));
        return;
    }

    const int row = getRowAtY (e.y);
    const auto column = getColumnAtX (e.x);
    if (row < 0 || row >= (int)rows.size() || column == RegionEditColumn::None)
        return;

    if (e.mods.isRightButtonDown())
    {
        if (!isRowSelected (row))
            selectRow (row);
        showContextMenu();
        return;
    }

    if (!isEditableRegionColumn (column))
    {
        clickRow (row, e.mods);
        return;
    }

    if (!isRowSelected (row))
        clickRow (row, e.mods);
    editSnapshot.rowIndices = getSelectedRowIndices();
    editSnapshot.column = column;
    editSnapshot.startScreenY = e.getScreenY();
    editSnapshot.startRows = rowsAt (editSnapshot.rowIndices);
}

void RegionEditTable::commitDragEdit (int screenY)
{
    const int delta = editSnapshot.startScreenY - screenY;
    for (size_t i = 0; i < editSnapshot.rowIndices.size(); ++i)
    {
        const int p = editSnapshot.rowIndices[i];
        if (p >= 0 && p < (int)rows.size() && i < editSnapshot.startRows.size())
            rows[(size_t)p] = applyRegionDragDelta (editSnapshot.startRows[i], editSnapshot.column, delta);
    }
}

void RegionEditTable::mouseDrag (const juce::MouseEvent& e)
{
    if (!editSnapshot.isPending())
        return;
    commitDragEdit (e.getScreenY());
    refresh();
}

void RegionEditTable::mouseUp (const juce::MouseEvent&)
{
    if (!editSnapshot.isPending())
        return;
    const auto saved = selection;
    const auto positions = editSnapshot.rowIndices;
    editSnapshot = {};
    notifyRowsEdited (positions);
    // The callbacks may have replaced the rows; keep only what still names one.
    selection = RegionRowSelection::retainRowIds (saved, rows);
    refresh();
}

void RegionEditTable::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (isInHeader (e.y))
        return;
    const int row = getRowAtY (e.y);
    const auto column = getColumnAtX (e.x);
    if (row < 0 || row >= (int)rows.size() || !isEditableRegionColumn (column))
        return;

    const auto targets = isRowSelected (row) ? getSelectedRowIndices() : std::vector<int>{ row };
    for (int p : targets)
        rows[(size_t)p] = resetRegionColumn (rows[(size_t)p], column);
    notifyRowsEdited (targets);
    refresh();
}

bool RegionEditTable::keyPressed (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
    {
        if (rows.empty())
            return true;
        const int last = (int)rows.size() - 1;
        const int focused = selection.focus < 0 ? -1 : findRowById (rows, selection.focus);
        const bool up = code == juce::KeyPress::upKey;
        const int target = focused >= 0 ? std::clamp (focused + (up ? -1 : 1), 0, last) : (up ? last : 0);
        selectRow (target);
        scrollToSelectedRow();
        return true;
    }
    if ((code == 'A' || code == 'a') && key.getModifiers().isCommandDown())
    {
        selection = RegionRowSelection::selectAllRows (rows);
        if (selection.focus >= 0 && onRegionSelected)
            onRegionSelected (rows.front());
        refresh();
        return true;
    }
    return false;
}

RegionEditTable::ContextMenu RegionEditTable::buildContextMenu()
{
    ContextMenu built;
    built.rows = getSelectedRows();
    if (built.rows.empty())
        return built;

    built.menu.setLookAndFeel (&accentLookAndFeel);
    const bool plural = built.rows.size() > 1;
    const bool anyMissing =
        std::any_of (built.rows.begin(), built.rows.end(), [] (const auto& r) { return r.sampleMissing; });
    if (anyMissing)
    {
        built.menu.addItem (commands::locateSamples, commands::nameOf (commands::locateSamples));
        built.menu.addSeparator();
    }
    built.menu.addItem (commands::removeRegions, commands::nameOf (commands::removeRegions, plural));
    built.menu.addColouredItem (commands::removeRegionsAndDeleteSamples,
                                commands::nameOf (commands::removeRegionsAndDeleteSamples, plural), deleteColour,
                                true);
    return built;
}

std::vector<RegionEditState> RegionEditTable::getCommandRows() const
{
    return menuRows.has_value() ? *menuRows : getSelectedRows();
}

void RegionEditTable::showContextMenu()
{
    auto built = buildContextMenu();
    if (built.rows.empty())
        return;

    const auto mouse = juce::Desktop::getMousePosition();
    auto options = juce::PopupMenu::Options().withTargetComponent (this).withTargetScreenArea (
        juce::Rectangle<int> (mouse.x, mouse.y, 1, 1));
    juce::Component::SafePointer<RegionEditTable> safeThis (this);
    built.menu.showMenuAsync (options,
                              [safeThis, copied = std::move (built.rows)] (int result)
                              {
                                  if (auto* table = safeThis.getComponent())
                                      table->handleContextMenuResult (result, copied);
                              });
}

void RegionEditTable::handleContextMenuResult (int result, const std::vector<RegionEditState>& copiedRows)
{
    if (result == 0 || copiedRows.empty())
        return;
    for (const auto& copied : copiedRows)
    {
        const int position = findRowById (rows, copied.regionIndex);
        if (position < 0 || rows[(size_t)position].samplePath != copied.samplePath)
            return;
    }

    const juce::ScopedValueSetter<std::optional<std::vector<RegionEditState>>> scope (menuRows, copiedRows);
    commands::invoke (*this, result);
}

void RegionEditTable::paint (juce::Graphics& g)
{
    drawTableFrame (g, getLocalBounds(), getScale());
    const auto geo = getGeometry();
    const int P = geo.margin, Hh = geo.headerHeight, R = geo.rowHeight;
    const int Wc = geo.contentWidth, Hi = geo.innerHeight;
    if (Wc <= 0 || Hi <= 0)
        return;

    // The header ends at the content's edge; its last line falls just past it.
    g.setColour (palette::regionTable::headerLine);
    g.fillRect (P + list->getHeader().getTotalWidth(), P, 1, Hh);

    if (rows.empty())
    {
        g.setFont (bodyFont (getScale(), juce::Font::bold)); // the header's font, as it always was
        g.setColour (palette::regionTable::emptyText);
        g.drawText ("No regions in this context", P + 8, P + Hh + 8, std::max (0, Wc - 16),
                    std::max (0, std::max (0, Hi - 16) - Hh), juce::Justification::centred, true);
        return;
    }

    // The line under the last row lies below every row the list draws.
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (P, P + Hh, Wc, geo.visibleRowsHeight);
    g.setColour (palette::regionTable::rowLine);
    g.fillRect (P, P + Hh + R * (int)rows.size() - scrollOffset, Wc, 1);
}

void RegionEditTable::paintHeader (juce::Graphics& g)
{
    const auto geo = getGeometry();
    const int Hh = geo.headerHeight, T = geo.textInset;
    const int Wc = geo.contentWidth, Hi = geo.innerHeight;
    if (Wc <= 0 || Hi <= 0)
        return;

    const auto widths = regionColumnWidths (Wc);
    const auto& columns = regionTableColumns();

    g.setFont (bodyFont (getScale(), juce::Font::bold));
    g.setColour (palette::darkField);
    g.fillRect (0, 0, Wc, std::min (Hi, Hh));
    int x = 0;
    for (size_t i = 0; i < columns.size(); ++i)
    {
        const int w = widths[i];
        const bool sorted = columns[i] == sortColumn;
        int titleWidth = std::max (0, w - 2 * T);
        if (sorted)
        {
            g.setColour (palette::regionTable::sortedColumn);
            g.fillRect (x + 1, 0, std::max (0, w - 2), Hh);
            titleWidth -= std::min (titleWidth, geo.sortRoom);
        }
        const auto base = isTrimColumn (columns[i]) ? palette::trimColumn : textColour;
        g.setColour (base.withAlpha ((juce::uint8) (sorted ? 0xf5 : 0xd1)));
        g.drawText (regionColumnTitle (columns[i]), x + T, 0, titleWidth, Hh, juce::Justification::centred, true);
        if (sorted)
            drawSortIndicator (g, { x, 0, w, Hh }, sortColour, sortAscending, getScale());
        g.setColour (palette::regionTable::headerLine);
        g.fillRect (x + w, 0, 1, Hh);
        x += w;
    }
}

void RegionEditTable::paintRowBackground (juce::Graphics& g, int position, int, int height, bool)
{
    if (position < 0 || position >= (int)rows.size())
        return;
    const auto geo = getGeometry();
    const int R = geo.rowHeight, T = geo.textInset, Wc = geo.contentWidth;
    const auto widths = regionColumnWidths (Wc);
    const auto& columns = regionTableColumns();
    g.reduceClipRegion (0, 0, Wc, height);

    // The row above, when it shows, ends in a line on this row's top pixels.
    if (position > 0 && position * R > list->getViewport()->getViewPositionY())
    {
        g.setColour (palette::regionTable::rowLine);
        g.fillRect (0, 0, Wc, 1);
    }

    const auto& row = rows[(size_t)position];
    g.setFont (bodyFont (getScale(), juce::Font::plain));
    g.setColour (selection.contains (row.regionIndex) ? palette::regionTable::selectedRow
                                                      : (position % 2 == 1 ? palette::alternateRowBackground : palette::rowBackground));
    g.fillRect (0, 0, Wc, R);
    int x = 0;
    for (size_t i = 0; i < columns.size(); ++i)
    {
        const int w = widths[i];
        g.setColour (palette::regionTable::rowLine);
        g.fillRect (x + w, 0, 1, R);
        const bool isName = columns[i] == RegionEditColumn::Name;
        g.setColour (row.sampleMissing ? missingColour : textColour.withAlpha ((juce::uint8) (isName ? 0xe0 : 0xc2)));
        g.drawText (regionCellText (row, columns[i]), x + T, 0, std::max (0, w - 2 * T), R,
                    isName ? juce::Justification::centredLeft : juce::Justification::centred, true);
        x += w;
    }
}

void RegionEditTable::paintCell (juce::Graphics&, int, int, int, int, bool)
{
    // The row paints its cells: its lines cross the cell edges.
}
} // namespace orvella::ui
