#include "GroupsPanelTestSupport.h"

using namespace orvella;
using namespace orvella::ui;
using namespace orvella::uitest;

namespace
{
const PanelMenuItem& item (const PanelMenu& menu, const juce::String& text)
{
    for (const auto& i : menu)
        if (i.text == text)
            return i;
    static const PanelMenuItem none{ "<none>", false, {} };
    ADD_FAILURE() << "no item " << text;
    return none;
}

std::vector<juce::String> enabledItems (const PanelMenu& menu)
{
    std::vector<juce::String> texts;
    for (const auto& i : menu)
        if (i.enabled)
            texts.push_back (i.text);
    return texts;
}

class GroupsPanelMenuTest : public GroupsPanelTest
{
protected:
    void SetUp() override
    {
        GroupsPanelTest::SetUp();
        panel->onRemoveGroups = [this] (const std::vector<int>& keys)
        {
            removed.push_back (keys);
            return accept;
        };
        panel->onPasteGroup = [this] (int key, const juce::String& previous)
        {
            pasted.emplace_back (key, previous);
            return accept;
        };
        panel->onMergeGroups = [this] (int target, const juce::String&, const std::vector<int>& sources,
                                       const juce::StringArray& names, bool)
        {
            merged = names;
            mergedInto = target;
            mergedSources = sources;
            return accept;
        };
        panel->onGroupAdded = [this] (int newKey, int source) { added.emplace_back (newKey, source); };
        panel->canPasteGroup = [] { return true; };
        panel->getClipboardGroup = [this] { return clipboard; };
    }

    GroupItemComponent& row (int i) { return *panel->getRow (i); }

    bool accept = true;
    std::optional<GroupActionIndexModel::ClipboardGroup> clipboard =
        GroupActionIndexModel::ClipboardGroup{ 7, "Bass", false };
    std::vector<std::vector<int>> removed;
    std::vector<std::pair<int, juce::String>> pasted;
    std::vector<std::pair<int, int>> added;
    juce::StringArray merged;
    int mergedInto = 0;
    std::vector<int> mergedSources;
};
} // namespace

TEST_F (GroupsPanelMenuTest, RowMenuItemsAndTheirEnabling)
{
    const std::vector<juce::String> order{ "Copy",           "Copy Settings", "Import Group",         "Paste",
                                           "Paste Settings", "Merge",         "Merge to Round Robin", "Remove",
                                           "Duplicate" };
    panel->setInstrumentStructure (
        makeStructure ({ { "A", 1 }, { "B", 2 }, { "C", 3 } },
                       { {}, { makeCopy ("B1", 1, 1, { 1 }), makeCopy ("B2", 1, 2, { 2 }) }, {} }));
    ASSERT_EQ (rowNames (*panel), (std::vector<juce::String>{ "A", "B", "B1", "B2", "C" }));

    struct Case
    {
        const char* what;
        std::vector<int> selected;
        int clicked;
        bool pasteQueries;
        std::vector<juce::String> enabled;
        std::vector<int> selectionAfter;
    };
    const Case cases[] = {
        { "one row",
          { 0 },
          0,
          true,
          { "Copy", "Copy Settings", "Import Group", "Paste", "Paste Settings", "Remove", "Duplicate" },
          { 0 } },
        { "several group rows",
          { 0, 4 },
          4,
          true,
          { "Copy", "Copy Settings", "Import Group", "Paste", "Paste Settings", "Merge", "Merge to Round Robin",
            "Remove", "Duplicate" },
          { 0, 4 } },
        { "unselected row is selected alone",
          { 0, 4 },
          1,
          false,
          { "Copy", "Copy Settings", "Import Group", "Remove", "Duplicate" },
          { 1 } },
        { "a copy alone cannot be removed",
          { 2 },
          2,
          false,
          { "Copy", "Copy Settings", "Import Group", "Duplicate" },
          { 2 } },
        { "every row selected",
          { 0, 1, 2, 3, 4 },
          0,
          false,
          { "Copy", "Copy Settings", "Import Group", "Merge", "Merge to Round Robin", "Duplicate" },
          { 0, 1, 2, 3, 4 } },
    };
    for (const auto& c : cases)
    {
        panel->canPasteGroup = [&] { return c.pasteQueries; };
        panel->canPasteGroupSettings = c.pasteQueries ? std::function<bool()> ([] { return true; }) : nullptr;
        panel->setSelection (c.selected, c.selected.back());
        const auto menu = panel->prepareGroupContextMenu (row (c.clicked));
        std::vector<juce::String> texts;
        for (const auto& i : menu)
            texts.push_back (i.text);
        EXPECT_EQ (texts, order) << c.what;
        EXPECT_EQ (enabledItems (menu), c.enabled) << c.what;
        EXPECT_EQ (panel->getSelection().selected, c.selectionAfter) << c.what;
    }

    const auto empty = panel->prepareEmptyContextMenu();
    EXPECT_EQ (enabledItems (empty), (std::vector<juce::String>{ "Add Group", "Import Group" }));
}

