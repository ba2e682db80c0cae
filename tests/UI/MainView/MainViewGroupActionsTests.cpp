#include "UI/MainView/GroupRuntimeKeys.h"
#include "UI/MainView/MainView.h"
#include "UI/MainView/ProcessClipboards.h"
#include "../UiTestKit.h"
#include "GroupEntryBuilder.h"
#include "RecordingMainViewCallbacks.h"

#include <gtest/gtest.h>

namespace orvella::ui
{
/** Reaches the view's list and per-group state, which only the view itself writes. */
struct MainViewGroupActionsProbe
{
    MainView& view;

    GroupsPanel& panel() { return view.getGroupsPanel(); }
    PanelStateMap& panelStates() { return view.viewState.groupPanelStates; }
    FxStateMap& fxStates() { return view.viewState.groupFxStates; }
    std::unordered_map<int, juce::StringArray>& members() { return view.viewState.groupMemberNames; }

    void load (const InstrumentStructure& structure) { view.setInstrumentStructure (structure); }

    // The marker value is the low key, which the settings panel shows and gives back as it is.
    int markerOf (int key) { return panelStates().count (key) != 0 ? panelStates()[key].keyLow : -1; }
    /** A stored value; the current group's panel shows it as well. */
    void setPanelValues (int key, int marker, int roundRobinPosition = 1)
    {
        auto& state = panelStates()[key];
        state.keyLow = marker;
        state.roundRobinPosition = roundRobinPosition;
        if (key == view.getCurrentGroupId())
            view.getGroupSettingsPanel().setState (state);
    }
};
} // namespace orvella::ui

using namespace orvella;
using namespace orvella::ui;
using namespace orvella::uitest;
using orvella::ui::testing::RecordingMainViewCallbacks;

namespace
{
InstrumentStructure toneStructure (const std::vector<InstrumentStructure::GroupEntry>& groups)
{
    InstrumentStructure structure;
    structure.groups = groups;
    return structure;
}

/** Groups named as given, ids 1, 2, ... and each its own member name. */
InstrumentStructure namedGroups (const juce::StringArray& names)
{
    std::vector<InstrumentStructure::GroupEntry> groups;
    for (int i = 0; i < names.size(); ++i)
        groups.push_back (makeGroupEntry (names[i], i + 1, { names[i] + juce::String (i + 1) }, names[i]));
    return toneStructure (groups);
}

class MainViewGroupActionsTest : public UiTest
{
protected:
    void SetUp() override { calls.install (view); }

    MainView view;
    RecordingMainViewCallbacks calls;
    MainViewGroupActionsProbe probe{ view };

    std::vector<int> keysOfRows()
    {
        std::vector<int> keys;
        for (int i = 0; i < probe.panel().getNumRows(); ++i)
            keys.push_back (probe.panel().getRow (i)->key);
        return keys;
    }
};
} // namespace

TEST_F (MainViewGroupActionsTest, CopiedSettingsLandAtTheSameDistancesOrNotAtAll)
{
    probe.load (namedGroups ({ "A", "B", "C", "D" }));
    for (int key = 1; key <= 4; ++key)
        probe.setPanelValues (key, key * 10, key);
    probe.panel().selectGroupsByKeys ({ 2, 4 }, 4);
    ASSERT_TRUE (view.getGroups().copyGroupSettings (4));

    std::vector<int> offsets;
    for (const auto& entry : ProcessClipboards::get().groupSettings)
        offsets.push_back (entry.settings.group.key * 100 + entry.listOffset);
    EXPECT_EQ (offsets, (std::vector<int>{ 200, 402 })) << "B at offset 0, D at offset 2";

    struct Row
    {
        const char* what;
        int target;
        bool pasted;
        std::vector<int> markers; // A B C D afterwards
        std::vector<int> selected;
        int focus;
    };
    const Row rows[] = {
        { "onto C the second would pass the end", 3, false, { 10, 20, 30, 40 }, { 2, 4 }, 4 },
        { "onto A: B's to A, D's to C", 1, true, { 20, 20, 40, 40 }, { 1, 3 }, 1 },
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.what);
        EXPECT_EQ (view.getGroups().pasteGroupSettings (r.target), r.pasted);
        EXPECT_EQ ((std::vector<int>{ probe.markerOf (1), probe.markerOf (2), probe.markerOf (3), probe.markerOf (4) }),
                   r.markers);
        EXPECT_EQ (probe.panel().getSelectedGroupKeys(), r.selected);
        EXPECT_EQ (probe.panel().getSelectedGroupKey(), r.focus);
    }
    EXPECT_EQ (probe.panelStates()[1].roundRobinPosition, 1) << "each target keeps its own round-robin place";
    EXPECT_EQ (probe.panelStates()[3].roundRobinPosition, 3);

    // A right-click outside the selection copies that row alone.
    ASSERT_TRUE (view.getGroups().copyGroupSettings (2));
    ASSERT_EQ (ProcessClipboards::get().groupSettings.size(), 1u);
    EXPECT_EQ (ProcessClipboards::get().groupSettings[0].settings.group.key, 2);

    view.setPlaybackMode (InstrumentPlaybackMode::Drums);
    EXPECT_FALSE (view.getGroups().copyGroupSettings (2));
    EXPECT_FALSE (view.getGroups().pasteGroupSettings (1));
}

