#include "Plugin/SettingsStore.h"
#include "Plugin/UiSettings.h"
#include "UI/MainView/MainView.h"
#include "../UiTestKit.h"
#include "MainViewFixture.h"
#include "../DropdownClicks.h"
#include "../LibraryClicks.h"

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

TEST_F (MainViewLibraryTest, EveryMenuItemInvokesItsCommand)
{
    using F = FileMenuDropdown;
    using S = SettingsMenuDropdown;
    auto& file = view.getFileMenu();
    auto& settings = view.getSettingsMenu();
    struct Row
    {
        const char* item;
        bool fromFileMenu;
        int menuItem;
        Calls calls; // what the editor stand-in performs; the view's own commands log nothing
        bool menuStaysOpen = false;
    };
    const Row rows[] = {
        { "Load", true, F::load, { "Load" } },
        { "SoundFont SF2", true, F::importSoundFont, { "Import SoundFont SF2" } },
        { "Logic EXS", true, F::importExs, { "Import Logic EXS" } },
        { "Korg KMP", true, F::importKmp, { "Import Korg KMP" } },
        { "Decent Sampler", true, F::importDecentSampler, { "Import Decent Sampler" } },
        { "Kontakt NKI", true, F::importNki, { "Import Kontakt NKI" } },
        { "Yamaha X7U", true, F::importX7u, { "Import Yamaha X7U" } },
        { "Yamaha X8U", true, F::importX8u, { "Import Yamaha X8U" } },
        { "New Tone", true, F::newTone, { "New Tone" } },
        { "New Drums", true, F::newDrums, { "New Drums" } },
        { "Convert", true, F::convert, { "Convert" } },
        { "Save", true, F::save, { "Save" } },
        { "Save As", true, F::saveAs, { "Save As" } },
        { "Export", true, F::exportInstrument, { "Export" } },
        { "Export As", true, F::exportAs, { "Export As" } },
        { "Size", false, S::sizeFirst + 3, { "Size 90%" } },
        { "Slow Disk", false, S::slowDisk, { "Slow Disk" } },
        { "Preload Full Library", false, S::preloadFullLibrary, { "Preload Full Library" }, true },
        { "Cache", false, S::sampleCache, { "Cache" }, true },
        { "Quality High", false, S::qualityHigh, { "Quality High" } },
        { "Midi selection Notes", false, S::selectNotesItem, {}, true },
        { "Midi selection Layers", false, S::selectLayersItem, {}, true },
        { "User Path", false, S::userPath, { "User Path" } },
        { "Download Library", false, S::downloadLibrary, { "Download Library" } },
        { "User Manual", false, S::userManual, { "User Manual" } },
        { "About", false, S::about, { "About" } },
    };
    for (const auto& r : rows)
    {
        clickCentre (view.getHeaderButton (r.fromFileMenu ? "File" : "Settings"));
        auto& menu = r.fromFileMenu ? static_cast<juce::Component&> (file) : settings;
        ASSERT_TRUE (menu.isVisible()) << r.item;
        recorder.clear();
        if (r.fromFileMenu)
            clickFileMenuItem (file, r.menuItem);
        else
            clickSettingsMenuItem (settings, r.menuItem);
        EXPECT_EQ (recorder.calls, r.calls) << r.item;
        EXPECT_EQ (menu.isVisible(), r.menuStaysOpen) << r.item;
        view.hideFileMenu();
        view.hideSettingsMenu();
    }

    // The MIDI selection options are the view's own: shown and stored with the preferences, not sent anywhere.
    EXPECT_FALSE (settings.getSelectNotes());
    EXPECT_TRUE (settings.getSelectRegions());
    EXPECT_FALSE (settings.getSelectLayers());
    const auto stored = UiSettings::load();
    EXPECT_FALSE (stored.midiSelectionNotes);
    EXPECT_TRUE (stored.midiSelectionRegions);
    EXPECT_FALSE (stored.midiSelectionLayers);

    // A disabled command (Save over a factory instrument) is shown so, and its row does nothing.
    recorder.commands().isEnabled = [] (juce::CommandID id) { return id != commands::save; };
    clickCentre (view.getHeaderButton ("File"));
    EXPECT_FALSE (file.saveEnabled);
    recorder.clear();
    clickFileMenuItem (file, F::save);
    EXPECT_TRUE (recorder.calls.empty());
    EXPECT_FALSE (file.isVisible());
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
        clickCentre (view.getHeaderButton (r.button));
        EXPECT_EQ (view.getCurrentTab(), r.tab) << r.button;
        EXPECT_EQ (view.getFxPage(), r.fxPage) << r.button;
    }

    recorder.clear();
    view.toggleSettingsMenu();
    clickCentre (view.getHeaderButton ("<<"));
    EXPECT_FALSE (view.getSettingsMenu().isVisible());
    clickCentre (view.getHeaderButton (">>"));
    clickCentre (view.getExternalEditorButton());
    EXPECT_EQ (recorder.calls, (Calls{ "Previous Instrument", "Next Instrument", "Edit in Tonewright" }));
}