TEST_F (GroupsPanelMenuTest, ActionsAndTheirCallbacks)
{
    panel->setInstrumentStructure (makeStructure ({ { "A", 1 }, { "B", 2 }, { "C", 3 } }));

    GroupActionIndexModel::ClipboardGroup copied;
    int copiedSettings = 0;
    panel->onCopyGroup = [&] (const GroupActionIndexModel::ClipboardGroup& g)
    {
        copied = g;
        return true;
    };
    panel->onCopyGroupSettings = [&] (int key)
    {
        copiedSettings = key;
        return true;
    };
    auto menu = panel->prepareGroupContextMenu (row (1));
    item (menu, "Copy").action();
    item (menu, "Copy Settings").action();
    item (menu, "Import Group").action();
    EXPECT_EQ (copied.key, 2);
    EXPECT_EQ (copied.name, "B");
    EXPECT_EQ (copiedSettings, 2);
    EXPECT_EQ (performed(), std::vector<juce::String>{ "Import Group" }) << "the main view picks the import";

    // Merge to Round Robin: A keeps its row and gets the three as layers, A selected
    panel->setSelection ({ 0, 1, 2 }, 2);
    menu = panel->prepareGroupContextMenu (row (2));
    item (menu, "Merge to Round Robin").action();
    EXPECT_EQ (mergedInto, 1);
    EXPECT_EQ (mergedSources, (std::vector<int>{ 2, 3 }));
    EXPECT_EQ (merged, juce::StringArray ({ "A", "B", "C" }));
    EXPECT_EQ (rowNames (*panel), (std::vector<juce::String>{ "A", "A", "B", "C" }));
    for (int i = 1; i < 4; ++i)
    {
        EXPECT_TRUE (row (i).isLayer);
        EXPECT_EQ (row (i).roundRobinPosition, i);
    }
    EXPECT_EQ (panel->getSelection().selected, std::vector<int>{ 0 });

    // Remove of a group takes its layer rows with it
    panel->addGroupItem (false, "D", true, 0, 0, false, 0, 0, false, 0);
    menu = panel->prepareGroupContextMenu (row (0));
    item (menu, "Remove").action();
    ASSERT_EQ (removed.size(), 1u);
    EXPECT_EQ (removed[0].size(), 4u);
    EXPECT_EQ (rowNames (*panel), std::vector<juce::String>{ "D" });

    // Duplicate appends with the same name and selects the copy
    menu = panel->prepareGroupContextMenu (row (0));
    item (menu, "Duplicate").action();
    EXPECT_EQ (rowNames (*panel), (std::vector<juce::String>{ "D", "D" }));
    EXPECT_EQ (added.back().second, row (0).key);
    EXPECT_EQ (panel->getSelection().selected, std::vector<int>{ 1 });
}

TEST_F (GroupsPanelMenuTest, RefusalsUndoThePanelsOwnChange)
{
    panel->setInstrumentStructure (makeStructure ({ { "A", 1 }, { "B", 2 }, { "C", 3 } }));
    accept = false;

    // paste into a row: the name shows at once and comes back on refusal
    clipboard->name = "  ";
    EXPECT_FALSE (panel->pasteGroupInto (1));
    EXPECT_EQ (pasted.back(), std::make_pair (2, juce::String ("B")));
    EXPECT_EQ (row (1).name, "B");

    // paste as a new row: added, then removed again, the new last row selected
    EXPECT_FALSE (panel->pasteGroupAsNew());
    ASSERT_EQ (added.size(), 1u);
    EXPECT_EQ (added[0].second, 0);
    EXPECT_EQ (removed.back(), std::vector<int>{ added[0].first }); // removal refused too: the row stays
    accept = true;
    panel->removeGroupRows ({ 3 });
    EXPECT_EQ (rowNames (*panel), (std::vector<juce::String>{ "A", "B", "C" }));
    EXPECT_EQ (panel->getSelection().selected, std::vector<int>{ 2 });

    accept = false;
    panel->mergeGroupRows ({ 0, 1 }, false);
    panel->removeGroupRows ({ 0 });
    EXPECT_EQ (rowNames (*panel), (std::vector<juce::String>{ "A", "B", "C" }));

    panel->onRenameGroup = [] (int, const juce::String&, const juce::String&) { return false; };
    row (0).getNameLabel().setText ("Z", juce::sendNotificationSync);
    EXPECT_EQ (row (0).name, "A");

    // accepted paste: blank clipboard name gets a free numbered name, switch from the clipboard
    accept = true;
    std::vector<std::pair<int, bool>> switched;
    panel->onGroupEnabledChanged = [&] (int key, bool on) { switched.emplace_back (key, on); };
    EXPECT_TRUE (panel->pasteGroupInto (1));
    EXPECT_EQ (row (1).name, "Group 2");
    EXPECT_FALSE (row (1).enabled);
    EXPECT_EQ (switched, (std::vector<std::pair<int, bool>>{ { 2, false } }));
}

