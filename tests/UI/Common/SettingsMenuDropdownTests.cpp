#include "UI/Common/UiScale.h"
#include "UI/Common/DropdownPainters.h"
#include "UI/Common/SettingsMenuDropdown.h"
#include "UI/Common/UiRounding.h"
#include "../CommandTestKit.h"
#include "../UiTestKit.h"

using namespace orvella::ui;
namespace commands = orvella::ui::commands;
using namespace orvella::uitest;
using Item = SettingsMenuDropdown::Item;

namespace
{
class SettingsMenuDropdownTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        host.addAndMakeVisible (menu);
        place (1.0f);
    }

    void place (float scale)
    {
        setUiScale (menu, scale);
        menu.setBounds (0, 0, SettingsMenuDropdown::getIdealWidth (scale),
                        SettingsMenuDropdown::getIdealHeight (scale));
    }

    void moveTo (juce::Point<int> p) { menu.mouseMove (makeMouseEvent (menu, p.toFloat(), {})); }

    void clickAt (juce::Point<int> p)
    {
        MouseDriver mouse (menu);
        mouse.press (p.toFloat());
        mouse.release();
    }

    /** The row of an item (its submenu's rows are where it opens). */
    juce::Rectangle<int> rowOf (int item) const
    {
        const auto& l = menu.getLayout();
        if (item <= Item::about)
            return l.mainRows[(size_t)(item - Item::sizeMenu)];
        if (item >= Item::sizeFirst)
        {
            const auto sizes = menu.getSizeRows();
            return l.sizeMenu.rows[(size_t)(std::find (sizes.begin(), sizes.end(), item) - sizes.begin())];
        }
        if (item <= Item::qualityHigh)
            return l.qualityMenu.rows[(size_t)(item - Item::qualityNormal)];
        if (item <= Item::sampleCache)
            return l.preloadMenu.rows[(size_t)(item - Item::fastDisk)];
        return l.midiMenu.rows[(size_t)(item - Item::selectNotesItem)];
    }

    juce::String clickItem (int item)
    {
        const auto row = rowOf (item);
        if (item >= Item::sizeFirst)
            menu.hoveredItem = Item::sizeMenu;
        else if (item > Item::about)
            menu.hoveredItem = item <= Item::qualityHigh   ? Item::qualityMenu
                               : item <= Item::sampleCache ? Item::preloadMenu
                                                           : Item::midiMenu;

        host.recorder.performed.clear();
        clickAt (row.getCentre());
        juce::StringArray names;
        for (auto id : host.recorder.performed)
            names.add (commands::nameOf (id));
        return names.joinIntoString (",");
    }

    CommandHost host;
    SettingsMenuDropdown menu;
};
} // namespace

TEST_F (SettingsMenuDropdownTest, EachItemInvokesItsCommand)
{
    const std::pair<int, const char*> cases[] = {
        { Item::sizeMenu, "" },
        { Item::qualityMenu, "" },
        { Item::preloadMenu, "" },
        { Item::midiMenu, "" },
        { Item::setDefaults, "Set defaults" },
        { Item::userPath, "User Path" },
        { Item::downloadLibrary, "Download Library" },
        { Item::userManual, "User Manual" },
        { Item::about, "About" },
        { Item::sizeFirst, "Size 67%" },
        { Item::sizeFirst + 4, "Size 100%" },
        { Item::sizeFirst + 8, "Size 160%" },
        { Item::qualityNormal, "Quality Normal" },
        { Item::qualityHigh, "Quality High" },
        { Item::fastDisk, "Fast Disk" },
        { Item::slowDisk, "Slow Disk" },
        { Item::fullLoad, "Full Load" },
        { Item::preloadOff, "Preload Off" },
        { Item::preloadSampleStarts, "Preload Sample Start" },
        { Item::preloadFullLibrary, "Preload Full Library" },
        { Item::sampleCache, "Cache" },
        { Item::selectNotesItem, "Midi Selects Notes" },
        { Item::selectRegionsItem, "Midi Selects Regions" },
        { Item::selectLayersItem, "Midi Selects Layers" },
    };
    for (const auto& [item, expected] : cases)
        EXPECT_EQ (clickItem (item), expected) << "item " << item;
}

