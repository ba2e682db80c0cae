#include <gtest/gtest.h>

#include "../../Library/LibraryTestFolder.h"
#include "../UiTestKit.h"
#include "UI/Common/UiScale.h"
#include "UI/LibraryBrowser/LibraryBrowserTable.h"

#include <condition_variable>
#include <mutex>

using namespace orvella::ui;
namespace uitest = orvella::uitest;

namespace
{
struct RecordingLauncher final : orvella::desktop::ProgramLauncher
{
    bool start (const juce::StringArray& commandLine) override
    {
        started.push_back (commandLine);
        return true;
    }

    std::optional<juce::String> run (const juce::StringArray& commandLine) override
    {
        ran.push_back (commandLine);
        return juce::String ("gedit.desktop");
    }

    std::vector<juce::StringArray> started, ran;
};

struct TableFixture
{
    TableFixture()
        : table ({}, launcher, [] (LibrarySettings given) { return given; }) // metadata as given
    {
        for (auto name : { "Banana", "apple", "Cherry" })
            folder.writeText ("User/" + juce::String (name) + ".sfz", "// Orvella: Tone\n<region> sample=x.wav\n");

        folder.writeText ("User/Kit.sfz", "// Orvella: Drums\n<region> sample=k.wav\n");
        folder.writeText ("Factory/Grand Piano.sfz", "<region> sample=p.wav\n");
        settings.path = folder.file ("User");
        settings.factoryPath = folder.file ("Factory");
        table.setBounds (0, 0, 900, 300);
        table.onLoadFile = [this] (const juce::File& file) { loaded.add (file.getFileNameWithoutExtension()); };
        table.onLibrarySettingsChanged = [this] (const LibrarySettings&) { ++settingsChanges; };
    }

    bool scan (const LibrarySettings& given)
    {
        table.setLibrarySettings (given);
        return uitest::pumpUntil ([this] { return !table.isScanning(); }, 5000);
    }

    int rowOf (const juce::String& name) const
    {
        const auto& rows = table.getVisibleRows();

        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].name == name)
                return (int)i;

        return -1;
    }

    juce::Point<float> centreOfRow (int row) const { return table.getRowBounds (row).getCentre().toFloat(); }

    orvella::test::LibraryTestFolder folder;
    RecordingLauncher launcher;
    LibrarySettings settings;
    LibraryBrowserTable table;
    juce::StringArray loaded;
    int settingsChanges = 0;
};

// A table whose settle runs on a clock the test steps, driven by Ctrl-drags.
struct GlideFixture : TableFixture
{
    GlideFixture()
    {
        table.setClock ([this] { return now; });
    }

    // The selected (accent-tinted) band at the left edge of the rows, or an empty rectangle.
    juce::Rectangle<int> band (const juce::Image& image) const
    {
        const auto x = table.getContentBounds().getX() + 3;
        const auto top = table.getRowBounds (0).getY();
        return uitest::boundsWhere (image.getClippedImage ({ x, top, 1, image.getHeight() - top }),
                                    [] (juce::Colour p) { return p.getGreen() > p.getRed() + 0x18; })
            .translated (x, top);
    }

    int bandTop (const juce::Image& image) const
    {
        const auto shown = band (image);
        return shown.isEmpty() ? -1 : shown.getY();
    }

    double now = 1000.0;
    uitest::MouseDriver mouse{ table };
    const juce::ModifierKeys ctrl{ juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier };
};
} // namespace