TEST_F (MainViewGroupActionsTest, ASecondViewOfTheProcessSeesTheSameClipboards)
{
    probe.load (namedGroups ({ "Lead", "Pad" }));
    probe.setPanelValues (2, 7);
    calls.copiedGroup = sfz::SfzGroupClipboardSnapshot{};
    ASSERT_TRUE (view.getGroups().copyGroup ({ 2, "Pad", false }));
    ASSERT_TRUE (view.getGroups().copyGroupSettings (2));

    MainView other;
    RecordingMainViewCallbacks otherCalls;
    otherCalls.install (other);
    MainViewGroupActionsProbe otherProbe{ other };
    otherProbe.load (namedGroups ({ "Keys" }));

    auto& panel = otherProbe.panel();
    ASSERT_TRUE (panel.canPasteGroup && panel.canPasteGroup());
    ASSERT_TRUE (panel.canPasteGroupSettings && panel.canPasteGroupSettings());
    const auto copied = panel.getClipboardGroup();
    ASSERT_TRUE (copied.has_value());
    EXPECT_EQ (copied->name, "Pad");
    EXPECT_FALSE (copied->enabled);

    EXPECT_TRUE (other.getGroups().pasteGroupSettings (1));
    EXPECT_EQ (otherProbe.markerOf (1), 7);
}

TEST_F (MainViewGroupActionsTest, CopyAndPasteOfAWholeGroup)
{
    probe.load (namedGroups ({ "Lead", "Pad" }));
    probe.setPanelValues (1, 5);

    calls.copiedGroup.reset();
    EXPECT_FALSE (view.getGroups().copyGroup ({ 1, "Lead", true })) << "the engine gave no snapshot";
    EXPECT_FALSE (view.getGroups().copyGroup ({ 0, "Lead", true }));
    EXPECT_FALSE (view.getGroups().copyGroup ({ 1, "  ", true }));
    calls.copiedGroup = sfz::SfzGroupClipboardSnapshot{};
    ASSERT_TRUE (view.getGroups().copyGroup ({ 1, "Lead", true }));
    EXPECT_EQ (calls.callsNamed ("onCopyGroup").back(), "onCopyGroup(Lead1)");

    // Onto Pad: the engine replaces Pad's group, which the row keeps standing for.
    calls.clear();
    calls.structureResult.reset();
    EXPECT_FALSE (probe.panel().pasteGroupInto (1)) << "the engine refused";
    EXPECT_EQ (probe.panel().getGroupNameForKey (2), "Pad");
    calls.structureResult = toneStructure (
        { makeGroupEntry ("Lead", 1, { "Lead1" }, "Lead"), makeGroupEntry ("Lead", 2, { "Pad2" }, "Lead") });
    ASSERT_TRUE (probe.panel().pasteGroupInto (1));
    EXPECT_EQ (calls.callsNamed ("onPasteGroup").back(), "onPasteGroup(Lead, Pad2, replace)");
    EXPECT_EQ (probe.markerOf (2), 5);
    EXPECT_EQ (probe.members()[2], juce::StringArray ("Pad2"));
}

