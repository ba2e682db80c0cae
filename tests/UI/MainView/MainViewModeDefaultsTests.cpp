#include "Model/DefaultSettingsFile.h"
#include "UI/MainView/MainView.h"
#include "MainViewFixture.h"
#include "../DropdownClicks.h"

#include <gtest/gtest.h>

using namespace orvella;
using namespace orvella::ui;
using namespace orvella::uitest;

namespace
{
class MainViewModeDefaultsTest : public orvella::ui::testing::MainViewFixture
{
protected:
    static void chooseEffect (FxSlotComponent& slot, const juce::String& name)
    {
        auto& chooser = slot.getChooser();
        for (int i = 0; i < chooser.getNumItems(); ++i)
            if (chooser.getItemText (i) == name)
                chooser.setSelectedItemIndex (i, juce::sendNotificationSync);
        ASSERT_EQ (chooser.getText(), name);
    }

    /** Header, racks and group settings that differ from every built-in default. */
    void showCustomSettings()
    {
        view.setOutputTrim (-12.0, 40.0);
        GroupRuntimeSettings bend;
        bend.bendUp = 7;
        bend.bendDown = 5;
        view.setGlobalSettings (bend);
        // The racks as a user sets them: the rack's header button, the slot's chooser, amount and switch.
        auto& rack = *view.getEditorPanel().getFxRack();
        uitest::clickCentre (view.getHeaderButton ("Send FX"));
        chooseEffect (rack.getSlot (1), "Delay");
        ASSERT_TRUE (uitest::typeIntoValueEditor (rack.getSlot (1).getAmountField(), { 10, 10 }, "35"));
        uitest::closeOpenValueEditor(); // the committed editor goes away on the message loop
        uitest::clickCentre (view.getHeaderButton ("Master FX"));
        chooseEffect (rack.getSlot (3), "Compressor");
        if (auto& power = rack.getSlot (3).getOnOffButton(); power.getLabel() == "On")
            uitest::clickCentre (power);
        uitest::clickCentre (view.getHeaderButton ("Master FX"));
        const auto& send = view.getEffects().getInstrumentFxState().getSlot (fx::RackType::send, 1);
        const auto& master = view.getEffects().getInstrumentFxState().getSlot (fx::RackType::master, 3);
        ASSERT_EQ (send.effectType, fx::EffectType::delay);
        ASSERT_FLOAT_EQ (send.amount, 0.35f);
        ASSERT_EQ (master.effectType, fx::EffectType::compressor);
        ASSERT_FALSE (master.enabled);

        auto state = view.getGroupSettingsPanel().getState();
        state.transpose = 5;
        state.velocityLow = 20;
        state.polyphonyChoice = 3;
        state.sends = { 0.25f, 0.5f, 0.75f, 1.0f };
        view.getGroupSettingsPanel().setState (state);
    }

    /** Everything showCustomSettings changed, back to the built-in values. */
    void showBuiltInSettings()
    {
        view.setOutputTrim (0.0, 0.0);
        view.setGlobalSettings ({});
        fx::FxState empty;
        empty.reset();
        view.getEffects().setInstrumentFxState (empty);
        view.getGroupSettingsPanel().setState ({});
    }
};
} // namespace

TEST_F (MainViewModeDefaultsTest, SavedDefaultsComeBackThroughTheFile)
{
    for (const auto mode : { InstrumentPlaybackMode::Tone, InstrumentPlaybackMode::Drums })
    {
        const bool drums = mode == InstrumentPlaybackMode::Drums;
        view.setPlaybackMode (mode);
        showCustomSettings();
        const auto savedFx = view.getEffects().getInstrumentFxState();

        view.toggleSettingsMenu();
        uitest::clickSettingsMenuItem (view.getSettingsMenu(), SettingsMenuDropdown::setDefaults);
        ASSERT_NE (DefaultSettingsFile::loadStored (mode), std::nullopt) << drums;
        EXPECT_FALSE (view.getToast().isVisible());

        showBuiltInSettings();
        EXPECT_TRUE (view.applyModeDefaults (mode, true, true)) << drums;

        EXPECT_EQ (view.getVolumeControl().getValueText(), "-12.0dB") << drums;
        EXPECT_EQ (view.getPanControl().getValueText(), "40R") << drums;
        EXPECT_EQ (view.getPitchBendUpControl().getValueText(), "7st") << drums;
        EXPECT_EQ (view.getPitchBendDownControl().getValueText(), "-5st") << drums;
        EXPECT_TRUE (view.getEffects().getInstrumentFxState() == savedFx) << drums;

        const auto shown = view.getGroupSettingsPanel().getState();
        EXPECT_EQ (shown.transpose, 5) << drums;
        EXPECT_EQ (shown.velocityLow, 20) << drums;
        EXPECT_EQ (shown.polyphonyChoice, 3) << drums;
        // Tone keeps no sends in its defaults; Drums keeps them per note.
        const std::array<float, 4> noSends{}, shownSends{ 0.25f, 0.5f, 0.75f, 1.0f };
        EXPECT_EQ (view.defaultStateForDrumNote (60).sends, drums ? shownSends : noSends) << drums;
        EXPECT_TRUE (view.hasModeDefaults());
    }
    // Each mode's entry stays when the other one is saved.
    EXPECT_EQ (DefaultSettingsFile::loadStored (InstrumentPlaybackMode::Tone)->globalSettings.bendUp, 7);
}

