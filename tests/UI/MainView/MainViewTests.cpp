#include "Model/GroupSettingsStore.h"
#include "UI/Common/UiScale.h"
#include "UI/MainView/MainView.h"
#include "../UiTestKit.h"
#include "MainViewFixture.h"
#include "RecordingMainViewCallbacks.h"
#include "../DropdownClicks.h"
#include "../LibraryClicks.h"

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

    orvella::ui::testing::ScopedDataFolder dataFolder;
    MainView view;
    std::vector<std::pair<double, double>> trims;
    std::vector<std::pair<double, double>> bends;
    orvella::ui::testing::RecordingMainViewCallbacks listener;

    void record()
    {
        listener.listen (view);
        listener.onOutputTrimChanged = [this] (double db, double pan) { trims.emplace_back (db, pan); };
        listener.onGlobalSettingsChanged = [this] (const GroupRuntimeSettings& s)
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

TEST_F (MainViewTest, WhatEachTabAndPageShowsAfterALayout)
{
    enum Setup
    {
        editor,
        sendFx,
        groupFx,
        masterFx,
        scales,
        library,
        libraryPick,
        drums,
        portamento
    };
    struct Row
    {
        Setup setup;
        bool editorPanel, microtuning, library, externalEditor, modulation, overlay;
    };
    const Row rows[] = {
        { editor, true, false, false, true, true, false },       { sendFx, true, false, false, false, false, true },
        { groupFx, true, false, false, false, false, false },    { masterFx, true, false, false, false, false, true },
        { scales, false, true, false, false, false, true },      { library, false, false, true, true, false, true },
        { libraryPick, false, false, true, true, false, false }, { drums, true, false, false, true, false, false },
        { portamento, true, false, false, false, false, false },
    };
    auto& modulation = *view.getEditorPanel().getModulationPanel();
    const auto column = computeHeaderLayout (view.getLocalBounds(), 1.0f).groupList;

    for (const auto& r : rows)
    {
        view.returnToEditor();
        view.setPlaybackMode (r.setup == drums ? InstrumentPlaybackMode::Drums : InstrumentPlaybackMode::Tone);
        view.getEditorPanel().setPortamentoPageShown (r.setup == portamento);
        if (r.setup >= sendFx && r.setup <= masterFx)
            view.setFxPage (r.setup - sendFx + 1);
        else if (r.setup == scales)
            view.setTab (MainView::scalesTab);
        else if (r.setup == library)
            view.setTab (MainView::libraryTab);
        else if (r.setup == libraryPick)
            view.beginGroupImportPick();
        view.resized();
        view.updateExternalEditorButton();

        EXPECT_EQ (view.getEditorPanel().isVisible(), r.editorPanel) << r.setup;
        EXPECT_EQ (view.getMicrotuningEditor().isVisible(), r.microtuning) << r.setup;
        EXPECT_EQ (view.getLibraryBrowser().isVisible(), r.library) << r.setup;
        EXPECT_EQ (view.getLibrarySearchBox().isVisible(), r.library) << r.setup;
        EXPECT_EQ (view.getCategoryFilterBox().isVisible(), r.library) << r.setup;
        EXPECT_EQ (view.getHeaderButton ("Close on Load").isVisible(), r.library) << r.setup;
        EXPECT_EQ (view.getExternalEditorButton().isVisible(), r.externalEditor) << r.setup;
        EXPECT_EQ (modulation.isVisible() && !modulation.getBounds().isEmpty(), r.modulation) << r.setup;
        EXPECT_EQ (view.getGroupsInteractionOverlay().isVisible(), r.overlay) << r.setup;
        EXPECT_EQ (view.getHeaderButton ("Scales").isSelected(), r.setup == scales) << r.setup;
        EXPECT_EQ (view.getHeaderButton ("Library").isSelected(), r.setup == library || r.setup == libraryPick);
        EXPECT_EQ (view.getHeaderButton ("Send FX").isSelected(), r.setup == sendFx) << r.setup;

        // The list shares the column with the modulation panel only while that shows.
        if (r.modulation)
        {
            EXPECT_EQ (view.getGroupsPanel().getBounds(), column.withHeight (412)) << r.setup;
            EXPECT_EQ (modulation.getBounds(), column.withTrimmedTop (420)) << r.setup;
        }
        else
        {
            EXPECT_EQ (view.getGroupsPanel().getBounds(), column) << r.setup;
        }
        EXPECT_EQ (view.getGroupsInteractionOverlay().getBounds(), view.getGroupsPanel().getBounds());
    }
    view.getEditorPanel().setPortamentoPageShown (false);
    view.setPlaybackMode (InstrumentPlaybackMode::Tone);

    // A click on the dimmed list returns to the editor with no page open.
    view.setFxPage (3);
    MouseDriver (view.getGroupsInteractionOverlay()).press ({ 20.0f, 20.0f });
    EXPECT_EQ (view.getFxPage(), 0);
    EXPECT_EQ (view.getCurrentTab(), MainView::editorTab);
    EXPECT_FALSE (view.getGroupsInteractionOverlay().isVisible());

    // A screen reader's press on it does the same (the view is not on screen here, so the test makes the handler).
    view.setLibraryShown (true);
    ASSERT_TRUE (view.getGroupsInteractionOverlay().isVisible());
    const auto reader = view.getGroupsInteractionOverlay().createAccessibilityHandler();
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->getTitle(), "Back to the Editor");
    EXPECT_TRUE (reader->getActions().invoke (juce::AccessibilityActionType::press));
    EXPECT_EQ (view.getCurrentTab(), MainView::editorTab);
}

