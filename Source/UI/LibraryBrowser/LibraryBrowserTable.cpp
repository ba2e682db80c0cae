#include "UI/LibraryBrowser/LibraryBrowserTable.h"
#include "UI/LibraryBrowser/LibraryBrowserTableList.h"
#include "UI/Common/UiScale.h"
#include "UI/Common/Fonts.h"

#include "Document/SfzInstrumentCounts.h"
#include "Library/LibraryFileAccess.h"
#include "UI/Common/ControlAccessibility.h"
#include "UI/Common/EmbeddedFonts.h"
#include "UI/Common/RowReorderState.h"
#include "UI/Common/Palette.h"
#include "UI/Common/SharedPainters.h"
#include "UI/Common/UiRounding.h"
#include "UI/Common/ValueEditDialog.h"

namespace orvella::ui
{
namespace
{
library_scan::InstrumentCounts countContents (const juce::File& file, const library_scan::CancelCheck& isCancelled)
{
    return sfz::countInstrumentFile (file, isCancelled);
}
} // namespace

LibraryBrowserTable::LibraryBrowserTable (ScanFunction scanFunction, desktop::ProgramLauncher& launcherIn,
                                          library_scan::MetadataLoader loadMetadata)
    : scanner (std::move (scanFunction), countContents, std::move (loadMetadata))
    , launcher (launcherIn)
{
    setVisible (false);
    setWantsKeyboardFocus (true);
    setTitle ("Library Table");
    progressBar.setTextToDisplay (juce::String (juce::CharPointer_UTF8 ("Reading library\xe2\x80\xa6")));
    progressBar.setColour (juce::ProgressBar::foregroundColourId, library_table::accent);

    list = std::make_unique<RowList> (*this);
    list->setHeader (std::make_unique<Header> (*this));
    list->getHeader().setTitle ("Instrument Columns");
    progressBar.setTitle ("Library Scan");
    auto& header = list->getHeader();
    header.setPopupMenuActive (false);
    header.toBack(); // drawn before the rows, as a row's edge may share a pixel with it at a fractional scale

    for (const auto column : getDisplayedColumns())
        header.addColumn (getColumnTitle (column), (int)column, 100, 1, -1, juce::TableHeaderComponent::visible);

    // This table handles the mouse, the keys and the scroll bar; the list draws, scrolls and reads.
    list->setInterceptsMouseClicks (false, false);
    list->setWantsKeyboardFocus (false);
    list->setMultipleSelectionEnabled (true);
    list->setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    list->getViewport()->setScrollBarsShown (false, false);
    addAndMakeVisible (*list);
    addChildComponent (progressBar);
    layoutList();
}

LibraryBrowserTable::~LibraryBrowserTable()
{
    stopTimer();
    bankMenu.reset();
    list.reset(); // before the rows it reads
}

void LibraryBrowserTable::refresh (bool reloadMetadata)
{
    endReorderDrag();
    reorder.offsets.clear();
    libraryLoaded = false;
    errorText.clear();
    scanner.refresh (settings, reloadMetadata);
    updateProgressBar();
    updateTimer();

    if (onScanStateChanged)
        onScanStateChanged();

    repaint();
}

void LibraryBrowserTable::setLibrarySettings (const LibrarySettings& newSettings)
{
    settings = newSettings;
    allRows.clear();
    visibleRows.clear();
    libraryLoaded = false;
    layoutList();
    updateList();
    refresh (true);
}

float LibraryBrowserTable::getScale() const
{
    return findUiScale (*this);
}

void LibraryBrowserTable::setCategoryFilter (const juce::String& name)
{
    if (!filter.uncategorisedOnly && name == filter.category)
        return;

    filter.uncategorisedOnly = false;
    filter.category = name;
    scrollOffset = 0;
    applyFilters();
}

void LibraryBrowserTable::showUncategorised()
{
    if (filter.uncategorisedOnly)
        return;

    filter.uncategorisedOnly = true;
    filter.category.clear();
    scrollOffset = 0;
    applyFilters();
}

void LibraryBrowserTable::setSearchText (const juce::String& text)
{
    const auto trimmed = text.trim();

    if (trimmed == filter.searchText)
        return;

    filter.searchText = trimmed;
    scrollOffset = 0;
    applyFilters();
}

juce::StringArray LibraryBrowserTable::getCategoryNames() const
{
    return collectCategoryNames (allRows, settings);
}

void LibraryBrowserTable::setOption (bool& option, bool on)
{
    if (option == on)
        return;

    option = on;
    settingsChanged();
    repaint();
}

void LibraryBrowserTable::setSingleClickLoad (bool on)
{
    setOption (settings.singleClickLoad, on);
}

void LibraryBrowserTable::setCloseOnSelect (bool on)
{
    setOption (settings.closeOnSelect, on);
}

void LibraryBrowserTable::refreshIfNeeded()
{
    if (!libraryLoaded && !isScanning())
        refresh (false);
}

bool LibraryBrowserTable::hasUsableLibraryLocation() const
{
    return settings.path.isDirectory() ||
           (settings.path.existsAsFile() && settings.path.hasFileExtension (".sfzlib")) ||
           settings.factoryPath.isDirectory();
}

void LibraryBrowserTable::settingsChanged()
{
    if (onLibrarySettingsChanged)
        onLibrarySettingsChanged (settings);
}

bool LibraryBrowserTable::takeScanResults()
{
    // New rows under a gliding drop would jump: they wait until the rows have settled.
    if (reorder.isPrepared() || reorder.active || isSettling())
        return false;

    if (!scanner.takeResults (settings, allRows, errorText))
        return false;

    libraryLoaded = errorText.isEmpty();

    if (!filter.uncategorisedOnly && filter.category.isNotEmpty() &&
        !getCategoryNames().contains (filter.category, true))
        filter.category.clear();

    applyFilters();

    if (onCategoriesChanged)
        onCategoriesChanged();

    if (onScanStateChanged)
        onScanStateChanged();

    return true;
}

void LibraryBrowserTable::applyFilters()
{
    endReorderDrag();
    reorder.offsets.clear();
    visibleRows = filterAndSortRows (allRows, filter, sort);

    for (int i = selectedPaths.size(); --i >= 0;)
        if (std::none_of (visibleRows.begin(), visibleRows.end(),
                          [&] (const Row& row) { return row.path == selectedPaths[i]; }))
            selectedPaths.remove (i);

    if (selectedPaths.size() == 1)
        selectFile (juce::File (selectedPaths[0]));

    clampScroll();
    updateProgressBar();
    updateTimer();
    repaint();
}

juce::Rectangle<int> LibraryBrowserTable::getContentBounds() const
{
    auto content = getLocalBounds().reduced (scaledLength (10.0f, getScale()));

    if (bannerShown())
        content.removeFromTop (std::min (content.getHeight(), scaledLength (37.0f, getScale())));

    return content;
}

juce::Rectangle<int> LibraryBrowserTable::getScrollbarTrackBounds() const
{
    const auto content = getContentBounds();
    const auto rowsHeight = content.getHeight() - headerHeight();

    if (rowsHeight <= 0 || rowsHeight >= rowHeight() * (int)visibleRows.size())
        return {};

    const auto width = std::min (content.getWidth(), std::max (10, scaledLength (12.0f, getScale())));
    return { content.getRight() - width, content.getY() + headerHeight(), width, rowsHeight };
}

juce::Rectangle<int> LibraryBrowserTable::getScrollbarThumbBounds() const
{
    const auto track = getScrollbarTrackBounds();

    if (track.isEmpty())
        return {};

    const auto t = track.getHeight();
    const auto total = rowHeight() * (int)visibleRows.size();
    const auto length = juce::roundToInt ((double)t * t / total);
    const auto minimum = std::min (std::max (18, scaledLength (24.0f, getScale())), t);
    const auto thumb = length < minimum ? minimum : std::min (t, length);
    const auto top =
        track.getY() + juce::roundToInt ((double)std::max (0, t - thumb) * scrollOffset / std::max (1, total - t));
    return { track.getX(), top, track.getWidth(), thumb };
}

int LibraryBrowserTable::getColumnsWidth() const
{
    return getContentBounds().getWidth() - getScrollbarTrackBounds().getWidth();
}

void LibraryBrowserTable::scrollToThumbPosition (int y)
{
    const auto track = getScrollbarTrackBounds();
    const auto thumb = getScrollbarThumbBounds();
    const auto range = std::max (1, track.getHeight() - thumb.getHeight());
    const auto maximum = std::max (0, rowHeight() * (int)visibleRows.size() - track.getHeight());
    scrollOffset = juce::roundToInt ((double)maximum *
                                     (juce::jlimit (track.getY(), track.getY() + range, y) - track.getY()) / range);
    clampScroll();
}

juce::Rectangle<int> LibraryBrowserTable::getBannerBounds() const
{
    const auto m = scaledLength (10.0f, getScale());
    return { m, m, std::max (0, getWidth() - 2 * m),
             std::min (std::max (0, getHeight() - 2 * m), scaledLength (31.0f, getScale())) };
}

juce::Rectangle<int> LibraryBrowserTable::getImportCancelButtonBounds() const
{
    const auto banner = getBannerBounds();
    const auto c = std::min (banner.getWidth(), scaledLength (82.0f, getScale()));
    const auto t = scaledLength (3.0f, getScale());
    return { banner.getRight() - c + t, banner.getY() + t, std::max (0, c - 2 * t),
             std::max (0, banner.getHeight() - 2 * t) };
}

void LibraryBrowserTable::setImportPick (bool active, const juce::String& prompt, int type)
{
    importPickActive = active;
    importPickType = active ? type : 0;
    importPrompt = active ? prompt.trim() : juce::String();
    clampScroll();
    updateProgressBar();
    repaint();
}

bool LibraryBrowserTable::canPickRow (const Row& row) const
{
    if (importPickType == 1)
        return row.type == "Tone";

    if (importPickType == 2)
        return row.type == "Drums";

    return true;
}

juce::Colour LibraryBrowserTable::getAccentColour() const
{
    return importPickActive ? palette::plum : library_table::accent;
}

int LibraryBrowserTable::headerHeight() const
{
    return scaledLength (30.0f, getScale());
}

int LibraryBrowserTable::rowHeight() const
{
    return std::max (1, scaledLength (26.0f, getScale()));
}

juce::Rectangle<int> LibraryBrowserTable::getRowBounds (int row) const
{
    const auto content = getContentBounds();
    return { content.getX(), content.getY() + headerHeight() + row * rowHeight() - scrollOffset, getColumnsWidth(),
             rowHeight() };
}

int LibraryBrowserTable::getRowAt (int y) const
{
    const auto content = getContentBounds();
    const auto rowsTop = content.getY() + headerHeight();

    if (y < rowsTop || y >= content.getBottom())
        return -1;

    const auto row = (y + scrollOffset - rowsTop) / rowHeight();
    return row < (int)visibleRows.size() ? row : -1;
}

int LibraryBrowserTable::columnAt (int x) const
{
    const auto content = getContentBounds();
    const auto widths = computeColumnWidths (getColumnsWidth());
    auto left = content.getX();

    if (x < left || x >= content.getX() + getColumnsWidth())
        return 0;

    for (size_t i = 0; i < widths.size(); ++i)
    {
        if (x < left + widths[i])
            return (int)getDisplayedColumns()[i];

        left += widths[i];
    }

    return 0;
}

void LibraryBrowserTable::clampScroll()
{
    layoutList();
    const auto visibleHeight = std::max (0, getContentBounds().getHeight() - headerHeight());
    const auto maximum = std::max (0, rowHeight() * (int)visibleRows.size() - visibleHeight);
    scrollOffset = juce::jlimit (0, maximum, scrollOffset);

    if (reorder.isPrepared())
    {
        std::vector<juce::Rectangle<int>> bounds;

        for (int i = 0; i < (int)visibleRows.size(); ++i)
            bounds.push_back (getRowBounds (i));

        reorder.setRows (bounds);
    }

    updateList();
}

juce::Rectangle<int> LibraryBrowserTable::getRowsArea() const
{
    const auto content = getContentBounds();
    const auto top = content.getY() + std::min (headerHeight(), content.getHeight());
    return { content.getX(), top, getColumnsWidth(), std::max (0, content.getBottom() - top) };
}

void LibraryBrowserTable::updateProgressBar()
{
    const auto content = getContentBounds();
    const auto width = std::max (1, std::min (scaledLength (300.0f, getScale()), content.getWidth() - 24));
    const auto height = scaledLength (24.0f, getScale());
    progressBar.setBounds (content.getX() + (content.getWidth() - width) / 2,
                           content.getY() + (content.getHeight() - height) / 2, width, height);
    progressBar.setVisible (isScanning() && visibleRows.empty());
}

void LibraryBrowserTable::resized()
{
    clampScroll();
    updateProgressBar();
}

juce::String LibraryBrowserTable::getEmptyText() const
{
    if (!visibleRows.empty())
        return {};

    return getEmptyTableText (isScanning(), errorText, library::isLibraryLocation (settings.path), filter);
}

bool LibraryBrowserTable::isRowSelected (int index) const
{
    return index >= 0 && index < (int)visibleRows.size() && selectedPaths.contains (visibleRows[(size_t)index].path);
}

juce::StringArray LibraryBrowserTable::getSelectedPaths() const
{
    juce::StringArray paths;

    for (const auto& row : visibleRows)
        if (selectedPaths.contains (row.path))
            paths.add (row.path);

    return paths;
}

void LibraryBrowserTable::selectRow (int index)
{
    if (index < 0 || index >= (int)visibleRows.size())
        return;

    selectedPaths = juce::StringArray (visibleRows[(size_t)index].path);
    const auto visible = getContentBounds().getHeight() - headerHeight();

    if (visible > 0)
    {
        const auto top = index * rowHeight();

        if (top < scrollOffset)
            scrollOffset = top;
        else if (scrollOffset + visible < top + rowHeight())
            scrollOffset = top + rowHeight() - visible;
    }

    clampScroll();
    repaint();
}

void LibraryBrowserTable::selectByClick (int index, const juce::ModifierKeys& mods)
{
    const auto& path = visibleRows[(size_t)index].path;

    if (mods.isShiftDown() && !selectedPaths.isEmpty())
    {
        int anchor = index;

        for (int i = 0; i < (int)visibleRows.size(); ++i)
            if (isRowSelected (i))
            {
                anchor = i;
                break;
            }

        selectedPaths.clear();

        for (int i = std::min (anchor, index); i <= std::max (anchor, index); ++i)
            selectedPaths.add (visibleRows[(size_t)i].path);
    }
    else if (mods.isCommandDown())
    {
        if (selectedPaths.contains (path))
            selectedPaths.removeString (path);
        else
            selectedPaths.add (path);
    }
    else
        selectedPaths = juce::StringArray (path);

    updateList();
    repaint();
}

void LibraryBrowserTable::loadRow (int index)
{
    if (onLoadFile && index >= 0 && index < (int)visibleRows.size())
        onLoadFile (juce::File (visibleRows[(size_t)index].path));
}

void LibraryBrowserTable::sortByColumn (int columnId)
{
    if (!sort.click (columnId))
        return;

    // The settle offsets belong to the old order: the sorted rows stand in their places at once, as after a
    // refresh.
    endReorderDrag();
    reorder.offsets.clear();
    updateTimer();
    sortRows (visibleRows, sort.column, sort.ascending);
    clampScroll();
    repaint();
}

void LibraryBrowserTable::mouseDown (const juce::MouseEvent& event)
{
    if (isShowing())
        grabKeyboardFocus();

    endReorderDrag();

    if (!event.mods.isPopupMenu())
        bankMenu.reset();

    const auto content = getContentBounds();
    const auto position = event.getPosition();

    if (const auto track = getScrollbarTrackBounds(); !track.isEmpty() && track.contains (position))
    {
        scrollbarDragging = true;
        const auto thumb = getScrollbarThumbBounds();

        if (thumb.contains (position))
            scrollbarGrabOffset = position.y - thumb.getY();
        else
        {
            scrollbarGrabOffset = thumb.getHeight() / 2;
            scrollToThumbPosition (position.y - thumb.getHeight() / 2);
        }

        repaint();
        return;
    }

    if (bannerShown() && getBannerBounds().contains (position))
    {
        if (getImportCancelButtonBounds().contains (position) && onImportPickCancelled)
            onImportPickCancelled();

        return;
    }

    if (position.y >= content.getY() && position.y < content.getY() + headerHeight())
    {
        sortByColumn (columnAt (position.x));
        return;
    }

    const auto row = getRowAt (position.y);

    if (row < 0)
        return;

    if (importPickActive)
    {
        if (!canPickRow (visibleRows[(size_t)row]))
            return;

        if (onImportPicked)
        {
            selectRow (row);
            onImportPicked (juce::File (visibleRows[(size_t)row].path));
            return;
        }
    }

    const auto mods = event.mods;

    if (mods.isPopupMenu())
    {
        showBankMenu (position, row);
        return;
    }

    if (mods.isCommandDown() && !mods.isShiftDown())
    {
        std::vector<int> selection;
        bool factory = settings.containsFile (juce::File (visibleRows[(size_t)row].path));

        for (int i = 0; i < (int)visibleRows.size(); ++i)
            if (isRowSelected (i))
            {
                selection.push_back (i);
                factory = factory || settings.containsFile (juce::File (visibleRows[(size_t)i].path));
            }

        if (factory)
            return;

        std::vector<juce::Rectangle<int>> bounds;

        for (int i = 0; i < (int)visibleRows.size(); ++i)
            bounds.push_back (getRowBounds (i));

        reorder.beginDrag (bounds, row, selection, (float)position.y, mods, getScale());
        updateMouseCursor();
        repaint();
        return;
    }

    selectByClick (row, mods);

    if (decideLoad (LibraryGesture::press, settings.singleClickLoad, mods.isShiftDown(), mods.isCommandDown()).load)
        loadRow (row);
}

void LibraryBrowserTable::mouseDoubleClick (const juce::MouseEvent& event)
{
    if (getScrollbarTrackBounds().contains (event.getPosition()))
        return;

    const auto row = getRowAt (event.getPosition().y);

    if (row >= 0 && importPickActive)
    {
        if (!canPickRow (visibleRows[(size_t)row]))
            return;

        if (onImportPicked)
        {
            selectRow (row);
            onImportPicked (juce::File (visibleRows[(size_t)row].path));
            return;
        }
    }

    if (row >= 0 && decideLoad (LibraryGesture::doubleClick, settings.singleClickLoad, event.mods.isShiftDown(),
                                event.mods.isCommandDown())
                        .load)
        loadRow (row);
}

void LibraryBrowserTable::mouseMove (const juce::MouseEvent& event)
{
    const auto hover = getScrollbarTrackBounds().contains (event.getPosition());

    if (hover != scrollbarHover)
    {
        scrollbarHover = hover;
        repaint();
    }

    updateMouseCursor();
}

void LibraryBrowserTable::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    scrollOffset -= juce::roundToInt (wheel.deltaY * 120.0f * getScale());
    clampScroll();
    repaint();
}

