#include "UI/Common/UiScale.h"
#include "UI/Common/DropdownPainters.h"
#include "UI/Common/FileMenuDropdown.h"
#include "../CommandTestKit.h"
#include "../UiTestKit.h"

#include <map>

using namespace orvella::ui;
namespace commands = orvella::ui::commands;
using namespace orvella::uitest;

namespace
{
class FileMenuDropdownTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        host.addAndMakeVisible (menu);
        place (1.0f);
    }

    /** The commands the clicks invoked, by the short names of the cases. */
    juce::String fired() const
    {
        static const std::map<juce::CommandID, const char*> shortNames{
            { commands::load, "load" },
            { commands::importSoundFont, "sf2" },
            { commands::importExs, "exs" },
            { commands::importKmp, "kmp" },
            { commands::importDecentSampler, "decent" },
            { commands::importKontakt, "nki" },
            { commands::importX7u, "x7u" },
            { commands::importX8u, "x8u" },
            { commands::newTone, "tone" },
            { commands::newDrums, "drums" },
            { commands::convertMode, "convert" },
            { commands::save, "save" },
            { commands::saveAs, "saveAs" },
            { commands::exportInstrument, "export" },
            { commands::exportAs, "exportAs" },
        };
        juce::StringArray names;
        for (auto id : host.recorder.performed)
            names.add (shortNames.count (id) > 0 ? shortNames.at (id) : "?");
        return names.joinIntoString (",");
    }

    void place (float scale)
    {
        setUiScale (menu, scale);
        menu.setBounds (0, 0, FileMenuDropdown::getIdealWidth (scale), FileMenuDropdown::getIdealHeight (scale));
    }

    void moveTo (juce::Point<int> p) { menu.mouseMove (makeMouseEvent (menu, p.toFloat(), {})); }

    void clickAt (juce::Point<int> p)
    {
        MouseDriver mouse (menu);
        mouse.press (p.toFloat());
        mouse.release();
    }

    const FileMenuLayout& layout() const { return menu.getLayout(); }

    CommandHost host;
    FileMenuDropdown menu;
};

juce::Point<int> leftOf (juce::Rectangle<int> row)
{
    return { row.getX() + 2, row.getCentreY() }; // inside the lit area, clear of the text
}
} // namespace

TEST_F (FileMenuDropdownTest, EachItemInvokesItsOwnCommand)
{
    struct Case
    {
        int openWith; // hoveredItem that opens the row's submenu, or 0
        juce::Rectangle<int> row;
        const char* fires; // empty: nothing
    };
    const auto& l = layout();
    const Case cases[] = {
        { 0, l.mainRows[0], "" }, // New only opens its submenu
        { 0, l.mainRows[1], "load" },       { 0, l.mainRows[2], "save" },
        { 0, l.mainRows[3], "saveAs" },     { 0, l.mainRows[4], "" }, // Import only opens
        { 0, l.mainRows[6], "export" },     { 0, l.mainRows[7], "exportAs" },
        { 1, l.newMenu.rows[0], "tone" },   { 1, l.newMenu.rows[1], "drums" },
        { 5, l.importMenu.rows[0], "sf2" }, { 5, l.importMenu.rows[1], "exs" },
        { 5, l.importMenu.rows[2], "kmp" }, { 5, l.importMenu.rows[3], "decent" },
        { 5, l.importMenu.rows[4], "nki" }, { 5, l.importMenu.rows[5], "x7u" },
        { 5, l.importMenu.rows[6], "x8u" }, { 0, l.importMenu.rows[0], "" }, // a closed submenu is empty space
        { 0, { -50, -50, 10, 10 }, "" },
    };
    for (const auto& c : cases)
    {
        host.recorder.performed.clear();
        menu.hoveredItem = c.openWith;
        clickAt (c.row.getCentre());
        EXPECT_EQ (fired(), c.fires) << c.row.toString();
        EXPECT_EQ (menu.hoveredItem, c.openWith) << "a click changes no state";
    }
}