TEST_F (MainViewTest, PaintsTheBackgroundTheLibraryGradientAndTheDimmedList)
{
    // Away from text: the gap between the main area and the column, the Library row between the external
    // editor button and the category box, the inset left of the table, and the empty lower part of the list.
    const juce::Point<int> gap (1265, 600), upperMain (420, 172), lowerMain (12, 700), list (1380, 700);
    const juce::Colour background (0xff141414);

    auto image = paintComponent (view);
    writeSnapshot (image, "MainViewEditorTab");
    EXPECT_TRUE (coloursNear (image.getPixelAt (gap.x, gap.y), background));

    view.beginGroupImportPick(); // the Library tab with the list usable: the undimmed list
    const auto undimmedList = paintComponent (view).getPixelAt (list.x, list.y);
    view.endLibraryImportPick();
    image = paintComponent (view);
    writeSnapshot (image, "MainViewLibraryTab");
    EXPECT_TRUE (coloursNear (image.getPixelAt (gap.x, gap.y), background));
    EXPECT_TRUE (coloursNear (image.getPixelAt (upperMain.x, upperMain.y), juce::Colour (0xff1e1e1e)));
    EXPECT_TRUE (coloursNear (image.getPixelAt (lowerMain.x, lowerMain.y), juce::Colour (0xff161616)));
    EXPECT_TRUE (
        coloursNear (image.getPixelAt (list.x, list.y), undimmedList.overlaidWith (juce::Colour (0x66000000))));

    view.setSize (750, 503);
    writeSnapshot (paintComponent (view), "MainViewLibraryTab750");
    view.setTab (MainView::editorTab);
    writeSnapshot (paintComponent (view), "MainViewEditorTab750");
}

TEST_F (MainViewTest, AFreshViewShowsTheEditorWithItsHiddenChildrenHidden)
{
    EXPECT_EQ (view.getFxPage(), 0);
    EXPECT_EQ (view.getSelectedNotes(), std::vector<int>{ 60 });
    EXPECT_EQ (view.getCurrentNote(), 60);
    EXPECT_EQ (view.getCurrentGroupId(), view.getGroupsPanel().getSelectedGroupKey());

    for (auto* hidden : std::initializer_list<juce::Component*>{
             &view.getCategoryFilterBox(), &view.getLibrarySearchBox(), &view.getHeaderButton ("Refresh"),
             &view.getHeaderButton ("One click Load"), &view.getHeaderButton ("Close on Load"),
             &view.getLibraryBrowser(), &view.getMicrotuningEditor(), &view.getFileMenu(), &view.getSettingsMenu(),
             &view.getToast(), &view.getGroupsInteractionOverlay(), &view.getWideLogoImage() })
        EXPECT_FALSE (hidden->isVisible()) << hidden->getName();
    for (auto* shown : std::initializer_list<juce::Component*>{
             &view.getHeaderPanel(), &view.getGroupSettingsPanel(), &view.getGroupsPanel(), &view.getEditorPanel(),
             view.getEditorPanel().getModulationPanel(), &view.getExternalEditorButton() })
        EXPECT_TRUE (shown->isVisible());

    // The modulation panel sits in the view, not in the editor panel that owns it.
    EXPECT_EQ (view.getEditorPanel().getModulationPanel()->getParentComponent(), &view);
    EXPECT_EQ (view.getGroupsPanel().getParentComponent(), &view);

    auto& box = view.getCategoryFilterBox();
    ASSERT_EQ (box.getNumItems(), 1);
    EXPECT_EQ (box.getItemText (0), "All Categories");
    EXPECT_EQ (box.getSelectedId(), 1);
    EXPECT_TRUE (view.getWantsKeyboardFocus());
}

