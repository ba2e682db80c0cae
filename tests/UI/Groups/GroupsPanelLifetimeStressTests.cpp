#include "GroupsPanelTestSupport.h"

#include "UI/Groups/ToneReorderDrag.h"

// Rows and panels that go away while their own events or menus still run; AddressSanitizer reruns these.

using namespace orvella;
using namespace orvella::ui;
using namespace orvella::uitest;

namespace
{
class GroupsPanelLifetimeStress : public GroupsPanelTest
{
};
} // namespace

TEST_F (GroupsPanelLifetimeStress, DropWhoseAnswerRebuildsTheRows)
{
    const auto structure = [] (bool swapped)
    {
        return swapped ? makeStructure ({ { "B", 2 }, { "A", 1 }, { "C", 3 } })
                       : makeStructure ({ { "A", 1 }, { "B", 2 }, { "C", 3 } });
    };
    panel->setInstrumentStructure (structure (false));
    for (int round = 0; round < 20; ++round)
    {
        const bool swap = round % 2 == 0;
        panel->onReorderToneGroups = [&, swap] (const std::vector<int>& keys) -> std::optional<std::vector<int>>
        {
            panel->setInstrumentStructure (structure (swap)); // deletes the row whose mouseUp is running
            return keys;
        };
        auto* pressed = panel->getRow (0);
        const juce::Point<float> down (40.0f, 24.0f);
        pressed->mouseDown (makeMouseEvent (*pressed, down, ctrl));
        pressed->mouseDrag (makeMouseEvent (*pressed, down.translated (0.0f, 9.0f), ctrl, 1, down, true));
        pressed->mouseUp (makeMouseEvent (*pressed, down.translated (0.0f, 70.0f), ctrl, 1, down, true));
        ASSERT_EQ (panel->getNumRows(), 3);
    }
    ASSERT_NE (panel->getToneDrag(), nullptr);
    clockMs += 500.0;
    panel->getToneDrag()->timerCallback(); // the settle animation finds the new rows by key
    panel.reset();                         // with its drag record and timer
}

TEST_F (GroupsPanelLifetimeStress, MenuActionsAfterThePanelIsGone)
{
    panel->setInstrumentStructure (makeStructure ({ { "A", 1 }, { "B", 2 } }));
    int calls = 0;
    panel->canPasteGroup = [] { return true; };
    panel->getClipboardGroup = [&]
    {
        ++calls;
        return std::optional<GroupActionIndexModel::ClipboardGroup> ({ 1, "A", true });
    };
    panel->setSelection ({ 0, 1 }, 1);
    const auto rowMenu = panel->prepareGroupContextMenu (*panel->getRow (1));
    const auto emptyMenu = panel->prepareEmptyContextMenu();
    const auto noteMenu = panel->buildDrumNoteMenu (40);

    panel.reset();
    for (const auto* menu : { &rowMenu, &emptyMenu, &noteMenu })
        for (const auto& item : *menu)
            item.action();
    EXPECT_EQ (calls, 0);
    EXPECT_TRUE (host->recorder.performed.empty());
}

TEST_F (GroupsPanelLifetimeStress, OpenMenusOutliveTheirPanel)
{
    ORVELLA_REQUIRE_DESKTOP();
    DesktopWindow window (320, 620);
    window.content().addAndMakeVisible (*panel);
    ASSERT_TRUE (pumpUntil ([this] { return panel->isShowing(); }));
    int pastes = 0;
    panel->canPasteGroup = [] { return true; };
    panel->onPasteGroup = [&] (int, const juce::String&) { return ++pastes > 0; };

    auto& row = *panel->getRow (0);
    panel->showGroupContextMenu (row, row.getScreenBounds().getCentre());
    panel->showEmptyContextMenu (panel->getScreenBounds().getCentre());
    panel->showDrumNoteMenu (40, panel->getScreenBounds().getCentre());
    pumpFor (50);
    panel.reset(); // the menus' targets go while the menus are open
    pumpFor (50);
    juce::PopupMenu::dismissAllActiveMenus();
    pumpFor (50);
    EXPECT_EQ (pastes, 0);
}