bool LibraryBrowserTable::keyPressed (const juce::KeyPress& key)
{
    if (visibleRows.empty())
        return false;

    const auto current = getCurrentRow (visibleRows, selectedPaths);

    if (key == juce::KeyPress::returnKey)
    {
        loadRow (current);
        return true;
    }

    int target = -1;

    if (key == juce::KeyPress::upKey)
        target = std::max (0, current - 1);
    else if (key == juce::KeyPress::downKey)
        target = std::min (current + 1, (int)visibleRows.size() - 1);
    else
        return false;

    // With nothing selected the current row is the first, so Down goes to the second.
    selectRow (target);

    if (decideLoad (LibraryGesture::arrowKey, settings.singleClickLoad, false, false).load)
        loadRow (target);

    return true;
}

bool LibraryBrowserTable::selectFile (const juce::File& file)
{
    const auto path = file.getFullPathName();

    if (path.isEmpty())
        return false;

    for (int i = 0; i < (int)visibleRows.size(); ++i)
        if (visibleRows[(size_t)i].path == path)
        {
            selectRow (i);
            return true;
        }

    if (canSelectUnlistedFile (settings, file))
    {
        selectedPaths = juce::StringArray (path);
        updateList();
        repaint();
        return true;
    }

    if (!selectedPaths.isEmpty())
    {
        selectedPaths.clear();
        updateList();
        repaint();
    }

    return false;
}

