#include <gtest/gtest.h>

#include <map>

#include "../UiTestKit.h"
#include "UI/LibraryBrowser/LibraryBankMenuDropdown.h"

using namespace orvella::ui;

TEST (LibraryBankMenuDropdown, LayoutFlipsAndMovesToStayInside)
{
    struct Case
    {
        juce::Point<int> anchor;
        int categories, width, height;
        int mainX, submenuX, y;
    };

    const Case cases[] = {
        { { 10, 10 }, 0, 1000, 600, 10, 185, 10 },
        { { 900, 10 }, 2, 1000, 600, 498, 673, 10 }, // submenu would leave: both open to the left
        { { 100, 10 }, 0, 300, 600, 6, 181, 10 },    // and that would leave on the left
        { { 10, 250 }, 0, 1000, 300, 10, 185, 68 },  // moved up by the overflow
        { { 10, 20 }, 20, 1000, 300, 10, 185, 6 },   // a long submenu, clamped to the margin
    };

    for (const auto& c : cases)
    {
        const auto layout = computeBankMenuLayout (c.anchor, 1.0f, c.categories, c.width, c.height);
        EXPECT_EQ (layout.mainArea.getX(), c.mainX) << c.anchor.toString();
        EXPECT_EQ (layout.submenuArea.getX(), c.submenuX) << c.anchor.toString();
        EXPECT_EQ (layout.mainArea.getY(), c.y) << c.anchor.toString();
        EXPECT_EQ (layout.mainRows.size(), 8u);
        EXPECT_EQ (layout.submenuRows.size(), (size_t)c.categories + 1);
        EXPECT_EQ (layout.separator.isEmpty(), c.categories == 0);
    }

    const auto two = computeBankMenuLayout ({ 10, 10 }, 2.0f, 1, 2000, 2000);
    EXPECT_EQ (two.mainArea.getWidth(), 344);
    EXPECT_EQ (two.submenuRows[1].getY(), 12 + 2 + 56 + 12); // at the margin, below the separator
}

TEST (LibraryBankMenuDropdown, AFactoryFileLeavesOnlyShowLocation)
{
    CategoryMenuModel model;
    model.files = { "/f/Factory/F.sfz" };
    model.categoryNames = { "Keys" };

    for (const bool editable : { false, true })
    {
        model.editable = editable;
        LibraryBankMenuDropdown menu (model, { 10, 10 }, 1.0f);
        menu.setBounds (0, 0, 800, 600);
        juce::StringArray calls;
        menu.onShowLocation = [&] { calls.add ("show"); };
        menu.onToggleStartup = [&] { calls.add ("startup"); };
        menu.onMove = [&] (int kind) { calls.add ("move" + juce::String (kind)); };
        menu.onAddToCategory = [&] (const juce::String& name) { calls.add ("add " + name); };
        menu.onDismiss = [&] { calls.add ("dismiss"); };
        orvella::uitest::MouseDriver mouse (menu);

        for (const auto item : { CategoryMenuItem::moveToTop, CategoryMenuItem::openOnStartup,
                                 CategoryMenuItem::showLocation, CategoryMenuItem::addToCategory })
        {
            mouse.press (menu.getLayout().mainRows[(size_t)item].getCentre().toFloat());
            mouse.release();
        }

        if (menu.isSubmenuOpen())
        {
            mouse.press (menu.getLayout().submenuRows[0].getCentre().toFloat());
            mouse.release();
        }

        mouse.press ({ 700.0f, 500.0f });
        mouse.release();
        EXPECT_EQ (calls.joinIntoString (","), editable ? "move0,startup,show,add Keys,dismiss" : "show,dismiss");
    }
}

// A reader finds every row, the categories' too, and its press does what a click on the row does: a factory file
// still offers only its location.
TEST (LibraryBankMenuDropdown, AReaderFindsEveryRowAndItsPressDoesWhatAClickDoes)
{
    ORVELLA_REQUIRE_DESKTOP();
    CategoryMenuModel model;
    model.files = { "/f/User/Lead.sfz" };
    model.categoryNames = { "Keys", "Pads" };

    for (const bool editable : { true, false })
    {
        model.editable = editable;
        orvella::uitest::DesktopWindow window (800, 600);
        LibraryBankMenuDropdown menu (model, { 10, 10 }, 1.0f);
        window.content().addAndMakeVisible (menu);
        menu.setBounds (0, 0, 800, 600);
        ASSERT_TRUE (orvella::uitest::pumpUntil ([&] { return menu.isShowing(); }));
        juce::StringArray calls;
        menu.onShowLocation = [&] { calls.add ("show"); };
        menu.onToggleStartup = [&] { calls.add ("startup"); };
        menu.onLearnOrForgetProgramChange = [&] { calls.add ("learn"); };
        menu.onMove = [&] (int kind) { calls.add ("move" + juce::String (kind)); };
        menu.onAddToCategory = [&] (const juce::String& name) { calls.add ("add " + name); };
        menu.onCreateNewCategory = [&] (juce::Rectangle<int>) { calls.add ("new"); };

        auto* reader = menu.getAccessibilityHandler();
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->getRole(), juce::AccessibilityRole::popupMenu);
        EXPECT_EQ (reader->getTitle(), "Library Menu");
        std::map<juce::String, juce::AccessibilityHandler*> byTitle;
        for (auto* child : reader->getChildren())
            byTitle[child->getTitle()] = child;
        juce::StringArray titles;
        for (const auto& [title, entry] : byTitle)
            titles.add (title);
        EXPECT_EQ (titles.joinIntoString (", "),
                   "Add to Category Create New Category..., Add to Category Keys, Add to Category Pads, Edit as Text, "
                   "Learn PC, Move to Bottom, Move to Position..., Move to Top, Open on Startup, Show location");

        for (const auto* title : { "Move to Top", "Open on Startup", "Learn PC", "Show location", "Add to Category Pads",
                                   "Add to Category Create New Category..." })
            EXPECT_TRUE (byTitle.at (title)->getActions().invoke (juce::AccessibilityActionType::press)) << title;
        EXPECT_EQ (calls.joinIntoString (","), editable ? "move0,startup,learn,show,add Pads,new" : "show") << editable;
    }
}