TEST_F (GroupsPanelMenuTest, SwitchingAGroupSwitchesItsLayersSilently)
{
    panel->setInstrumentStructure (
        makeStructure ({ { "P", 1 } }, { { makeCopy ("P1", 1, 1, { 0 }), makeCopy ("P2", 1, 2, { 1 }) } }));
    std::vector<std::pair<int, bool>> switched;
    panel->onGroupEnabledChanged = [&] (int key, bool on) { switched.emplace_back (key, on); };
    row (0).getEnableSwitch().triggerClick();
    pumpFor (20);
    EXPECT_EQ (switched, (std::vector<std::pair<int, bool>>{ { 1, false } }));
    EXPECT_FALSE (row (1).enabled);
    EXPECT_FALSE (row (2).enabled);

    int renames = 0;
    panel->onRenameGroup = [&] (int, const juce::String&, const juce::String&) { return ++renames > 0; };
    row (2).getNameLabel().setText ("Layer", juce::sendNotificationSync);
    EXPECT_EQ (row (2).name, "Layer");
    EXPECT_EQ (renames, 0); // a layer row's name needs nobody's consent
}

TEST_F (GroupsPanelMenuTest, RemovingRoundRobinCopiesAloneIsRefused)
{
    // The copies' rows have keys the instrument does not know: reporting their removal as done would leave
    // the copies playing and bring them back at the next rebuild.
    panel->setInstrumentStructure (makeStructure (
        { { "P", 1 }, { "Q", 2 } }, { { makeCopy ("P1", 1, 1, { 0 }), makeCopy ("P2", 1, 2, { 1 }) }, {} }));
    panel->setSelection ({ 1, 2 }, 2);
    const auto menu = panel->prepareGroupContextMenu (row (2));
    EXPECT_FALSE (item (menu, "Remove").enabled);
    item (menu, "Remove").action();
    panel->removeGroupRows ({ 1, 2 });
    EXPECT_TRUE (removed.empty());
    EXPECT_EQ (panel->getNumRows(), 4);

    panel->removeGroupRows ({ 0, 1, 2 }); // with their group they go
    EXPECT_EQ (removed.size(), 1u);
    EXPECT_EQ (rowNames (*panel), std::vector<juce::String>{ "Q" });
}

TEST_F (GroupsPanelMenuTest, AStaleMenuActsOnNoOtherRow)
{
    panel->setInstrumentStructure (makeStructure ({ { "A", 1 }, { "B", 2 } }));
    const auto menu = panel->prepareGroupContextMenu (row (1));

    // the list is rebuilt while the menu is open: another group now stands at that index
    panel->setInstrumentStructure (makeStructure ({ { "A", 1 }, { "X", 9 }, { "B", 2 } }));
    item (menu, "Paste").action();
    item (menu, "Remove").action();
    item (menu, "Duplicate").action();
    EXPECT_TRUE (pasted.empty());
    EXPECT_TRUE (removed.empty());
    EXPECT_EQ (rowNames (*panel), (std::vector<juce::String>{ "A", "X", "B" }));
}

TEST_F (GroupsPanelMenuTest, DrumNoteMenu)
{
    // The editor and the view own these commands; the stand-in has nothing to paste as settings.
    host->recorder.isEnabled = [] (juce::CommandID id) { return id != ui::commands::pasteDrumNoteSettings; };
    const auto menu = panel->buildDrumNoteMenu (36);
    std::vector<juce::String> texts;
    for (const auto& i : menu)
        texts.push_back (i.text);
    EXPECT_EQ (texts, (std::vector<juce::String>{ "Copy Note", "Paste Note", "Copy Settings", "Paste Settings",
                                                  "Import Note" }));
    EXPECT_EQ (enabledItems (menu),
               (std::vector<juce::String>{ "Copy Note", "Paste Note", "Copy Settings", "Import Note" }));

    int copiedNote = -1;
    host->recorder.onPerform = [&] (juce::CommandID) { copiedNote = panel->getMenuNote().value_or (-1); };
    item (menu, "Copy Note").action();
    EXPECT_EQ (copiedNote, 36) << "the command reads the note the menu was opened on";
    EXPECT_FALSE (panel->getMenuNote().has_value());
    item (menu, "Paste Settings").action(); // disabled: nothing
    EXPECT_EQ (performed(), std::vector<juce::String>{ "Copy Note" });

    // the menu opens to the left of the click, inside the window
    juce::Component window;
    window.setBounds (100, 100, 800, 600);
    window.addChildComponent (*panel);
    EXPECT_EQ (panel->drumNoteMenuTarget ({ 500, 300 }), juce::Rectangle<int> (324, 300, 1, 1));
    EXPECT_EQ (panel->drumNoteMenuTarget ({ 150, 300 }), juce::Rectangle<int> (104, 300, 1, 1));
    window.removeChildComponent (panel.get());
}
