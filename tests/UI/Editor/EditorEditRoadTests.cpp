#include "EditorTestRig.h"

#include "Library/LibraryMetadata.h"
#include "Library/LibrarySettingsOperations.h"
#include "Plugin/SettingsStore.h"
#include "UI/Common/SFZKnob.h"
#include "UI/Groups/GroupSettingsPanel.h"
#include "UI/LibraryBrowser/LibraryBankMenuDropdown.h"
#include "UI/SoundEditors/RegionEditTable.h"
#include "UI/SoundEditors/RegionTableRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace orvella;
using namespace orvella::ui::testing;
using Editor = orvella::ui::OrvellaAudioProcessorEditor;

// Edits a user makes in the window, followed to the file they save and back: the filter 2 matrix, a drum
// layer's trigger, removing regions one after the other, and the library and File-menu commands around a
// write.

namespace
{
constexpr double rate = 48000.0;

/** The editor in a window, with the loads and the save these roads need. */
struct WindowRig : WindowedEditorRig
{
    WindowRig() { uitest::pumpFor (50); }

    void load (const juce::File& file, InstrumentPlaybackMode mode)
    {
        juce::String error;
        ASSERT_TRUE (processor.loadSfzFile (file, mode, &error, nullptr)) << error;
        renderBlocks (2);
        editor->refreshInstrumentView();
        uitest::pumpFor (40);
    }

    /** File > Save as its row is clicked, answering the overwrite question. */
    void saveFromTheFileMenu()
    {
        clickFileMenu (2);
        auto& dialog = editor->getConfirmDialog();
        ASSERT_TRUE (uitest::pumpUntil ([&] { return dialog.isVisible(); }, 500));
        EXPECT_EQ (dialog.getTitle(), "Overwrite Existing File?");
        dialog.confirm();
    }
};

/** A processor of its own that opens the file afresh. */
struct Reader
{
    explicit Reader (const juce::File& file, InstrumentPlaybackMode mode)
    {
        processor.setNonRealtime (true);
        processor.setRateAndBufferSizeDetails (rate, 256);
        processor.prepareToPlay (rate, 256);
        loaded = processor.loadSfzFile (file, mode, &error, nullptr);
    }
    ~Reader() { processor.releaseResources(); }

    OrvellaAudioProcessor processor;
    juce::String error;
    bool loaded = false;
};

using Route = std::pair<ModulationSource, ModulationDestination>;

std::set<Route> routesOf (const GroupRuntimeSettings::Matrix& matrix)
{
    std::set<Route> routes;
    for (const auto& route : matrix)
        if (route.source != ModulationSource::None && std::abs (route.depth) > 1.0e-4)
            routes.insert ({ route.source, route.destination });
    return routes;
}

juce::StringArray destinationTexts (ui::ModulationMatrixEditor& matrix)
{
    juce::StringArray texts;
    for (int row = 0; row < ui::ModulationMatrixEditor::rowCount; ++row)
        texts.add (matrix.getDestinationBox (row).getText());
    return texts;
}
} // namespace

