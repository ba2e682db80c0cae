#include "EditorTestRig.h"

#include "Library/SettingsFolders.h"
#include "Plugin/SettingsStore.h"

#include <gtest/gtest.h>

using namespace orvella;
using namespace orvella::ui::testing;
using Editor = orvella::ui::OrvellaAudioProcessorEditor;

namespace
{
void reopenEditor (EditorTestRig& rig)
{
    rig.editor.reset();
    rig.editor.reset (static_cast<Editor*> (rig.processor.createEditor()));
}

void storeRawUiSettings (const juce::String& attributes)
{
    const auto element = juce::parseXML ("<UiSettings " + attributes + "/>");
    ASSERT_NE (element, nullptr);
    ASSERT_TRUE (settings::saveSection (*element));
}

// Fonts are looked up through the process-wide look-and-feel, as in the program.
class OrvellaAudioProcessorEditorTest : public uitest::UiTest
{
};
} // namespace

TEST (OrvellaAudioProcessorEditor, TheProcessorCreatesItsEditor)
{
    EditorTestRig rig;
    ASSERT_NE (rig.editor, nullptr);
    EXPECT_TRUE (rig.processor.hasEditor());
    EXPECT_TRUE (rig.editor->getMainView().isVisible());
}

TEST (OrvellaAudioProcessorEditor, InterfaceSizeRules)
{
    struct SizeRow
    {
        int percent, width, height;
    };
    for (const auto& row : { SizeRow{ 67, 1005, 674 }, SizeRow{ 70, 1050, 704 }, SizeRow{ 100, 1500, 1006 },
                             SizeRow{ 160, 2400, 1610 }, SizeRow{ 250, 2400, 1610 }, SizeRow{ 10, 1005, 674 } })
    {
        EXPECT_EQ (Editor::widthForPercent (row.percent), row.width) << row.percent;
        EXPECT_EQ (Editor::heightForWidth (row.width), row.height) << row.percent;
    }

    struct WidthRow
    {
        int width;
        bool veldra;
        int percent;
    };
    for (const auto& row : { WidthRow{ 1000, false, 67 }, WidthRow{ 1800, false, 120 }, WidthRow{ 3000, false, 160 },
                             WidthRow{ 3000, true, 200 }, WidthRow{ 700, true, 50 }, WidthRow{ 1057, false, 70 } })
        EXPECT_EQ (Editor::percentForWidth (row.width, row.veldra), row.percent) << row.width;

    // First-run size from the main display's user area.
    struct ScreenRow
    {
        std::optional<juce::Rectangle<int>> area;
        int percent;
    };
    for (const auto& row : { ScreenRow{ juce::Rectangle<int> (0, 0, 1920, 1040), 100 },
                             ScreenRow{ juce::Rectangle<int> (0, 0, 1280, 1024), 85 },
                             ScreenRow{ juce::Rectangle<int> (0, 0, 1366, 700), 67 }, ScreenRow{ std::nullopt, 100 } })
        EXPECT_EQ (Editor::defaultPercentForUserArea (row.area), row.percent);
}

TEST (OrvellaAudioProcessorEditor, OpensAtTheStoredSizeOrTheScreensAndStoresAFirstStart)
{
    EditorTestRig rig;
    // First start: the size from the screen, kept as the preference.
    const auto first = UiSettings::load();
    EXPECT_TRUE (first.interfaceSizePreferenceSet);
    EXPECT_EQ (first.interfaceSizePercent, Editor::defaultInterfaceSizePercent());
    EXPECT_EQ (rig.editor->getWidth(), Editor::widthForPercent (first.interfaceSizePercent));

    struct Row
    {
        juce::String stored;
        bool veldra;
        int width, height;
    };
    const Row rows[] = {
        { "interfaceSizePercent=\"200\" interfaceSizePreferenceSet=\"1\" interfaceSizePersistenceVersion=\"2\"", false,
          2400, 1610 },
        { "interfaceSizePercent=\"67\" interfaceSizePreferenceSet=\"1\" interfaceSizePersistenceVersion=\"2\"", false,
          1005, 674 },
        // The host starts at 70 percent whatever is stored, and stores nothing.
        { "interfaceSizePercent=\"150\" interfaceSizePreferenceSet=\"1\" interfaceSizePersistenceVersion=\"2\"", true,
          1050, 704 },
        { "", true, 1050, 704 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.stored);
        library_settings::setVeldraHostOverride (row.veldra);
        storeRawUiSettings (row.stored);
        const auto before = UiSettings::load().toXml()->toString();
        reopenEditor (rig);
        EXPECT_EQ (rig.editor->getWidth(), row.width);
        EXPECT_EQ (rig.editor->getHeight(), row.height);

        rig.editor->setInterfaceSizePercent (100);
        EXPECT_EQ (rig.editor->getWidth(), 1500);
        const auto after = UiSettings::load();
        if (row.veldra)
            EXPECT_EQ (after.toXml()->toString(), before);
        else
            EXPECT_TRUE (after.interfaceSizePreferenceSet && after.interfaceSizePercent == 100);
        library_settings::setVeldraHostOverride (std::nullopt);
    }
}

