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

    // The other three fields take the same road; an unchanged field sends nothing.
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

    panel().onFxAmountChanged (fx::RackType::group, 0, 0.5f);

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
    panel().onFxAmountChanged (fx::RackType::group, 0, 0.5f);
    EXPECT_TRUE (recorder.calls.empty());
}

TEST_F (MainViewFxEditsTest, DrumNoteRacksGoUnderTheClampedNote)
{
    view.setPlaybackMode (InstrumentPlaybackMode::Drums);
    view.selectDrumNotes (200, {});
    recorder.clear();

    panel().onFxAmountChanged (fx::RackType::group, 0, 0.75f);

    EXPECT_EQ (recorder.calls, groupRackCalls ("note:127", 0.75f));
}

TEST_F (MainViewFxEditsTest, ScaleAndPortamentoEdits)
{
    MicrotuningScale scale;
    scale.enabled = true;
    scale.pitchClassCents[4] = -13.7;
    view.getMicrotuningEditor().onScaleChanged (scale);
    EXPECT_TRUE (view.getInstrumentStructure().scale.enabled);
    EXPECT_DOUBLE_EQ (view.getInstrumentStructure().scale.pitchClassCents[4], -13.7);
    EXPECT_EQ (recorder.calls, std::vector<juce::String>{ "onMicrotuningScaleChanged" });
    view.getMicrotuningEditor().onMessage ("Imported");
    EXPECT_EQ (recorder.calls.size(), 1u);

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
    PortamentoControlState glide;
    glide.timeMs = 120.0f;
    panel().onPortamentoStateChanged (glide);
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
    GroupSettingsPanel::DrumCcChange lowChanged;
    lowChanged.ccLowChanged = true;
    for (const auto& r : rows)
    {
        view.getGroupsPanel().setSelectedIds (r.layers, r.currentLayer);
        view.setCurrentLayer (r.currentLayer);
        recorder.clear();
        recorder.regionEditResult = r.engineTakesIt;

        auto state = view.getGroupSettingsPanel().getState();
        state.ccNumber = 1;
        state.ccLow = r.ccLow;
        view.getGroupSettingsPanel().onDrumCcChanged (state, lowChanged);

        EXPECT_EQ (recorder.calls, r.calls) << r.what;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (view.getInstrumentStructure().regions[(size_t)i].ccLow, r.lows[(size_t)i])
                << r.what << " region " << i;
        for (const auto& row : panel().getRegionTable()->getRows())
            EXPECT_EQ (row.ccLow, r.lows[(size_t)row.regionIndex]) << r.what << " row " << row.regionIndex;
    }
}