TEST_F (SettingsMenuDropdownTest, ShownValuesFollowTheOwnersSetters)
{
    // Every shown value waits for whoever performs the command to write it back.
    EXPECT_EQ (clickItem (Item::qualityHigh), "Quality High");
    EXPECT_FALSE (menu.isMarked (Item::qualityHigh));
    EXPECT_TRUE (menu.isMarked (Item::qualityNormal));
    EXPECT_EQ (menu.getQualityText(), "Normal");
    menu.setInterpolationMode (1);
    EXPECT_TRUE (menu.isMarked (Item::qualityHigh));
    EXPECT_EQ (menu.getQualityText(), "High");
    menu.setInterpolationMode (5);
    EXPECT_EQ (menu.getQualityText(), "Normal");
    EXPECT_FALSE (menu.isMarked (Item::qualityNormal));
    EXPECT_FALSE (menu.isMarked (Item::qualityHigh));

    EXPECT_EQ (clickItem (Item::sizeFirst + 4), "Size 100%");
    EXPECT_EQ (menu.getSizeText(), "80%");
    for (const auto& [set, stored] : { std::pair{ 75, 75 }, { 10, 67 }, { 67, 67 }, { 160, 160 }, { 500, 160 } })
    {
        menu.setInterfaceSize (set);
        EXPECT_EQ (menu.getInterfaceSize(), stored);
        EXPECT_EQ (menu.getSizeText(), juce::String (stored) + "%");
    }
    menu.setInterfaceSize (90);
    EXPECT_TRUE (menu.isMarked (Item::sizeFirst + 3));

    EXPECT_EQ (clickItem (Item::slowDisk), "Slow Disk");
    EXPECT_TRUE (menu.isMarked (Item::fastDisk));
    menu.setSampleLoadingMode (1);
    EXPECT_TRUE (menu.isMarked (Item::slowDisk));

    EXPECT_EQ (clickItem (Item::sampleCache), "Cache");
    EXPECT_FALSE (menu.isMarked (Item::sampleCache));
    menu.setSampleCacheEnabled (true);
    EXPECT_TRUE (menu.isMarked (Item::sampleCache));

    EXPECT_EQ (clickItem (Item::preloadFullLibrary), "Preload Full Library");
    EXPECT_TRUE (menu.isMarked (Item::preloadOff));
    menu.setLibraryPreloadMode (2);
    EXPECT_TRUE (menu.isMarked (Item::preloadFullLibrary));
}

TEST_F (SettingsMenuDropdownTest, UnavailablePreloadRowsAreDimmedAndInert)
{
    // The preload commands are disabled while the menu says preloading is unavailable, as the editor says.
    host.recorder.isEnabled = [this] (juce::CommandID id)
    { return menu.isPreloadAvailable() || id < commands::preloadOff || id > commands::preloadFullLibrary; };
    menu.setLibraryPreloadMode (2);
    menu.setPreloadAvailable (false);
    EXPECT_EQ (menu.getLibraryPreloadMode(), 0);
    EXPECT_TRUE (menu.isMarked (Item::preloadOff));

    for (const auto item : { Item::preloadOff, Item::preloadSampleStarts, Item::preloadFullLibrary })
    {
        EXPECT_FALSE (menu.isItemEnabled (item));
        EXPECT_EQ (clickItem (item), "");
        EXPECT_EQ (menu.getLibraryPreloadMode(), 0);
    }
    EXPECT_TRUE (menu.isItemEnabled (Item::fullLoad));
    EXPECT_TRUE (menu.isItemEnabled (Item::sampleCache));

    // Hovering a dimmed row lights nothing; an enabled row is lit.
    const auto& l = menu.getLayout();
    menu.hoveredItem = Item::preloadMenu;
    const auto unlit = paintComponent (menu);
    menu.hoveredItem = Item::preloadSampleStarts;
    const auto dimmedRow = l.preloadMenu.rows[4];
    EXPECT_TRUE (imagesNear (paintComponent (menu).getClippedImage (dimmedRow), unlit.getClippedImage (dimmedRow)));
    menu.hoveredItem = Item::slowDisk;
    const auto lit = paintComponent (menu);
    const auto area = getDropdownItemArea (l.preloadMenu.rows[1], 1.0f);
    EXPECT_FALSE (coloursNear (lit.getPixelAt (area.getX() + 2, area.getCentreY()),
                               unlit.getPixelAt (area.getX() + 2, area.getCentreY()), 20));

    // Available again, a click invokes the command and the menu itself changes nothing.
    menu.setPreloadAvailable (true);
    EXPECT_EQ (clickItem (Item::preloadFullLibrary), "Preload Full Library");
    EXPECT_EQ (menu.getLibraryPreloadMode(), 0);
}