TEST (EditorEditRoads, FilterTwoKeepsItsOwnRoutesThroughSwitchesEditsAndASave)
{
    ORVELLA_REQUIRE_DESKTOP();
    WindowRig rig;
    test::writeLevelWav (rig.folder.root.getChildFile ("tone.wav"), 0.5f, 4800, rate);
    const auto file = rig.writeText ("Filters.sfz", "// Orvella: Tone\n<group> group_label=Lead fil_type=lpf_2p "
                                                    "cutoff=800 fil_veltrack=1200 fil2_type=lpf_2p cutoff2=3000 "
                                                    "fil2_veltrack=2400 fil2_keytrack=50\n"
                                                    "<region> sample=tone.wav lokey=0 hikey=127\n");
    rig.load (file, InstrumentPlaybackMode::Tone);
    const auto group = rig.processor.getGroupNames()[0];
    const std::set<Route> filter1{ { ModulationSource::Velocity, ModulationDestination::Cutoff1 } };
    const std::set<Route> filter2{ { ModulationSource::Velocity, ModulationDestination::Cutoff2 },
                                   { ModulationSource::KeyFilter, ModulationDestination::Cutoff2 } };
    ASSERT_EQ (routesOf (rig.processor.getGroupRuntimeSettings (group).filter2Matrix), filter2);

    auto* section = rig.view().getEditorPanel().getSection (ui::EditorSectionKind::filter);
    ASSERT_NE (section, nullptr);
    auto& matrix = section->getMatrixPanel()->getEditor();
    auto* choice = section->getFilterChoice();
    const auto clickFilter = [&] (int index)
    {
        auto* button = choice->getButton (index);
        rig.click (*button, button->getLocalBounds().getCentre());
    };
    EXPECT_TRUE (destinationTexts (matrix).contains ("F1 Cutoff"));

    // Filter 2 shows its own routes, named for it.
    clickFilter (1);
    EXPECT_EQ (matrix.getFilterIndex(), 1);
    EXPECT_EQ (destinationTexts (matrix).joinIntoString (","), "F2 Cutoff,F2 Cutoff,None,None,None,None");
    uitest::writeSnapshot (uitest::paintComponent (*rig.editor, 0.5f), "EditorEditRoads-filter-2");

    // A route made there, as the choosers and the depth field take it.
    matrix.getSourceBox (2).setSelectedId (6, juce::sendNotificationSync);      // ModWheel
    matrix.getDestinationBox (2).setSelectedId (5, juce::sendNotificationSync); // F2 Reso
    auto& depth = matrix.getDepthControl (2);
    ASSERT_TRUE (uitest::typeIntoValueEditor (depth, depth.getLocalBounds().getCentre().toFloat(), "40"));

    // Back and forth, then a knob of another section: nothing of filter 2 is lost or handed to filter 1.
    clickFilter (0);
    EXPECT_EQ (matrix.getFilterIndex(), 0);
    EXPECT_EQ (destinationTexts (matrix)[0], "F1 Cutoff");
    clickFilter (1);
    EXPECT_EQ (destinationTexts (matrix).joinIntoString (","), "F2 Cutoff,F2 Cutoff,F2 Reso,None,None,None");
    auto* volume = rig.view().getEditorPanel().getSection (ui::EditorSectionKind::amp)->knob (0);
    auto& knob = volume->getSlider();
    ASSERT_TRUE (uitest::typeIntoValueEditor (knob, knob.getLocalBounds().getCentre().toFloat(), "-9 dB"));

    auto expected2 = filter2;
    expected2.insert ({ ModulationSource::ModWheel, ModulationDestination::Resonance2 });
    rig.saveFromTheFileMenu();
    Reader reader (file, InstrumentPlaybackMode::Tone);
    ASSERT_TRUE (reader.loaded) << reader.error;
    const auto saved = reader.processor.getGroupRuntimeSettings (reader.processor.getGroupNames()[0]);
    EXPECT_EQ (routesOf (saved.filter1Matrix), filter1);
    EXPECT_EQ (routesOf (saved.filter2Matrix), expected2);
    EXPECT_NEAR (saved.volumeDb, -9.0, 0.05);
}

