#include "UI/MainView/MainView.h"
#include "../UiTestKit.h"
#include "MainViewFixture.h"
#include "../DropdownClicks.h"

#include <gtest/gtest.h>

using namespace orvella;
using namespace orvella::ui;
using namespace orvella::ui::testing;
using namespace orvella::uitest;

namespace
{
class MainViewKeysTest : public MainViewFixture
{
protected:
    bool spaceHeld = false;

    void SetUp() override
    {
        MainViewFixture::SetUp();
        view.setSpaceKeyQuery ([this] { return spaceHeld; });
    }

    void showRegions (bool selectOne)
    {
        RegionEditState a, b;
        a.regionIndex = 3;
        b.regionIndex = 7;
        view.getEditorPanel().setRegionRows ({ a, b });
        if (selectOne)
            view.getEditorPanel().selectRegionById (7);
    }

    bool spaceChanged (bool down)
    {
        spaceHeld = down;
        return view.keyStateChanged (down);
    }
};

const juce::KeyPress space (juce::KeyPress::spaceKey);
} // namespace

TEST_F (MainViewKeysTest, SpacePreviewsTheSelectedRegionOncePerPress)
{
    showRegions (true);
    EXPECT_TRUE (view.keyPressed (space));
    EXPECT_FALSE (view.keyPressed (juce::KeyPress ('a'))) << "other keys pass on";

    EXPECT_TRUE (spaceChanged (true));
    EXPECT_FALSE (spaceChanged (true)) << "auto-repeat starts nothing more";
    EXPECT_TRUE (view.isRegionPreviewActive());
    EXPECT_TRUE (spaceChanged (false));
    EXPECT_FALSE (spaceChanged (false)) << "an unrelated key change with nothing sounding";
    EXPECT_EQ (recorder.calls, (std::vector<juce::String>{ "onRegionPreviewStart(7)", "onRegionPreviewStop" }));

    // The table's own preview commands take the same way.
    recorder.clear();
    view.startRegionPreview();
    view.stopRegionPreview();
    EXPECT_EQ (recorder.calls, (std::vector<juce::String>{ "onRegionPreviewStart(7)", "onRegionPreviewStop" }));
    EXPECT_FALSE (view.isRegionPreviewActive());
}

TEST_F (MainViewKeysTest, SpaceWithoutASelectedRegionStartsNothingAndIsStillConsumed)
{
    showRegions (false);
    EXPECT_TRUE (spaceChanged (true));
    EXPECT_TRUE (view.keyPressed (space));
    EXPECT_FALSE (view.isRegionPreviewActive());
    EXPECT_TRUE (recorder.callsNamed ("onRegionPreviewStart").empty());

    // Nor without the editor's callback.
    spaceChanged (false);
    showRegions (true);
    view.setListener (nullptr);
    spaceChanged (true);
    EXPECT_FALSE (view.isRegionPreviewActive());
}

TEST_F (MainViewKeysTest, OnTheDesktopTheSearchBoxKeepsItsSpaceAndTheCategoryFilterDoesNot)
{
    ORVELLA_REQUIRE_DESKTOP();
    DesktopWindow window (1500, 1006);
    window.content().addAndMakeVisible (view);
    ASSERT_TRUE (window.waitUntilFocused());
    showRegions (true);
    view.setTab (MainView::libraryTab);

    view.getLibrarySearchEditor().grabKeyboardFocus();
    ASSERT_TRUE (view.getLibrarySearchEditor().hasKeyboardFocus (true));
    EXPECT_FALSE (view.keyPressed (space));
    EXPECT_FALSE (spaceChanged (true));
    EXPECT_FALSE (view.isRegionPreviewActive());
    spaceChanged (false);

    view.getCategoryFilterBox().grabKeyboardFocus();
    ASSERT_TRUE (view.getCategoryFilterBox().hasKeyboardFocus (true));
    EXPECT_FALSE (view.keyPressed (space)) << "space reaches the filter";
    EXPECT_TRUE (spaceChanged (true)) << "but still previews";
    EXPECT_TRUE (view.isRegionPreviewActive());
    EXPECT_TRUE (spaceChanged (false));
    EXPECT_EQ (recorder.callsNamed ("onRegionPreviewStart").size(), 1u);
    EXPECT_EQ (recorder.callsNamed ("onRegionPreviewStop").size(), 1u);
}

