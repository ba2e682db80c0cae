#include "Document/SfzGroupKeys.h"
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
GroupRuntimeSettings withTranspose (int transpose)
{
    GroupRuntimeSettings settings;
    settings.transpose = transpose;
    return settings;
}

class MainViewStructureTest : public UiTest
{
protected:
    MainView view;
    ui::testing::RecordingMainViewCallbacks recorder;

    /** What the engine is sent, by runtime key, on a publish of every group. */
    std::map<juce::String, int> publishedTransposes()
    {
        std::map<juce::String, int> sent;
        recorder.listen (view);
        recorder.onGroupRuntimeSettingsChanged = [&sent] (const juce::String& key, const GroupRuntimeSettings& s)
        { sent[key] = s.transpose; };
        view.publishAllGroupRuntimeSettings();
        recorder.onGroupRuntimeSettingsChanged = nullptr;
        return sent;
    }

    std::vector<juce::String> callsToTheEngine() const
    {
        std::vector<juce::String> sent;
        for (const auto& call : recorder.calls)
            if (call.startsWith ("onGroupRuntimeSettingsChanged") ||
                call.startsWith ("onDrumNoteRuntimeSettingsChanged") || call.startsWith ("onFxSlot") ||
                call.startsWith ("onGroupEnabledChanged"))
                sent.push_back (call);
        return sent;
    }
};
} // namespace

TEST_F (MainViewStructureTest, AResetStartsOneGroupAndNoteSixtyWithTheModesDefaults)
{
    struct Row
    {
        InstrumentPlaybackMode mode;
        int trigger;
        const char* fxButton;
    };
    const Row rows[] = {
        { InstrumentPlaybackMode::Tone, 1, "Group FX" },
        { InstrumentPlaybackMode::Drums, 5, "Note FX" },
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (static_cast<int> (r.mode));
        view.setInstrumentStructure (makeToneStructure ({ makeGroupEntry ("Bass", 4), makeGroupEntry ("Lead", 7) }));
        view.selectDrumNote (40);
        view.resetInstrumentState (r.mode, "Kit", false);

        EXPECT_EQ (view.getPlaybackMode(), r.mode);
        EXPECT_EQ (view.isDrumLayout(), r.mode == InstrumentPlaybackMode::Drums);
        EXPECT_EQ (view.getGroupsPanel().getNumRows(), 1);
        EXPECT_EQ (view.getGroupsPanel().getGroupNameForKey (view.getCurrentGroupId()), "Group 1");
        EXPECT_EQ (view.getCurrentNote(), 60);
        EXPECT_EQ (view.getSelectedNotes(), std::vector<int> ({ 60 }));
        EXPECT_TRUE (view.getInstrumentStructure().groups.empty());
        EXPECT_EQ (view.getGroupSettingsPanel().getState().triggerChoice, r.trigger);
        EXPECT_EQ (view.getProjectNameText(), "Kit");
    }
    // The drum hit's envelope: it holds and lets go quickly.
    EXPECT_NEAR (view.getEditorPanel().getGroupSoundSettings().ampEnvelope.release, 0.05, 1e-6);
}

TEST_F (MainViewStructureTest, NothingIsSentWhileTheEnginesStateIsApplied)
{
    recorder.install (view);
    view.setInstrumentStructure (
        makeToneStructure ({ makeGroupEntry ("Pad", 1, { "pad" }), makeGroupEntry ("Hit", 2) }));
    fx::FxState racks;
    racks.reset();
    const std::function<void()> received[] = {
        [&] { view.setInstrumentStructure (makeToneStructure ({ makeGroupEntry ("Hit", 5) })); },
        [&] { view.refreshInstrumentStructure (makeToneStructure ({ makeGroupEntry ("Hit", 5) })); },
        [&] { view.setGroupRuntimeSettings ("pad", withTranspose (3)); },
        [&] {
            view.getEffects().setGroupFxStates ({ { "pad", racks } });
        },
        [&] { view.getEffects().setInstrumentFxState (racks, false); },
        [&] { view.setPlaybackMode (InstrumentPlaybackMode::Drums, false); },
        [&] {
            view.setInstrumentStructure (makeDrumKit ({ 36, 38 }));
        },
        [&] { view.setDrumNoteRuntimeSettings (36, withTranspose (2)); },
        [&] { view.resetInstrumentState (InstrumentPlaybackMode::Tone, {}, false); },
        [&] {
            view.resetGroupStates ({ "One", "Two" });
        },
    };
    for (size_t i = 0; i < std::size (received); ++i)
    {
        SCOPED_TRACE (static_cast<int> (i));
        recorder.clear();
        received[i]();
        EXPECT_TRUE (callsToTheEngine().empty()) << callsToTheEngine().front();
    }

    // Asked to publish, a reset sends the instrument's Send and Master racks; its one group is not in the
    // engine yet, so it has no key to be sent under.
    recorder.clear();
    view.resetInstrumentState (InstrumentPlaybackMode::Tone, {}, true);
    EXPECT_EQ (recorder.callsNamed ("onFxSlotTypeChanged").size(), 8u);
    EXPECT_TRUE (recorder.callsNamed ("onGroupRuntimeSettingsChanged").empty());
}