TEST (EditorEditRoads, ADrumLayerShowsItsTriggerAndTakesANewOneFromThePanel)
{
    ORVELLA_REQUIRE_DESKTOP();
    WindowRig rig;
    const auto file = rig.writeTwoLayerKit();
    rig.load (file, InstrumentPlaybackMode::Drums);
    auto& view = rig.view();
    view.selectDrumNote (36);
    auto& strip = view.getGroupsPanel().getDrumLayerStrip();
    ASSERT_EQ (strip.getLayerNames().size(), 2);
    auto& panel = view.getGroupSettingsPanel();
    auto* trigger = dynamic_cast<ui::EnvelopeParameterControl*> (panel.findChildWithID ("ccTrigger"));
    auto* low = dynamic_cast<ui::EnvelopeParameterControl*> (panel.findChildWithID ("ccLow"));
    auto* high = dynamic_cast<ui::EnvelopeParameterControl*> (panel.findChildWithID ("ccHigh"));
    ASSERT_TRUE (trigger != nullptr && low != nullptr && high != nullptr);
    EXPECT_FALSE (trigger->isEnabled()) << "without a layer there is no trigger to edit";

    // A click on the second layer: its trigger is what the panel shows, and it can be edited.
    const auto hard = strip.getLayerNames().indexOf ("Hard");
    ASSERT_GE (hard, 0);
    rig.click (strip, strip.rowBounds (hard).getCentre());
    EXPECT_EQ (view.getCurrentLayer(), hard);
    EXPECT_EQ (panel.getState().ccNumber, 1);
    EXPECT_EQ (panel.getState().ccLow, 64);
    EXPECT_EQ (panel.getState().ccHigh, 127);
    EXPECT_TRUE (trigger->isEnabled());
    uitest::writeSnapshot (uitest::paintComponent (*rig.editor, 0.5f), "EditorEditRoads-drum-layer");

    // Controller 11 typed into the panel's own field: the layer plays from it, the other layer keeps its own.
    const auto type = [] (ui::EnvelopeParameterControl& control, const juce::String& text)
    {
        const auto typed = uitest::typeIntoValueEditor (control, control.getLocalBounds().getCentre().toFloat(), text);
        uitest::pumpFor (20); // the committed editor goes away
        return typed;
    };
    ASSERT_TRUE (type (*trigger, "11"));
    EXPECT_EQ (panel.getState().ccNumber, 11);
    EXPECT_EQ (trigger->getValueText(), "11");

    rig.saveFromTheFileMenu();
    Reader reader (file, InstrumentPlaybackMode::Drums);
    ASSERT_TRUE (reader.loaded) << reader.error;
    const auto structure = reader.processor.getInstrumentStructure();
    ASSERT_EQ (structure.notes.size(), 1u);
    std::map<juce::String, std::tuple<int, int, int>> triggers;
    for (const auto& layer : structure.notes[0].layers)
        for (const auto r : layer.regions)
            triggers[layer.name] = { structure.regions[(size_t)r].ccNumber, structure.regions[(size_t)r].ccLow,
                                     structure.regions[(size_t)r].ccHigh };
    ASSERT_EQ (triggers.size(), 2u);
    EXPECT_EQ (std::get<0> (triggers["Hard"]), 11);
    EXPECT_EQ (triggers["Soft"], std::make_tuple (1, 0, 63));
}

TEST (EditorEditRoads, ARemovedRegionLeavesNothingSelectedAndTheNextRemoveTakesThePickedRow)
{
    ORVELLA_REQUIRE_DESKTOP(); // the table's context menu opens a window
    EditorTestRig rig;
    juce::String text ("// Orvella: Tone\n<group> group_label=Keys\n");
    const char* names[] = { "A", "B", "C", "D" };
    for (int i = 0; i < 4; ++i)
    {
        test::writeLevelWav (rig.folder.root.getChildFile (juce::String (names[i]) + ".wav"), 0.5f, 4800, rate);
        text << "<region> sample=" << names[i] << ".wav lokey=" << 32 * i << " hikey=" << 32 * i + 31 << "\n";
    }
    const auto file = rig.writeText ("Keys.sfz", text);
    juce::String error;
    ASSERT_TRUE (rig.processor.loadSfzFile (file, InstrumentPlaybackMode::Tone, &error, nullptr)) << error;
    rig.renderBlocks (2);
    rig.editor->refreshInstrumentView();
    auto& view = rig.editor->getMainView();
    auto* table = view.getEditorPanel().getRegionTable();
    ASSERT_NE (table, nullptr);
    table->setBounds (0, 0, 1000, 400);

    const auto rowOf = [&] (const juce::String& sample)
    {
        const auto& rows = table->getRows();
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].samplePath.contains (sample + ".wav"))
                return (int)i;
        return -1;
    };
    const auto samples = [&]
    {
        juce::StringArray left;
        for (const auto& region : rig.processor.getInstrumentStructure().regions)
            left.add (juce::File (region.samplePath).getFileNameWithoutExtension());
        return left.joinIntoString (",");
    };
    // The middle of a row's name cell, where a press selects without editing.
    const auto centreOf = [&] (int row)
    {
        const auto g = table->getGeometry();
        const auto widths = ui::regionColumnWidths (g.contentWidth);
        int x = g.margin;
        for (size_t i = 0; i < widths.size() && ui::regionTableColumns()[i] != ui::RegionEditColumn::Name; ++i)
            x += widths[i];
        const auto name = (size_t)std::distance (
            ui::regionTableColumns().begin(),
            std::find (ui::regionTableColumns().begin(), ui::regionTableColumns().end(), ui::RegionEditColumn::Name));
        return juce::Point<float> (
            (float)(x + widths[name] / 2),
            (float)(g.margin + g.headerHeight + g.rowHeight * row + g.rowHeight / 2 - table->getScrollOffset()));
    };
    // "Remove Region" of the menu a right-click on a row opens.
    const auto removeAt = [&] (int row)
    {
        uitest::MouseDriver (*table).rightClick (centreOf (row));
        juce::PopupMenu::dismissAllActiveMenus();
        uitest::pumpFor (20);
        table->handleContextMenuResult (ui::commands::removeRegions, table->buildContextMenu().rows);
    };
    ASSERT_EQ (table->getRows().size(), 4u);

    uitest::MouseDriver (*table).press (centreOf (rowOf ("B")));
    removeAt (rowOf ("B"));
    EXPECT_EQ (samples(), "A,C,D");
    ASSERT_EQ (table->getRows().size(), 3u);
    EXPECT_TRUE (table->getSelectedRows().empty()) << "region C took B's number, not its selection";
    EXPECT_EQ (view.getSelectedRegionIndex(), -1);

    // Ctrl-click D alone and remove it: C stays.
    uitest::MouseDriver (*table).press (centreOf (rowOf ("D")),
                                        juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::commandModifier);
    ASSERT_EQ (table->getSelectedRows().size(), 1u);
    removeAt (rowOf ("D"));
    EXPECT_EQ (samples(), "A,C");
}