TEST (LibraryBrowserTable, ScansInTheBackgroundAndShowsTheEmptyTexts)
{
    TableFixture f;
    LibrarySettings nowhere;
    ASSERT_TRUE (f.scan (nowhere));
    EXPECT_EQ (f.table.getEmptyText(), "Set Library Path in Settings");

    ASSERT_TRUE (f.scan (f.settings));
    ASSERT_EQ (f.table.getVisibleRows().size(), 5u);
    EXPECT_EQ (f.table.getVisibleRows()[0].name, "apple");
    EXPECT_EQ (f.table.getVisibleRows()[1].name, "Banana");
    EXPECT_EQ (f.table.getVisibleRows()[(size_t)f.rowOf ("Kit")].type, "Drums");
    uitest::writeSnapshot (uitest::paintComponent (f.table), "LibraryBrowserTable-rows");

    f.table.setSearchText ("  zzz ");
    EXPECT_EQ (f.table.getEmptyText(), "No matching instruments");
    f.table.setSearchText ("pia");
    ASSERT_EQ (f.table.getVisibleRows().size(), 1u);
    EXPECT_EQ (f.table.getVisibleRows()[0].name, "Grand Piano");
    f.table.setSearchText ({});

    f.folder.file ("Empty").createDirectory();
    LibrarySettings empty;
    empty.path = f.folder.file ("Empty");
    ASSERT_TRUE (f.scan (empty));
    EXPECT_EQ (f.table.getEmptyText(), "No SFZ files in this folder");
    uitest::writeSnapshot (uitest::paintComponent (f.table), "LibraryBrowserTable-empty");
}

TEST (LibraryBrowserTable, WhileScanningWithoutRowsOnlyTheProgressBarShows)
{
    auto gate = std::make_shared<std::pair<std::mutex, std::condition_variable>>();
    auto open = std::make_shared<bool> (false);
    LibraryBrowserTable table (
        [gate, open] (const LibrarySettings&, const orvella::library_scan::CancelCheck&)
        {
            std::unique_lock lock (gate->first);
            gate->second.wait (lock, [&] { return *open; });
            return std::vector<LibraryRow> (2);
        });
    table.setBounds (0, 0, 600, 300);
    table.setLibrarySettings ({});

    EXPECT_TRUE (table.isScanning());
    EXPECT_TRUE (table.isProgressBarShown());
    EXPECT_EQ (table.getEmptyText(), "");
    uitest::writeSnapshot (uitest::paintComponent (table), "LibraryBrowserTable-scanning");

    {
        const std::lock_guard lock (gate->first);
        *open = true;
    }
    gate->second.notify_all();
    ASSERT_TRUE (uitest::pumpUntil ([&] { return !table.isScanning(); }, 5000));
    EXPECT_FALSE (table.isProgressBarShown());
    EXPECT_EQ (table.getVisibleRows().size(), 2u);
}