TEST_F (MainViewKeysTest, OnTheDesktopAClickElsewhereClosesTheMenusAndTheHeaderButtonsKeepTheirClick)
{
    ORVELLA_REQUIRE_DESKTOP();
    DesktopWindow window (1500, 1006);
    window.content().addAndMakeVisible (view);
    ASSERT_TRUE (window.waitUntilFocused());

    const auto centreOf = [this] (const juce::String& label)
    { return view.getLocalArea (&view.getHeaderPanel(), view.getHeaderButton (label).getBounds()).getCentre(); };
    auto& fileMenu = view.getFileMenu();
    auto& settingsMenu = view.getSettingsMenu();

    recorder.commands().isEnabled = [] (juce::CommandID id) { return id != commands::save; };
    window.click (centreOf ("File"));
    ASSERT_TRUE (fileMenu.isVisible());
    EXPECT_FALSE (fileMenu.saveEnabled) << "opening reads the commands' states";
    recorder.commands().isEnabled = nullptr;
    window.click (centreOf ("File"));
    EXPECT_FALSE (fileMenu.isVisible()) << "the button closes its own menu";
    EXPECT_FALSE (fileMenu.saveEnabled) << "closing reads nothing";

    // The open File menu covers the Settings button, so the switch is tried the other way round.
    window.click (centreOf ("Settings"));
    ASSERT_TRUE (settingsMenu.isVisible());
    window.click (centreOf ("File"));
    EXPECT_FALSE (settingsMenu.isVisible());
    EXPECT_TRUE (fileMenu.isVisible());

    window.click (centreOf (">>"));
    EXPECT_FALSE (fileMenu.isVisible());
    EXPECT_EQ (recorder.callsNamed ("Next Instrument").size(), 1u);

    window.click (centreOf ("File"));
    window.click ({ 700, 600 }); // the editor panel
    EXPECT_FALSE (fileMenu.isVisible());
    EXPECT_FALSE (view.getHeaderButton ("File").isLit());
}

TEST_F (MainViewKeysTest, MenusHangUnderTheirButtonsAtEveryWidth)
{
    struct Row
    {
        int width, fileMenuWidth;
    };
    for (const auto& r : { Row{ 3000, 610 }, Row{ 500, 155 }, Row{ 1500, 305 } })
    {
        view.setSize (r.width, r.width * 1006 / 1500);
        view.toggleFileMenu();
        ASSERT_TRUE (view.getFileMenu().isVisible()) << r.width;
        EXPECT_EQ (view.getFileMenu().getWidth(), r.fileMenuWidth) << r.width;
        const auto file = view.getLocalArea (&view.getHeaderPanel(), view.getHeaderButton ("File").getBounds());
        EXPECT_EQ (view.getFileMenu().getPosition(), file.getBottomLeft()) << r.width;
        EXPECT_TRUE (view.getHeaderButton ("File").isLit());

        view.toggleSettingsMenu();
        EXPECT_FALSE (view.getFileMenu().isVisible());
        const auto settings = view.getLocalArea (&view.getHeaderPanel(), view.getHeaderButton ("Settings").getBounds());
        EXPECT_EQ (view.getSettingsMenu().getPosition(), settings.getBottomLeft()) << r.width;
        view.hideSettingsMenu();
        EXPECT_FALSE (view.getHeaderButton ("Settings").isLit());
    }

    // The File menu learns the mode and whether Convert can run as it opens.
    view.setPlaybackMode (InstrumentPlaybackMode::Drums);
    for (const bool convertible : { false, true })
    {
        recorder.commands().isEnabled = [convertible] (juce::CommandID id)
        { return convertible || id != commands::convertMode; };
        view.getFileMenu().hoveredItem = FileMenuDropdown::save;
        view.toggleFileMenu();
        EXPECT_TRUE (view.getFileMenu().isDrums);
        EXPECT_EQ (view.getFileMenu().convertEnabled, convertible);
        EXPECT_EQ (view.getFileMenu().hoveredItem, FileMenuDropdown::none);
        view.hideFileMenu();
    }
}

TEST_F (MainViewKeysTest, AnImportPickWaitsInTheLibraryWithTheListUsable)
{
    struct Row
    {
        int askedNote, pickNote;
    };
    for (const auto& r : { Row{ 200, 127 }, Row{ -5, 0 }, Row{ 38, 38 } })
    {
        view.beginDrumNoteImportPick (r.askedNote);
        EXPECT_EQ (view.getImportPickNote(), r.pickNote);
        EXPECT_TRUE (view.isImportPickActive());
        EXPECT_TRUE (view.getLibraryBrowser().isImportPickActive());
        EXPECT_TRUE (view.isLibraryShown());
        EXPECT_FALSE (view.getGroupsInteractionOverlay().isVisible());
        clickCentre (view.getHeaderButton ("Library")); // ends the pick and goes back to the editor
        EXPECT_FALSE (view.isImportPickActive());
        EXPECT_FALSE (view.getLibraryBrowser().isImportPickActive());
        EXPECT_EQ (view.getCurrentTab(), MainView::editorTab);
    }

    // A group pick in Tone; the dimmed list's click ends a pick too (seen from another tab).
    view.beginGroupImportPick();
    EXPECT_EQ (view.getImportPickNote(), -1);
    view.setTab (MainView::scalesTab);
    ASSERT_TRUE (view.getGroupsInteractionOverlay().isVisible());
    MouseDriver (view.getGroupsInteractionOverlay()).press ({ 10.0f, 10.0f });
    EXPECT_FALSE (view.isImportPickActive());
    EXPECT_EQ (view.getCurrentTab(), MainView::editorTab);
    EXPECT_EQ (view.getFxPage(), 0);
}
