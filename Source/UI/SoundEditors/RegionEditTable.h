#pragma once

#include "Model/RegionEditState.h"
#include "UI/Common/AccentComboBoxLookAndFeel.h"
#include "UI/SoundEditors/RegionRowSelection.h"
#include "UI/SoundEditors/RegionTableRules.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <vector>

namespace orvella::ui
{
/** The region page: one row per region of the selection, sortable, scrollable, edited by vertical drags and
    double-clicks. It changes only its own copy of the rows and reports every change through its callbacks;
    the owner applies them and passes fresh rows back through setRows.
    A stock table list draws and scrolls the rows and tells screen readers the rows, cells and selection; the
    clicks, drags and keys stay with this component, which keeps the one selection and mirrors it into the list. */
class RegionEditTable : public juce::Component, private juce::TableListBoxModel
{
public:
    std::function<void (const RegionEditState&)> onRegionSelected;
    std::function<void (const std::vector<RegionEditState>&)> onRegionsEdited;
    std::function<void (const RegionEditState&)> onRegionEdited;

    /** The drag edit in progress; pending while rowIndices is not empty and column is not None. */
    struct EditSnapshot
    {
        std::vector<int> rowIndices;
        RegionEditColumn column = RegionEditColumn::None;
        int startScreenY = 0;
        std::vector<RegionEditState> startRows;

        bool isPending() const { return !rowIndices.empty() && column != RegionEditColumn::None; }
    };

    /** A context menu as it would open: the items (their ids are the commands they invoke) and the rows it
        acts on. */
    struct ContextMenu
    {
        juce::PopupMenu menu;
        std::vector<RegionEditState> rows;
    };

    RegionEditTable();
    ~RegionEditTable() override;

    void setRows (std::vector<RegionEditState> newRows);
    const std::vector<RegionEditState>& getRows() const { return rows; }
    /** The scale of the nearest component that holds one (findUiScale). */
    float getScale() const;
    void selectRegionById (int regionId);
    /** The regions of the ids left the instrument: they leave the selection and the ids above them move down. */
    void regionsRemoved (const std::vector<int>& regionIds);

    void selectRow (int position);
    void clickRow (int position, juce::ModifierKeys modifiers);
    bool isRowSelected (int position) const;
    std::vector<int> getSelectedRowIndices() const;
    std::vector<RegionEditState> getSelectedRows() const;
    const RegionRowSelection& getSelection() const { return selection; }
    void notifyRowsEdited (const std::vector<int>& positions);
    void pruneSelection();

    void sortByColumn (RegionEditColumn);
    RegionEditColumn getSortColumn() const { return sortColumn; }
    bool isSortAscending() const { return sortAscending; }
    int getScrollOffset() const { return scrollOffset; }
    const juce::ScrollBar& getScrollBar() const;
    /** The stock list that draws the rows and reads them to screen readers. */
    juce::TableListBox& getList() const;
    void scrollToSelectedRow();

    RegionTableGeometry getGeometry() const;
    juce::Rectangle<int> getContentBounds() const;
    RegionEditColumn getColumnAtX (int x) const;
    bool isInHeader (int y) const;
    int getRowAtY (int y) const;

    /** The menu for the current selection; no rows when nothing is selected. */
    ContextMenu buildContextMenu();
    /** Invokes the chosen command for the rows copied when the menu opened. Dropped when any copied row no
        longer names a row with the same sample: the rows were replaced while the menu was open, and removing or
        deleting by the old ids would hit other regions' samples. */
    void handleContextMenuResult (int result, const std::vector<RegionEditState>& copiedRows);
    /** The rows a region command acts on: the menu's while its item runs, else the selected rows. */
    std::vector<RegionEditState> getCommandRows() const;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    class Header;
    class List;

    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics&, int row, int columnId, int width, int height, bool selected) override;
    juce::Component* refreshComponentForCell (int row, int columnId, bool selected, juce::Component*) override;
    void listWasScrolled() override;
    juce::String describeRow (int row) const;
    void paintHeader (juce::Graphics&);

    void updateScrollBar();
    /** After a change of rows or selection: the list shows the selection and the fresh rows. */
    void refresh();
    void mirrorSelection();
    void showContextMenu();
    void commitDragEdit (int screenY);
    void raiseSelected();
    std::vector<RegionEditState> rowsAt (const std::vector<int>& positions) const;

    std::vector<RegionEditState> rows;
    int scrollOffset = 0;
    bool updatingScrollBar = false;
    AccentComboBoxLookAndFeel accentLookAndFeel;
    std::unique_ptr<List> list;
    RegionRowSelection selection;
    EditSnapshot editSnapshot;
    RegionEditColumn sortColumn = RegionEditColumn::None;
    bool sortAscending = true;
    std::optional<std::vector<RegionEditState>> menuRows;
};
} // namespace orvella::ui