TEST (LibraryBrowserTable, KeysPressesAndDoubleClicksFollowTheLoadingRules)
{
    TableFixture f;
    ASSERT_TRUE (f.scan (f.settings));
    uitest::MouseDriver mouse (f.table);

    EXPECT_TRUE (f.table.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (f.loaded, juce::StringArray ("apple")); // nothing selected: the first row

    EXPECT_TRUE (f.table.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_EQ (f.table.getSelectedPaths(), juce::StringArray (f.table.getVisibleRows()[1].path));
    EXPECT_EQ (f.loaded.size(), 1) << "arrows load only with One click Load";

    mouse.press (f.centreOfRow (2));
    mouse.release();
    mouse.doubleClick (f.centreOfRow (2));
    EXPECT_EQ (f.loaded.joinIntoString (","), "apple,Cherry");

    f.table.toggleSingleClickLoad();
    EXPECT_EQ (f.settingsChanges, 1);
    mouse.press (f.centreOfRow (0), juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
    mouse.release();
    mouse.press (f.centreOfRow (3));
    mouse.release();
    EXPECT_EQ (f.loaded.joinIntoString (","), "apple,Cherry,Grand Piano");
    EXPECT_TRUE (f.table.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_EQ (f.loaded.getReference (f.loaded.size() - 1), "Cherry");
}

TEST (LibraryBrowserTable, HeaderClicksSortAndSelectionFollowsFiles)
{
    TableFixture f;
    ASSERT_TRUE (f.scan (f.settings));
    uitest::MouseDriver mouse (f.table);
    const auto header = f.table.getContentBounds().getY() + 5.0f;
    const auto widths = computeColumnWidths (f.table.getContentBounds().getWidth());
    const auto typeX = (float)(f.table.getContentBounds().getX() + widths[0] + widths[1] + widths[2] / 2);

    mouse.press ({ typeX, header });
    mouse.release();
    EXPECT_EQ (f.table.getSortState().column, LibraryColumnId::type);
    EXPECT_EQ (f.table.getVisibleRows()[0].name, "Grand Piano"); // empty type first
    EXPECT_EQ (f.table.getVisibleRows()[1].name, "Kit");
    mouse.press ({ typeX, header });
    mouse.release();
    EXPECT_FALSE (f.table.getSortState().ascending);
    EXPECT_EQ (f.table.getVisibleRows()[0].name, "apple"); // equal types keep their order
    uitest::writeSnapshot (uitest::paintComponent (f.table), "LibraryBrowserTable-sorted");

    EXPECT_TRUE (f.table.selectFile (f.folder.file ("User/Kit.sfz")));
    EXPECT_EQ (f.table.getSelectedPaths().size(), 1);
    EXPECT_FALSE (f.table.selectFile (f.folder.writeText ("Elsewhere/x.sfz", "<region>")));
    EXPECT_TRUE (f.table.getSelectedPaths().isEmpty());
    EXPECT_FALSE (f.table.selectFile (f.folder.writeText ("User/notes.txt", "x")));

    const auto last = f.table.getVisibleRows().back().path;
    EXPECT_TRUE (f.table.selectFile (juce::File (last)));
    EXPECT_FALSE (f.table.selectAdjacent (juce::File (last), 1).has_value()) << "no wrap-around";
}

TEST (LibraryBrowserTable, LearnedAndRefusedProgramChanges)
{
    TableFixture f;
    const auto factory = f.folder.file ("Factory/Grand Piano.sfz");
    f.settings.programChanges[factory.getFullPathName()] = { 0, 0, 5 };
    ASSERT_TRUE (f.scan (f.settings));

    juce::StringArray learned, refused, armed;
    f.table.onProgramChangeLearned = [&] (const ProgramChangeAddress& address)
    { learned.add (orvella::library_settings::formatProgramChangeAddress (address)); };
    f.table.onProgramChangeRefused = [&] (const juce::String& text) { refused.add (text); };
    f.table.onProgramChangeLearnStarted = [&] (const juce::File& file) { armed.add (file.getFileName()); };

    const auto apple = f.folder.file ("User/apple.sfz");
    f.table.learnProgramChange (apple);
    EXPECT_EQ (armed, juce::StringArray ("apple.sfz"));
    f.table.handleProgramChange ({ 0, 0, 5 }); // held by the factory piano
    EXPECT_TRUE (learned.isEmpty());
    EXPECT_EQ (refused.size(), 1);

    f.table.learnProgramChange (apple);
    f.table.handleProgramChange ({ 128, 0, 6 });
    EXPECT_EQ (f.table.getPendingLearnFile(), apple.getFullPathName()) << "an invalid event keeps the wait";
    f.table.handleProgramChange ({ 0, 0, 6 });
    EXPECT_EQ (learned, juce::StringArray ("000.000.006"));
    EXPECT_TRUE (f.loaded.isEmpty());

    ASSERT_TRUE (uitest::pumpUntil ([&] { return !f.table.isScanning(); }, 5000));
    EXPECT_EQ (getCellText (f.table.getVisibleRows()[(size_t)f.rowOf ("apple")], LibraryColumnId::programChange),
               "000.000.006");

    f.table.learnProgramChange (f.folder.file ("User/Banana.sfz"));
    f.table.cancelLearnProgramChange();
    f.table.handleProgramChange ({ 0, 0, 6 });
    EXPECT_EQ (f.loaded, juce::StringArray ("apple"));
}

// The category menu's file actions on a folder named like a command and an executable instrument:
// only the launcher tools run, with the path as one argument.
TEST (LibraryBrowserTable, EditAsTextAndShowLocationGoThroughTheLauncher)
{
    TableFixture f;
    const auto odd = f.folder.writeText ("User/a$(touch x)b/Run.sfz", "#!/bin/sh\ntouch pwned\n");
    odd.setExecutePermission (true);
    ASSERT_TRUE (f.scan (f.settings));

    EXPECT_TRUE (f.table.editAsText (odd));
    EXPECT_TRUE (f.table.showLocation (odd));
    ASSERT_EQ (f.launcher.started.size(), 2u);
    EXPECT_EQ (f.launcher.started[0], juce::StringArray ("gtk-launch", "gedit.desktop", odd.getFullPathName()));
    EXPECT_EQ (f.launcher.started[1][0], "gdbus");
    EXPECT_FALSE (f.folder.file ("User/x").exists());
    EXPECT_FALSE (f.folder.file ("pwned").exists());
}

TEST (LibraryBrowserTable, CtrlDragStoresTheNewOrderAndFactoryRowsNeverMove)
{
    TableFixture f;
    ASSERT_TRUE (f.scan (f.settings));
    uitest::MouseDriver mouse (f.table);
    const auto ctrl = juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier;
    const auto shift = juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier;

    // A Ctrl press on the factory row never starts a drag.
    const auto piano = f.rowOf ("Grand Piano");
    mouse.press (f.centreOfRow (piano), ctrl);
    mouse.dragTo (f.centreOfRow (0), ctrl);
    mouse.release();
    EXPECT_EQ (f.settingsChanges, 0);
    EXPECT_EQ (f.table.getVisibleRows()[(size_t)piano].name, "Grand Piano");

    // The right-click menu acts on the selection in display order.
    mouse.press (f.centreOfRow (2));
    mouse.release();
    mouse.press (f.centreOfRow (0), shift);
    mouse.release();
    mouse.rightClick (f.centreOfRow (2));
    ASSERT_NE (f.table.getBankMenu(), nullptr);
    const auto& menu = f.table.getBankMenu()->getModel();
    EXPECT_EQ (menu.files.size(), 3);
    EXPECT_EQ (menu.files[0], f.table.getVisibleRows()[0].path);
    EXPECT_TRUE (menu.editable);
    uitest::writeSnapshot (uitest::paintComponent (f.table), "LibraryBrowserTable-menu");
    mouse.press ({ 2.0f, 2.0f }); // outside the menu
    mouse.release();
    ASSERT_TRUE (uitest::pumpUntil ([&] { return f.table.getBankMenu() == nullptr; }));

    // Dropping the three rows where they were stores nothing; below the last row moves them.
    mouse.press (f.centreOfRow (1), ctrl);
    mouse.dragTo (f.centreOfRow (1).translated (0, 10), ctrl);
    mouse.release();
    EXPECT_EQ (f.settingsChanges, 0);

    mouse.press (f.centreOfRow (1), ctrl);
    mouse.dragTo (f.centreOfRow (4).translated (0, 12), ctrl);
    mouse.release();
    EXPECT_EQ (f.settingsChanges, 1);

    juce::StringArray shown;

    for (const auto& row : f.table.getVisibleRows())
        shown.add (juce::String (row.index) + row.name);

    EXPECT_EQ (shown.joinIntoString (","), "1Grand Piano,2Kit,3apple,4Banana,5Cherry");
    EXPECT_EQ (f.table.getLibrarySettings().order.joinIntoString (","),
               "/@factory/Grand Piano.sfz,/Kit.sfz,/apple.sfz,/Banana.sfz,/Cherry.sfz");
    EXPECT_EQ (f.table.getSortState().column, LibraryColumnId::index);
    uitest::writeSnapshot (uitest::paintComponent (f.table), "LibraryBrowserTable-reordered");
}

TEST (LibraryBrowserTable, ImportPickAcceptsOnlyRowsOfItsTypeAndCancelsFromTheBanner)
{
    TableFixture f;
    ASSERT_TRUE (f.scan (f.settings));
    uitest::MouseDriver mouse (f.table);
    juce::StringArray picked;
    int cancelled = 0;
    f.table.onImportPicked = [&] (const juce::File& file) { picked.add (file.getFileNameWithoutExtension()); };
    f.table.onImportPickCancelled = [&] { ++cancelled; };

    f.table.setImportPick (true, "  Select a drum instrument to import notes from ", 2);
    EXPECT_EQ (f.table.getAccentColour(), juce::Colour (0xff523760));
    uitest::writeSnapshot (uitest::paintComponent (f.table), "LibraryBrowserTable-importPick");

    for (const auto name : { "apple", "Grand Piano", "Kit" })
    {
        mouse.press (f.centreOfRow (f.rowOf (name)));
        mouse.release();
    }

    EXPECT_EQ (picked, juce::StringArray ("Kit"));
    EXPECT_TRUE (f.loaded.isEmpty());

    mouse.press ({ 40.0f, 20.0f }); // the banner outside "Cancel"
    mouse.release();
    EXPECT_EQ (cancelled, 0);
    mouse.press (f.table.getImportCancelButtonBounds().getCentre().toFloat());
    mouse.release();
    EXPECT_EQ (cancelled, 1);

    f.table.setImportPick (false, {}, 0);
    EXPECT_EQ (f.table.getAccentColour(), juce::Colour (0xff008e84));
    applyUiScale (f.table, 3.0f);
    EXPECT_EQ (f.table.getScale(), 2.0f);
    applyUiScale (f.table, 0.2f);
    EXPECT_EQ (f.table.getScale(), 0.5f);
}

TEST (LibraryBrowserTable, AScrollbarAppearsOnlyWhileTheRowsDoNotFit)
{
    TableFixture f;
    ASSERT_TRUE (f.scan (f.settings));
    const auto fitting = 20 + 30 + 26 * 5; // margins, header, five rows
    f.table.setSize (900, fitting);
    EXPECT_TRUE (f.table.getScrollbarTrackBounds().isEmpty());
    EXPECT_EQ (f.table.getColumnsWidth(), 880);

    f.table.setSize (900, fitting - 26);
    const auto track = f.table.getScrollbarTrackBounds();
    ASSERT_FALSE (track.isEmpty());
    EXPECT_EQ (track.getWidth(), 12);
    EXPECT_EQ (f.table.getColumnsWidth(), 868);

    // A press on the track below the thumb centres it there: the rows scroll to their end.
    uitest::MouseDriver mouse (f.table);
    mouse.press (track.getBottomLeft().translated (2, -1).toFloat());
    mouse.release();
    EXPECT_EQ (f.table.getScrollOffset(), 26);

    f.table.mouseWheelMove (uitest::makeMouseEvent (f.table, { 100.0f, 100.0f }, {}),
                            { 0.0f, 1.0f, false, false, false });
    EXPECT_EQ (f.table.getScrollOffset(), 0) << "never beyond the first row";
    uitest::writeSnapshot (uitest::paintComponent (f.table), "LibraryBrowserTable-scrollbar");
}

TEST (LibraryBrowserTable, DraggedRowsFollowThePointerAndGlideIntoPlaceAfterTheDrop)
{
    GlideFixture f;
    ASSERT_TRUE (f.scan (f.settings));
    const auto x = f.table.getContentBounds().getX() + 3;

    const auto apple = f.rowOf ("apple");
    ASSERT_GE (apple, 0);
    const auto slot = f.table.getRowBounds (apple);
    f.mouse.press (slot.getCentre().toFloat(), f.ctrl);
    EXPECT_EQ (f.table.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor)) << "armed, not moving";

    const auto pointer = slot.getCentre().toFloat().translated (0.0f, 3.5f * (float)slot.getHeight());
    f.mouse.dragTo (pointer, f.ctrl);
    EXPECT_EQ (f.table.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::DraggingHandCursor));
    f.table.modifierKeysChanged (juce::ModifierKeys (juce::ModifierKeys::ctrlModifier));
    EXPECT_EQ (f.table.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::DraggingHandCursor));

    const auto dragging = uitest::paintComponent (f.table);
    uitest::writeSnapshot (dragging, "LibraryBrowserTable-dragging");
    const auto lifted = slot.getY() + juce::roundToInt (pointer.y - slot.getCentreY());
    EXPECT_NEAR (f.bandTop (dragging), lifted, 1) << "the row rides with the pointer";
    const auto left = dragging.getPixelAt (x, slot.getCentreY());
    EXPECT_LT (left.getGreen(), left.getRed() + 0x18) << "its own slot shows no row of it";

    f.mouse.release();
    EXPECT_EQ (f.table.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
    EXPECT_TRUE (f.table.isSettling());
    const auto landed = f.table.getRowBounds (f.rowOf ("apple")).getY();
    ASSERT_NE (landed, slot.getY());

    // From under the pointer into its new slot over 180 ms, halfway at 90 ms.
    const auto dropped = f.bandTop (uitest::paintComponent (f.table));
    EXPECT_NEAR (dropped, lifted, 1);
    f.now += 90.0;
    EXPECT_NEAR (f.bandTop (uitest::paintComponent (f.table)), (dropped + landed) / 2, 2);
    f.now += 100.0;
    EXPECT_FALSE (f.table.isSettling());
    EXPECT_EQ (f.bandTop (uitest::paintComponent (f.table)), landed);
}

// The stock list draws, scrolls and reads the rows to a screen reader; presses, keys and the scroll bar still
// reach the table, and what the reader sees follows them.
TEST (LibraryBrowserTable, TheStockListReadsTheRowsAndLeavesTheMouseToTheTable)
{
    ORVELLA_REQUIRE_DESKTOP();
    TableFixture f;
    ASSERT_TRUE (f.scan (f.settings));
    uitest::DesktopWindow window (900, 300);
    window.content().addAndMakeVisible (f.table);
    ASSERT_TRUE (window.waitUntilFocused());

    auto& list = f.table.getList();
    EXPECT_FALSE (list.getWantsKeyboardFocus()) << "one Tab stop: the table";
    auto* reader = list.getAccessibilityHandler();
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->getRole(), juce::AccessibilityRole::table);
    auto* cells = reader->getTableInterface();
    ASSERT_NE (cells, nullptr);
    EXPECT_EQ (cells->getNumRows(), 5);
    ASSERT_EQ (cells->getNumColumns(), (int)getDisplayedColumns().size());
    ASSERT_NE (cells->getHeaderHandler(), nullptr);
    auto& header = list.getHeader();

    for (int i = 0; i < cells->getNumColumns(); ++i)
        EXPECT_EQ (header.getColumnName (header.getColumnIdOfIndex (i, true)),
                   getColumnTitle (getDisplayedColumns()[(size_t)i]));

    // The row a screen reader reads: its name, its selection and one cell per column with the cell's text.
    const auto expectRead = [&] (int row, bool selected)
    {
        auto* rowReader = cells->getRowHandler (row);
        ASSERT_NE (rowReader, nullptr) << row;
        EXPECT_EQ (rowReader->getRole(), juce::AccessibilityRole::row);
        const auto& shown = f.table.getVisibleRows()[(size_t)row];
        EXPECT_EQ (rowReader->getTitle(), shown.name);
        EXPECT_EQ (rowReader->getCurrentState().isSelected(), selected) << shown.name;

        for (int column = 0; column < cells->getNumColumns(); ++column)
        {
            auto* cell = cells->getCellHandler (row, column);
            ASSERT_NE (cell, nullptr) << shown.name << " " << column;
            EXPECT_EQ (cell->getRole(), juce::AccessibilityRole::cell);
            EXPECT_EQ (cell->getTitle(), getCellText (shown, getDisplayedColumns()[(size_t)column]));
        }
    };

    // Real clicks through the window: on the Type header, then on a cell of Kit's row.
    const auto widths = computeColumnWidths (f.table.getColumnsWidth());
    const auto content = f.table.getContentBounds();
    window.click ({ content.getX() + widths[0] + widths[1] + widths[2] / 2, content.getY() + 5 });
    EXPECT_EQ (f.table.getSortState().column, LibraryColumnId::type);
    EXPECT_EQ (f.table.getVisibleRows()[0].name, "Grand Piano");
    expectRead (0, false);

    const auto kit = f.rowOf ("Kit");
    window.click (f.centreOfRow (kit).toInt());
    EXPECT_EQ (f.table.getSelectedPaths(), juce::StringArray (f.table.getVisibleRows()[(size_t)kit].path));
    expectRead (kit, true);

    // Shift extends the selection; the reader sees every selected row.
    uitest::MouseDriver mouse (f.table);
    const auto shift = juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier;
    mouse.press (f.centreOfRow (kit + 2), shift);
    mouse.release();
    EXPECT_EQ (list.getNumSelectedRows(), 3);

    for (int row = 0; row < 5; ++row)
        expectRead (row, row >= kit && row <= kit + 2);

    // The reader's focus on a row selects it in the table, and its press loads it.
    auto* pianoReader = cells->getRowHandler (0);
    ASSERT_NE (pianoReader, nullptr);
    ASSERT_TRUE (pianoReader->getActions().invoke (juce::AccessibilityActionType::focus));
    EXPECT_EQ (f.table.getSelectedPaths(), juce::StringArray (f.table.getVisibleRows()[0].path));
    ASSERT_TRUE (pianoReader->getActions().invoke (juce::AccessibilityActionType::press));
    EXPECT_EQ (f.loaded, juce::StringArray ("Grand Piano"));

    // Keys go to the table, and the list follows.
    f.table.grabKeyboardFocus();
    ASSERT_TRUE (window.pressKey (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_EQ (list.getSelectedRow (0), 1);
    expectRead (1, true);

    // The scroll bar dragged to its end scrolls the stock list's rows; a click then lands on the row shown.
    f.table.setSize (900, 20 + 30 + 26 * 3);
    const auto thumb = f.table.getScrollbarThumbBounds();
    ASSERT_FALSE (thumb.isEmpty());
    mouse.press (thumb.getCentre().toFloat());
    mouse.dragTo (thumb.getCentre().toFloat().translated (0.0f, 200.0f));
    mouse.release();
    EXPECT_EQ (f.table.getScrollOffset(), 2 * 26);
    EXPECT_EQ (list.getViewport()->getViewPositionY(), 2 * 26);
    EXPECT_EQ (list.getRowContainingPosition (10, list.getHeaderHeight()), 2) << "the first row shown";

    window.click (f.centreOfRow (2).toInt());
    EXPECT_EQ (f.table.getSelectedPaths(), juce::StringArray (f.table.getVisibleRows()[2].path));
    expectRead (2, true);
    EXPECT_EQ (f.table.getScrollOffset(), 2 * 26) << "a click on a whole row shown does not scroll";
}

// A header click while dropped rows still glide sorts them, and the sorted rows stand in their own places at
// once: no row carries the old order's offsets into the new one.
TEST (LibraryBrowserTable, AHeaderClickDuringTheSettleDrawsTheSortedRowsInPlace)
{
    GlideFixture f;
    ASSERT_TRUE (f.scan (f.settings));
    const auto band = [&f] { return f.band (uitest::paintComponent (f.table)); };

    // apple (first by index) dropped below Cherry, then Patch Name clicked 20 ms into the glide.
    const auto apple = f.rowOf ("apple");
    ASSERT_EQ (apple, 0);
    f.mouse.press (f.centreOfRow (apple), f.ctrl);
    f.mouse.dragTo (f.centreOfRow (3).translated (0.0f, 5.0f), f.ctrl);
    f.mouse.release();
    ASSERT_TRUE (f.table.isSettling());
    ASSERT_NE (f.rowOf ("apple"), 0);
    f.now += 20.0;

    const auto widths = computeColumnWidths (f.table.getColumnsWidth());
    const auto content = f.table.getContentBounds();
    f.mouse.press ({ (float)(content.getX() + widths[0] + widths[1] / 2), (float)content.getY() + 5.0f });
    f.mouse.release();
    ASSERT_EQ (f.table.getSortState().column, LibraryColumnId::patchName);
    EXPECT_FALSE (f.table.isSettling());

    // Sorted by name apple is first again; its band is drawn in its own row, the whole of it.
    const auto sorted = f.rowOf ("apple");
    const auto slot = f.table.getRowBounds (sorted);
    const auto shown = band();
    EXPECT_EQ (shown.getY(), slot.getY()) << "apple at row " << sorted;
    EXPECT_EQ (shown.getHeight(), slot.getHeight());

    // Nor does a later frame of the old glide move it.
    f.now += 60.0;
    EXPECT_EQ (band().getY(), slot.getY());
}