TEST_F (SettingsMenuDropdownTest, CurrentValuesAreMarkedInTheOpenSubmenu)
{
    menu.setMidiSelectionOptions (true, false, true);
    menu.setSampleCacheEnabled (true);
    for (const auto scale : testScales)
    {
        place (scale);
        const auto& l = menu.getLayout();
        const auto s = menu.getScale();
        const juce::Colour background (0xff000000);

        // A probe just inside the mark's left edge, clear of the text and of the panel's rounded outline.
        auto probe = [&] (const juce::Image& image, juce::Rectangle<int> row)
        {
            const auto area = getDropdownItemArea (row, s);
            return image.getPixelAt (area.getX() + scaledLength (3.0f, s), area.getCentreY());
        };

        menu.hoveredItem = Item::midiMenu;
        const auto midi = paintComponent (menu, 1.0f, background);
        EXPECT_GT (probe (midi, l.midiMenu.rows[0]).getGreen(), probe (midi, l.midiMenu.rows[1]).getGreen() + 10)
            << scale;
        EXPECT_GT (probe (midi, l.midiMenu.rows[2]).getGreen(), probe (midi, l.midiMenu.rows[1]).getGreen() + 10)
            << scale;

        menu.hoveredItem = Item::preloadMenu;
        const auto preload = paintComponent (menu, 1.0f, background);
        const auto unmarked = probe (preload, l.preloadMenu.rows[1]).getGreen();
        EXPECT_GT (probe (preload, l.preloadMenu.rows[0]).getGreen(), unmarked + 10) << scale; // Fast Disk
        EXPECT_GT (probe (preload, l.preloadMenu.rows[3]).getGreen(), unmarked + 10) << scale; // Off
        EXPECT_GT (probe (preload, l.preloadMenu.rows[6]).getGreen(), unmarked + 10) << scale; // Cache
        // The separator line lies in the gap after "Full Load".
        const auto& line = l.preloadSeparator;
        EXPECT_GT (preload.getPixelAt (line.getCentreX(), line.getY()).getRed(),
                   preload.getPixelAt (line.getCentreX(), line.getY() - 2).getRed() + 10)
            << scale;
        // The whole submenu, outline included, is inside the component.
        const auto overNothing = paintComponent (menu);
        EXPECT_GT (
            overNothing.getPixelAt (l.preloadMenu.panel.getRight() - 1, l.preloadMenu.panel.getCentreY()).getAlpha(),
            0xe0)
            << scale;
        writeSnapshot (preload, "SettingsMenuDropdown-preload-" + juce::String (scale, 2));

        menu.hoveredItem = Item::qualityHigh;
        writeSnapshot (paintComponent (menu, 1.0f, background),
                       "SettingsMenuDropdown-quality-" + juce::String (scale, 2));
    }
}

TEST_F (SettingsMenuDropdownTest, OneStepIntoTheSubmenuKeepsItOpenAndLeavingCloses)
{
    for (const auto scale : testScales)
    {
        place (scale);
        const auto& l = menu.getLayout();
        SCOPED_TRACE (testing::Message() << "scale " << scale);
        menu.hoveredItem = 0;

        moveTo (l.mainRows[2].getCentre());
        ASSERT_EQ (menu.hoveredItem, Item::preloadMenu);
        // The one-pixel step right of the Preload row.
        const juce::Point<int> step (l.mainRows[2].getRight(), l.mainRows[2].getCentreY());
        ASSERT_EQ (menu.getItemAt (step), 0);
        moveTo (step);
        EXPECT_EQ (menu.hoveredItem, Item::preloadMenu);
        EXPECT_FALSE (menu.isTimerRunning());
        moveTo (l.preloadMenu.rows[5].getCentre());
        EXPECT_EQ (menu.hoveredItem, Item::preloadFullLibrary);
        EXPECT_EQ (menu.getOpenSubmenu(), Item::preloadMenu);

        // The gap before "Off" is no row but inside the zone.
        moveTo ({ l.preloadMenu.rows[3].getCentreX(), l.preloadMenu.rows[3].getY() - 1 });
        EXPECT_EQ (menu.hoveredItem, Item::preloadMenu);

        moveTo ({ l.idealWidth - 1, 0 }); // above the Preload submenu, outside its zone
        EXPECT_TRUE (menu.isTimerRunning());
        EXPECT_EQ (menu.getTimerInterval(), 100);
        EXPECT_EQ (menu.hoveredItem, Item::preloadMenu);
        menu.timerCallback();
        EXPECT_EQ (menu.hoveredItem, 0);

        // A command row closes nothing, so leaving it clears the light at once.
        moveTo (l.mainRows[8].getCentre());
        ASSERT_EQ (menu.hoveredItem, Item::about);
        moveTo ({ l.idealWidth - 1, l.idealHeight - 1 });
        EXPECT_EQ (menu.hoveredItem, 0);
        EXPECT_FALSE (menu.isTimerRunning());
    }
}