TEST_F (FileMenuDropdownTest, DisabledSaveAndExportAreNeverLitAndNeverFire)
{
    const auto& l = layout();
    // The owner paints the items from their commands' states; a click on a disabled one reaches nothing.
    host.recorder.isEnabled = [] (juce::CommandID id)
    { return id != commands::save && id != commands::exportInstrument; };
    menu.saveEnabled = false;
    menu.exportEnabled = false;
    const auto unlit = paintComponent (menu);

    for (const auto& [item, row] : { std::pair{ (int)FileMenuDropdown::save, l.mainRows[2] },
                                     { (int)FileMenuDropdown::exportInstrument, l.mainRows[6] } })
    {
        moveTo (row.getCentre());
        EXPECT_EQ (menu.hoveredItem, item); // hovering is tracked, only never shown
        EXPECT_TRUE (imagesNear (paintComponent (menu), unlit));
        clickAt (row.getCentre());
    }
    EXPECT_EQ (fired(), "");

    // Enabled, the same hover lights the row in the accent.
    menu.saveEnabled = true;
    menu.hoveredItem = FileMenuDropdown::save;
    const auto lit = paintComponent (menu);
    const auto probe = leftOf (getDropdownItemArea (l.mainRows[2], 1.0f));
    EXPECT_FALSE (coloursNear (lit.getPixelAt (probe.x, probe.y), unlit.getPixelAt (probe.x, probe.y), 20));
    EXPECT_GT (lit.getPixelAt (probe.x, probe.y).getGreen(), 0x50);
}

TEST_F (FileMenuDropdownTest, ConvertOpensOnlyWhenEnabledAndNamesTheOtherMode)
{
    const auto& l = layout();
    moveTo (l.mainRows[5].getCentre());
    EXPECT_EQ (menu.hoveredItem, 0); // disabled Convert is empty space
    menu.hoveredItem = FileMenuDropdown::convertMenu;
    EXPECT_FALSE (menu.isSubmenuOpen());
    clickAt (l.convertMenu.rows[0].getCentre());
    EXPECT_EQ (fired(), "");

    menu.convertEnabled = true;
    moveTo (l.mainRows[5].getCentre());
    EXPECT_EQ (menu.hoveredItem, FileMenuDropdown::convertMenu);
    EXPECT_TRUE (menu.isSubmenuOpen());
    EXPECT_EQ (menu.getConvertText(), "To Drums");
    menu.isDrums = true;
    EXPECT_EQ (menu.getConvertText(), "To Tone");
    moveTo (l.convertMenu.rows[0].getCentre());
    EXPECT_EQ (menu.hoveredItem, FileMenuDropdown::convert);
    clickAt (l.convertMenu.rows[0].getCentre());
    EXPECT_EQ (fired(), "convert");
}

TEST_F (FileMenuDropdownTest, HoverZoneBridgesTheGapAndLeavingStartsA100MsGrace)
{
    for (const auto scale : testScales)
    {
        place (scale);
        const auto& l = layout();
        SCOPED_TRACE (testing::Message() << "scale " << scale);

        menu.hoveredItem = 0;
        moveTo (l.mainRows[4].getCentre());
        ASSERT_EQ (menu.hoveredItem, FileMenuDropdown::importMenu);

        // Diagonally across the step between the panels, below the Import row: no item, but the zone holds.
        const juce::Point<int> gap (l.mainRows[4].getRight(), l.mainRows[4].getBottom() + 1);
        ASSERT_EQ (menu.getItemAt (gap), 0);
        moveTo (gap);
        EXPECT_EQ (menu.hoveredItem, FileMenuDropdown::importMenu);
        EXPECT_FALSE (menu.isTimerRunning());

        moveTo (l.importMenu.rows[3].getCentre());
        EXPECT_EQ (menu.hoveredItem, FileMenuDropdown::importDecentSampler);

        // Out of the zone: the submenu stays while the grace timer runs, then closes.
        moveTo (l.mainRows[0].getCentre());
        EXPECT_EQ (menu.hoveredItem, FileMenuDropdown::newMenu); // an item takes over at once
        moveTo ({ l.idealWidth - 1, l.newMenu.panel.getBottom() + 3 * l.row });
        EXPECT_TRUE (menu.isTimerRunning());
        EXPECT_EQ (menu.getTimerInterval(), 100);
        EXPECT_EQ (menu.hoveredItem, FileMenuDropdown::newMenu);
        moveTo (l.newMenu.rows[1].getCentre()); // coming back in time stops it
        EXPECT_FALSE (menu.isTimerRunning());
        EXPECT_EQ (menu.hoveredItem, FileMenuDropdown::newDrums);

        menu.mouseExit (makeMouseEvent (menu, { -5.0f, -5.0f }, {}));
        EXPECT_TRUE (menu.isTimerRunning());
        menu.timerCallback();
        EXPECT_FALSE (menu.isTimerRunning());
        EXPECT_EQ (menu.hoveredItem, 0);

        // With no submenu open, leaving clears the light at once.
        moveTo (l.mainRows[3].getCentre());
        ASSERT_EQ (menu.hoveredItem, FileMenuDropdown::saveAs);
        moveTo ({ l.idealWidth - 1, l.idealHeight - 1 });
        EXPECT_EQ (menu.hoveredItem, 0);
        EXPECT_FALSE (menu.isTimerRunning());
        menu.hoveredItem = FileMenuDropdown::load;
        menu.mouseExit (makeMouseEvent (menu, { -5.0f, -5.0f }, {}));
        EXPECT_EQ (menu.hoveredItem, 0);
    }
}