TEST_F (MainViewModeDefaultsTest, WithoutAFileTheBuiltInDefaultsApply)
{
    showCustomSettings();
    EXPECT_FALSE (view.applyModeDefaults (InstrumentPlaybackMode::Tone, true, true));
    EXPECT_EQ (view.getVolumeControl().getValueText(), "0.0dB");
    EXPECT_EQ (view.getPanControl().getValueText(), "C");
    EXPECT_TRUE (view.getEffects().getInstrumentFxState() ==
                 DefaultSettingsFile::builtInDefaults (InstrumentPlaybackMode::Tone).fxState);
    EXPECT_TRUE (view.hasModeDefaults());

    // Without the output trim the header keeps its values.
    view.setOutputTrim (-6.0, 0.0);
    view.applyModeDefaults (InstrumentPlaybackMode::Tone, false, false);
    EXPECT_EQ (view.getVolumeControl().getValueText(), "-6.0dB");
}

TEST_F (MainViewModeDefaultsTest, AFailedSaveShowsItsMessageAndKeepsTheDefaults)
{
    // A folder that is not empty where the file belongs cannot be written over.
    ASSERT_TRUE (DefaultSettingsFile::getFile().getChildFile ("keep").create());
    showCustomSettings();
    const auto before = view.getGroupSettingsPanel().getState();

    view.toggleSettingsMenu();
    uitest::clickSettingsMenuItem (view.getSettingsMenu(), SettingsMenuDropdown::setDefaults);

    EXPECT_TRUE (view.getToast().isVisible());
    EXPECT_EQ (view.getToast().getMessage(), "Could not save defaults.");
    const auto image = uitest::paintComponent (view);
    EXPECT_FALSE (uitest::inkBounds (uitest::paintComponent (view.getToast())).isEmpty());
    uitest::writeSnapshot (image, "MainViewDefaultsNotSaved");
    EXPECT_EQ (view.defaultStateForDrumNote (60).transpose, 0);
    EXPECT_EQ (view.getGroupSettingsPanel().getState().transpose, before.transpose);
}

TEST_F (MainViewModeDefaultsTest, DrumNotesTakeTheirSendsFromTheDefaults)
{
    ModeDefaults stored (1);
    stored.drumNoteSends = { { 0, { 0.1f, 0.2f, 0.3f, 0.4f } }, { 40, { 0.5f, 0.0f, 0.0f, 0.5f } } };
    ASSERT_TRUE (DefaultSettingsFile::save (InstrumentPlaybackMode::Drums, stored));
    view.setPlaybackMode (InstrumentPlaybackMode::Drums);
    ASSERT_TRUE (view.applyModeDefaults (InstrumentPlaybackMode::Drums, false, false));

    struct Row
    {
        int note;
        std::array<float, 4> sends;
    };
    const auto plain = view.defaultStateForDrumNote (64).sends;
    const Row rows[] = {
        { -5, { 0.1f, 0.2f, 0.3f, 0.4f } },
        { 0, { 0.1f, 0.2f, 0.3f, 0.4f } },
        { 40, { 0.5f, 0.0f, 0.0f, 0.5f } },
        { 200, plain },
    };
    for (const auto& r : rows)
        EXPECT_EQ (view.defaultStateForDrumNote (r.note).sends, r.sends) << r.note;

    // The listed notes were stored with them at once, selected or not: saving writes each of them.
    view.saveSettingsAsModeDefaults();
    std::vector<int> saved;
    const auto storedDrums = DefaultSettingsFile::loadStored (InstrumentPlaybackMode::Drums);
    ASSERT_TRUE (storedDrums.has_value());
    for (const auto& [note, sends] : storedDrums->drumNoteSends)
        saved.push_back (note);
    EXPECT_EQ (saved, (std::vector<int>{ 0, 40, 60 }));
}

TEST_F (MainViewModeDefaultsTest, PublishingTheDefaultsSendsTheWholeInstrument)
{
    InstrumentStructure kit;
    kit.kind = InstrumentPlaybackMode::Drums;
    kit.notes = { InstrumentStructure::NoteEntry (38), InstrumentStructure::NoteEntry (36) };
    view.setPlaybackMode (InstrumentPlaybackMode::Drums);
    view.setInstrumentStructure (kit);
    recorder.clear();

    view.applyModeDefaultsAndPublish();

    EXPECT_EQ (recorder.callsNamed ("onOutputTrimChanged").size(), 1u);
    EXPECT_EQ (recorder.callsNamed ("onGlobalSettingsChanged").size(), 1u);
    EXPECT_EQ (
        recorder.callsNamed ("onDrumNoteRuntimeSettingsChanged"),
        (std::vector<juce::String>{ "onDrumNoteRuntimeSettingsChanged(38)", "onDrumNoteRuntimeSettingsChanged(36)" }));
}