TEST_F (MainViewLibraryTest, TheLibraryTablesRequestsGoOutAndItsOptionsWaitForTheScan)
{
    auto& table = view.getLibraryBrowser();

    view.setTab (MainView::libraryTab); // the first visit starts a scan
    ASSERT_TRUE (table.isScanning());
    EXPECT_EQ (view.getHeaderButton (juce::String (juce::CharPointer_UTF8 ("Reading\xe2\x80\xa6"))).isEnabled(), false);
    clickCentre (view.getHeaderButton ("One click Load"));
    EXPECT_FALSE (table.getLibrarySettings().singleClickLoad) << "nothing while the library is read";
    ASSERT_TRUE (waitForScan());
    EXPECT_TRUE (view.getHeaderButton ("Refresh").isEnabled());

    // A library of a tone and a drum kit.
    const auto folder = dataFolder.folder.getChildFile ("Library");
    const auto piano = folder.getChildFile ("Piano.sfz"), kit = folder.getChildFile ("Kit.sfz");
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (piano.replaceWithText ("// Orvella: Tone\n<region> sample=p.wav\n"));
    ASSERT_TRUE (kit.replaceWithText ("// Orvella: Drums\n<region> sample=k.wav\n"));
    auto librarySettings = table.getLibrarySettings();
    librarySettings.path = folder;
    view.getLibrary().setLibrarySettings (librarySettings);
    ASSERT_TRUE (waitForScan());
    recorder.clear();

    ASSERT_TRUE (doubleClickLibraryRow (table, piano));
    EXPECT_TRUE (view.isLibraryShown()) << "Close on Load is off";
    clickCentre (view.getHeaderButton ("Close on Load"));
    EXPECT_TRUE (table.getLibrarySettings().closeOnSelect);
    EXPECT_TRUE (view.getHeaderButton ("Close on Load").isSelected());
    EXPECT_NE (settings::loadSection ("LibrarySettings"), nullptr) << "the changed settings are saved";
    ASSERT_TRUE (doubleClickLibraryRow (table, piano));
    EXPECT_EQ (view.getCurrentTab(), MainView::editorTab);

    clickCentre (view.getHeaderButton ("Library"));
    ASSERT_TRUE (learnFromTheMenu (table, piano));
    // The program change a MIDI input then brings, as the editor passes it on.
    library_settings::ProgramChangeAddress address;
    address.program = 5;
    view.getLibrary().handleProgramChange (address);
    EXPECT_EQ (recorder.calls,
               (Calls{ "onLoadInstrumentFileRequested(" + piano.getFullPathName() + ")",
                       "onLoadInstrumentFileRequested(" + piano.getFullPathName() + ")",
                       "onLearnProgramChangeRequested(" + piano.getFullPathName() + ")",
                       "onProgramChangeLearned(" + library_settings::formatProgramChangeAddress (address) + ")" }));

    // During an import pick the table's choice imports instead of loading, and a learned program change
    // loads nothing.
    recorder.clear();
    view.beginDrumNoteImportPick (38);
    view.getLibrary().handleProgramChange (address);
    ASSERT_TRUE (clickLibraryRow (table, kit));
    view.beginGroupImportPick();
    ASSERT_TRUE (clickLibraryRow (table, piano));
    EXPECT_EQ (recorder.calls, (Calls{ "onImportDrumNotesFromFileRequested(" + kit.getFullPathName() + ", 38)",
                                       "onImportGroupsFromFileRequested(" + piano.getFullPathName() + ")" }));
    MouseDriver (table).press (table.getImportCancelButtonBounds().getCentre().toFloat());
    EXPECT_FALSE (view.isImportPickActive());
    EXPECT_EQ (view.getCurrentTab(), MainView::editorTab);
}

TEST_F (MainViewLibraryTest, TheCategoryBoxFiltersTheTableAndEscapeClearsTheSearch)
{
    auto& table = view.getLibraryBrowser();
    auto& box = view.getCategoryFilterBox();
    // Each finished scan rebuilds the box: the first visit's, then a Refresh.
    view.setTab (MainView::libraryTab);
    ASSERT_TRUE (waitForScan());
    ASSERT_EQ (box.getNumItems(), 2);
    EXPECT_EQ (box.getItemText (1), "Uncategorized");
    EXPECT_EQ (box.getSelectedId(), 1);

    box.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_TRUE (table.isUncategorisedOnly());
    clickCentre (view.getHeaderButton ("Refresh"));
    ASSERT_TRUE (waitForScan());
    EXPECT_EQ (box.getSelectedId(), 2) << "a rebuild keeps the choice";
    box.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_FALSE (table.isUncategorisedOnly());
    EXPECT_EQ (table.getCategoryFilter(), "");

    auto& search = view.getLibrarySearchEditor();
    search.setText ("pia ", juce::dontSendNotification);
    EXPECT_TRUE (search.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    pumpFor (20); // the editor hands Escape on through the message loop
    EXPECT_TRUE (search.isEmpty());
}

TEST_F (MainViewLibraryTest, LibraryPassThroughs)
{
    library_settings::LibrarySettings settings;
    settings.path = dataFolder.folder.getChildFile ("Library");
    EXPECT_FALSE (view.getLibrary().isLibraryLocationValid()) << "no library set";
    settings.path.createDirectory();
    view.getLibrary().setLibrarySettings (settings);
    EXPECT_EQ (view.getLibrary().getLibrarySettings().path, settings.path);
    EXPECT_TRUE (view.getLibrary().isLibraryLocationValid());
    ASSERT_TRUE (waitForScan());
    EXPECT_FALSE (view.getLibrary().hasVisibleLibraryRows());
    EXPECT_FALSE (view.getLibrary().selectLibraryFile (juce::File()));
    EXPECT_FALSE (view.getLibrary().getAdjacentLibraryFile (settings.path.getChildFile ("a.sfz"), 1).has_value());
    view.getLibrary().cancelProgramChangeLearn();
    EXPECT_TRUE (view.getLibraryBrowser().getPendingLearnFile().isEmpty());
}