TEST (OrvellaAudioProcessorEditor, SizeChoiceIsClampedStoredAndApplied)
{
    EditorTestRig rig;
    struct Row
    {
        int chosen, stored, width, height;
    };
    // Sizes beyond the menu's come from a resize or the stored preference; the menu's own through its command.
    for (const auto& row : { Row{ 250, 160, 2400, 1610 }, Row{ 10, 67, 1005, 674 }, Row{ 100, 100, 1500, 1006 },
                             Row{ 90, 90, 1350, 905 } })
    {
        if (row.chosen == 90)
            EXPECT_TRUE (rig.invoke (ui::commands::interfaceSize90));
        else
            rig.editor->setInterfaceSizePercent (row.chosen);
        const auto stored = UiSettings::load();
        EXPECT_EQ (stored.interfaceSizePercent, row.stored) << row.chosen;
        EXPECT_TRUE (stored.interfaceSizePreferenceSet);
        EXPECT_EQ (rig.editor->getBounds().getWidth(), row.width);
        EXPECT_EQ (rig.editor->getBounds().getHeight(), row.height);
        EXPECT_EQ (rig.editor->getConfirmDialog().getBounds(), rig.editor->getLocalBounds());
    }
}

TEST (OrvellaAudioProcessorEditor, OutputTrimAndEffectSlotCallbacksClampAndChooseTheRack)
{
    EditorTestRig rig;
    auto& view = rig.editor->getMainView();

    struct TrimRow
    {
        double volume, pan, storedVolume, storedPan;
    };
    for (const auto& row : { TrimRow{ 10.0, 0.0, 6.0, 0.0 }, TrimRow{ -120.0, 150.0, -96.0, 100.0 },
                             TrimRow{ -3.5, -40.0, -3.5, -40.0 } })
    {
        view.getListener()->outputTrimChanged (row.volume, row.pan);
        EXPECT_DOUBLE_EQ (rig.processor.getOutputTrimVolumeDb(), row.storedVolume);
        EXPECT_DOUBLE_EQ (rig.processor.getOutputTrimPan(), row.storedPan);
    }

    auto& host = rig.processor.getFxRackHost();
    const auto sharedGroupSlot = [&](int slot) -> auto&
    {
        return host.getRack (fx::RackType::group).getSlot (slot).getAsyncState();
    };

    struct AmountRow
    {
        float amount, stored;
    };
    for (const auto& row : { AmountRow{ 1.5f, 1.0f }, AmountRow{ -0.2f, 0.0f }, AmountRow{ 0.25f, 0.25f } })
    {
        view.getListener()->fxSlotAmountChanged ({}, fx::RackType::group, 1, row.amount);
        EXPECT_FLOAT_EQ (sharedGroupSlot (1).amount.load(), row.stored);
    }

    // The same type again prepares nothing new; a slot outside the rack changes nothing.
    view.getListener()->fxSlotTypeChanged ({}, fx::RackType::master, 0, fx::EffectType::delay);
    auto& master = host.getRack (fx::RackType::master).getSlot (0).getAsyncState();
    const auto sequence = master.configurationSequence.load();
    view.getListener()->fxSlotTypeChanged ({}, fx::RackType::master, 0, fx::EffectType::delay);
    EXPECT_EQ (master.configurationSequence.load(), sequence);
    view.getListener()->fxSlotTypeChanged ({}, fx::RackType::master, 4, fx::EffectType::reverb);
    view.getListener()->fxSlotEnabledChanged ({}, fx::RackType::send, 2, false);
    EXPECT_FALSE (host.getRack (fx::RackType::send).getSlot (2).getAsyncState().enabled.load());

    // A group key edits that group's own rack, not the shared one.
    view.getListener()->fxSlotAmountChanged ("Pads", fx::RackType::group, 1, 0.75f);
    EXPECT_FLOAT_EQ (host.getOrCreateGroupRack ("Pads")->getSlot (1).getAsyncState().amount.load(), 0.75f);
    EXPECT_FLOAT_EQ (sharedGroupSlot (1).amount.load(), 0.25f);
}