std::optional<juce::File> LibraryBrowserTable::selectAdjacent (const juce::File& current, int direction)
{
    if (direction == 0)
        return std::nullopt;

    ensureRowsLoaded();
    const auto target = findAdjacentRow (visibleRows, selectedPaths, current.getFullPathName(), direction);

    if (!target.has_value())
        return std::nullopt;

    selectRow (*target);
    return juce::File (visibleRows[(size_t)*target].path);
}

void LibraryBrowserTable::ensureRowsLoaded()
{
    if (!allRows.empty() || isScanning())
        return;

    allRows = library_scan::scanLibrary (settings, false, {});
    libraryLoaded = false;
    applyFilters();

    if (onCategoriesChanged)
        onCategoriesChanged();
}

void LibraryBrowserTable::handleProgramChange (const ProgramChangeAddress& address)
{
    const auto outcome = ui::handleProgramChange (settings, pendingLearnFile, address);

    switch (outcome.kind)
    {
        case ProgramChangeOutcome::Kind::ignored:
            break;
        case ProgramChangeOutcome::Kind::learned:
            settingsChanged();
            refresh (false);
            selectFile (outcome.file);

            if (outcome.assigned)
            {
                if (onProgramChangeLearned)
                    onProgramChangeLearned (address);
            }
            else if (onProgramChangeRefused)
                onProgramChangeRefused (describeLearnedProgramChange (address, false));
            break;
        case ProgramChangeOutcome::Kind::load:
            selectFile (outcome.file);

            if (onLoadFile)
                onLoadFile (outcome.file);
            break;
    }
}

