#include "UI/MainView/MainView.h"
#include "../UiTestKit.h"
#include "GroupEntryBuilder.h"
#include "RecordingMainViewCallbacks.h"

#include <gtest/gtest.h>

using namespace orvella;
using namespace orvella::ui;
using namespace orvella::uitest;

namespace
{
using Calls = std::vector<juce::String>;

InstrumentStructure threeGroups()
{
    return makeToneStructure ({ makeGroupEntry ("Keys", 1, { "keys_soft", "keys_hard" }), makeGroupEntry ("Bass", 2),
                                makeGroupEntry ("Pad", 3, {}, "Pad Label") });
}

class MainViewSelectionTest : public UiTest
{
protected:
    MainView view;
    ui::testing::RecordingMainViewCallbacks recorder;

    void SetUp() override { recorder.install (view); }
};
} // namespace

TEST_F (MainViewSelectionTest, AnEditSendsTheSelectedGroupsOncePerRuntimeKeyInIdOrder)
{
    struct Row
    {
        int focused;
        std::vector<int> selected;
        Calls sent;
    };
    const Row rows[] = {
        { 3,
          { 3, 0, 3, 1 },
          { "onGroupRuntimeSettingsChanged(keys_soft)", "onGroupRuntimeSettingsChanged(keys_hard)",
            "onGroupRuntimeSettingsChanged(Pad Label)" } },
        { 2, {}, { "onGroupRuntimeSettingsChanged(Bass)" } }, // the focused group alone; no members: its name
    };
    view.setInstrumentStructure (threeGroups());
    for (const auto& r : rows)
    {
        view.getGroupsPanel().onSelectionChanged (r.focused, true, r.selected);
        recorder.clear();
        view.publishSelectedGroupRuntimeSettings();
        EXPECT_EQ (recorder.calls, r.sent);
    }
}

TEST_F (MainViewSelectionTest, ASelectionChangeSendsTheSwitchEveryGroupAndTheFocusedRack)
{
    view.setInstrumentStructure (threeGroups());
    recorder.clear();
    view.getGroupsPanel().selectGroupByName ("Keys");

    EXPECT_EQ (view.getCurrentGroupId(), 1);
    EXPECT_EQ (recorder.callsNamed ("onGroupEnabledChanged"),
               Calls ({ "onGroupEnabledChanged(keys_soft, on)", "onGroupEnabledChanged(keys_hard, on)" }));
    EXPECT_EQ (recorder.callsNamed ("onGroupRuntimeSettingsChanged"),
               Calls ({ "onGroupRuntimeSettingsChanged(keys_soft)", "onGroupRuntimeSettingsChanged(keys_hard)",
                        "onGroupRuntimeSettingsChanged(Bass)", "onGroupRuntimeSettingsChanged(Pad Label)" }));
    // The group rack of both engine groups: four slots each, four calls per slot.
    EXPECT_EQ (recorder.callsNamed ("onFxSlotTypeChanged").size(), 8u);
    EXPECT_EQ (recorder.callsNamed ("onFxSlotTypeChanged").front(), "onFxSlotTypeChanged(keys_soft, 1, 0, 0)");
}

TEST_F (MainViewSelectionTest, DrumNotesAreSentInTheOrderOfTheSelection)
{
    view.setInstrumentStructure (makeDrumKit ({ 36, 38, 42 }));
    view.selectDrumNotes (38, { 38, 36 });
    recorder.clear();
    view.publishSelectedGroupRuntimeSettings();
    EXPECT_EQ (recorder.calls,
               Calls ({ "onDrumNoteRuntimeSettingsChanged(36)", "onDrumNoteRuntimeSettingsChanged(38)" }));
    EXPECT_EQ (view.getCurrentNote(), 38);
    EXPECT_EQ (view.currentFxKey(), "note:38");
}

TEST_F (MainViewSelectionTest, TheInstrumentRacksGoFirstSlotBySlotThenEveryGroupsRack)
{
    view.setInstrumentStructure (threeGroups());
    fx::FxState racks;
    racks.reset();
    racks.getSlot (fx::RackType::master, 3).amount = 0.5f;
    recorder.clear();
    view.setInstrumentFxState (racks, true);

    const auto& calls = recorder.calls;
    ASSERT_EQ (calls.size(), 16u * 6u); // send, master, and the group rack of four engine groups
    const Calls firstSlot{ "onFxSlotTypeChanged(, 0, 0, 0)", "onFxSlotAmountChanged(, 0, 0, 0)",
                           "onFxSlotEnabledChanged(, 0, 0, on)", "onFxSlotParametersChanged(, 0, 0)" };
    EXPECT_EQ (Calls (calls.begin(), calls.begin() + 4), firstSlot);
    EXPECT_EQ (calls[16 + 13], "onFxSlotAmountChanged(, 2, 3, 0.5)");
    EXPECT_TRUE (calls[32].startsWith ("onFxSlotTypeChanged(keys_soft, 1, 0"));
    EXPECT_TRUE (calls.back().startsWith ("onFxSlotParametersChanged(Pad Label, 1, 3"));
}

TEST_F (MainViewSelectionTest, PlayedNotesSelectWhatTheModifiersSay)
{
    struct Row
    {
        std::vector<int> before;
        int played;
        juce::ModifierKeys modifiers;
        std::vector<int> after;
        int current;
    };
    const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    const auto command = juce::ModifierKeys (juce::ModifierKeys::commandModifier);
    const Row rows[] = {
        { { 40 }, 37, shift, { 37, 38, 39, 40 }, 37 },
        { { 40 }, 42, command, { 40, 42 }, 42 },
        { { 40, 42 }, 42, command, { 40 }, 40 },
        { { 40 }, 40, command, { 40 }, 40 }, // the only selected note stays
    };
    view.setInstrumentStructure (makeDrumKit ({ 36, 40 }));
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.played);
        view.selectDrumNotes (r.before.front(), r.before);
        view.selectFromMidiNote (r.played, true, true, r.modifiers);
        EXPECT_EQ (view.getSelectedNotes(), r.after);
        EXPECT_EQ (view.getCurrentNote(), r.current);
    }
}

TEST_F (MainViewSelectionTest, TheRegionTableListsTheFocusedItemsRegions)
{
    auto s = threeGroups();
    for (int i = 0; i < 5; ++i)
    {
        RegionEditState region;
        region.regionIndex = i;
        s.regions.push_back (region);
    }
    s.groups[0].regions = { 0, 1 };
    InstrumentStructure::RoundRobinCopy copy;
    copy.mode = 1;
    copy.position = 2;
    copy.regions = { 3, 9 }; // 9 names no region
    s.groups[0].roundRobinCopies = { copy };
    s.groups[1].regions = { 2 };
    view.setInstrumentStructure (s);

    const auto shownIndices = [this]
    {
        std::vector<int> indices;
        for (const auto& region : view.getSelectionRegions())
            indices.push_back (region.regionIndex);
        return indices;
    };
    view.getGroupsPanel().selectGroupByName ("Keys");
    EXPECT_EQ (shownIndices(), std::vector<int> ({ 0, 1, 3 }));
    view.selectRegion (2); // another group's region brings that group up
    EXPECT_EQ (view.getCurrentGroupId(), 2);
    EXPECT_EQ (shownIndices(), std::vector<int> ({ 2 }));
    EXPECT_EQ (view.getSelectedRegionIndex(), 2);
    EXPECT_EQ (view.getEditorPanel().getRegionTable()->getRows().size(), 1u);
}
