#include "Model/GroupSettingsStore.h"
#include "UI/MainView/MainView.h"
#include "../UiTestKit.h"
#include "RecordingMainViewCallbacks.h"

#include <gtest/gtest.h>

using namespace orvella;
using namespace orvella::ui;
using namespace orvella::uitest;

namespace
{
class MainViewTest : public UiTest
{
protected:
    void TearDown() override { closeOpenValueEditor(); }

    MainView view;
    std::vector<std::pair<double, double>> trims;
    std::vector<std::pair<double, double>> bends;

    void record()
    {
        view.onOutputTrimChanged = [this] (double db, double pan) { trims.emplace_back (db, pan); };
        view.onGlobalSettingsChanged = [this] (const GroupRuntimeSettings& s)
        { bends.emplace_back (s.bendUp, s.bendDown); };
    }
};
} // namespace

TEST_F (MainViewTest, StartsAtTheDesignSizeWithTheGlobalControlsAtTheirStart)
{
    EXPECT_EQ (view.getBounds(), juce::Rectangle<int> (0, 0, 1500, 1006));
    EXPECT_EQ (view.getCurrentTab(), MainView::editorTab);
    EXPECT_EQ (view.getVolumeControl().getValueText(), "0.0dB");
    EXPECT_EQ (view.getPanControl().getValueText(), "C");
    EXPECT_EQ (view.getPitchBendDownControl().getValueText(), "-2st");
    EXPECT_EQ (view.getPitchBendUpControl().getValueText(), "2st");
    EXPECT_EQ (view.getHeaderPanel().getBounds(), juce::Rectangle<int> (8, 8, 738, 149));
    EXPECT_EQ (view.getVolumeControl().getBounds(), juce::Rectangle<int> (8, 109, 54, 28));
}

TEST_F (MainViewTest, WhatEachTabShows)
{
    struct Row
    {
        int tab;
        bool librarySearch, externalEditor, overlay, scalesActive, libraryActive;
    };
    const Row rows[] = {
        { MainView::libraryTab, true, true, true, false, true },
        { MainView::scalesTab, false, false, true, true, false },
        { MainView::editorTab, false, true, false, false, false },
    };
    EXPECT_FALSE (view.getLibrarySearchBox().isVisible());
    EXPECT_FALSE (view.getGroupsInteractionOverlay().isVisible());
    EXPECT_FALSE (view.getFileMenu().isVisible());
    for (const auto& r : rows)
    {
        view.setTab (r.tab);
        EXPECT_EQ (view.getLibrarySearchBox().isVisible(), r.librarySearch) << r.tab;
        EXPECT_EQ (view.getExternalEditorButton().isVisible(), r.externalEditor) << r.tab;
        EXPECT_EQ (view.getGroupsInteractionOverlay().isVisible(), r.overlay) << r.tab;
        EXPECT_EQ (view.getHeaderButton ("Scales").isSelected(), r.scalesActive) << r.tab;
        EXPECT_EQ (view.getHeaderButton ("Library").isSelected(), r.libraryActive) << r.tab;
    }

    // The header buttons toggle their tabs; a click on the dimmed list returns to the editor.
    view.getHeaderButton ("Library").onClick();
    EXPECT_TRUE (view.isLibraryShown());
    view.getHeaderButton ("Library").onClick();
    EXPECT_EQ (view.getCurrentTab(), MainView::editorTab);
    view.getHeaderButton ("Scales").onClick();
    EXPECT_TRUE (view.isScalesShown());
    MouseDriver (view.getGroupsInteractionOverlay()).press ({ 20.0f, 20.0f });
    EXPECT_EQ (view.getCurrentTab(), MainView::editorTab);
}

TEST_F (MainViewTest, PaintsTheBackgroundTheLibraryGradientAndTheDimmedList)
{
    const juce::Point<int> upperMain (700, 170), lowerMain (700, 700), list (1380, 600);
    const juce::Colour background (0xff141414);

    auto image = paintComponent (view);
    EXPECT_TRUE (coloursNear (image.getPixelAt (lowerMain.x, lowerMain.y), background));
    EXPECT_TRUE (coloursNear (image.getPixelAt (list.x, list.y), background));

    view.setTab (MainView::libraryTab);
    image = paintComponent (view);
    writeSnapshot (image, "MainViewLibraryTab");
    EXPECT_TRUE (coloursNear (image.getPixelAt (upperMain.x, upperMain.y), juce::Colour (0xff1e1e1e)));
    EXPECT_TRUE (coloursNear (image.getPixelAt (lowerMain.x, lowerMain.y), juce::Colour (0xff161616)));
    EXPECT_TRUE (coloursNear (image.getPixelAt (list.x, list.y), background.overlaidWith (juce::Colour (0x66000000))));

    view.setTab (MainView::scalesTab);
    image = paintComponent (view);
    EXPECT_TRUE (coloursNear (image.getPixelAt (upperMain.x, upperMain.y), background))
        << "no gradient off the Library";
    EXPECT_TRUE (coloursNear (image.getPixelAt (list.x, list.y), background.overlaidWith (juce::Colour (0x66000000))));
}

