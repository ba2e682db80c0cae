#include "UI/Common/UiScale.h"
#include "UI/SoundEditors/RegionEditTable.h"
#include "../CommandTestKit.h"
#include "../RegionTableClicks.h"
#include "../UiTestKit.h"

using namespace orvella;
using namespace orvella::ui;
using namespace orvella::uitest;
namespace commands = orvella::ui::commands;
using C = RegionEditColumn;

namespace
{
std::vector<RegionEditState> makeRows (int count, int firstId = 0)
{
    std::vector<RegionEditState> rows;
    for (int i = 0; i < count; ++i)
    {
        RegionEditState r;
        r.regionIndex = firstId + i;
        r.name = "Region " + juce::String (firstId + i);
        r.keyLow = 36;
        r.keyHigh = 48;
        r.velocityLow = 1;
        r.velocityHigh = 100;
        r.samplePath = "samples/s" + juce::String (firstId + i) + ".wav";
        rows.push_back (r);
    }
    return rows;
}

std::vector<int> ids (const std::vector<RegionEditState>& rows)
{
    std::vector<int> out;
    for (const auto& r : rows)
        out.push_back (r.regionIndex);
    return out;
}

class RegionEditTableTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        host.addAndMakeVisible (table); // the editor stand-in performs the table's commands
        table.setSize (1000, 400);
        table.onRegionSelected = [this] (const RegionEditState& r) { selectedIds.push_back (r.regionIndex); };
        table.onRegionsEdited = [this] (const std::vector<RegionEditState>& rows) { edits.push_back (rows); };
    }

    juce::Point<float> cell (int row, C column) const { return regionCell (table, row, column); }

    juce::Point<float> header (C column) const { return { cell (0, column).x, 20.0f }; }

    CommandHost host;
    RegionEditTable table;
    MouseDriver mouse{ table };
    std::vector<int> selectedIds;
    std::vector<std::vector<RegionEditState>> edits;
};
} // namespace

TEST_F (RegionEditTableTest, SetRowsPrunesSelectionAndClampsScroll)
{
    table.setRows (makeRows (40));
    table.selectRegionById (39);
    EXPECT_GT (table.getScrollOffset(), 0);
    EXPECT_TRUE (table.getScrollBar().isVisible());
    table.clickRow (5, juce::ModifierKeys::commandModifier);

    table.setRows (makeRows (20));
    EXPECT_EQ (table.getSelection().selected, (std::vector<int>{ 5 }));
    EXPECT_EQ (table.getSelection().focus, 5);
    EXPECT_EQ (table.getScrollOffset(), table.getGeometry().maxScroll);

    table.setRows (makeRows (3));
    EXPECT_EQ (table.getScrollOffset(), 0);
    EXPECT_FALSE (table.getScrollBar().isVisible());
}

TEST_F (RegionEditTableTest, HeaderClicksSortAndKeepOrderForLaterRows)
{
    auto rows = makeRows (4);
    rows[0].keyHigh = 60;
    rows[2].keyHigh = 60;
    table.setRows (rows);
    mouse.press (header (C::HiKey));
    mouse.release();
    EXPECT_EQ (ids (table.getRows()), (std::vector<int>{ 1, 3, 0, 2 }));
    mouse.press (header (C::HiKey));
    mouse.release();
    EXPECT_FALSE (table.isSortAscending());
    EXPECT_EQ (ids (table.getRows()), (std::vector<int>{ 2, 0, 3, 1 }));
    table.setRows (rows);
    EXPECT_EQ (ids (table.getRows()), (std::vector<int>{ 2, 0, 3, 1 }));
}

TEST_F (RegionEditTableTest, WheelScrollsByScaledSteps)
{
    table.setRows (makeRows (40));
    table.selectRegionById (20);
    const int before = table.getScrollOffset();
    juce::MouseWheelDetails wheel{};
    wheel.deltaY = 0.25f;
    table.mouseWheelMove (makeMouseEvent (table, { 100, 100 }, {}), wheel);
    EXPECT_EQ (table.getScrollOffset(), before - 30);
    for (int i = 0; i < 40; ++i)
        table.mouseWheelMove (makeMouseEvent (table, { 100, 100 }, {}), wheel);
    EXPECT_EQ (table.getScrollOffset(), 0);
}