TEST_F (MainViewGroupActionsTest, AFreshCopyIsSwitchedAndAddressedUnderItsOwnKeyOnly)
{
    // The copy shares its source's name, and its row key is another group's id until the list is rebuilt:
    // resolving it by id or name would reach that group or the source.
    struct Row
    {
        const char* what;
        bool paste;
        const char* expectedCall;
    };
    const Row rows[] = {
        { "duplicate", false, "onDuplicateGroupRegions(A1, A)" },
        { "paste as a new row", true, "onPasteGroup(A, , insert)" },
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.what);
        probe.load (namedGroups ({ "A", "B" }));
        probe.setPanelValues (1, 9);
        calls.copiedGroup = sfz::SfzGroupClipboardSnapshot{};
        ASSERT_TRUE (view.getGroups().copyGroup ({ 1, "A", true }));
        calls.clear();
        calls.structureResult =
            toneStructure ({ makeGroupEntry ("A", 1, { "A1" }, "A"), makeGroupEntry ("A", 2, { "A copy" }, "A"),
                             makeGroupEntry ("B", 3, { "B2" }, "B") });
        if (r.paste)
            ASSERT_TRUE (probe.panel().pasteGroupAsNew());
        else
            probe.panel().duplicateGroupRows ({ 0 });
        EXPECT_EQ (calls.callsNamed (r.paste ? "onPasteGroup" : "onDuplicateGroupRegions"),
                   (std::vector<juce::String>{ r.expectedCall }));

        // Its rack goes out under its own name, never under the group whose id its key is.
        juce::StringArray rackKeys;
        for (const auto& call : calls.callsNamed ("onFxSlotAmountChanged"))
            rackKeys.addIfNotAlreadyThere (
                call.fromFirstOccurrenceOf ("(", false, false).upToFirstOccurrenceOf (",", false, false));
        EXPECT_TRUE (rackKeys.contains ("A copy")) << rackKeys.joinIntoString ("|");
        EXPECT_FALSE (rackKeys.contains ("B2")) << rackKeys.joinIntoString ("|");

        const int copyKey = 3;
        EXPECT_EQ (keysOfRows(), (std::vector<int>{ 1, 2, copyKey })) << "the copy's key is B's id now";
        EXPECT_EQ (probe.markerOf (copyKey), 9);

        calls.clear();
        probe.panel().getRow (probe.panel().findItemIndexByKey (copyKey))->setGroupEnabled (false, true);
        const auto switched = calls.callsNamed ("onGroupEnabledChanged");
        ASSERT_FALSE (switched.empty());
        for (const auto& call : switched)
            EXPECT_EQ (call, "onGroupEnabledChanged(A copy, off)");
    }
}

TEST_F (MainViewGroupActionsTest, ARefusedDuplicateStillCopiesTheEditorState)
{
    probe.load (namedGroups ({ "A" }));
    probe.setPanelValues (1, 9);
    probe.fxStates()[1].racks[1][0].amount = 0.25f;
    calls.structureResult.reset();
    probe.panel().duplicateGroupRows ({ 0 });

    const int copyKey = keysOfRows().back();
    EXPECT_EQ (probe.markerOf (copyKey), 9);
    ASSERT_EQ (probe.fxStates().count (copyKey), 1u);
    EXPECT_EQ (probe.fxStates()[copyKey].racks[1][0].amount, 0.25f);
    EXPECT_EQ (probe.members().count (copyKey), 0u);
}

TEST_F (MainViewGroupActionsTest, Renames)
{
    struct Row
    {
        const char* what;
        int key;
        const char *oldName, *newName;
        bool engineAgrees, result;
        const char* engineCall; // nullptr: not asked
        const char* nameAfter;
    };
    const Row rows[] = {
        { "case alone changes", 1, "Pad", "pad", true, true, "onRenameGroup(Pad1, pad)", "pad" },
        { "blanks alone change nothing", 1, "Pad", " Pad ", true, true, nullptr, "Pad" },
        { "the engine refuses", 1, "Pad", "Strings", false, false, "onRenameGroup(Pad1, Strings)", "Pad" },
        { "no runtime key", 7, "Nothing", "Strings", true, false, nullptr, "Pad" },
        { "no group", 0, "Pad", "Strings", true, true, nullptr, "Pad" },
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.what);
        probe.load (namedGroups ({ "Pad" }));
        calls.clear();
        calls.renameResult = r.engineAgrees;
        EXPECT_EQ (view.getGroups().renameGroup (r.key, r.oldName, r.newName), r.result);
        const auto asked = calls.callsNamed ("onRenameGroup");
        EXPECT_EQ (asked.empty() ? juce::String() : asked.front(), juce::String (r.engineCall));
        EXPECT_EQ (view.getInstrumentStructure().groups[0].name, r.nameAfter);
        EXPECT_EQ (view.getInstrumentStructure().groups[0].label, r.nameAfter);
    }
}