TEST (OrvellaAudioProcessorEditor, SettingsCallbacksWithoutAnInstrument)
{
    EditorTestRig rig;
    auto& view = rig.editor->getMainView();
    auto& dialog = rig.editor->getConfirmDialog();

    // A pitch-bend change with nothing loaded reaches the engine without a dialog.
    GroupRuntimeSettings settings;
    settings.bendUp = 7.0;
    view.getListener()->globalSettingsChanged (settings);
    ASSERT_NE (rig.processor.getCurrentGroupState(), nullptr);
    EXPECT_DOUBLE_EQ (rig.processor.getCurrentGroupState()->global.bendUp, 7.0);
    EXPECT_FALSE (dialog.isVisible());

    // A scale needs an instrument; the message says so.
    MicrotuningScale scale;
    scale.enabled = true;
    scale.pitchClassCents[1] = 25.0;
    view.getListener()->microtuningScaleChanged (scale);
    EXPECT_TRUE (dialog.isVisible());
    EXPECT_EQ (dialog.getTitle(), "Scales");
    EXPECT_EQ (dialog.getMessage(), "Load an SFZ instrument before changing the scale.");
    dialog.close();

    // A drum-note setting beyond the keyboard lands on its top note.
    auto note = rig.processor.getCurrentGroupState()->getNoteSettings (127);
    note.volumeDb = -9.0;
    view.getListener()->drumNoteRuntimeSettingsChanged (200, note);
    EXPECT_DOUBLE_EQ (rig.processor.getCurrentGroupState()->getNoteSettings (127).volumeDb, -9.0);
}

TEST (OrvellaAudioProcessorEditor, LoadingPreferencesAreStoredAndApplied)
{
    EditorTestRig rig;
    auto& engine = rig.processor.getEngine();

    rig.invoke (ui::commands::slowDisk);
    EXPECT_EQ (UiSettings::load().sampleLoading, engine::slowDisk);
    EXPECT_EQ (rig.processor.getSampleLoadingMode(), engine::slowDisk);
    EXPECT_EQ (engine.getSampleLoadingProfile().preloadFrames, 16384);

    // A failed switch leaves the engine on the new profile while the processor keeps its mode; choosing
    // the processor's mode again must still bring the engine back.
    juce::String error;
    ASSERT_TRUE (engine.setSampleLoadingMode (engine::profileForMode (engine::fullLoad), &error));
    rig.invoke (ui::commands::slowDisk);
    EXPECT_EQ (engine.getSampleLoadingProfile().mode, engine::slowDisk);
    EXPECT_EQ (rig.processor.getSampleLoadingMode(), engine::slowDisk);

    rig.invoke (ui::commands::qualityHigh);
    EXPECT_EQ (UiSettings::load().sampleInterpolation, engine::SampleInterpolationMode::High);
    EXPECT_EQ (rig.processor.getSampleInterpolationMode(), engine::SampleInterpolationMode::High);

    const auto* pool = engine::SharedSamplePool::getInstance();
    ASSERT_NE (pool, nullptr);
    const auto cacheBefore = pool->isIdleCacheEnabled();
    for (const auto enabled : { !cacheBefore, cacheBefore })
    {
        rig.invoke (ui::commands::sampleCache); // toggles what the Settings menu shows
        EXPECT_EQ (pool->isIdleCacheEnabled(), enabled);
        EXPECT_EQ (UiSettings::load().sampleCacheEnabled, enabled);
    }

    // Inside the host the preload stays off, but the choice is stored.
    library_settings::setVeldraHostOverride (true);
    rig.invoke (ui::commands::preloadFullLibrary);
    EXPECT_EQ (rig.processor.getLibraryPreloadMode(), engine::LibraryPreloadMode::off);
    EXPECT_EQ (UiSettings::load().libraryPreload, engine::LibraryPreloadMode::fullLibrary);
    library_settings::setVeldraHostOverride (std::nullopt);
    rig.invoke (ui::commands::preloadSampleStarts);
    EXPECT_EQ (rig.processor.getLibraryPreloadMode(), engine::LibraryPreloadMode::sampleStarts);
    rig.invoke (ui::commands::preloadOff);
}

