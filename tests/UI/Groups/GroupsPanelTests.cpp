#include "GroupsPanelTestSupport.h"

#include "UI/Common/UiRounding.h"
#include "UI/Common/UiScale.h"

using namespace orvella;
using namespace orvella::ui;
using namespace orvella::uitest;

TEST_F (GroupsPanelTest, StartsWithOneSelectedGroupAndTakesNames)
{
    EXPECT_EQ (rowNames (*panel), std::vector<juce::String>{ "Group 1" });
    EXPECT_EQ (panel->getSelectedGroupKeys(), std::vector<int>{ 1 });

    std::vector<int> reported;
    panel->onSelectionChanged = [&] (int key, bool, const std::vector<int>& keys)
    {
        reported = keys;
        reported.insert (reported.begin(), key);
    };
    panel->setGroupNames ({ "  Kick ", "", "   ", "Snare" });
    EXPECT_EQ (rowNames (*panel), (std::vector<juce::String>{ "Kick", "Snare" }));
    EXPECT_EQ (panel->getRow (1)->key, 2);
    EXPECT_EQ (reported, (std::vector<int>{ 1, 1 }));

    // keys: a default name takes the key; an explicit key moves the counter past it
    panel->clearItems();
    panel->addGroupItem (false, {}, true, 0, 0, false, 0, 0, false, 5);
    EXPECT_EQ (panel->addGroupItem (false, {}, true, 0, 0, false, 0, 0, false, 0), 6);
    EXPECT_EQ (panel->getRow (1)->name, "Group 6");
    EXPECT_EQ (panel->addGroupItem (false, "X", true, 0, 0, false, 0, 0, false, 9), 9);
    EXPECT_EQ (panel->addGroupItem (false, "Y", true, 0, 0, false, 0, 0, false, 0), 10);
    // a layer lands after its group's block; with an unknown parent, at the end
    panel->addGroupItem (false, "L", true, 5, 1, true, 1, 1, false, 0);
    panel->addGroupItem (false, "L2", true, 5, 1, true, 1, 2, false, 0);
    panel->addGroupItem (false, "Orphan", true, 77, 1, true, 1, 1, false, 0);
    EXPECT_EQ (rowNames (*panel), (std::vector<juce::String>{ "Group 5", "L", "L2", "Group 6", "X", "Y", "Orphan" }));
}

TEST_F (GroupsPanelTest, RebuildKeepsSelectionAndSwitchesThroughItsMemos)
{
    panel->setInstrumentStructure (makeStructure ({ { "A", 1 }, { "Pad", 2 }, { "Pad", 3 } }));
    panel->selectSingleRow (2);
    panel->setGroupEnabled (2, false);
    selectionReports = 0;

    // new ids: the second Pad is found by name and occurrence, and each Pad keeps its own switch
    panel->setInstrumentStructure (makeStructure ({ { "Pad", 5 }, { "Pad", 6 }, { "A", 1 } }));
    EXPECT_EQ (panel->getSelectedGroupKeys(), std::vector<int>{ 6 });
    EXPECT_FALSE (panel->isGroupKeyEnabled (5));
    EXPECT_TRUE (panel->isGroupKeyEnabled (6));
    EXPECT_TRUE (panel->isGroupKeyEnabled (1));

    // a layer under a switched-off group starts off; selection of a layer survives by its round-robin slot
    panel->setInstrumentStructure (makeStructure (
        { { "Pad", 5 }, { "Pad", 6 } }, { { makeCopy ("P1", 1, 1, { 0 }), makeCopy ("P2", 1, 2, { 1 }) }, {} }));
    ASSERT_EQ (panel->getNumRows(), 4);
    EXPECT_FALSE (panel->getRow (1)->enabled);
    EXPECT_FALSE (panel->isGroupEnabled (2));
    panel->setSelection ({ 2 }, 2);
    selectionReports = 0;
    panel->setInstrumentStructure (makeStructure (
        { { "Pad", 5 }, { "Pad", 6 } }, { { makeCopy ("P1", 1, 1, { 0 }), makeCopy ("P2", 1, 2, { 1 }) }, {} }));
    EXPECT_EQ (panel->getSelection().selected, std::vector<int>{ 2 });
    EXPECT_TRUE (panel->isFocusedRowLayer());
    EXPECT_EQ (panel->getFocusedLayerRoundRobinPosition(), 2);

    // the selected group vanished: the first row, silently
    panel->setInstrumentStructure (makeStructure ({ { "B", 8 }, { "C", 9 } }));
    EXPECT_EQ (panel->getSelection().selected, std::vector<int>{ 0 });
    EXPECT_EQ (panel->getSelection().focus, 0);
    EXPECT_EQ (selectionReports, 0);
}