namespace
{
/** A user library folder and a factory folder beside it, the editor's library set to them. */
struct LibraryRig : EditorTestRig
{
    LibraryRig()
    {
        test::writeLevelWav (folder.root.getChildFile ("Own/Piano.wav"), 0.5f, 4800, rate);
        own = writeText ("Own/Piano.sfz", "// Orvella: Tone\n<region> sample=Piano.wav\n");
        apple = writeText ("Library/Apple.sfz", "// Orvella: Tone\n<region> sample=../Own/Piano.wav\n");
        grand = writeText ("Factory/Grand.sfz", "// Orvella: Tone\n<region> sample=../Own/Piano.wav\n");
        writeText (".config/Orvella/Library/location.xml", "<KelvaneLibraryLocation version=\"3\" path=\"" +
                                                               folder.root.getChildFile ("Factory").getFullPathName() +
                                                               "\"/>");
        const auto store = settings::sectionStore();
        EXPECT_TRUE (library_settings::setLibraryPath (store, folder.root.getChildFile ("Library")));
        // The factory library's own metadata gives its piano program change 0/0/5.
        library_settings::LibrarySettings factory;
        factory.path = grand.getParentDirectory();
        factory.programChanges[grand.getFullPathName()] = { 0, 0, 5 };
        EXPECT_TRUE (library_settings::makeMetadataElement (factory)->writeTo (
            library_settings::getMetadataFile (factory.path).existsAsFile()
                ? library_settings::getMetadataFile (factory.path)
                : factory.path.getChildFile (library_settings::metadataFileName)));
        view().getLibrary().setLibrarySettings (library_settings::readLibrarySettings (store));
        EXPECT_TRUE (scanned());
    }

    ui::MainView& view() { return editor->getMainView(); }
    ui::LibraryBrowserTable& browser() { return view().getLibraryBrowser(); }
    bool scanned()
    {
        return uitest::pumpUntil ([this] { return !browser().isScanning(); }, 5000);
    }

    bool listed (const juce::File& file)
    {
        const auto& rows = browser().getVisibleRows();
        return std::any_of (rows.begin(), rows.end(),
                            [&file] (const auto& row) { return row.path == file.getFullPathName(); });
    }

    juce::File own, apple, grand;
};
} // namespace

