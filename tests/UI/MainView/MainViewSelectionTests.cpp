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
        std::vector<int> clicked; // rows; the last one has the focus
        Calls sent;
    };
    const Row rows[] = {
        { { 0, 2 }, // Keys, then Pad with Ctrl
          { "onGroupRuntimeSettingsChanged(keys_soft)", "onGroupRuntimeSettingsChanged(keys_hard)",
            "onGroupRuntimeSettingsChanged(Pad Label)" } },
        { { 1 }, { "onGroupRuntimeSettingsChanged(Bass)" } }, // one group, no members: its name
    };
    view.setInstrumentStructure (threeGroups());
    for (const auto& r : rows)
    {
        ASSERT_TRUE (ui::testing::clickGroupRows (view.getGroupsPanel(), r.clicked));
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
    EXPECT_EQ (view.getEffects().currentFxKey(), "note:38");
}

TEST_F (MainViewSelectionTest, TheInstrumentRacksGoFirstSlotBySlotThenEveryGroupsRack)
{
    view.setInstrumentStructure (threeGroups());
    fx::FxState racks;
    racks.reset();
    racks.getSlot (fx::RackType::master, 3).amount = 0.5f;
    recorder.clear();
    view.getEffects().setInstrumentFxState (racks, true);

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

TEST_F (MainViewSelectionTest, TheRoundRobinChoiceFollowsTheFocusedGroup)
{
    const auto lane = [] (int mode, int position)
    {
        InstrumentStructure::RoundRobinCopy copy;
        copy.mode = mode;
        copy.position = position;
        return copy;
    };
    auto s = makeToneStructure ({ makeGroupEntry ("Seq", 1), makeGroupEntry ("Solo", 2), makeGroupEntry ("Plain", 3),
                                  makeGroupEntry ("Empty", 4) });
    s.groups[0].roundRobinCopies = { lane (2, 1), lane (1, 2) };
    s.groups[1].roundRobinCopies = { lane (2, 3) };
    s.groups[2].regions = { 0 };
    s.regions.resize (1);
    view.setInstrumentStructure (s);

    struct Row
    {
        const char* group;
        int choice; // 1 off, 2 sequential, 3 random
        int position;
    };
    const Row rows[] = {
        { "Seq", 2, 1 }, // a sequential lane wins over a random one
        { "Solo", 3, 3 },
        { "Plain", 2, 1 },
        { "Empty", 1, 1 },
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.group);
        ASSERT_TRUE (view.getGroupsPanel().selectGroupByName (r.group));
        const auto shown = view.getGroupSettingsPanel().getState();
        EXPECT_EQ (shown.roundRobinChoice, r.choice);
        EXPECT_EQ (shown.roundRobinPosition, r.position);
    }
}

TEST_F (MainViewSelectionTest, DrumSelectionsThatChangeNothingReloadNothing)
{
    view.setInstrumentStructure (makeDrumKit ({ 36, 38 }));
    view.selectDrumNotes (36, { 36, 38 });
    auto edited = view.getGroupSettingsPanel().getState();
    edited.transpose = 4; // shown, not yet stored: a reload would throw it away
    view.getGroupSettingsPanel().setState (edited);

    view.selectDrumNotes (36, { 38, 36, 38 });
    EXPECT_EQ (view.getGroupSettingsPanel().getState().transpose, 4);
    view.selectDrumNote (38);
    view.selectDrumNote (36);
    EXPECT_EQ (view.getGroupSettingsPanel().getState().transpose, 4); // stored when the note was left
    EXPECT_EQ (view.getSelectedNotes(), std::vector<int> ({ 36 }));
}

TEST_F (MainViewSelectionTest, PlayedRegionsHighlightRowsButNeverChangeTheGroup)
{
    auto s = makeToneStructure ({ makeGroupEntry ("Keys", 1), makeGroupEntry ("Bass", 2) });
    s.regions.resize (3);
    for (int i = 0; i < 3; ++i)
        s.regions[(size_t)i].regionIndex = i;
    s.groups[0].regions = { 0, 1 };
    s.groups[1].regions = { 2 };
    view.setInstrumentStructure (s);
    view.getGroupsPanel().selectGroupByName ("Keys");

    view.selectFromPlayedNotes ({ 1, 2, -1 });
    EXPECT_EQ (view.getCurrentGroupId(), 1);
    EXPECT_EQ (view.getSelectedRegionIndex(), 1); // the last played region the table shows
}