TEST_F (OrvellaAudioProcessorEditorTest, SnapshotsAtTwoSizes)
{
    EditorTestRig rig;
    for (const auto percent : { 67, 100 })
    {
        rig.editor->setInterfaceSizePercent (percent);
        rig.editor->getConfirmDialog().showMessage ("Load SFZ", "The editor at " + juce::String (percent) + " %.",
                                                    "OK");
        const auto image = uitest::paintComponent (*rig.editor);
        uitest::writeSnapshot (image, "Editor-" + juce::String (percent));
        EXPECT_EQ (image.getWidth(), Editor::widthForPercent (percent));
    }
}

TEST (OrvellaAudioProcessorEditor, StylesTheStandaloneWindowAndKeepsItsSizeThroughTheWrappersLayout)
{
    EditorTestRig rig;
    rig.editor->setInterfaceSizePercent (100);

    // The standalone wrapper holds the editor in a content component that it lays out at a tiny size first.
    juce::Component content;
    content.addAndMakeVisible (*rig.editor);
    rig.editor->setBounds (0, 0, 128, 128);
    ASSERT_EQ (rig.editor->getWidth(), 128);

    juce::DocumentWindow window ("Orvella", juce::Colours::red, juce::DocumentWindow::allButtons, false);
    window.setUsingNativeTitleBar (true);
    window.setContentNonOwned (&content, false);

    EXPECT_EQ (rig.editor->getWidth(), 1500);
    EXPECT_EQ (rig.editor->getHeight(), 1006);
    EXPECT_FALSE (window.isUsingNativeTitleBar());
    EXPECT_EQ (window.getTitleBarHeight(), 32);
    EXPECT_EQ (window.findColour (juce::ResizableWindow::backgroundColourId), juce::Colour (0xff141414));
    EXPECT_EQ (&window.getLookAndFeel(), &rig.editor->getLookAndFeel());
    // A size that was not the user's is not stored.
    EXPECT_EQ (UiSettings::load().interfaceSizePercent, 100);

    window.clearContentComponent();
    content.removeChildComponent (rig.editor.get());
    // The window outlives the editor: it must not keep the editor's look-and-feel.
    rig.editor.reset();
    EXPECT_EQ (&window.getLookAndFeel(), &juce::LookAndFeel::getDefaultLookAndFeel());
}

TEST (OrvellaAudioProcessorEditor, GroupSwitchesEditTheDisabledList)
{
    EditorTestRig rig;
    juce::String error, warnings;
    ASSERT_TRUE (rig.processor.loadSfzFile (rig.writeGroupedInstrument ("Three"), InstrumentPlaybackMode::Tone, &error,
                                            &warnings))
        << error;
    ASSERT_EQ (rig.processor.getGroupNames().size(), 3);
    auto& view = rig.editor->getMainView();
    const auto disabledCount = [&] { return rig.processor.getCurrentGroupState()->disabledGroups.size(); };

    struct Step
    {
        juce::String key;
        bool enabled;
        int disabled;
    };
    for (const auto& step : { Step{ "Group 2", false, 1 }, Step{ "Group 2", false, 1 }, Step{ "", false, 1 },
                              Step{ "Group 3", true, 1 }, Step{ "Group 2", true, 0 } })
    {
        view.getListener()->groupEnabledChanged (step.key, step.enabled);
        EXPECT_EQ (disabledCount(), step.disabled) << step.key << " " << (int)step.enabled;
    }

    view.getListener()->outputTrimChanged (-6.0, 0.0);
    EXPECT_DOUBLE_EQ (rig.processor.getOutputTrimVolumeDb(), -6.0);
}