void LibraryBrowserTable::cancelLearnProgramChange()
{
    pendingLearnFile.clear();
    repaint();
}

void LibraryBrowserTable::learnProgramChange (const juce::File& file)
{
    pendingLearnFile = library::libraryFileExists (file) ? file.getFullPathName() : juce::String();

    if (pendingLearnFile.isNotEmpty() && onProgramChangeLearnStarted)
        onProgramChangeLearnStarted (file);

    repaint();
}

void LibraryBrowserTable::forgetProgramChange (const juce::File& file)
{
    if (library_scan::pathsMatch (pendingLearnFile, file.getFullPathName()))
        pendingLearnFile.clear();

    removeProgramChange (settings, file);
    settingsChanged();
    refresh (false);
}

void LibraryBrowserTable::closeBankMenuLater()
{
    juce::MessageManager::callAsync (
        [safe = juce::Component::SafePointer<LibraryBrowserTable> (this)]
        {
            if (safe != nullptr)
                safe->bankMenu.reset();
        });
}

void LibraryBrowserTable::showBankMenu (juce::Point<int> position, int row)
{
    if (row < 0 || row >= (int)visibleRows.size())
        return;

    const auto files = isRowSelected (row) ? getSelectedPaths() : juce::StringArray (visibleRows[(size_t)row].path);
    auto model = buildCategoryMenu (files, settings, getCategoryNames());

    if (!model.has_value())
        return;

    bankMenu.reset();
    auto* top = getTopLevelComponent();
    const auto anchor = top->getLocalPoint (this, position);
    bankMenu = std::make_unique<LibraryBankMenuDropdown> (*model, anchor, getScale());
    auto& menu = *bankMenu;
    const juce::Component::SafePointer<LibraryBrowserTable> safe (this);
    const auto first = juce::File (files[0]);
    const bool hadProgramChange = model->hasProgramChange;

    // An action on the first file that then closes the menu, once the table still exists.
    const auto onFirstFile = [safe, first] (std::function<void (LibraryBrowserTable&, const juce::File&)> action)
    {
        return [safe, first, action]
        {
            if (safe != nullptr)
            {
                action (*safe, first);
                safe->closeBankMenuLater();
            }
        };
    };

    menu.onAddToCategory = [safe, files] (const juce::String& name)
    {
        if (safe != nullptr)
        {
            safe->addToCategory (files, name);
            safe->closeBankMenuLater();
        }
    };
    menu.onCreateNewCategory = [safe, files] (juce::Rectangle<int> area)
    {
        if (safe != nullptr)
        {
            safe->promptNewBank (files, safe->getTopLevelComponent(), area);
            safe->closeBankMenuLater();
        }
    };
    menu.onToggleStartup =
        onFirstFile ([] (LibraryBrowserTable& table, const juce::File& file) { table.toggleStartup (file); });
    menu.onShowLocation =
        onFirstFile ([] (LibraryBrowserTable& table, const juce::File& file) { table.showLocation (file); });
    menu.onOpenAsText =
        onFirstFile ([] (LibraryBrowserTable& table, const juce::File& file) { table.editAsText (file); });
    menu.onLearnOrForgetProgramChange = [safe, first, hadProgramChange]
    {
        if (safe == nullptr)
            return;

        if (hadProgramChange) // what the menu said when it opened
            safe->forgetProgramChange (first);
        else
            safe->learnProgramChange (first);

        safe->closeBankMenuLater();
    };
    menu.onDismiss = [safe]
    {
        if (safe != nullptr)
            safe->closeBankMenuLater();
    };
    menu.onMove = [safe, files] (int kind)
    {
        juce::MessageManager::callAsync (
            [safe, files, kind]
            {
                if (safe == nullptr)
                    return;

                safe->bankMenu.reset();
                const auto last = (int)safe->allRows.size() - files.size() + 1;

                if (kind == 0)
                    safe->moveToPosition (1, files);
                else if (kind == 2)
                    safe->moveToPosition (last, files);
                else
                    ValueEditDialog::showFor (
                        *safe, "First position (1-" + juce::String (last) + ")", "1",
                        [safe, files] (const juce::String& text)
                        {
                            if (safe != nullptr && text.isNotEmpty() && text.containsOnly ("0123456789"))
                                safe->moveToPosition (text.getIntValue(), files);
                        },
                        {}, {},
                        [safe, last] (const juce::String& text)
                        {
                            return safe != nullptr && text.isNotEmpty() && text.containsOnly ("0123456789") &&
                                   text.length() <= 9 && text.getIntValue() >= 1 && text.getIntValue() <= last;
                        });
            });
    };

    top->addAndMakeVisible (menu);
    menu.setBounds (top->getLocalBounds());
    menu.toFront (true);

    if (menu.isShowing())
        menu.grabKeyboardFocus();
}