TEST_F (FileMenuDropdownTest, OpenSubmenusAreDrawnWholeInsideTheComponent)
{
    for (const auto scale : testScales)
    {
        place (scale);
        const auto& l = layout();
        for (const auto& [open, panel] : { std::pair{ (int)FileMenuDropdown::importMenu, l.importMenu.panel },
                                           { (int)FileMenuDropdown::newMenu, l.newMenu.panel } })
        {
            menu.hoveredItem = open;
            const auto image = paintComponent (menu);
            // The submenu's right and bottom outline columns are inside the image and inked.
            const auto right = image.getPixelAt (panel.getRight() - 1, panel.getCentreY());
            const auto bottom = image.getPixelAt (panel.getCentreX(), panel.getBottom() - 1);
            EXPECT_GT (right.getAlpha(), 0x80) << scale << " " << panel.toString();
            EXPECT_GT (bottom.getAlpha(), 0x80) << scale << " " << panel.toString();
            writeSnapshot (image, "FileMenuDropdown-" + juce::String (open) + "-" + juce::String (scale, 2));
        }
    }
}

// A reader cannot rest the mouse on a row to open a fly-out, so the menu lists every entry, fly-outs' too; each
// lies over its row and its press invokes what a click on the row does.
TEST_F (FileMenuDropdownTest, AReaderFindsEveryEntryAndItsPressInvokesTheRowsCommand)
{
    ORVELLA_REQUIRE_DESKTOP();
    DesktopWindow window (1500, 1006);
    window.content().addAndMakeVisible (host);
    ASSERT_TRUE (pumpUntil ([this] { return menu.isShowing(); }));
    auto* reader = menu.getAccessibilityHandler();
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->getRole(), juce::AccessibilityRole::popupMenu);
    EXPECT_EQ (reader->getTitle(), "File Menu");

    const auto& l = layout();
    const std::tuple<juce::Rectangle<int>, const char*, const char*> cases[] = {
        { l.newMenu.rows[0], "New Tone", "tone" },         { l.newMenu.rows[1], "New Drums", "drums" },
        { l.mainRows[1], "Load", "load" },                 { l.mainRows[2], "Save", "save" },
        { l.mainRows[3], "Save As", "saveAs" },            { l.importMenu.rows[0], "Import SoundFont SF2", "sf2" },
        { l.importMenu.rows[1], "Import Logic EXS", "exs" }, { l.importMenu.rows[6], "Import Yamaha X8U", "x8u" },
        { l.convertMenu.rows[0], "Convert To Drums", "convert" }, { l.mainRows[6], "Export", "export" },
        { l.mainRows[7], "Export As", "exportAs" },
    };
    std::map<juce::String, juce::AccessibilityHandler*> byTitle;
    for (auto* child : reader->getChildren())
        byTitle[child->getTitle()] = child;
    EXPECT_EQ (byTitle.size(), 15u) << "two New, seven Import, Convert, and the five main rows with a command";
    for (const auto& [row, title, fires] : cases)
    {
        ASSERT_EQ (byTitle.count (title), 1u) << title;
        auto* entry = byTitle.at (title);
        EXPECT_EQ (entry->getRole(), juce::AccessibilityRole::menuItem) << title;
        EXPECT_EQ (entry->getComponent().getBounds(), row) << title;
        host.recorder.performed.clear();
        EXPECT_TRUE (entry->getActions().invoke (juce::AccessibilityActionType::press)) << title;
        EXPECT_EQ (fired(), fires) << title;
    }

    // The entries follow the scale and what the menu says.
    menu.isDrums = true;
    place (1.5f);
    byTitle.clear();
    for (auto* child : menu.getAccessibilityHandler()->getChildren())
        byTitle[child->getTitle()] = child;
    ASSERT_EQ (byTitle.count ("Convert To Tone"), 1u);
    EXPECT_EQ (byTitle.at ("Load")->getComponent().getBounds(), layout().mainRows[1]);
}