TEST_F (GroupsPanelTest, QueriesTheMainViewAsks)
{
    panel->setInstrumentStructure (makeStructure (
        { { "Kick", 2 }, { "Pad", 4 } }, { {}, { makeCopy ("Pad A", 1, 1, { 3 }), makeCopy ("Pad B", 1, 2, { 4 }) } }));
    ASSERT_EQ (rowNames (*panel), (std::vector<juce::String>{ "Kick", "Pad", "Pad A", "Pad B" }));
    panel->setSelection ({ 1, 2, 3 }, 3);
    EXPECT_EQ (panel->getSelectedGroupKeys(), std::vector<int>{ 4 });
    EXPECT_EQ (panel->getSelectedGroupKey(), 4);
    EXPECT_EQ (panel->getSelectedGroupName(), "Pad"); // focus on a layer row names its group
    EXPECT_EQ (panel->getGroupKeysInListOrder(), (std::vector<int>{ 2, 4 }));
    EXPECT_EQ (panel->getAllGroupKeys(), (std::vector<int>{ 2, 4 }));
    EXPECT_EQ (panel->findGroupKeyByName ("  kick "), 2);
    EXPECT_EQ (panel->findGroupKeyByName ("pad b"), panel->getRow (3)->key); // a layer row gives its own key
    EXPECT_EQ (panel->findGroupKeyByName (" "), 0);
    EXPECT_FALSE (panel->selectGroupByName (""));
    EXPECT_EQ (panel->getFocusedLayerRoundRobinMode(), 1);
    EXPECT_EQ (panel->getGroupAndChildIndices (1), (std::vector<int>{ 1, 2, 3 }));
    EXPECT_EQ (panel->getRemoveActionIndices (1), (std::vector<int>{ 1, 2, 3 }));
    EXPECT_EQ (panel->getMergeActionIndices (1), std::vector<int>{ 1 });

    selectionReports = 0;
    panel->selectGroupsByKeys ({ 2, 5 }, 9); // no row of key 9: nothing
    EXPECT_EQ (selectionReports, 0);
    EXPECT_EQ (panel->getSelection().selected, (std::vector<int>{ 1, 2, 3 }));
    panel->handleRowClick (0, makeMouseEvent (*panel->getRow (0), {}, left));
    panel->handleRowClick (0, makeMouseEvent (*panel->getRow (0), {}, left)); // again: reported again
    panel->handleRowClick (9, makeMouseEvent (*panel->getRow (0), {}, left));
    EXPECT_EQ (selectionReports, 2);
}

TEST_F (GroupsPanelTest, RowGeometryAndScrollBarAtSeveralScales)
{
    panel->setGroupNames ({ "A", "B", "C" });
    panel->addGroupItem (false, "A1", true, 1, 1, true, 1, 1, false, 0);
    struct Case
    {
        float scale;
        int rowHeight, gap, scrollBar;
    };
    const Case cases[] = { { 1.0f, 48, 4, 10 }, { 2.0f, 96, 8, 20 }, { 0.5f, 24, 2, 8 }, { 1.25f, 60, 5, 13 } };
    for (const auto& c : cases)
    {
        applyUiScale (*panel, c.scale);
        EXPECT_EQ (panel->getListViewport().getScrollBarThickness(), c.scrollBar) << c.scale;
        const int width = panel->getListContent().getWidth();
        const int indent1 = scaledLength (18.0f, c.scale);
        for (int i = 0; i < 4; ++i)
        {
            const int indent = panel->getRow (i)->indentLevel == 1 ? indent1 : 1;
            EXPECT_EQ (panel->getRow (i)->getBounds(),
                       juce::Rectangle<int> (c.gap + indent, c.gap + i * (c.rowHeight + c.gap),
                                             width - 2 * c.gap - indent, c.rowHeight))
                << c.scale << " row " << i;
        }
    }

    // content taller than the viewport gives way to the scroll bar
    applyUiScale (*panel, 1.0f);
    const int wide = panel->getListContent().getWidth();
    for (int i = 0; i < 20; ++i)
        panel->addGroupItem (false, {}, true, 0, 0, false, 0, 0, false, 0);
    EXPECT_EQ (panel->getListContent().getWidth(), wide - 10);
    EXPECT_EQ (panel->getListViewport().getWidth(), wide);
}

TEST_F (GroupsPanelTest, DrumsModeShowsTheDrumControls)
{
    panel->setPlaybackMode (InstrumentPlaybackMode::Drums);
    EXPECT_FALSE (panel->getListViewport().isVisible());
    EXPECT_TRUE (panel->getSendKnob (0).isVisible());
    const auto rowBounds = panel->getRow (0)->getBounds();
    panel->layoutGroupRows();
    EXPECT_EQ (panel->getRow (0)->getBounds(), rowBounds);      // nothing to lay out in Drums mode
    EXPECT_TRUE (panel->prepareEmptyContextMenu().size() == 3); // the builder is there, the press opens nothing
    panel->mouseDown (makeMouseEvent (*panel, { 50, 50 }, juce::ModifierKeys::rightButtonModifier));
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());

    panel->setDrumLayerNames ({ "Kick", "Snare" });
    EXPECT_TRUE (panel->getDrumLayerStrip().isVisible());
    panel->setPlaybackMode (InstrumentPlaybackMode::Tone);
    EXPECT_FALSE (panel->getDrumLayerStrip().isVisible());
    EXPECT_TRUE (panel->getListViewport().isVisible());
}

TEST_F (GroupsPanelTest, SendControls)
{
    std::vector<std::pair<int, float>> sent;
    panel->onSendLevelChanged = [&] (int index, float level) { sent.emplace_back (index, level); };
    const float levels[4] = { -0.5f, 1.7f, 0.125f, 0.5f };
    panel->updateSendKnobs (levels);
    EXPECT_EQ (panel->getSendKnob (0).getValueText(), "0%");
    EXPECT_EQ (panel->getSendKnob (1).getValueText(), "100%");
    EXPECT_EQ (panel->getSendKnob (2).getValueText(), "13%");
    EXPECT_TRUE (sent.empty());
    EXPECT_EQ (panel->getSendCaption (3).getText(), "Send FX 4");

    const std::pair<const char*, std::optional<float>> typed[] = {
        { "50 %", 0.5f }, { "150", 1.0f }, { "", std::nullopt }, { "%", std::nullopt }, { " 25%% ", 0.25f }
    };
    for (const auto& [text, value] : typed)
        EXPECT_EQ (parseSendLevel (text), value) << text;
}