TEST_F (MainViewSelectionTest, APlayedNoteSelectsARegionOnlyWhenMidiSelectsRegions)
{
    auto s = makeDrumKit ({ 36, 38 });
    s.regions.resize (2);
    for (int i = 0; i < 2; ++i)
    {
        s.regions[(size_t)i].regionIndex = i;
        s.notes[(size_t)i].layers.resize (1);
        s.notes[(size_t)i].layers[0].regions = { i };
    }
    view.setInstrumentStructure (s);

    struct Row
    {
        bool selectsRegions;
        bool fromEngine; // a region the engine reports as played, else a MIDI note
        int regionAfter;
    };
    const Row rows[] = { { true, false, 1 }, { false, false, 0 }, { true, true, 1 }, { false, true, 0 } };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (juce::String (r.selectsRegions ? "selects" : "keeps") + (r.fromEngine ? " engine" : " midi"));
        view.setMidiSelectionOptions (true, true, true);
        view.selectDrumNotes (36, { 36, 38 });
        view.selectDrumNote (36);
        ASSERT_EQ (view.getSelectedRegionIndex(), 0);
        view.setMidiSelectionOptions (true, r.selectsRegions, true);
        if (r.fromEngine)
        {
            view.selectDrumNotes (36, { 36, 38 });
            view.selectFromPlayedNotes ({ 1 });
        }
        else
        {
            view.selectFromMidiNote (38, true, true, {});
        }
        EXPECT_EQ (view.getCurrentNote(), 38);
        EXPECT_EQ (view.getSelectedRegionIndex(), r.regionAfter);
        view.selectFromMidiNote (38, false, true, {});
    }
}

TEST_F (MainViewSelectionTest, APlayedDrumRegionShowsItsNoteAndLayerWithinTheSelection)
{
    auto s = makeDrumKit ({ 36, 38 });
    s.regions.resize (3);
    for (int i = 0; i < 3; ++i)
        s.regions[(size_t)i].regionIndex = i;
    s.notes[0].layers.resize (1);
    s.notes[0].layers[0].regions = { 0 };
    s.notes[1].layers.resize (2);
    s.notes[1].layers[0].regions = { 1 };
    s.notes[1].layers[1].regions = { 2 };
    view.setInstrumentStructure (s);
    view.selectDrumNotes (36, { 36, 38 });

    view.selectFromPlayedNotes ({ 0, 2 }); // the last one counts
    EXPECT_EQ (view.getCurrentNote(), 38);
    EXPECT_EQ (view.getSelectedNotes(), std::vector<int> ({ 36, 38 }));
    EXPECT_EQ (view.getCurrentLayer(), 1);
    EXPECT_EQ (view.getSelectedRegionIndex(), 2);

    // A note outside the selection does not take it over.
    view.selectDrumNote (36);
    view.selectFromPlayedNotes ({ 2 });
    EXPECT_EQ (view.getSelectedNotes(), std::vector<int> ({ 36 }));
}

TEST_F (MainViewSelectionTest, RackEditsLandInTheSelectionsRackOrTheInstruments)
{
    view.setInstrumentStructure (threeGroups());
    view.getGroupsPanel().selectGroupByName ("Keys");
    view.getEffects().setFxSlotAmount (1, 7, 3.0f); // slot and amount clamped
    view.getEffects().setFxSlotType (2, 0, 5);
    view.getEffects().setFxSlotEnabled (-4, 1, false); // a rack below 0 is the Send rack

    const auto& instrument = view.getEffects().getInstrumentFxState();
    EXPECT_EQ (instrument.getSlot (fx::RackType::master, 0).effectType, fx::effectTypeFromInt (5));
    EXPECT_FALSE (instrument.getSlot (fx::RackType::send, 1).enabled);
    EXPECT_EQ (instrument.getSlot (fx::RackType::group, 3).amount, 0.0f); // the template stays as it was

    view.getGroupsPanel().selectGroupByName ("Bass");
    recorder.clear();
    view.getGroupsPanel().selectGroupByName ("Keys"); // publishes the focused group's rack
    const auto amounts = recorder.callsNamed ("onFxSlotAmountChanged");
    ASSERT_EQ (amounts.size(), 8u);
    EXPECT_EQ (amounts[3], "onFxSlotAmountChanged(keys_soft, 1, 3, 1)");
}