TEST (EditorEditRoads, AFileSavedIntoTheLibraryIsListedAndSelectedWithoutARefresh)
{
    LibraryRig rig;
    ASSERT_TRUE (rig.processor.loadSfzFile (rig.own, InstrumentPlaybackMode::Tone, nullptr, nullptr));
    rig.editor->refreshInstrumentView();
    const auto copy = rig.folder.root.getChildFile ("Library/Piano Copy.sfz");
    ASSERT_FALSE (rig.listed (copy));

    rig.chooserAnswers.push_back ({ copy });
    rig.clickFileMenu (3); // Save As
    ASSERT_TRUE (copy.existsAsFile());
    EXPECT_TRUE (rig.browser().isScanning()) << "the write starts a scan of its own";
    ASSERT_TRUE (rig.scanned());
    EXPECT_TRUE (rig.listed (copy));
    EXPECT_EQ (rig.browser().getSelectedPaths(), juce::StringArray (copy.getFullPathName()));
}

TEST (EditorEditRoads, ExportAsFromTheFileMenuWritesACopyAndLeavesTheOpenedFileAsItWas)
{
    LibraryRig rig;
    ASSERT_TRUE (rig.processor.loadSfzFile (rig.own, InstrumentPlaybackMode::Tone, nullptr, nullptr));
    rig.editor->refreshInstrumentView();
    const auto before = rig.own.loadFileAsString();
    const auto copy = rig.folder.root.getChildFile ("Out/Piano Export.sfz");
    copy.getParentDirectory().createDirectory();

    rig.chooserAnswers.push_back ({ copy });
    rig.clickFileMenu (7); // Export As, under Export
    ASSERT_EQ (rig.chooserRequests.size(), 1u);
    EXPECT_EQ (rig.chooserRequests[0].request.title, "Export SFZ");
    EXPECT_FALSE (rig.editor->getConfirmDialog().isVisible()) << rig.editor->getConfirmDialog().getTitle();
    ASSERT_TRUE (copy.existsAsFile());
    EXPECT_TRUE (copy.getSiblingFile ("Piano Export Samples").isDirectory());
    EXPECT_EQ (rig.own.loadFileAsString(), before);
    EXPECT_EQ (rig.editor->getCurrentSfzPath(), copy.getFullPathName());
}

TEST (EditorEditRoads, ALearnTheFactoryRefusesClosesItsDialogAndSaysWhy)
{
    LibraryRig rig;
    auto& browser = rig.browser();
    ASSERT_TRUE (rig.listed (rig.apple));
    ASSERT_EQ (browser.getLibrarySettings().programChanges.count (rig.grand.getFullPathName()), 1u);

    // "Learn PC" of the category menu a right-click on Apple opens.
    browser.setBounds (0, 0, 900, 400);
    int row = 0;
    while (browser.getVisibleRows()[(size_t)row].path != rig.apple.getFullPathName())
        ++row;
    uitest::MouseDriver (browser).rightClick (browser.getRowBounds (row).getCentre().toFloat());
    auto* menu = browser.getBankMenu();
    ASSERT_NE (menu, nullptr);
    uitest::MouseDriver (*menu).press (
        menu->getLayout().mainRows[(size_t)ui::CategoryMenuItem::learnOrForgetProgramChange].getCentre().toFloat());
    auto& dialog = rig.editor->getConfirmDialog();
    ASSERT_TRUE (dialog.isVisible());
    EXPECT_EQ (dialog.getTitle(), "Learn Program Change");

    // The controller sends the address the factory piano keeps.
    rig.view().getLibrary().handleProgramChange ({ 0, 0, 5 });
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_TRUE (rig.view().getToast().getMessage().contains ("was not learned")) << rig.view().getToast().getMessage();
    EXPECT_TRUE (browser.getPendingLearnFile().isEmpty());
}

TEST (EditorEditRoads, AReopenedWindowHighlightsTheInstrumentItPlays)
{
    LibraryRig rig;
    ASSERT_TRUE (rig.processor.loadSfzFile (rig.apple, InstrumentPlaybackMode::Tone, nullptr, nullptr));
    rig.renderBlocks (2);
    rig.editor.reset();
    rig.editor.reset (static_cast<Editor*> (rig.processor.createEditor()));
    ASSERT_TRUE (rig.scanned());
    EXPECT_EQ (rig.browser().getSelectedPaths(), juce::StringArray (rig.apple.getFullPathName()));
}