TEST_F (RegionEditTableTest, DragEdits)
{
    struct Case
    {
        C column;
        float pixelsUp;
        std::function<double (const RegionEditState&)> get;
        double expected;
    };
    const std::vector<Case> cases = {
        { C::HiVel, 35, [] (auto& r) { return r.velocityHigh; }, 105 },
        { C::HiVel, 5, [] (auto& r) { return r.velocityHigh; }, 100 },
        { C::Volume, -40, [] (auto& r) { return r.volume; }, -1.0 },
        { C::LoKey, 600, [] (auto& r) { return r.keyLow; }, 48 },
        { C::HiKey, -600, [] (auto& r) { return r.keyHigh; }, 36 },
    };
    for (const auto& c : cases)
    {
        table.setRows (makeRows (3));
        edits.clear();
        mouse.dragVertically (cell (1, c.column), c.pixelsUp);
        ASSERT_EQ (edits.size(), 1u) << regionColumnTitle (c.column) << ": reported on release even when unchanged";
        ASSERT_EQ (edits[0].size(), 1u);
        EXPECT_EQ (edits[0][0].regionIndex, 1);
        EXPECT_DOUBLE_EQ (c.get (edits[0][0]), c.expected) << regionColumnTitle (c.column);
    }
}

TEST_F (RegionEditTableTest, DragMovesEverySelectedRowLive)
{
    table.setRows (makeRows (4));
    table.clickRow (0, {});
    table.clickRow (2, juce::ModifierKeys::commandModifier);
    mouse.press (cell (2, C::HiVel));
    mouse.dragTo (cell (2, C::HiVel) - juce::Point<float> (0, 12));
    EXPECT_EQ (table.getRows()[0].velocityHigh, 102) << "live while dragging";
    EXPECT_TRUE (edits.empty());
    mouse.release();
    ASSERT_EQ (edits.size(), 1u);
    EXPECT_EQ (ids (edits[0]), (std::vector<int>{ 0, 2 }));
    EXPECT_EQ (table.getRows()[1].velocityHigh, 100);
}

TEST_F (RegionEditTableTest, DoubleClickResetsTheWholeSelectionInOneCallback)
{
    table.setRows (makeRows (6));
    for (int p : { 0, 1, 3, 4 })
        table.clickRow (p, juce::ModifierKeys::commandModifier);
    edits.clear();
    table.mouseDoubleClick (makeMouseEvent (table, cell (3, C::HiKey), juce::ModifierKeys::leftButtonModifier, 2));
    ASSERT_EQ (edits.size(), 1u);
    EXPECT_EQ (ids (edits[0]), (std::vector<int>{ 0, 1, 3, 4 }));
    for (const auto& r : edits[0])
        EXPECT_EQ (r.keyHigh, 36);

    edits.clear();
    table.mouseDoubleClick (makeMouseEvent (table, cell (5, C::HiKey), juce::ModifierKeys::leftButtonModifier, 2));
    ASSERT_EQ (edits.size(), 1u);
    EXPECT_EQ (ids (edits[0]), (std::vector<int>{ 5 })) << "an unselected row resets alone";

    edits.clear();
    table.mouseDoubleClick (makeMouseEvent (table, cell (0, C::Name), juce::ModifierKeys::leftButtonModifier, 2));
    table.mouseDoubleClick (makeMouseEvent (table, header (C::HiKey), juce::ModifierKeys::leftButtonModifier, 2));
    EXPECT_TRUE (edits.empty());
}