TEST_F (MainViewTest, UserChangesOfTheGlobalControlsPublishBothValuesOfTheirPair)
{
    record();
    view.setOutputTrim (-12.0, 30.0);
    view.setGlobalSettings (GroupSettingsStore::bendRangeSettings (24.0, 0.0));
    EXPECT_TRUE (trims.empty()) << "values from the engine are not sent back";
    EXPECT_TRUE (bends.empty());
    EXPECT_EQ (view.getPitchBendUpControl().getValueText(), "12st");
    EXPECT_EQ (view.getPitchBendDownControl().getValueText(), "0st");
    EXPECT_EQ (view.getPanControl().getValueText(), "30R");

    MouseDriver (view.getVolumeControl()).doubleClick ({ 10.0f, 10.0f });
    ASSERT_EQ (trims.size(), 1u);
    EXPECT_NEAR (trims[0].first, 0.0, 1.0e-4);
    EXPECT_NEAR (trims[0].second, 30.0, 1.0e-4);
    EXPECT_EQ (view.getVolumeControl().getValueText(), "0.0dB");

    MouseDriver (view.getPitchBendUpControl()).doubleClick ({ 10.0f, 10.0f });
    ASSERT_EQ (bends.size(), 1u);
    EXPECT_EQ (bends[0], std::make_pair (0.0, 0.0)) << "a double-click switches the bend off";

    view.getPitchBendUpControl().setValue (0.5f, juce::dontSendNotification);
    view.getPitchBendDownControl().setValue (0.04f, juce::sendNotificationSync);
    ASSERT_EQ (bends.size(), 2u);
    EXPECT_EQ (bends[1], std::make_pair (6.0, 0.0));

    // Typed values: a number that is not finite leaves the control as it was.
    ASSERT_TRUE (typeIntoValueEditor (view.getVolumeControl(), { 10, 10 }, "nan"));
    EXPECT_EQ (trims.size(), 1u);
    EXPECT_TRUE (std::isfinite (view.getVolumeControl().getValue()));
    ASSERT_TRUE (typeIntoValueEditor (view.getVolumeControl(), { 10, 10 }, "-6 dB"));
    ASSERT_EQ (trims.size(), 2u);
    EXPECT_NEAR (trims[1].first, -6.0, 1.0e-4);
    ASSERT_TRUE (typeIntoValueEditor (view.getPanControl(), { 10, 10 }, "50L"));
    EXPECT_EQ (view.getPanControl().getValueText(), "50L");
}

TEST_F (MainViewTest, MenusOpenUnderTheirButtonsOneAtATime)
{
    view.getHeaderButton ("File").onClick();
    ASSERT_TRUE (view.getFileMenu().isVisible());
    EXPECT_EQ (view.getFileMenu().getPosition(), juce::Point<int> (507, 94));
    view.getHeaderButton ("Settings").onClick();
    EXPECT_FALSE (view.getFileMenu().isVisible());
    ASSERT_TRUE (view.getSettingsMenu().isVisible());
    EXPECT_EQ (view.getSettingsMenu().getPosition(), juce::Point<int> (624, 145));
    view.getHeaderButton ("Settings").onClick();
    EXPECT_FALSE (view.getSettingsMenu().isVisible());

    view.getHeaderButton ("File").onClick();
    view.setSize (750, 503); // an open menu follows its button
    EXPECT_EQ (view.getFileMenu().getPosition(), computeLayout ({ 0, 0, 750, 503 }, 0.5f).fileMenu.getPosition());
}

TEST_F (MainViewTest, HeaderAndStatusSetters)
{
    record();
    view.handleMidiController (10, 0);
    view.handleMidiController (7, 127);
    view.handleMidiController (11, 0); // not ours
    ASSERT_EQ (trims.size(), 2u);
    EXPECT_NEAR (trims[0].second, -100.0, 1.0e-4);
    EXPECT_NEAR (trims[1].first, 6.0, 1.0e-4);
    EXPECT_EQ (view.getVolumeControl().getValueText(), "6.0dB");
    EXPECT_EQ (view.getPanControl().getValueText(), "100L");

    for (const auto& [asked, shown] : { std::pair{ 50, 67 }, { 66, 67 }, { 100, 100 }, { 200, 160 } })
    {
        view.setInterfaceSizePercent (asked);
        EXPECT_EQ (view.getSettingsMenu().getInterfaceSize(), shown) << asked;
    }
    view.setMidiSelectionOptions (false, true, false);
    EXPECT_FALSE (view.getSettingsMenu().getSelectNotes());
    EXPECT_TRUE (view.getSettingsMenu().getSelectRegions());

    view.showToast ("Saved", true);
    EXPECT_TRUE (view.getToast().isVisible());
    EXPECT_EQ (view.getToast().getBounds(), juce::Rectangle<int> (270, 443, 960, 120));
    EXPECT_EQ (view.getToast().getTimerInterval(), SfzToast::largeDurationMs);
    view.showToast ("Saved", false);
    EXPECT_EQ (view.getToast().getBounds(), juce::Rectangle<int> (480, 482, 540, 42));

    view.setLoadProgress (0.5, false); // nothing is loading yet
    EXPECT_FALSE (view.getProjectNameHeader().isLoading());
    view.beginLoadProgress (" Reading ");
    view.setLoadProgress (1.5, true);
    EXPECT_DOUBLE_EQ (view.getProjectNameHeader().getLoadProgress(), 1.0);
    view.clearLoadProgress();
    view.clearLoadProgress();
    EXPECT_FALSE (view.getProjectNameHeader().isLoading());

    view.setProjectName ("  Grand Piano ");
    EXPECT_EQ (view.getProjectNameText(), "Grand Piano");

    view.getExternalEditorButton().setEnabled (false);
    view.setCurrentSfzPath ("/tmp/orvella-main-view/Piano.sfz");
    EXPECT_TRUE (view.getExternalEditorButton().isEnabled());
    EXPECT_TRUE (view.getFileMenu().saveEnabled);
}

TEST (MainViewRecording, InstallsEveryCallback)
{
    orvella::ui::MainView view;
    orvella::ui::testing::RecordingMainViewCallbacks recorder;
    recorder.install (view);
    view.onSaveRequested();
    EXPECT_EQ (recorder.calls, std::vector<juce::String>{ "onSaveRequested" });
}