// Every text editor keeps the desktop polling the pointer ten times a second, so an untouched view has none:
// the library's search field has its editor only while the library shows, and keeps its text between.
TEST_F (MainViewTest, OnlyTheShownLibraryHoldsATextEditor)
{
    const auto textEditorsIn = [] (juce::Component& root)
    {
        std::function<int (juce::Component&)> count = [&count] (juce::Component& c)
        {
            int n = dynamic_cast<juce::TextEditor*> (&c) != nullptr ? 1 : 0;
            for (auto* child : c.getChildren())
                n += count (*child);
            return n;
        };
        return count (root);
    };
    EXPECT_EQ (textEditorsIn (view), 0) << "a fresh view";

    clickCentre (view.getHeaderButton ("Library"));
    ASSERT_EQ (view.getCurrentTab(), MainView::libraryTab);
    EXPECT_EQ (textEditorsIn (view), 1);
    view.getLibrarySearchEditor().insertTextAtCaret ("piano");

    clickCentre (view.getHeaderButton ("Library"));
    ASSERT_EQ (view.getCurrentTab(), MainView::editorTab);
    pumpFor();
    EXPECT_EQ (textEditorsIn (view), 0) << "the library closed";

    clickCentre (view.getHeaderButton ("Library"));
    EXPECT_EQ (textEditorsIn (view), 1);
    EXPECT_EQ (view.getLibrarySearchEditor().getText(), "piano");
}

TEST_F (MainViewTest, WithoutTheEditorEveryActionIsSafe)
{
    // The view on its own performs its own commands; the editor's reach nothing.
    for (const auto* label : { "<<", ">>", "File", "Settings", "Library", "Send FX", "Group FX", "Master FX", "Scales",
                               "One click Load", "Close on Load" })
        clickCentre (view.getHeaderButton (label));
    using F = FileMenuDropdown;
    for (const auto item : { F::load, F::importSoundFont, F::newTone, F::convert, F::save, F::saveAs,
                             F::exportInstrument, F::exportAs })
    {
        view.toggleFileMenu();
        clickFileMenuItem (view.getFileMenu(), item);
    }
    using S = SettingsMenuDropdown;
    for (const int item : { (int)S::userPath, (int)S::downloadLibrary, (int)S::userManual, (int)S::about,
                            S::sizeFirst + 3, (int)S::sampleCache })
    {
        view.toggleSettingsMenu();
        clickSettingsMenuItem (view.getSettingsMenu(), item);
    }
    clickCentre (view.getExternalEditorButton());
    view.startRegionPreview();
    view.stopRegionPreview();
    EXPECT_EQ (view.getCurrentTab(), MainView::scalesTab) << "the tabs were the view's own";

    // A library row loaded, then picked for an import.
    const auto folder = dataFolder.folder.getChildFile ("Library");
    const auto tone = folder.getChildFile ("Tone.sfz");
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (tone.replaceWithText ("// Orvella: Tone\n<region> sample=t.wav\n"));
    auto librarySettings = view.getLibraryBrowser().getLibrarySettings();
    librarySettings.path = folder;
    view.getLibrary().setLibrarySettings (librarySettings);
    ASSERT_TRUE (pumpUntil ([this] { return !view.getLibraryBrowser().isScanning(); }, 5000));
    EXPECT_TRUE (doubleClickLibraryRow (view.getLibraryBrowser(), tone));
    view.beginGroupImportPick();
    EXPECT_TRUE (clickLibraryRow (view.getLibraryBrowser(), tone));
    EXPECT_TRUE (view.isImportPickActive());
    view.endLibraryImportPick();
}

