#include "Model/ScalaFiles.h"
#include "UI/MainView/MainView.h"
#include "GroupEntryBuilder.h"
#include "MainViewFixture.h"
#include "../DropdownClicks.h"

#include <gtest/gtest.h>

using namespace orvella;
using namespace orvella::ui;
using namespace orvella::uitest;

namespace
{
class MainViewFxEditsTest : public orvella::ui::testing::MainViewFixture
{
protected:
    /** The sixteen calls that re-send a Group rack under one key, slot by slot. */
    static std::vector<juce::String> groupRackCalls (const juce::String& key, float amountOfSlot0)
    {
        std::vector<juce::String> calls;
        for (int slot = 0; slot < 4; ++slot)
        {
            const auto prefix = "(" + key + ", 1, " + juce::String (slot) + ", ";
            calls.push_back ("onFxSlotTypeChanged" + prefix + "0)");
            calls.push_back ("onFxSlotAmountChanged" + prefix + juce::String (slot == 0 ? amountOfSlot0 : 0.0f) + ")");
            calls.push_back ("onFxSlotEnabledChanged" + prefix + "on)");
            calls.push_back ("onFxSlotParametersChanged(" + key + ", 1, " + juce::String (slot) + ")");
        }
        return calls;
    }

    EditorPanel& panel() { return view.getEditorPanel(); }

    /** Opens the Group FX page (Note FX for a kit) with its header button and types the amount into the first
        slot's field. */
    ::testing::AssertionResult typeGroupRackAmount (const juce::String& percent, const juce::String& button = "Group FX")
    {
        if (view.getFxPage() != 2)
            clickCentre (view.getHeaderButton (button));
        if (view.getFxPage() != 2)
            return ::testing::AssertionFailure() << "no " << button << " page";
        return typeIntoValueEditor (panel().getFxRack()->getSlot (0).getAmountField(), { 10.0f, 10.0f }, percent);
    }
};
} // namespace

TEST_F (MainViewFxEditsTest, InstrumentRackEditsStoreClampedAndSendAsReported)
{
    struct Row
    {
        const char* what;
        int rack, slot;
        float amount;
        int storedRack, storedSlot;
        float stored;
        std::vector<juce::String> calls;
    };
    const Row rows[] = {
        { "send", 0, 1, 0.4f, 0, 1, 0.4f, { "onFxSlotAmountChanged(, 0, 1, 0.4)" } },
        { "above one", 0, 0, 1.7f, 0, 0, 1.0f, { "onFxSlotAmountChanged(, 0, 0, 1.7)" } },
        { "the same again", 0, 0, 1.7f, 0, 0, 1.0f, {} },
        { "slot 9", 2, 9, 0.5f, 2, 3, 0.5f, { "onFxSlotAmountChanged(, 2, 9, 0.5)" } },
        { "rack -2", -2, 2, 0.25f, 0, 2, 0.25f, { "onFxSlotAmountChanged(, -2, 2, 0.25)" } },
    };
    // Amounts and places past any field's reach, so the rack's reports are made here.
    for (const auto& r : rows)
    {
        recorder.clear();
        panel().onFxAmountChanged (static_cast<fx::RackType> (r.rack), r.slot, r.amount);
        EXPECT_EQ (recorder.calls, r.calls) << r.what;
        EXPECT_FLOAT_EQ (view.getEffects()
                             .getInstrumentFxState()
                             .getSlot (static_cast<fx::RackType> (r.storedRack), r.storedSlot)
                             .amount,
                         r.stored)
            << r.what;
    }

    // The other three fields take the same road; an unchanged field sends nothing (the slot itself would not
    // report it, so the reports are made here too).
    recorder.clear();
    panel().onFxEffectTypeChanged (fx::RackType::master, 0, fx::EffectType::reverb);
    panel().onFxSlotEnabledChanged (fx::RackType::master, 0, true);
    std::array<float, 25> parameters{};
    parameters[3] = 0.5f;
    panel().onFxParametersChanged (fx::RackType::master, 0, parameters.data());
    panel().onFxParametersChanged (fx::RackType::master, 0, parameters.data());
    EXPECT_EQ (recorder.calls,
               (std::vector<juce::String>{ "onFxSlotTypeChanged(, 2, 0, 1)", "onFxSlotParametersChanged(, 2, 0)" }));
    EXPECT_FLOAT_EQ (view.getEffects().getInstrumentFxState().getSlot (fx::RackType::master, 0).parameters[3], 0.5f);
}

