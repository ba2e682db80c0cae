#include "Plugin/SettingsStore.h"
#include "Plugin/UiSettings.h"
#include "UI/MainView/MainView.h"
#include "../UiTestKit.h"
#include "MainViewFixture.h"

#include <gtest/gtest.h>

using namespace orvella;
using namespace orvella::ui;
using namespace orvella::ui::testing;
using namespace orvella::uitest;

namespace
{
using Calls = std::vector<juce::String>;

class MainViewLibraryTest : public MainViewFixture
{
protected:
    bool waitForScan()
    {
        return pumpUntil ([this] { return !view.getLibraryBrowser().isScanning(); }, 5000);
    }
};
} // namespace

TEST_F (MainViewLibraryTest, EveryMenuItemReachesItsOutwardCallback)
{
    auto& file = view.getFileMenu();
    auto& settings = view.getSettingsMenu();
    struct Row
    {
        const char* item;
        bool fromFileMenu;
        std::function<void()> choose;
        Calls calls;
        bool menuStaysOpen = false;
    };
    // Saving first sends the panels' values, so the written document holds them.
    const Row rows[] = {
        { "Load", true, [&] { file.onLoad(); }, { "onLoadSfzRequested" } },
        { "SoundFont SF2", true, [&] { file.onImportSoundFont(); }, { "onImportSf2Requested" } },
        { "Logic EXS", true, [&] { file.onImportExs(); }, { "onImportExsRequested" } },
        { "Korg KMP", true, [&] { file.onImportKmp(); }, { "onImportKmpRequested" } },
        { "Decent Sampler", true, [&] { file.onImportDecentSampler(); }, { "onImportDecentSamplerRequested" } },
        { "Kontakt NKI", true, [&] { file.onImportNki(); }, { "onImportKontaktRequested" } },
        { "Yamaha X7U", true, [&] { file.onImportX7u(); }, { "onImportX7uRequested" } },
        { "Yamaha X8U", true, [&] { file.onImportX8u(); }, { "onImportX8uRequested" } },
        { "New Tone", true, [&] { file.onNewTone(); }, { "onNewToneRequested" } },
        { "New Drums", true, [&] { file.onNewDrums(); }, { "onNewDrumsRequested" } },
        { "Convert", true, [&] { file.onConvert(); }, { "onConvertModeRequested" } },
        { "Save", true, [&] { file.onSave(); }, { "onGlobalSettingsChanged(2, 2)", "onSaveRequested" } },
        { "Save As", true, [&] { file.onSaveAs(); }, { "onGlobalSettingsChanged(2, 2)", "onSaveAsRequested" } },
        { "Export", true, [&] { file.onExport(); }, { "onGlobalSettingsChanged(2, 2)", "onExportRequested" } },
        { "Size", false, [&] { settings.onInterfaceSize (90); }, { "onInterfaceSizeChanged(90)" } },
        { "Slow Disk",
          false,
          [&] { settings.onSampleLoadingMode (engine::slowDisk); },
          { "onSampleLoadingModeChanged(1)" } },
        { "Preload Full Library",
          false,
          [&] { settings.onLibraryPreloadMode (engine::LibraryPreloadMode (2)); },
          { "onLibraryPreloadModeChanged(2)" },
          true },
        { "Cache", false, [&] { settings.onSampleCache (true); }, { "onSampleCacheChanged(on)" }, true },
        { "Quality High",
          false,
          [&] { settings.onInterpolationMode (engine::SampleInterpolationMode (1)); },
          { "onSampleInterpolationChanged(1)" } },
        { "Midi selection", false, [&] { settings.onMidiSelection (false, true, false); }, {}, true },
        { "User Path", false, [&] { settings.onUserPath(); }, { "onChooseLibraryPathRequested" } },
        { "Download Library", false, [&] { settings.onDownloadLibrary(); }, { "onLibraryDownloadRequested" } },
        { "User Manual", false, [&] { settings.onUserManual(); }, { "onUserManualRequested" } },
        { "About", false, [&] { settings.onAbout(); }, { "onAboutRequested" } },
    };
    for (const auto& r : rows)
    {
        if (r.fromFileMenu)
            view.toggleFileMenu();
        else
            view.toggleSettingsMenu();
        recorder.clear();
        r.choose();
        EXPECT_EQ (recorder.calls, r.calls) << r.item;
        auto& menu = r.fromFileMenu ? static_cast<juce::Component&> (file) : settings;
        EXPECT_EQ (menu.isVisible(), r.menuStaysOpen) << r.item;
        view.hideFileMenu();
        view.hideSettingsMenu();
    }

    // What the Settings menu shows follows the choices.
    EXPECT_EQ (settings.getInterfaceSize(), 90);
    EXPECT_EQ (settings.getSampleLoadingMode(), 1);
    EXPECT_EQ (settings.getLibraryPreloadMode(), 2);
    EXPECT_EQ (settings.getInterpolationMode(), 1);
    EXPECT_FALSE (settings.getSelectNotes());
    EXPECT_TRUE (settings.getSelectRegions());

    // The MIDI selection options are stored with the preferences, not sent anywhere.
    const auto stored = UiSettings::load();
    EXPECT_FALSE (stored.midiSelectionNotes);
    EXPECT_TRUE (stored.midiSelectionRegions);
    EXPECT_FALSE (stored.midiSelectionLayers);

    // Save never writes over a factory instrument.
    file.saveEnabled = false;
    recorder.clear();
    file.onSave();
    EXPECT_TRUE (recorder.calls.empty());
}