void LibraryBrowserTable::promptNewBank (juce::StringArray files, juce::Component* parent,
                                         juce::Rectangle<int> anchorArea)
{
    const juce::Component::SafePointer<LibraryBrowserTable> safe (this);
    ValueEditDialog::showFor (parent != nullptr ? *parent : *this, "Create New Category", {},
                              [safe, files] (const juce::String& name)
                              {
                                  if (safe != nullptr)
                                      safe->addToCategory (files, name);
                              },
                              {}, anchorArea, {});
}

void LibraryBrowserTable::addToCategory (const juce::StringArray& files, const juce::String& name)
{
    assignCategory (settings, files, name);
    settingsChanged();
    refresh (false);
}

void LibraryBrowserTable::toggleStartup (const juce::File& file)
{
    toggleStartupPatch (settings, file);
    settingsChanged();
    repaint();
}

bool LibraryBrowserTable::showLocation (const juce::File& file)
{
    return desktop::showFileLocation (file, launcher);
}

bool LibraryBrowserTable::editAsText (const juce::File& file)
{
    if (onEditAsText)
    {
        onEditAsText (file);
        return true;
    }

    if (library::isFactoryLibraryPath (file))
    {
        juce::AlertWindow::showMessageBoxAsync (
            juce::MessageBoxIconType::InfoIcon, "Read-only Factory Instrument",
            "Load this instrument and use Save As to create your own SFZ file before editing it as text.");
        return false;
    }

    return file.existsAsFile() && desktop::openInTextEditor (file, launcher);
}

void LibraryBrowserTable::moveToPosition (int position, const juce::StringArray& files)
{
    if (!moveRowsToPosition (allRows, settings, position, files))
        return;

    sort = {};
    applyFilters();

    for (int i = 0; i < (int)visibleRows.size(); ++i)
        if (files.contains (visibleRows[(size_t)i].path))
        {
            scrollOffset = i * rowHeight();
            break;
        }

    clampScroll();
    settingsChanged();
    repaint();
}

} // namespace orvella::ui