// Every choice and command, fly-outs' included, reads as an entry over its row whose press invokes what a click
// on the row does; the current choices read as checked.
TEST_F (SettingsMenuDropdownTest, AReaderFindsEveryEntryAndItsPressInvokesTheRowsCommand)
{
    ORVELLA_REQUIRE_DESKTOP();
    DesktopWindow window (1500, 1006);
    window.content().addAndMakeVisible (host);
    ASSERT_TRUE (pumpUntil ([this] { return menu.isShowing(); }));
    menu.setInterfaceSize (90);
    menu.setInterpolationMode (1);
    auto* reader = menu.getAccessibilityHandler();
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->getRole(), juce::AccessibilityRole::popupMenu);
    EXPECT_EQ (reader->getTitle(), "Settings Menu");

    // The fly-outs open at the same place one at a time, so a row's place may hold entries of several fly-outs:
    // exactly one entry over the row invokes what a click on it does.
    std::vector<int> items;
    for (int item = Item::setDefaults; item <= Item::about; ++item)
        items.push_back (item);
    for (int item = Item::qualityNormal; item <= Item::selectLayersItem; ++item)
        items.push_back (item);
    for (const auto item : menu.getSizeRows())
        items.push_back (item);
    const auto children = reader->getChildren();
    EXPECT_EQ (children.size(), items.size());
    juce::StringArray titles;
    for (auto* child : children)
        titles.addIfNotAlreadyThere (child->getTitle());
    EXPECT_EQ (titles.size(), (int)children.size()) << titles.joinIntoString (", ");

    const auto pressed = [this] (juce::AccessibilityHandler& entry)
    {
        host.recorder.performed.clear();
        EXPECT_TRUE (entry.getActions().invoke (juce::AccessibilityActionType::press)) << entry.getTitle();
        juce::StringArray names;
        for (auto id : host.recorder.performed)
            names.add (commands::nameOf (id));
        return names.joinIntoString (",");
    };
    for (const auto item : items)
    {
        const auto byClick = clickItem (item);
        menu.hoveredItem = 0;
        ASSERT_FALSE (byClick.isEmpty()) << item;
        const auto row = rowOf (item);
        std::vector<juce::AccessibilityHandler*> same;
        for (auto* child : children)
            if (child->getComponent().getBounds() == row && pressed (*child) == byClick)
                same.push_back (child);
        ASSERT_EQ (same.size(), 1u) << byClick;
        EXPECT_EQ (same[0]->getRole(), juce::AccessibilityRole::menuItem) << byClick;
        EXPECT_EQ (same[0]->getCurrentState().isChecked(), menu.isMarked (item)) << same[0]->getTitle();
    }

    juce::StringArray checked;
    for (auto* child : children)
        if (child->getCurrentState().isChecked())
            checked.add (child->getTitle());
    checked.sort (false);
    EXPECT_EQ (checked.joinIntoString (", "), "Midi selection Layers, Midi selection Notes, Midi selection Regions, "
                                              "Preload Fast Disk, Preload Off, Quality High, Size 90%");
}

// The Size submenu offered 70-100 % while the window takes 67-160 %, and ticked nothing at a dragged size.
TEST_F (SettingsMenuDropdownTest, TheSizeMenuSpansTheWindowsRangeAndTicksTheCurrentSize)
{
    struct Case
    {
        int current;
        std::vector<int> rows;
    };
    const Case cases[] = {
        { 100, { 67, 75, 80, 90, 100, 110, 125, 140, 160 } },
        { 67, { 67, 75, 80, 90, 100, 110, 125, 140, 160 } },
        { 93, { 67, 75, 80, 90, 93, 100, 110, 125, 140, 160 } },
        { 150, { 67, 75, 80, 90, 100, 110, 125, 140, 150, 160 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.current);
        menu.setInterfaceSize (c.current);
        std::vector<int> percents;
        std::vector<int> ticked;
        for (const auto item : menu.getSizeRows())
        {
            percents.push_back (menu.percentOfSizeItem (item));
            if (menu.isMarked (item))
                ticked.push_back (menu.percentOfSizeItem (item));
        }
        EXPECT_EQ (percents, c.rows);
        EXPECT_EQ (ticked, std::vector<int>{ c.current });

        // The open submenu fits the drop-down's room, its last row among them.
        menu.hoveredItem = Item::sizeMenu;
        const auto& l = menu.getLayout();
        EXPECT_EQ (l.sizeMenu.panel.getBottom(), l.sizeMenu.rows[c.rows.size() - 1].getBottom() + l.unit);
        EXPECT_LE (l.sizeMenu.panel.getBottom(), menu.getHeight());
        const auto item = menu.getSizeRows().back();
        EXPECT_EQ (menu.getItemAt (rowOf (item).getCentre()), item);
    }

    // The current size's own row does nothing; an offered one invokes its size.
    menu.setInterfaceSize (93);
    EXPECT_EQ (clickItem (Item::sizeCurrent), "");
    EXPECT_EQ (clickItem (Item::sizeFirst + 8), "Size 160%");
}