TEST_F (RegionEditTableTest, Clicks)
{
    table.setRows (makeRows (5));
    mouse.press (cell (2, C::Name));
    mouse.release();
    EXPECT_EQ (selectedIds, (std::vector<int>{ 2 }));

    selectedIds.clear();
    mouse.press (cell (2, C::Name), juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::commandModifier);
    mouse.release();
    EXPECT_TRUE (table.getSelection().selected.empty()) << "Ctrl-click on the only selected row";
    EXPECT_EQ (table.getSelection().focus, -1);
    EXPECT_TRUE (selectedIds.empty());

    mouse.press (cell (1, C::Name));
    mouse.release();
    mouse.press (cell (3, C::Path), juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
    mouse.release();
    EXPECT_EQ (table.getSelection().selected, (std::vector<int>{ 1, 2, 3 }));
    EXPECT_EQ (table.getSelection().anchor, 1);

    // Ctrl on an already selected editable cell keeps the selection for a group drag.
    mouse.press (cell (2, C::LoKey), juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::commandModifier);
    mouse.release();
    EXPECT_EQ (table.getSelection().selected, (std::vector<int>{ 1, 2, 3 }));
}

TEST_F (RegionEditTableTest, Keys)
{
    table.setRows (makeRows (4));
    EXPECT_TRUE (table.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_EQ (table.getSelection().focus, 3) << "Up with no focus goes to the last row";
    EXPECT_TRUE (table.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_EQ (table.getSelection().focus, 3) << "Down on the last row stays there";
    EXPECT_TRUE (table.keyPressed (juce::KeyPress (juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_EQ (table.getSelection().selected, (std::vector<int>{ 2 }));
    EXPECT_EQ (selectedIds, (std::vector<int>{ 3, 3, 2 }));

    EXPECT_TRUE (table.keyPressed (juce::KeyPress ('a', juce::ModifierKeys::commandModifier, 0)));
    EXPECT_EQ (table.getSelection().selected, (std::vector<int>{ 0, 1, 2, 3 }));
    EXPECT_EQ (selectedIds.back(), 0);
    EXPECT_FALSE (table.keyPressed (juce::KeyPress ('a')));

    RegionEditTable empty;
    EXPECT_TRUE (empty.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
}

TEST_F (RegionEditTableTest, ContextMenuItems)
{
    auto rows = makeRows (3);
    rows[1].sampleMissing = true;
    table.setRows (rows);

    const auto texts = [] (const juce::PopupMenu& menu)
    {
        juce::StringArray out;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            out.add (it.getItem().isSeparator ? "-" : it.getItem().text);
        return out;
    };
    EXPECT_TRUE (table.buildContextMenu().rows.empty());

    table.selectRow (0);
    EXPECT_EQ (texts (table.buildContextMenu().menu), juce::StringArray ("Remove Region", "Remove and Delete Sample"));
    table.keyPressed (juce::KeyPress ('a', juce::ModifierKeys::commandModifier, 0));
    const auto built = table.buildContextMenu();
    EXPECT_EQ (texts (built.menu), juce::StringArray ("Locate", "-", "Remove Regions", "Remove and Delete Samples"));
    EXPECT_EQ (built.rows.size(), 3u);
}

TEST_F (RegionEditTableTest, MenuResultsActOnCopiedRowsOnlyWhileTheyStillStand)
{
    // What each command read of the table when the editor stand-in performed it.
    std::vector<std::vector<RegionEditState>> removed, deleted;
    int locates = 0;
    host.recorder.onPerform = [&] (juce::CommandID id)
    {
        if (id == commands::removeRegions)
            removed.push_back (table.getCommandRows());
        else if (id == commands::removeRegionsAndDeleteSamples)
            deleted.push_back (table.getCommandRows());
        else if (id == commands::locateSamples)
            ++locates;
    };

    table.setRows (makeRows (3));
    table.keyPressed (juce::KeyPress ('a', juce::ModifierKeys::commandModifier, 0));
    const auto copied = table.buildContextMenu().rows;

    table.handleContextMenuResult (0, copied);
    table.handleContextMenuResult (commands::removeRegions, copied);
    table.handleContextMenuResult (commands::locateSamples, copied);
    ASSERT_EQ (removed.size(), 1u);
    EXPECT_EQ (ids (removed[0]), (std::vector<int>{ 0, 1, 2 }));
    EXPECT_EQ (locates, 1);

    // Another instrument arrived while the menu was open: same ids, other samples.
    auto other = makeRows (3);
    for (auto& r : other)
        r.samplePath = "other/" + r.samplePath;
    table.setRows (other);
    table.handleContextMenuResult (commands::removeRegionsAndDeleteSamples, copied);
    EXPECT_TRUE (deleted.empty());

    // Fewer rows: one copied id names none.
    table.setRows (makeRows (2));
    table.handleContextMenuResult (commands::removeRegionsAndDeleteSamples, copied);
    EXPECT_TRUE (deleted.empty());

    // The copied rows, not the selection, are what the command acts on while the menu's item runs.
    table.setRows (makeRows (3));
    table.selectRow (0);
    table.handleContextMenuResult (commands::removeRegionsAndDeleteSamples, copied);
    ASSERT_EQ (deleted.size(), 1u);
    EXPECT_EQ (ids (deleted[0]), (std::vector<int>{ 0, 1, 2 }));
    EXPECT_EQ (ids (table.getCommandRows()), std::vector<int>{ 0 }) << "afterwards the selection again";
}

TEST_F (RegionEditTableTest, PaintsMissingRowsAndEmptyText)
{
    auto rows = makeRows (3);
    rows[1].sampleMissing = true;
    table.setRows (rows);
    table.selectRow (2);
    const auto image = paintComponent (table);
    writeSnapshot (image, "RegionEditTable");
    const auto missingRow = juce::Rectangle<int> (0, 40 + 26, 1000, 26);
    bool foundMissing = false;
    for (int y = missingRow.getY(); y < missingRow.getBottom() && !foundMissing; ++y)
        for (int x = 10; x < 990 && !foundMissing; ++x)
            foundMissing = coloursNear (image.getPixelAt (x, y), juce::Colour (0xffdfa04d), 12);
    EXPECT_TRUE (foundMissing);
    EXPECT_FALSE (coloursNear (image.getPixelAt (14, 40 + 26 * 2 + 3), image.getPixelAt (14, 40 + 3)))
        << "the selected row is tinted";

    RegionEditTable empty;
    empty.setSize (600, 200);
    writeSnapshot (paintComponent (empty), "RegionEditTableEmpty");
    EXPECT_FALSE (inkBounds (paintComponent (empty), juce::Colours::transparentBlack).isEmpty());
}

TEST_F (RegionEditTableTest, ScaleAndHitTesting)
{
    setUiScale (table, 3.0f);
    EXPECT_FLOAT_EQ (table.getScale(), 2.0f);
    setUiScale (table, 0.1f);
    EXPECT_FLOAT_EQ (table.getScale(), 0.5f);
    setUiScale (table, 1.0f);

    table.setRows (makeRows (3));
    EXPECT_TRUE (table.isInHeader (10));
    EXPECT_FALSE (table.isInHeader (40));
    EXPECT_EQ (table.getRowAtY (39), -1);
    EXPECT_EQ (table.getRowAtY (40), 0);
    EXPECT_EQ (table.getRowAtY (40 + 26 * 5), 5) << "past the rows: callers check";
    EXPECT_EQ (table.getRowAtY (390), -1);
    EXPECT_EQ (table.getColumnAtX (9), C::None);
    EXPECT_EQ (table.getColumnAtX (10), C::Name);
    EXPECT_EQ (table.getColumnAtX (989), C::Path);
    EXPECT_EQ (table.getColumnAtX (990), C::None);

    // A narrow table: the header runs past the content, hits stop at its edge.
    table.setSize (300, 200);
    EXPECT_EQ (table.getColumnAtX (289), C::Volume) << "seven columns of the 40-pixel minimum";
    EXPECT_EQ (table.getColumnAtX (290), C::None);
    writeSnapshot (paintComponent (table), "RegionEditTableNarrow");
}

TEST_F (RegionEditTableTest, RowsReplacedByTheEditCallbackKeepTheSelection)
{
    table.setRows (makeRows (4));
    table.clickRow (1, {});
    table.clickRow (3, juce::ModifierKeys::commandModifier);
    // The owner applies the edit and passes fresh rows without region 3, in another order.
    table.onRegionsEdited = [this] (const std::vector<RegionEditState>&)
    {
        auto fresh = makeRows (3);
        std::reverse (fresh.begin(), fresh.end());
        table.setRows (fresh);
    };
    mouse.dragVertically (cell (1, C::Tune), 8);
    EXPECT_EQ (table.getSelection().selected, (std::vector<int>{ 1 }));
    EXPECT_EQ (table.getSelection().focus, 1);
    EXPECT_TRUE (table.isRowSelected (1)) << "region 1 now sits at position 1 of the reversed rows";
}

TEST_F (RegionEditTableTest, DownKeyScrollsTheFocusIntoView)
{
    table.setRows (makeRows (40));
    table.selectRow (12);
    const int visible = table.getGeometry().visibleRowsHeight;
    table.keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    EXPECT_EQ (table.getSelection().focus, 13);
    EXPECT_EQ (table.getScrollOffset(), 26 * 14 - visible);
    mouse.press (header (C::Name));
    mouse.release();
    mouse.press (header (C::Name));
    mouse.release();
    EXPECT_EQ (table.getRows().front().regionIndex, 9) << "descending by name, compared as text";
    const int moved = findRowById (table.getRows(), 13);
    EXPECT_NE (moved, 13);
    EXPECT_TRUE (table.isRowSelected (moved)) << "the selection follows its id through the sort";
}

TEST_F (RegionEditTableTest, RowsArrivingDuringADragEndIt)
{
    table.setRows (makeRows (3));
    mouse.press (cell (1, C::HiVel));
    auto other = makeRows (3, 100);
    table.setRows (other);
    mouse.dragTo (cell (1, C::HiVel) - juce::Point<float> (0, 60));
    mouse.release();
    EXPECT_TRUE (edits.empty());
    EXPECT_EQ (ids (table.getRows()), ids (other));
    EXPECT_EQ (table.getRows()[1].velocityHigh, 100);
}

TEST_F (RegionEditTableTest, MenuOutlivingTheTableDoesNothing)
{
    ORVELLA_REQUIRE_DESKTOP(); // the context menu opens a window
    auto owned = std::make_unique<RegionEditTable>();
    host.addAndMakeVisible (*owned);
    owned->setSize (1000, 400);
    owned->setRows (makeRows (2));
    MouseDriver (*owned).rightClick ({ 60.0f, 53.0f });
    EXPECT_TRUE (owned->isRowSelected (0)) << "a right-click selects the row it hits";
    owned.reset();
    juce::PopupMenu::dismissAllActiveMenus();
    pumpFor (50);
    EXPECT_TRUE (host.recorder.performed.empty());
}

TEST_F (RegionEditTableTest, TheStockListReadsTheRowsAndLeavesTheMouseToTheTable)
{
    ORVELLA_REQUIRE_DESKTOP();
    DesktopWindow window (1000, 400);
    window.content().addAndMakeVisible (table);
    table.setTopLeftPosition (0, 0);
    ASSERT_TRUE (window.waitUntilFocused());
    table.setRows (makeRows (40));

    const auto at = [] (juce::Point<float> p) { return p.roundToInt(); };
    const auto click = [&] (juce::Point<float> p, juce::ModifierKeys keys = {})
    {
        window.sendMouse (at (p), keys);
        window.sendMouse (at (p), keys.withFlags (juce::ModifierKeys::leftButtonModifier));
        window.sendMouse (at (p), keys);
        pumpFor (10);
    };
    auto& list = table.getList();
    auto* reader = list.getAccessibilityHandler();
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->getRole(), juce::AccessibilityRole::table);
    EXPECT_EQ (reader->getTitle(), "Regions");
    auto* tableReader = reader->getTableInterface();
    ASSERT_NE (tableReader, nullptr);
    EXPECT_EQ (tableReader->getNumRows(), 40);
    EXPECT_EQ (tableReader->getNumColumns(), regionTableColumnCount);
    ASSERT_NE (tableReader->getHeaderHandler(), nullptr);
    ASSERT_NE (table.getAccessibilityHandler(), nullptr);
    EXPECT_EQ (table.getAccessibilityHandler()->getRole(), juce::AccessibilityRole::group);
    EXPECT_EQ (table.getAccessibilityHandler()->getTitle(), "Region Table");

    const auto readSelected = [&]
    {
        std::vector<int> shown;
        for (int row = 0; row < tableReader->getNumRows(); ++row)
            if (auto* rowReader = tableReader->getRowHandler (row))
                if (rowReader->getCurrentState().isSelected())
                    shown.push_back (row);
        return shown;
    };

    // Every point over the rows and the header reaches the table itself; only the scroll bar takes its own.
    for (const auto& p : { cell (0, C::Name), cell (3, C::Path), header (C::Tune) })
        EXPECT_EQ (window.content().getComponentAt (at (p)), &table);

    click (cell (2, C::Name));
    EXPECT_EQ (selectedIds, (std::vector<int>{ 2 }));
    EXPECT_EQ (readSelected(), (std::vector<int>{ 2 }));
    auto* row2 = tableReader->getRowHandler (2);
    ASSERT_NE (row2, nullptr);
    EXPECT_EQ (row2->getRole(), juce::AccessibilityRole::row);
    EXPECT_EQ (row2->getTitle(), "Region 2");
    EXPECT_TRUE (row2->getCurrentState().isMultiSelectable());
    auto* lowKey = tableReader->getCellHandler (2, 2);
    ASSERT_NE (lowKey, nullptr);
    EXPECT_EQ (lowKey->getTitle(), "C2");
    EXPECT_EQ (lowKey->getHelp(), "Low Key");

    click (cell (4, C::Path), juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (readSelected(), (std::vector<int>{ 2, 3, 4 }));
    click (cell (3, C::Name), juce::ModifierKeys::commandModifier);
    EXPECT_EQ (readSelected(), (std::vector<int>{ 2, 4 }));

    // A drag on a selected cell edits both rows; the reader reads the new value.
    const auto start = at (cell (4, C::HiVel));
    window.sendMouse (start, juce::ModifierKeys::leftButtonModifier);
    window.sendMouse (start - juce::Point<int> (0, 30), juce::ModifierKeys::leftButtonModifier);
    window.sendMouse (start - juce::Point<int> (0, 30), {});
    pumpFor (10);
    ASSERT_EQ (edits.size(), 1u);
    EXPECT_EQ (ids (edits[0]), (std::vector<int>{ 2, 4 }));
    EXPECT_EQ (tableReader->getCellHandler (4, 5)->getTitle(), "105");
    EXPECT_EQ (readSelected(), (std::vector<int>{ 2, 4 }));

    // A double-click resets the selection's cells.
    pumpFor (juce::MouseEvent::getDoubleClickTimeout() + 50);
    edits.clear();
    click (cell (2, C::HiVel));
    click (cell (2, C::HiVel));
    ASSERT_FALSE (edits.empty());
    EXPECT_EQ (edits.back()[0].velocityHigh, 1) << "the high velocity falls to the low one";
    EXPECT_EQ (tableReader->getCellHandler (2, 5)->getTitle(), "1");

    // A header click sorts; the stock header shows the same column and direction.
    click (header (C::HiVel));
    EXPECT_EQ (table.getSortColumn(), C::HiVel);
    EXPECT_EQ (list.getHeader().getSortColumnId(), static_cast<int> (C::HiVel) + 1);
    EXPECT_EQ (tableReader->getRowHandler (0)->getTitle(), "Region 2") << "the two reset rows first";
    EXPECT_EQ (tableReader->getRowHandler (1)->getTitle(), "Region 4");
    EXPECT_EQ (readSelected(), (std::vector<int>{ 0, 1 })) << "the selection follows its regions through the sort";

    // Dragging the scroll bar's thumb scrolls the rows the table hits and the list draws.
    const auto& bar = table.getScrollBar();
    ASSERT_TRUE (bar.isShowing());
    const auto barBounds = window.content().getLocalArea (&bar, bar.getLocalBounds());
    const auto thumb = juce::Point<int> (barBounds.getCentreX(), barBounds.getY() + 10);
    EXPECT_EQ (window.content().getComponentAt (thumb), &bar);
    window.sendMouse (thumb, juce::ModifierKeys::leftButtonModifier);
    window.sendMouse (thumb + juce::Point<int> (0, 60), juce::ModifierKeys::leftButtonModifier);
    window.sendMouse (thumb + juce::Point<int> (0, 60), {});
    pumpFor (10);
    const int scrolled = table.getScrollOffset();
    EXPECT_GT (scrolled, 0);
    EXPECT_EQ (list.getViewport()->getViewPositionY(), scrolled);
    const int under = table.getRowAtY (200);
    click ({ cell (0, C::Name).x, 200.0f });
    EXPECT_EQ (readSelected(), std::vector<int>{ under });
    EXPECT_EQ (list.getRowContainingPosition (20, 200), under) << "the list draws the row the table hit";
    window.content().removeChildComponent (&table);
}