TEST_F (MainViewLibraryTest, HeaderButtonsToggleTheirPagesAndAskForTheNeighbours)
{
    struct Row
    {
        const char* button;
        int tab, fxPage;
    };
    // Applied in order: each FX button opens its page on the editor, a second press closes it.
    const Row rows[] = {
        { "Library", MainView::libraryTab, 0 },  { "Send FX", MainView::editorTab, 1 },
        { "Group FX", MainView::editorTab, 2 },  { "Group FX", MainView::editorTab, 0 },
        { "Master FX", MainView::editorTab, 3 }, { "Scales", MainView::scalesTab, 0 },
        { "Master FX", MainView::editorTab, 3 }, { "Library", MainView::libraryTab, 0 },
        { "Library", MainView::editorTab, 0 },   { "Scales", MainView::scalesTab, 0 },
        { "Scales", MainView::editorTab, 0 },
    };
    for (const auto& r : rows)
    {
        view.getHeaderButton (r.button).onClick();
        EXPECT_EQ (view.getCurrentTab(), r.tab) << r.button;
        EXPECT_EQ (view.getFxPage(), r.fxPage) << r.button;
    }

    recorder.clear();
    view.toggleSettingsMenu();
    view.getHeaderButton ("<<").onClick();
    EXPECT_FALSE (view.getSettingsMenu().isVisible());
    view.getHeaderButton (">>").onClick();
    dynamic_cast<SfzClickableComponent&> (view.getExternalEditorButton()).onClick();
    EXPECT_EQ (recorder.calls,
               (Calls{ "onPreviousSfzRequested", "onNextSfzRequested", "onEditInExternalEditorRequested" }));
}