TEST_F (MainViewGroupActionsTest, Removals)
{
    auto withLayers = namedGroups ({ "A", "B" });
    InstrumentStructure::RoundRobinCopy lane;
    lane.name = "RR1";
    lane.label = "RR1";
    lane.mode = 1;
    lane.position = 1;
    lane.count = 2;
    withLayers.groups[1].roundRobinCopies = { lane, lane };
    withLayers.groups[1].roundRobinCopies[1].name = withLayers.groups[1].roundRobinCopies[1].label = "RR2";
    withLayers.groups[1].roundRobinCopies[1].position = 2;

    struct Row
    {
        const char* what;
        bool addRowWithoutMembers, removeLayerOnly, engineAgrees;
        const char* engineCall;
        bool rowsGo;
    };
    const Row rows[] = {
        { "a row without members goes without the engine", true, false, true, nullptr, true },
        { "a layer row alone is refused", false, true, true, nullptr, false },
        { "the engine refuses", false, false, false, "onRemoveGroups(A1)", false },
        { "the engine removes", false, false, true, "onRemoveGroups(A1)", true },
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.what);
        probe.load (withLayers);
        int row = 0;
        if (r.addRowWithoutMembers)
        {
            probe.panel().addGroupItem (false, "New", true, 0, 0, false, 0, 0, true, 0);
            row = probe.panel().getNumRows() - 1;
        }
        if (r.removeLayerOnly)
            row = probe.panel().getNumRows() - 1;
        ASSERT_EQ (probe.panel().getRow (row)->isLayer, r.removeLayerOnly);
        const auto rowsBefore = probe.panel().getNumRows();

        calls.clear();
        calls.structureResult.reset();
        if (r.engineAgrees)
            calls.structureResult = namedGroups ({ "B" });
        probe.panel().removeGroupRows ({ row });

        const auto asked = calls.callsNamed ("onRemoveGroups");
        EXPECT_EQ (asked.empty() ? juce::String() : asked.front(), juce::String (r.engineCall));
        EXPECT_EQ (probe.panel().getNumRows() < rowsBefore, r.rowsGo);
        if (r.engineCall != nullptr && r.engineAgrees)
        {
            EXPECT_EQ (view.getInstrumentStructure().groups.size(), 1u) << "the engine's structure is taken";
        }
    }
}

TEST_F (MainViewGroupActionsTest, AMergeKeepsEachNamesakesSettingsByOccurrence)
{
    probe.load (namedGroups ({ "A", "Pad", "Pad", "B", "Pad" }));
    for (int key = 1; key <= 5; ++key)
        probe.setPanelValues (key, key * 10);
    auto merged = namedGroups ({ "A", "Pad", "Pad", "Pad" });
    merged.groups[0].memberNames = { "A1", "B4" };
    calls.structureResult = merged;

    probe.panel().mergeGroupRows ({ 0, 3 }, false);
    EXPECT_EQ (calls.callsNamed ("onMergeGroups"), (std::vector<juce::String>{ "onMergeGroups(A|B, A, layers)" }));
    EXPECT_EQ (probe.panel().getNumRows(), 4);
    EXPECT_EQ (probe.members()[5], juce::StringArray ("Pad4")) << "the third Pad row stands for the third Pad";

    pumpFor (50);
    EXPECT_EQ (keysOfRows(), (std::vector<int>{ 1, 2, 3, 5 })) << "rebuilt, the rows keep their keys";
    EXPECT_EQ ((std::vector<int>{ probe.markerOf (1), probe.markerOf (2), probe.markerOf (3), probe.markerOf (4),
                                  probe.markerOf (5) }),
               (std::vector<int>{ 10, 20, 30, -1, 50 }));
    EXPECT_EQ (view.getCurrentGroupId(), 1);
    EXPECT_EQ (probe.members()[1], (juce::StringArray{ "A1", "B4" }));

    calls.clear();
    calls.structureResult.reset();
    EXPECT_FALSE (view.getGroups().handleGroupsMerged (1, "A", { 2 }, { "A", "Pad" }, true)) << "the engine refused";
    EXPECT_FALSE (view.getGroups().handleGroupsMerged (1, " ", { 2 }, { "A", "Pad" }, true));
    EXPECT_FALSE (view.getGroups().handleGroupsMerged (0, "A", { 2 }, { "A", "Pad" }, true));
    EXPECT_EQ (calls.callsNamed ("onMergeGroups").size(), 1u);
    EXPECT_EQ (probe.markerOf (2), 20);
    EXPECT_EQ (probe.members()[2], juce::StringArray ("Pad2"));
}

TEST_F (MainViewGroupActionsTest, AMergeFinishingAfterAnotherInstrumentArrivedLeavesThatOneAlone)
{
    probe.load (namedGroups ({ "A", "B" }));
    probe.setPanelValues (1, 10);
    calls.structureResult = namedGroups ({ "A" });
    probe.panel().mergeGroupRows ({ 0, 1 }, false);

    probe.load (namedGroups ({ "Kick", "A" }));
    probe.setPanelValues (2, 77);
    pumpFor (50);
    EXPECT_EQ (probe.markerOf (2), 77) << "the captured A belongs to the merged instrument";
    EXPECT_EQ (keysOfRows(), (std::vector<int>{ 1, 2 }));
    EXPECT_EQ (probe.panel().getGroupNameForKey (1), "Kick");
}