TEST (MainViewLifetime, GoesWithAMenuAndTheBannerShowing)
{
    orvella::ui::testing::ScopedDataFolder folder;
    auto view = std::make_unique<MainView>();
    view->toggleFileMenu();
    view->showToast ("Bye", false);
    ASSERT_TRUE (view->getFileMenu().isVisible());
    view.reset();
    SUCCEED();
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

    // Pitch Bend down grows as the pointer goes down, and its fill grows from the pill's middle outwards.
    auto& down = view.getPitchBendDownControl();
    down.setBounds (0, 0, 60, 28);
    down.setValue (0.0f, juce::dontSendNotification);
    MouseDriver (down).dragVertically ({ 30.0f, 14.0f }, -90.0f);
    EXPECT_NEAR (down.getValue(), 0.5f, 0.01f);
    EXPECT_EQ (bends.back().second, 6.0);
    EXPECT_EQ (down.getValueText(), "-6st");
    MouseDriver (down).dragVertically ({ 30.0f, 14.0f }, 45.0f);
    EXPECT_EQ (bends.back().second, 3.0) << "upward narrows it";

    const auto pill = paintComponent (down);
    const auto tinted = [&pill] (int x)
    {
        const auto p = pill.getPixelAt (x, 5);
        return p.getGreen() > p.getRed() + 0x10;
    };
    EXPECT_TRUE (tinted (down.getWidth() - 6)) << "the filled quarter lies at the middle of the pill";
    EXPECT_FALSE (tinted (6));
}

TEST_F (MainViewTest, MenusOpenUnderTheirButtonsOneAtATime)
{
    clickCentre (view.getHeaderButton ("File"));
    ASSERT_TRUE (view.getFileMenu().isVisible());
    EXPECT_EQ (view.getFileMenu().getPosition(), juce::Point<int> (507, 94));
    clickCentre (view.getHeaderButton ("Settings"));
    EXPECT_FALSE (view.getFileMenu().isVisible());
    ASSERT_TRUE (view.getSettingsMenu().isVisible());
    EXPECT_EQ (view.getSettingsMenu().getPosition(), juce::Point<int> (624, 145));
    clickCentre (view.getHeaderButton ("Settings"));
    EXPECT_FALSE (view.getSettingsMenu().isVisible());

    clickCentre (view.getHeaderButton ("File"));
    view.setSize (750, 503); // an open menu follows its button
    EXPECT_EQ (view.getFileMenu().getPosition(), computeLayout ({ 0, 0, 750, 503 }, 0.5f).fileMenu.getPosition());
}

TEST_F (MainViewTest, AScaleChangeLaysOutAgainTheChildrenWhoseBoundsStay)
{
    // A probe the view does not place: its bounds never change, yet its inside must follow the scale.
    struct Probe : juce::Component
    {
        juce::Component inner;
        std::vector<float> layouts;
        Probe() { addAndMakeVisible (inner); }
        void resized() override
        {
            layouts.push_back (findUiScale (*this));
            inner.setBounds (0, 0, juce::roundToInt (100.0f * layouts.back()), 10);
        }
    } probe;
    view.addAndMakeVisible (probe);
    probe.setBounds (0, 0, 300, 20);
    ASSERT_EQ (probe.layouts, std::vector<float> ({ 1.0f }));

    struct Case
    {
        int width, height;
        std::vector<float> layouts; // after the start's one
        int innerWidth;
    };
    const Case cases[] = {
        { 2400, 1006, { 1.6f }, 160 },
        { 2400, 900, {}, 160 }, // a new height at the same scale: nothing to lay out again
        { 1005, 1006, { 0.67f }, 67 },
        { 3000, 1006, { 2.0f }, 200 },
        { 3200, 1006, {}, 200 }, // clamped at its limit
    };
    for (const auto& c : cases)
    {
        probe.layouts.clear();
        view.setSize (c.width, c.height);
        EXPECT_EQ (probe.getBounds(), juce::Rectangle<int> (0, 0, 300, 20)) << c.width;
        EXPECT_EQ (probe.layouts, c.layouts) << c.width;
        EXPECT_EQ (probe.inner.getWidth(), c.innerWidth) << c.width;
    }
    view.removeChildComponent (&probe);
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
}

TEST (MainViewRecording, StandsInForTheEditorsCommandsAndCallbacks)
{
    orvella::ui::testing::ScopedDataFolder folder;
    orvella::ui::MainView view;
    orvella::ui::testing::RecordingMainViewCallbacks recorder;
    recorder.install (view);
    EXPECT_TRUE (view.getCommandManager()->invokeDirectly (orvella::ui::commands::save, false));
    view.getListener()->regionPreviewStopped();
    EXPECT_EQ (recorder.calls, (std::vector<juce::String>{ "Save", "onRegionPreviewStop" }));
}