TEST_F (MainViewStructureTest, RenumberedGroupsKeepTheirSettingsByNameAndOccurrence)
{
    view.setInstrumentStructure (makeToneStructure ({ makeGroupEntry ("Pad", 1), makeGroupEntry ("Pad", 2),
                                                      makeGroupEntry ("Pad", 3), makeGroupEntry ("Kick", 4) }));
    for (const auto id : { 1, 2, 3, 4 })
        view.setGroupRuntimeSettings (makeGroupKey (id), withTranspose (id));

    // New ids and a new order, one Pad fewer; member names tell the namesakes apart in what is sent.
    view.setInstrumentStructure (
        makeToneStructure ({ makeGroupEntry ("Kick", 7, { "kick" }), makeGroupEntry ("Pad", 8, { "pad_a" }),
                             makeGroupEntry ("Pad", 9, { "pad_b" }) }));

    const std::map<juce::String, int> expected{ { "kick", 4 }, { "pad_a", 1 }, { "pad_b", 2 } };
    EXPECT_EQ (publishedTransposes(), expected);
}

TEST_F (MainViewStructureTest, SettingsFromTheEngineFindTheirGroup)
{
    view.setInstrumentStructure (makeToneStructure ({ makeGroupEntry ("Bass", 1), makeGroupEntry ("Keys", 2) }));
    struct Row
    {
        const char* key;
        juce::String receiver; // the runtime key whose settings change; empty: none
    };
    const Row rows[] = {
        { "__orvella_group_2", "Keys" },
        { "Bass ", "Bass" },
        { "Strings", {} },
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.key);
        const auto before = publishedTransposes();
        view.setGroupRuntimeSettings (r.key, withTranspose (before.at ("Bass") + before.at ("Keys") + 1));
        const auto after = publishedTransposes();
        for (const auto& [key, transpose] : after)
            EXPECT_EQ (transpose != before.at (key), key == r.receiver) << key;
    }
}

TEST_F (MainViewStructureTest, DrumNotesTakeTheirKeysFromTheStructureAndTheRestFromTheDefaults)
{
    auto kit = makeDrumKit ({ 38, 36 });
    kit.notes[0].keyLow = 37;
    kit.notes[0].keyHigh = 39;
    view.setInstrumentStructure (kit);

    EXPECT_TRUE (view.isDrumLayout());
    EXPECT_EQ (view.getCurrentNote(), 38); // note 60 is not in the kit: its first note is shown
    const auto shown = view.getGroupSettingsPanel().getState();
    EXPECT_EQ (shown.keyLow, 37);
    EXPECT_EQ (shown.keyHigh, 39);
    EXPECT_EQ (shown.triggerChoice, 5);
}

TEST_F (MainViewStructureTest, AResetThatSwitchesTheLayoutKeepsNothingOfTheOldInstrument)
{
    view.setInstrumentStructure (makeDrumKit ({ 36, 40 }));
    view.selectDrumNote (40);
    view.setDrumNoteRuntimeSettings (40, withTranspose (7));
    ASSERT_EQ (view.getGroupSettingsPanel().getState().transpose, 7);

    view.resetInstrumentState (InstrumentPlaybackMode::Tone, {}, false);
    view.setInstrumentStructure (makeDrumKit ({ 36, 40 }));
    view.selectDrumNote (40);
    EXPECT_EQ (view.getGroupSettingsPanel().getState().transpose, 0);
}

TEST_F (MainViewStructureTest, ARefreshAfterSavingClearsEveryTranspose)
{
    const auto groups = makeToneStructure ({ makeGroupEntry ("Bass", 1), makeGroupEntry ("Keys", 2) });
    view.setInstrumentStructure (groups);
    view.setGroupRuntimeSettings ("Bass", withTranspose (5));
    view.setGroupRuntimeSettings ("Keys", withTranspose (-3));
    ASSERT_EQ (view.getGroupSettingsPanel().getState().transpose, 5);

    view.refreshInstrumentStructure (groups);
    EXPECT_EQ (view.getGroupSettingsPanel().getState().transpose, 0);
    EXPECT_EQ (publishedTransposes(), (std::map<juce::String, int>{ { "Bass", 0 }, { "Keys", 0 } }));
}
