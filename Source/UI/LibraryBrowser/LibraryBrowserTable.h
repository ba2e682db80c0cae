#pragma once

#include "Library/DesktopLauncher.h"
#include "Library/LibraryScan.h"
#include "UI/Common/RowReorderState.h"
#include "UI/LibraryBrowser/LibraryBankMenuDropdown.h"
#include "UI/LibraryBrowser/LibraryBrowserActions.h"
#include "UI/LibraryBrowser/LibraryBrowserRows.h"
#include "UI/LibraryBrowser/ProgramChangeSelection.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace orvella::ui
{
/** The Library tab's instrument table: rows from the background scan, filtered, sorted, selected,
    loaded and reordered. The model of a stock table list that draws and scrolls the rows and reads them to
    screen readers; the mouse, the keys, the scroll bar and a dragged reorder stay with this component.
    Everything on the message thread. */
class LibraryBrowserTable final : public juce::Component, private juce::TableListBoxModel, private juce::Timer
{
public:
    using Row = LibraryRow;
    using ScanState = library_scan::LibraryScanState;
    using ScanFunction = library_scan::ScanFunction;
    using Clock = std::function<double()>;

    /** The main view passes nothing: the built-in scan, the library's metadata files and the desktop. */
    explicit LibraryBrowserTable (ScanFunction scanFunction = {},
                                  desktop::ProgramLauncher& launcher = desktop::getSystemLauncher(),
                                  library_scan::MetadataLoader loadMetadata = {});
    ~LibraryBrowserTable() override;

    std::function<void (const LibrarySettings&)> onLibrarySettingsChanged;
    std::function<void()> onCategoriesChanged;
    std::function<void()> onScanStateChanged;
    std::function<void (const juce::File&)> onLoadFile;
    std::function<void (const juce::File&)> onEditAsText;
    std::function<void (const juce::File&)> onImportPicked;
    std::function<void()> onImportPickCancelled;
    std::function<void (const juce::File&)> onProgramChangeLearnStarted;
    std::function<void (const ProgramChangeAddress&)> onProgramChangeLearned;
    /** A learn the settings refused (the address stays with a factory instrument): the text to show. */
    std::function<void (const juce::String&)> onProgramChangeRefused;

    /** Milliseconds of the clock the settle animation runs on; tests step it by hand. */
    void setClock (Clock);
    /** A dropped reorder's rows are still gliding into their places. */
    bool isSettling() const;

    void refresh (bool reloadMetadata);
    void setLibrarySettings (const LibrarySettings&);
    const LibrarySettings& getLibrarySettings() const noexcept { return settings; }
    /** The scale of the nearest component that holds one (findUiScale); resized() follows it. */
    float getScale() const;
    void setCategoryFilter (const juce::String& name);
    void showUncategorised();
    bool isUncategorisedOnly() const noexcept { return filter.uncategorisedOnly; }
    juce::String getCategoryFilter() const { return filter.category; }
    void setSearchText (const juce::String&);
    juce::StringArray getCategoryNames() const;
    void setSingleClickLoad (bool);
    void setCloseOnSelect (bool);
    void toggleSingleClickLoad() { setSingleClickLoad (!settings.singleClickLoad); }
    void toggleCloseOnSelect() { setCloseOnSelect (!settings.closeOnSelect); }
    bool isScanning() const noexcept { return scanner.isScanning(); }
    void refreshIfNeeded();
    bool hasUsableLibraryLocation() const;

    /** Import-pick mode: type 1 accepts only "Tone" rows, 2 only "Drums" rows, others any. */
    void setImportPick (bool active, const juce::String& prompt, int type);
    bool isImportPickActive() const noexcept { return importPickActive; }
    bool canPickRow (const Row&) const;
    juce::Colour getAccentColour() const;
    juce::Rectangle<int> getImportCancelButtonBounds() const;

    bool selectFile (const juce::File&);
    std::optional<juce::File> selectAdjacent (const juce::File& current, int direction);
    void ensureRowsLoaded();

    void handleProgramChange (const ProgramChangeAddress&);
    void cancelLearnProgramChange();
    /** "Learn PC": the next valid program change is stored for the file. */
    void learnProgramChange (const juce::File&);
    /** "Forget PC": the file's address is removed (never a factory file's). */
    void forgetProgramChange (const juce::File&);
    const juce::String& getPendingLearnFile() const noexcept { return pendingLearnFile; }

    /** Opens the category menu for the selection (when the row is selected) or the row, over the window. */
    void showBankMenu (juce::Point<int> position, int row);
    LibraryBankMenuDropdown* getBankMenu() const noexcept { return bankMenu.get(); }
    void promptNewBank (juce::StringArray files, juce::Component* parent, juce::Rectangle<int> anchorArea);

    // Category menu actions (the menu passes the files it was built for).
    void addToCategory (const juce::StringArray& files, const juce::String& name);
    void toggleStartup (const juce::File&);
    bool showLocation (const juce::File&);
    bool editAsText (const juce::File&);
    void moveToPosition (int position, const juce::StringArray& files);
    void commitVisibleOrder();

    const std::vector<Row>& getAllRows() const noexcept { return allRows; }
    const std::vector<Row>& getVisibleRows() const noexcept { return visibleRows; }
    juce::StringArray getSelectedPaths() const;
    LibrarySortState getSortState() const noexcept { return sort; }
    void sortByColumn (int columnId);
    juce::String getEmptyText() const;
    bool isProgressBarShown() const { return progressBar.isVisible(); }

    /** Takes a finished scan over at once (the timer does this every 33 ms). */
    bool takeScanResults();

    juce::Rectangle<int> getRowBounds (int row) const;
    juce::Rectangle<int> getContentBounds() const;
    /** The right-hand track while the rows do not fit, else empty; the columns share the rest. */
    juce::Rectangle<int> getScrollbarTrackBounds() const;
    juce::Rectangle<int> getScrollbarThumbBounds() const;
    int getColumnsWidth() const;
    int getScrollOffset() const noexcept { return scrollOffset; }
    int getRowAt (int y) const;
    /** The stock list inside: it takes no mouse and no focus, this table hands them on. */
    juce::TableListBox& getList() const noexcept { return *list; }

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void modifierKeysChanged (const juce::ModifierKeys&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    class RowList;
    class Header;
    class Cell;

    // The stock list's model.
    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics&, int row, int columnId, int width, int height, bool selected) override;
    juce::Component* refreshComponentForCell (int row, int columnId, bool selected, juce::Component*) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void returnKeyPressed (int lastRowSelected) override;
    void listWasScrolled() override;

    void layoutList();
    void updateList();
    void paintHeader (juce::Graphics&);
    void paintLastRowLine (juce::Graphics&);
    void paintRowFill (juce::Graphics&, int index, juce::Rectangle<int> bounds);
    void paintRowLines (juce::Graphics&, juce::Rectangle<int> bounds);
    void paintCellText (juce::Graphics&, int index, LibraryColumnId, juce::Rectangle<int> cell);
    juce::Rectangle<int> getRowsArea() const;

    void timerCallback() override;
    void updateTimer();
    void applyFilters();
    void clampScroll();
    void updateProgressBar();
    void selectRow (int index);
    void selectByClick (int index, const juce::ModifierKeys&);
    void loadRow (int index);
    bool isRowSelected (int index) const;
    int headerHeight() const;
    int rowHeight() const;
    int columnAt (int x) const;
    void settingsChanged();
    void setOption (bool& option, bool on);
    void endReorderDrag();
    void updateMouseCursor();
    double now() const;
    void paintRow (juce::Graphics&, int index, juce::Rectangle<int> bounds);
    bool isDraggedAway (int index) const { return reorder.active && reorder.isDragged (index); }
    void closeBankMenuLater();
    void scrollToThumbPosition (int y);
    bool bannerShown() const { return importPickActive && importPrompt.isNotEmpty(); }
    juce::Rectangle<int> getBannerBounds() const;

    library_scan::LibraryScanner scanner;
    desktop::ProgramLauncher& launcher;
    LibrarySettings settings;
    std::vector<Row> allRows, visibleRows;
    juce::String errorText;
    double progress = -1.0;
    juce::ProgressBar progressBar{ progress };
    LibraryRowFilter filter;
    LibrarySortState sort;
    juce::StringArray selectedPaths;
    juce::String pendingLearnFile;
    RowReorderState reorder;
    Clock clock;
    std::unique_ptr<LibraryBankMenuDropdown> bankMenu;
    int scrollOffset = 0;
    bool scrollbarDragging = false, scrollbarHover = false;
    int scrollbarGrabOffset = 0;
    bool libraryLoaded = false;
    bool importPickActive = false;
    int importPickType = 0;
    juce::String importPrompt;
    bool updatingList = false; // the list's own notifications are this table's changes
    std::unique_ptr<juce::TableListBox> list;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LibraryBrowserTable)
};
} // namespace orvella::ui