TEST_F (MainViewLibraryTest, TheLibraryTablesRequestsGoOutAndItsOptionsWaitForTheScan)
{
    auto& table = view.getLibraryBrowser();
    const juce::File piano ("/tmp/orvella-library/Piano.sfz");

    view.setTab (MainView::libraryTab); // the first visit starts a scan
    ASSERT_TRUE (table.isScanning());
    EXPECT_EQ (view.getHeaderButton (juce::String (juce::CharPointer_UTF8 ("Reading\xe2\x80\xa6"))).isEnabled(), false);
    view.getHeaderButton ("One click Load").onClick();
    EXPECT_FALSE (table.getLibrarySettings().singleClickLoad) << "nothing while the library is read";
    ASSERT_TRUE (waitForScan());
    EXPECT_TRUE (view.getHeaderButton ("Refresh").isEnabled());

    table.onLoadFile (piano);
    EXPECT_TRUE (view.isLibraryShown()) << "Close on Load is off";
    view.getHeaderButton ("Close on Load").onClick();
    EXPECT_TRUE (table.getLibrarySettings().closeOnSelect);
    EXPECT_TRUE (view.getHeaderButton ("Close on Load").isSelected());
    EXPECT_NE (settings::loadSection ("LibrarySettings"), nullptr) << "the changed settings are saved";
    table.onLoadFile (piano);
    EXPECT_EQ (view.getCurrentTab(), MainView::editorTab);

    table.onProgramChangeLearnStarted (piano);
    library_settings::ProgramChangeAddress address;
    address.program = 5;
    table.onProgramChangeLearned (address);
    EXPECT_EQ (recorder.calls,
               (Calls{ "onLoadInstrumentFileRequested(" + piano.getFullPathName() + ")",
                       "onLoadInstrumentFileRequested(" + piano.getFullPathName() + ")",
                       "onLearnProgramChangeRequested(" + piano.getFullPathName() + ")",
                       "onProgramChangeLearned(" + library_settings::formatProgramChangeAddress (address) + ")" }));

    // During an import pick the table's choice imports instead of loading.
    recorder.clear();
    view.beginDrumNoteImportPick (38);
    table.onLoadFile (piano);
    table.onImportPicked (piano);
    view.beginGroupImportPick();
    table.onImportPicked (piano);
    EXPECT_EQ (recorder.calls, (Calls{ "onImportDrumNotesFromFileRequested(" + piano.getFullPathName() + ", 38)",
                                       "onImportGroupsFromFileRequested(" + piano.getFullPathName() + ")" }));
    table.onImportPickCancelled();
    EXPECT_FALSE (view.isImportPickActive());
    EXPECT_EQ (view.getCurrentTab(), MainView::editorTab);
}

TEST_F (MainViewLibraryTest, TheCategoryBoxFiltersTheTableAndEscapeClearsTheSearch)
{
    auto& table = view.getLibraryBrowser();
    auto& box = view.getCategoryFilterBox();
    table.onCategoriesChanged();
    ASSERT_EQ (box.getNumItems(), 2);
    EXPECT_EQ (box.getItemText (1), "Uncategorized");
    EXPECT_EQ (box.getSelectedId(), 1);

    box.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_TRUE (table.isUncategorisedOnly());
    table.onCategoriesChanged();
    EXPECT_EQ (box.getSelectedId(), 2) << "a rebuild keeps the choice";
    box.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_FALSE (table.isUncategorisedOnly());
    EXPECT_EQ (table.getCategoryFilter(), "");

    auto& search = view.getLibrarySearchEditor();
    search.setText ("pia ", juce::dontSendNotification);
    search.onEscapeKey();
    EXPECT_TRUE (search.isEmpty());
}

TEST_F (MainViewLibraryTest, LibraryPassThroughs)
{
    library_settings::LibrarySettings settings;
    settings.path = dataFolder.folder.getChildFile ("Library");
    EXPECT_FALSE (view.isLibraryLocationValid()) << "no library set";
    settings.path.createDirectory();
    view.setLibrarySettings (settings);
    EXPECT_EQ (view.getLibrarySettings().path, settings.path);
    EXPECT_TRUE (view.isLibraryLocationValid());
    ASSERT_TRUE (waitForScan());
    EXPECT_FALSE (view.hasVisibleLibraryRows());
    EXPECT_FALSE (view.selectLibraryFile (juce::File()));
    EXPECT_FALSE (view.getAdjacentLibraryFile (settings.path.getChildFile ("a.sfz"), 1).has_value());
    view.cancelProgramChangeLearn();
    EXPECT_TRUE (view.getLibraryBrowser().getPendingLearnFile().isEmpty());
}