TEST_F (MainViewFxEditsTest, GroupRackEditsResendTheirTargetsWholeRacks)
{
    InstrumentStructure s;
    s.groups = { makeGroupEntry ("One", 1, { "one" }), makeGroupEntry ("Two", 2, { "two" }),
                 makeGroupEntry ("Three", 3, { "three", "three b" }) };
    view.setInstrumentStructure (s);
    view.getGroupsPanel().setInstrumentStructure (s);
    ASSERT_TRUE (ui::testing::clickGroupRows (view.getGroupsPanel(), { 0, 2 })); // One, then Three with Ctrl
    recorder.clear();

    ASSERT_TRUE (typeGroupRackAmount ("50"));

    std::vector<juce::String> expected;
    for (const auto* key : { "one", "three", "three b" })
    {
        const auto calls = groupRackCalls (key, 0.5f);
        expected.insert (expected.end(), calls.begin(), calls.end());
    }
    EXPECT_EQ (recorder.calls, expected);
    // The instrument's racks stay as they were.
    EXPECT_FLOAT_EQ (view.getEffects().getInstrumentFxState().getSlot (fx::RackType::group, 0).amount, 0.0f);

    recorder.clear();
    ASSERT_TRUE (typeGroupRackAmount ("50"));
    EXPECT_TRUE (recorder.calls.empty());
}

TEST_F (MainViewFxEditsTest, DrumNoteRacksGoUnderTheClampedNote)
{
    view.setPlaybackMode (InstrumentPlaybackMode::Drums);
    view.selectDrumNotes (200, {});
    recorder.clear();

    ASSERT_TRUE (typeGroupRackAmount ("75", "Note FX"));

    EXPECT_EQ (recorder.calls, groupRackCalls ("note:127", 0.75f));
}

TEST_F (MainViewFxEditsTest, ScaleAndPortamentoEdits)
{
    // A tuning chosen on the Scales page is the instrument's.
    auto& page = view.getMicrotuningEditor();
    clickCentre (view.getHeaderButton ("Scales"));
    recorder.clear();
    page.getTuningChooser().setSelectedId (5, juce::sendNotificationSync);
    EXPECT_TRUE (view.getInstrumentStructure().scale.enabled);
    EXPECT_NE (page.getMicrotuningScale().pitchClassCents[4], 0.0);
    EXPECT_EQ (view.getInstrumentStructure().scale.pitchClassCents, page.getMicrotuningScale().pitchClassCents);
    EXPECT_EQ (recorder.calls, std::vector<juce::String>{ "onMicrotuningScaleChanged" });

    // An imported file (the file chooser's answer) changes the scale once; its message goes to the banner.
    const auto good = dataFolder.folder.getChildFile ("Good.scl");
    ASSERT_TRUE (good.replaceWithText ("Good\n12\n90.0\n200.0\n300.0\n390.0\n500.0\n600.0\n700.0\n790.0\n900.0\n1000.0\n1100.0\n2/1\n"));
    recorder.clear();
    page.importScaleFile (good, MicrotuningScaleEditor::ImportKind::SCL);
    EXPECT_EQ (recorder.calls, std::vector<juce::String>{ "onMicrotuningScaleChanged" });
    EXPECT_EQ (view.getToast().getMessage(), "Imported SCL: Good.scl");

    // A scale file the page refuses says why in the banner, where it does not go unseen.
    const auto bad = dataFolder.folder.getChildFile ("Broken.scl");
    ASSERT_TRUE (bad.replaceWithText ("Broken\n2\n100.0\n7/0\n"));
    view.getMicrotuningEditor().importScaleFile (bad, MicrotuningScaleEditor::ImportKind::SCL);
    EXPECT_EQ (view.getToast().getMessage(), scala_texts::sclInvalidInterval);
    EXPECT_TRUE (view.getToast().isVisible());

    // The group settings panel's button opens the portamento page; its edits come back to the panel.
    auto* toggle = view.getGroupSettingsPanel().findChildWithID ("portamentoToggle");
    ASSERT_NE (toggle, nullptr);
    clickCentre (*toggle);
    EXPECT_TRUE (panel().getFlags().portamentoShown);
    ASSERT_TRUE (typeIntoValueEditor (panel().getPortamentoPanel()->timeKnob.getSlider(), { 5.0f, 5.0f }, "120"));
    EXPECT_FLOAT_EQ (view.getGroupSettingsPanel().getPortamentoControlState().timeMs, 120.0f);
    clickCentre (*toggle);
    EXPECT_FALSE (panel().getFlags().portamentoShown);
}

