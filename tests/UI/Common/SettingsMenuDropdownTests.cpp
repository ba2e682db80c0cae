#include "UI/Common/DropdownPainters.h"
#include "UI/Common/SettingsMenuDropdown.h"
#include "UI/Common/UiRounding.h"
#include "../UiTestKit.h"

using namespace orvella::ui;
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
        menu.onInterfaceSize = [this] (int percent) { fired.add ("size " + juce::String (percent)); };
        menu.onSampleLoadingMode = [this] (orvella::engine::SampleLoadingMode mode)
        { fired.add ("disk " + juce::String ((int)mode)); };
        menu.onLibraryPreloadMode = [this] (orvella::engine::LibraryPreloadMode mode)
        { fired.add ("preload " + juce::String ((int)mode)); };
        menu.onSampleCache = [this] (bool on) { fired.add (on ? "cache on" : "cache off"); };
        menu.onInterpolationMode = [this] (orvella::engine::SampleInterpolationMode mode)
        { fired.add ("quality " + juce::String ((int)mode)); };
        menu.onMidiSelection = [this] (bool notes, bool regions, bool layers)
        { fired.add ("midi " + juce::String ((int)notes) + juce::String ((int)regions) + juce::String ((int)layers)); };
        menu.onSetDefaults = [this] { fired.add ("defaults"); };
        menu.onUserPath = [this] { fired.add ("path"); };
        menu.onDownloadLibrary = [this] { fired.add ("download"); };
        menu.onUserManual = [this] { fired.add ("manual"); };
        menu.onAbout = [this] { fired.add ("about"); };
        place (1.0f);
    }

    void place (float scale)
    {
        menu.setScale (scale);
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

    juce::String clickItem (int item)
    {
        const auto& l = menu.getLayout();
        juce::Rectangle<int> row;
        if (item <= Item::about)
            row = l.mainRows[(size_t)(item - Item::sizeMenu)];
        else if (item <= Item::size100)
            row = l.sizeMenu.rows[(size_t)(item - Item::size70)], menu.hoveredItem = Item::sizeMenu;
        else if (item <= Item::qualityHigh)
            row = l.qualityMenu.rows[(size_t)(item - Item::qualityNormal)], menu.hoveredItem = Item::qualityMenu;
        else if (item <= Item::sampleCache)
            row = l.preloadMenu.rows[(size_t)(item - Item::fastDisk)], menu.hoveredItem = Item::preloadMenu;
        else
            row = l.midiMenu.rows[(size_t)(item - Item::selectNotesItem)], menu.hoveredItem = Item::midiMenu;

        fired.clear();
        clickAt (row.getCentre());
        return fired.joinIntoString (",");
    }

    SettingsMenuDropdown menu;
    juce::StringArray fired;
};
} // namespace

TEST_F (SettingsMenuDropdownTest, EachItemReportsItsChoice)
{
    const std::pair<int, const char*> cases[] = {
        { Item::sizeMenu, "" },
        { Item::qualityMenu, "" },
        { Item::preloadMenu, "" },
        { Item::midiMenu, "" },
        { Item::setDefaults, "defaults" },
        { Item::userPath, "path" },
        { Item::downloadLibrary, "download" },
        { Item::userManual, "manual" },
        { Item::about, "about" },
        { Item::size70, "size 70" },
        { Item::size80, "size 80" },
        { Item::size90, "size 90" },
        { Item::size100, "size 100" },
        { Item::qualityNormal, "quality 0" },
        { Item::qualityHigh, "quality 1" },
        { Item::fastDisk, "disk 0" },
        { Item::slowDisk, "disk 1" },
        { Item::fullLoad, "disk 2" },
        { Item::preloadOff, "preload 0" },
        { Item::preloadSampleStarts, "preload 1" },
        { Item::preloadFullLibrary, "preload 2" },
        { Item::sampleCache, "cache on" },
        { Item::selectNotesItem, "midi 011" },
    };
    for (const auto& [item, expected] : cases)
        EXPECT_EQ (clickItem (item), expected) << "item " << item;

    // Regions toggled: its new value with the unchanged others.
    menu.setMidiSelectionOptions (true, true, false);
    EXPECT_EQ (clickItem (Item::selectRegionsItem), "midi 100");
    EXPECT_EQ (clickItem (Item::selectLayersItem), "midi 101");
}

TEST_F (SettingsMenuDropdownTest, ShownValuesFollowTheOwnersSetters)
{
    // The size and the quality wait for the owner; Cache and the preload mode change at once.
    EXPECT_EQ (clickItem (Item::qualityHigh), "quality 1");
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

    EXPECT_EQ (clickItem (Item::size100), "size 100");
    EXPECT_EQ (menu.getSizeText(), "80%");
    for (const auto& [set, stored] : { std::pair{ 75, 75 }, { 10, 67 }, { 67, 67 }, { 160, 160 }, { 500, 160 } })
    {
        menu.setInterfaceSize (set);
        EXPECT_EQ (menu.getInterfaceSize(), stored);
        EXPECT_EQ (menu.getSizeText(), juce::String (stored) + "%");
    }
    menu.setInterfaceSize (75);
    for (const auto item : { Item::size70, Item::size80, Item::size90, Item::size100 })
        EXPECT_FALSE (menu.isMarked (item));
    menu.setInterfaceSize (90);
    EXPECT_TRUE (menu.isMarked (Item::size90));

    EXPECT_EQ (clickItem (Item::slowDisk), "disk 1");
    EXPECT_TRUE (menu.isMarked (Item::fastDisk));
    menu.setSampleLoadingMode (1);
    EXPECT_TRUE (menu.isMarked (Item::slowDisk));

    EXPECT_EQ (clickItem (Item::sampleCache), "cache on");
    EXPECT_TRUE (menu.isMarked (Item::sampleCache));
    EXPECT_EQ (clickItem (Item::sampleCache), "cache off");
    EXPECT_FALSE (menu.isMarked (Item::sampleCache));

    EXPECT_EQ (clickItem (Item::preloadFullLibrary), "preload 2");
    EXPECT_TRUE (menu.isMarked (Item::preloadFullLibrary));
}

TEST_F (SettingsMenuDropdownTest, UnavailablePreloadRowsAreDimmedAndInert)
{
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

    // No callback installed: the mode does not change either.
    menu.setPreloadAvailable (true);
    menu.onLibraryPreloadMode = nullptr;
    clickItem (Item::preloadFullLibrary);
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