TEST_F (MainViewFxEditsTest, DrumControllerEditsReachEachSelectedRegionOnce)
{
    // Note 36: layer 0 holds regions 0 and 1, layer 1 region 1 again and region 2.
    InstrumentStructure kit;
    kit.kind = InstrumentPlaybackMode::Drums;
    InstrumentStructure::NoteEntry kick (36);
    kick.layers.resize (2);
    kick.layers[0].regions = { 0, 1 };
    kick.layers[1].regions = { 1, 2 };
    kit.notes = { kick };
    for (int i = 0; i < 3; ++i)
    {
        RegionEditState r;
        r.regionIndex = i;
        kit.regions.push_back (r);
    }
    view.setPlaybackMode (InstrumentPlaybackMode::Drums);
    view.setInstrumentStructure (kit);
    view.selectDrumNote (36);

    struct Row
    {
        const char* what;
        std::vector<int> layers;
        int currentLayer;
        int ccLow;
        bool engineTakesIt;
        std::vector<juce::String> calls;
        std::vector<int> lows; // of regions 0, 1, 2 afterwards
    };
    const Row rows[] = {
        { "no layer", {}, -1, 10, true, {}, { 0, 0, 0 } },
        { "one layer", { 0 }, 0, 10, true, { "onRegionsEdited(2)" }, { 10, 10, 0 } },
        { "the same values", { 0 }, 0, 10, true, {}, { 10, 10, 0 } },
        { "two layers sharing a region", { 0, 1 }, 1, 20, true, { "onRegionsEdited(3)" }, { 20, 20, 20 } },
        { "refused", { 0 }, 0, 30, false, { "onRegionsEdited(2)" }, { 20, 20, 20 } },
    };
    auto* low = view.getGroupSettingsPanel().findChildWithID ("ccLow");
    ASSERT_NE (low, nullptr);
    for (const auto& r : rows)
    {
        view.getGroupsPanel().setSelectedIds (r.layers, r.currentLayer);
        view.setCurrentLayer (r.currentLayer);
        recorder.clear();
        recorder.regionEditResult = r.engineTakesIt;

        // The CC Range's low end, typed.
        if (r.currentLayer < 0)
            EXPECT_FALSE (low->isEnabled()) << r.what;
        else
            EXPECT_TRUE (typeIntoValueEditor (*low, { 10.0f, 10.0f }, juce::String (r.ccLow))) << r.what;

        EXPECT_EQ (recorder.calls, r.calls) << r.what;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (view.getInstrumentStructure().regions[(size_t)i].ccLow, r.lows[(size_t)i])
                << r.what << " region " << i;
        for (const auto& row : panel().getRegionTable()->getRows())
            EXPECT_EQ (row.ccLow, r.lows[(size_t)row.regionIndex]) << r.what << " row " << row.regionIndex;
    }
}
