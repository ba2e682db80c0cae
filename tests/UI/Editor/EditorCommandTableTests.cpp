#include "EditorTestRig.h"

#include "UI/Groups/DrumNoteKeyboard.h"
#include "UI/MainView/ProcessClipboards.h"
#include "../CommandTestKit.h"
#include "../DropdownClicks.h"
#include "../KeyboardClicks.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>

using namespace orvella;
using namespace orvella::ui::testing;
namespace commands = orvella::ui::commands;
using F = orvella::ui::FileMenuDropdown;
using S = orvella::ui::SettingsMenuDropdown;

namespace
{
using juce::KeyPress;
using juce::ModifierKeys;

/** Hears every command the window's manager runs. */
struct InvokedCommands : juce::ApplicationCommandManagerListener
{
    explicit InvokedCommands (juce::ApplicationCommandManager& m)
        : manager (m)
    {
        manager.addListener (this);
    }
    ~InvokedCommands() override { manager.removeListener (this); }
    void applicationCommandInvoked (const juce::ApplicationCommandTarget::InvocationInfo& info) override
    {
        ids.push_back (info.commandID);
    }
    void applicationCommandListChanged() override {}

    juce::ApplicationCommandManager& manager;
    std::vector<juce::CommandID> ids;
};

enum class Kit
{
    tone,
    drums
};

/** How a user reaches a command; the editor's own commands are caught before they run. */
struct Reach
{
    std::function<void (ui::MainView&)> act; // empty: only through a key of the focused list (the key test)
    bool throughPopup = false;               // a context menu: the editor is shown in a window
};

struct Row
{
    juce::CommandID id;
    Reach reach;
    std::vector<KeyPress> keys;   // the default keys
    bool withoutInstrument;       // enabled in an editor with nothing loaded
    bool withInstrument;          // enabled with the kit loaded (Tone unless said)
    Kit kit = Kit::tone;
    juce::CommandID keyRuns = 0;  // the command the key runs in the focused group list, when not the row's
};

Reach fileItem (int item)
{
    return { [item] (ui::MainView& view)
             {
                 uitest::clickCentre (view.getHeaderButton ("File"));
                 uitest::clickFileMenuItem (view.getFileMenu(), item);
             } };
}

Reach settingsItem (int item)
{
    return { [item] (ui::MainView& view)
             {
                 uitest::clickCentre (view.getHeaderButton ("Settings"));
                 uitest::clickSettingsMenuItem (view.getSettingsMenu(), item);
             } };
}

Reach button (const char* label)
{
    return { [label] (ui::MainView& view) { uitest::clickCentre (view.getHeaderButton (label)); } };
}

Reach externalEditorButton()
{
    return { [] (ui::MainView& view) { uitest::clickCentre (view.getExternalEditorButton()); } };
}

bool waitForLibrary (ui::MainView& view)
{
    return uitest::pumpUntil ([&view] { return !view.getLibraryBrowser().isScanning(); }, 5000);
}

/** A button of the Library tab, once the tab is shown and its first reading is done. */
Reach libraryButton (const char* label)
{
    return { [label] (ui::MainView& view)
             {
                 if (!view.isLibraryShown())
                     uitest::clickCentre (view.getHeaderButton ("Library"));
                 ASSERT_TRUE (waitForLibrary (view));
                 uitest::clickCentre (view.getHeaderButton (label));
             } };
}

juce::Point<float> leftOfRow (juce::Component& row)
{
    return { 10.0f, (float)row.getHeight() / 2.0f };
}

/** Whether something was copied (a paste is offered only then); a chosen item runs after its menu has gone. */
bool waitForACopy()
{
    return uitest::pumpUntil (
        []
        {
            const auto& c = ui::ProcessClipboards::get();
            return c.group.has_value() || !c.groupSettings.empty() || !c.noteSettings.empty() ||
                   !c.editorNoteSettings.empty() || !c.drumNoteSounds.empty();
        },
        3000);
}

/** Opens a menu with `open` and picks each text from it in turn. */
void pickEachFromMenu (const std::vector<const char*>& texts, const std::function<void()>& open)
{
    for (const auto* text : texts)
    {
        const auto pick = [&]
        {
            open();
            ASSERT_TRUE (uitest::chooseShownMenuItem (text));
        };
        pick();
        // On a busy shared display a menu can close unchosen when its window loses the focus.
        for (int retry = 0; text == texts.front() && texts.size() > 1 && retry < 2 && !waitForACopy(); ++retry)
            pick();
    }
}

/** Right-clicks the first group row (the first two rows selected first when asked) and picks each item of the
    menu that opens, in turn. */
Reach groupItems (std::vector<const char*> texts, bool twoRows = false)
{
    return { [texts, twoRows] (ui::MainView& view)
             {
                 auto& panel = view.getGroupsPanel();
                 auto& first = *panel.getRow (0);
                 if (twoRows)
                 {
                     uitest::MouseDriver (first).press (leftOfRow (first));
                     uitest::MouseDriver (first).release();
                     auto& second = *panel.getRow (1);
                     uitest::MouseDriver click (second);
                     click.press (leftOfRow (second), juce::ModifierKeys::leftButtonModifier |
                                                          juce::ModifierKeys::shiftModifier);
                     click.release();
                     ASSERT_EQ (panel.getSelection().selected.size(), 2u);
                 }
                 pickEachFromMenu (texts,
                                   [&]
                                   {
                                       auto& row = *panel.getRow (0); // a choice may rebuild the rows
                                       uitest::MouseDriver (row).rightClick (leftOfRow (row));
                                   });
             },
             true };
}

Reach groupItem (const char* text, bool twoRows = false)
{
    return groupItems ({ text }, twoRows);
}

/** A right-click on the list below its rows. */
Reach emptyAreaItem (const char* text)
{
    return { [text] (ui::MainView& view)
             {
                 auto& panel = view.getGroupsPanel();
                 uitest::MouseDriver (panel).rightClick ({ 20.0f, (float)panel.getHeight() - 10.0f });
                 ASSERT_TRUE (uitest::chooseShownMenuItem (text));
             },
             true };
}

/** Right-clicks the key of note 36 on the drum keyboard and picks each item of the menu that opens. */
Reach drumNoteItems (std::vector<const char*> texts)
{
    return { [texts] (ui::MainView& view)
             {
                 auto* drums = view.getGroupsPanel().getDrumKeyboard();
                 ASSERT_NE (drums, nullptr);
                 auto& keyboard = drums->getKeyboardComponent();
                 const auto key = uitest::pointOnKey (keyboard, 36);
                 ASSERT_TRUE (key.has_value());
                 pickEachFromMenu (texts, [&] { uitest::MouseDriver (keyboard).rightClick (*key); });
             },
             true };
}

Reach drumNoteItem (const char* text)
{
    return drumNoteItems ({ text });
}

/** The region table's menu over its first row (its sample marked missing, so that Locate is offered), shown by
    the gear button and right-clicked. */
Reach regionItem (juce::CommandID id)
{
    return { [id] (ui::MainView& view)
             {
                 auto& panel = view.getEditorPanel();
                 auto& table = *panel.getRegionTable();
                 if (!table.isVisible())
                     uitest::clickCentre (*panel.getGearButton());
                 ASSERT_TRUE (table.isVisible());
                 auto rows = table.getRows();
                 ASSERT_FALSE (rows.empty());
                 rows.front().sampleMissing = true;
                 table.setRows (rows);
                 const auto g = table.getGeometry();
                 uitest::MouseDriver (table).rightClick (
                     { (float)g.margin + 40.0f, (float)(g.margin + g.headerHeight + g.rowHeight / 2) });
                 ASSERT_TRUE (table.isRowSelected (0));
                 ASSERT_TRUE (uitest::chooseShownMenuItem (commands::nameOf (id)));
             },
             true };
}

KeyPress ctrl (char key, bool shift = false)
{
    return KeyPress (key, ModifierKeys::commandModifier | (shift ? ModifierKeys::shiftModifier : 0), 0);
}

const std::vector<Row>& rows()
{
    static const std::vector<Row> table{
        { commands::newTone, fileItem (F::newTone), {}, true, true },
        { commands::newDrums, fileItem (F::newDrums), {}, true, true },
        { commands::load, fileItem (F::load), { ctrl ('o') }, true, true },
        { commands::importSoundFont, fileItem (F::importSoundFont), {}, true, true },
        { commands::importExs, fileItem (F::importExs), {}, true, true },
        { commands::importKmp, fileItem (F::importKmp), {}, true, true },
        { commands::importDecentSampler, fileItem (F::importDecentSampler), {}, true, true },
        { commands::importKontakt, fileItem (F::importNki), {}, true, true },
        { commands::importX7u, fileItem (F::importX7u), {}, true, true },
        { commands::importX8u, fileItem (F::importX8u), {}, true, true },
        { commands::convertMode, fileItem (F::convert), {}, false, true },
        { commands::save, fileItem (F::save), { ctrl ('s') }, true, true },
        { commands::saveAs, fileItem (F::saveAs), { ctrl ('s', true) }, true, true },
        { commands::exportInstrument, fileItem (F::exportInstrument), {}, true, true },
        { commands::exportAs, fileItem (F::exportAs), {}, true, true },

        { commands::previousInstrument, button ("<<"), {}, true, true },
        { commands::nextInstrument, button (">>"), {}, true, true },
        { commands::editInTonewright, externalEditorButton(), {}, true, true },
        { commands::showFileMenu, button ("File"), {}, true, true },
        { commands::showSettingsMenu, button ("Settings"), {}, true, true },
        { commands::showLibrary, button ("Library"), {}, true, true },
        { commands::showScales, button ("Scales"), {}, true, true },
        { commands::showSendFx, button ("Send FX"), {}, true, true },
        { commands::showGroupFx, button ("Group FX"), {}, true, true },
        { commands::showMasterFx, button ("Master FX"), {}, true, true },
        { commands::refreshLibrary, libraryButton ("Refresh"), {}, true, true },
        { commands::toggleOneClickLoad, libraryButton ("One click Load"), {}, true, true },
        { commands::toggleCloseOnLoad, libraryButton ("Close on Load"), {}, true, true },

        { commands::interfaceSize67, settingsItem (S::sizeFirst), {}, true, true },
        { commands::interfaceSize75, settingsItem (S::sizeFirst + 1), {}, true, true },
        { commands::interfaceSize80, settingsItem (S::sizeFirst + 2), {}, true, true },
        { commands::interfaceSize90, settingsItem (S::sizeFirst + 3), {}, true, true },
        { commands::interfaceSize100, settingsItem (S::sizeFirst + 4), {}, true, true },
        { commands::interfaceSize110, settingsItem (S::sizeFirst + 5), {}, true, true },
        { commands::interfaceSize125, settingsItem (S::sizeFirst + 6), {}, true, true },
        { commands::interfaceSize140, settingsItem (S::sizeFirst + 7), {}, true, true },
        { commands::interfaceSize160, settingsItem (S::sizeFirst + 8), {}, true, true },
        { commands::qualityNormal, settingsItem (S::qualityNormal), {}, true, true },
        { commands::qualityHigh, settingsItem (S::qualityHigh), {}, true, true },
        { commands::fastDisk, settingsItem (S::fastDisk), {}, true, true },
        { commands::slowDisk, settingsItem (S::slowDisk), {}, true, true },
        { commands::fullLoad, settingsItem (S::fullLoad), {}, true, true },
        { commands::preloadOff, settingsItem (S::preloadOff), {}, true, true },
        { commands::preloadSampleStarts, settingsItem (S::preloadSampleStarts), {}, true, true },
        { commands::preloadFullLibrary, settingsItem (S::preloadFullLibrary), {}, true, true },
        { commands::sampleCache, settingsItem (S::sampleCache), {}, true, true },
        { commands::midiSelectsNotes, settingsItem (S::selectNotesItem), {}, true, true },
        { commands::midiSelectsRegions, settingsItem (S::selectRegionsItem), {}, true, true },
        { commands::midiSelectsLayers, settingsItem (S::selectLayersItem), {}, true, true },
        { commands::setModeDefaults, settingsItem (S::setDefaults), {}, true, true },
        { commands::chooseUserPath, settingsItem (S::userPath), {}, true, true },
        { commands::downloadLibrary, settingsItem (S::downloadLibrary), {}, true, true },
        { commands::userManual, settingsItem (S::userManual), {}, true, true },
        { commands::about, settingsItem (S::about), {}, true, true },

        // Without an instrument the list holds its one empty group.
        { commands::addGroup, emptyAreaItem ("Add Group"), {}, true, true },
        { commands::copyGroup, groupItem ("Copy"), {}, true, true },
        { commands::copyGroupSettings, groupItem ("Copy Settings"), {}, true, true },
        { commands::importGroup, groupItem ("Import Group"), {}, true, true },
        { commands::pasteGroup, groupItems ({ "Copy", "Paste" }), {}, false, false },
        { commands::pasteGroupSettings, groupItems ({ "Copy Settings", "Paste Settings" }), {}, false, false },
        { commands::mergeGroups, groupItem ("Merge", true), {}, false, false },
        { commands::mergeGroupsToRoundRobin, groupItem ("Merge to Round Robin", true), {}, false, false },
        { commands::removeGroups, groupItem ("Remove"), {}, false, true },
        { commands::duplicateGroups, groupItem ("Duplicate"), {}, true, true },
        { commands::renameGroup, {}, {}, true, true }, // F2 in the focused group list (renameSelection)

        { commands::copyDrumNotes, drumNoteItem ("Copy Note"), {}, false, true, Kit::drums },
        { commands::pasteDrumNotes, drumNoteItem ("Paste Note"), {}, false, false, Kit::drums },
        { commands::copyDrumNoteSettings, drumNoteItem ("Copy Settings"), {}, false, true, Kit::drums },
        { commands::pasteDrumNoteSettings, drumNoteItems ({ "Copy Settings", "Paste Settings" }), {}, false, false,
          Kit::drums },
        { commands::importDrumNote, drumNoteItem ("Import Note"), {}, false, true, Kit::drums },

        { commands::removeRegions, regionItem (commands::removeRegions), {}, false, true },
        { commands::removeRegionsAndDeleteSamples, regionItem (commands::removeRegionsAndDeleteSamples), {}, false,
          true },
        { commands::locateSamples, regionItem (commands::locateSamples), {}, false, false },

        // The focused list's keys: enabled only with the focus in a list (the desktop tests).
        { commands::removeSelection, {}, { KeyPress (KeyPress::deleteKey), KeyPress (KeyPress::backspaceKey) },
          false, false, Kit::tone, commands::removeGroups },
        { commands::duplicateSelection, {}, { ctrl ('d') }, false, false, Kit::tone, commands::duplicateGroups },
        { commands::renameSelection, {}, { KeyPress (KeyPress::F2Key) }, false, false, Kit::tone,
          commands::renameGroup },
    };
    return table;
}

void clearClipboards()
{
    auto& clipboards = ui::ProcessClipboards::get();
    clipboards.group.reset();
    clipboards.groupSettings.clear();
    clipboards.noteSettings.clear();
    clipboards.editorNoteSettings.clear();
    clipboards.drumNoteSounds.clear();
}

/** Loads the kit into the rig and shows it, with the focused group's first region row selected. */
void loadKit (EditorTestRig& rig, Kit kit)
{
    const auto file = kit == Kit::tone ? rig.writeGroupedInstrument ("Keys", 3) : rig.writeTwoLayerKit();
    juce::String error;
    ASSERT_TRUE (rig.processor.loadSfzFile (file, kit == Kit::tone ? InstrumentPlaybackMode::Tone
                                                                    : InstrumentPlaybackMode::Drums,
                                            &error, nullptr))
        << error;
    rig.renderBlocks (2);
    rig.editor->refreshInstrumentView();
    if (kit == Kit::drums)
        rig.editor->getMainView().selectDrumNote (36);
    auto* table = rig.editor->getMainView().getEditorPanel().getRegionTable();
    ASSERT_NE (table, nullptr);
    ASSERT_FALSE (table->getRows().empty());
    table->selectRow (0);
}

/** A tone instrument of `groups` groups, shown in the focused window. */
void showGroupedInstrument (WindowedEditorRig& rig, int groups)
{
    const auto file = rig.writeGroupedInstrument ("Keys", groups);
    juce::String error;
    ASSERT_TRUE (rig.processor.loadSfzFile (file, InstrumentPlaybackMode::Tone, &error, nullptr)) << error;
    rig.renderBlocks (2);
    rig.editor->refreshInstrumentView();
    ASSERT_TRUE (rig.window.waitUntilFocused());
}
} // namespace

TEST (EditorCommandTable, EveryCommandHasOneRowAndItsDefaultKeys)
{
    std::set<juce::CommandID> seen;
    for (const auto& row : rows())
        EXPECT_TRUE (seen.insert (row.id).second) << commands::nameOf (row.id) << " twice";
    for (const auto& entry : commands::table())
        EXPECT_EQ (seen.count (entry.id), 1u) << entry.name << " has no row";

    EditorTestRig rig;
    auto& keys = *rig.editor->getCommandManager().getKeyMappings();
    for (const auto& row : rows())
    {
        const auto assigned = keys.getKeyPressesAssignedToCommand (row.id);
        EXPECT_EQ (assigned.size(), (int)row.keys.size()) << commands::nameOf (row.id);
        for (const auto& key : row.keys)
            EXPECT_TRUE (assigned.contains (key)) << commands::nameOf (row.id) << " " << key.getTextDescription();
    }
}

TEST (EditorCommandTable, EachCommandIsEnabledWithAndWithoutAnInstrumentAsItsRowSays)
{
    clearClipboards();
    EditorTestRig empty;
    EditorTestRig tone;
    loadKit (tone, Kit::tone);
    EditorTestRig drums;
    loadKit (drums, Kit::drums);
    // While the library is read its options wait (the rigs start a reading).
    for (auto* rig : { &empty, &tone, &drums })
        ASSERT_TRUE (waitForLibrary (rig->editor->getMainView()));
    for (const auto& row : rows())
    {
        const auto name = commands::nameOf (row.id);
        EXPECT_EQ (empty.isActive (row.id), row.withoutInstrument) << name << " without an instrument";
        auto& loaded = row.kit == Kit::tone ? tone : drums;
        EXPECT_EQ (loaded.isActive (row.id), row.withInstrument) << name << " with an instrument";
    }
}

TEST (EditorCommandTable, EveryMenuItemAndButtonReachesItsCommand)
{
    for (const auto& row : rows())
    {
        if (!row.reach.act || (row.reach.throughPopup && !uitest::DesktopWindow::isAvailable()))
            continue;
        // A fresh instrument for each: a list's commands really run.
        clearClipboards();
        // A context menu opens a window of its own, and a key is found under the mouse only on the desktop.
        std::optional<EditorTestRig> plain;
        std::optional<WindowedEditorRig> windowed;
        auto& rig = row.reach.throughPopup ? static_cast<EditorTestRig&> (windowed.emplace()) : plain.emplace();
        loadKit (rig, row.kit);
        auto& view = rig.editor->getMainView();
        // The editor's own commands are caught before they run (no chooser, dialog or program opens).
        uitest::RecordingCommandTarget standIn (&view);
        view.setCommandManager (&standIn.manager);
        InvokedCommands heard (standIn.manager);

        // A menu's choice runs on the message loop once the menu has gone; on a busy shared display a menu can
        // close unchosen when its window loses the focus, so a context menu gets another try.
        const auto invoked = [&]
        {
            return uitest::pumpUntil (
                [&] { return std::find (heard.ids.begin(), heard.ids.end(), row.id) != heard.ids.end(); }, 3000);
        };
        row.reach.act (view);
        for (int retry = 0; row.reach.throughPopup && retry < 2 && !invoked(); ++retry)
            row.reach.act (view);
        EXPECT_TRUE (invoked()) << commands::nameOf (row.id) << " was not invoked";
        view.setCommandManager (&rig.editor->getCommandManager());
        juce::PopupMenu::dismissAllActiveMenus();
    }
}

TEST (EditorCommandTable, SaveSaveAsAndLoadKeysRunTheirCommands)
{
    EditorTestRig rig;
    loadKit (rig, Kit::tone);
    struct KeyRow
    {
        KeyPress key;
        const char* chooserTitle;
    };
    for (const auto& row : { KeyRow{ ctrl ('o'), "Load SFZ" }, KeyRow{ ctrl ('s', true), "Save SFZ" } })
    {
        rig.chooserRequests.clear();
        EXPECT_TRUE (rig.editor->keyPressed (row.key)) << row.key.getTextDescription();
        ASSERT_EQ (rig.chooserRequests.size(), 1u) << row.key.getTextDescription();
        EXPECT_EQ (rig.chooserRequests.front().request.title, row.chooserTitle);
    }

    // Save asks before writing over the opened file, without a chooser.
    rig.chooserRequests.clear();
    EXPECT_TRUE (rig.editor->keyPressed (ctrl ('s')));
    EXPECT_TRUE (rig.chooserRequests.empty());
    EXPECT_EQ (rig.editor->getConfirmDialog().getTitle(), "Overwrite Existing File?");
    rig.editor->getConfirmDialog().cancel();

    // Under an overlay dialog keys run nothing.
    rig.editor->getConfirmDialog().showMessage ("Busy", "A dialog is open.", "OK");
    rig.chooserRequests.clear();
    EXPECT_FALSE (rig.editor->keyPressed (ctrl ('o')));
    EXPECT_TRUE (rig.chooserRequests.empty());
}

TEST (EditorCommandTable, OnTheDesktopEveryDefaultKeyRunsItsCommand)
{
    ORVELLA_REQUIRE_DESKTOP();
    WindowedEditorRig rig;
    ASSERT_NO_FATAL_FAILURE (showGroupedInstrument (rig, 4));
    auto& view = rig.view();
    auto& panel = view.getGroupsPanel();
    InvokedCommands heard (rig.editor->getCommandManager());

    for (const auto& row : rows())
        for (const auto& key : row.keys)
        {
            const auto what = commands::nameOf (row.id) + " by " + key.getTextDescription();
            // The list's keys act on the focused list; a click on a group row puts the focus there.
            if (row.keyRuns != 0)
                rig.click (*panel.getRow (0), { 10, panel.getRow (0)->getHeight() / 2 });
            else
                view.grabKeyboardFocus();
            heard.ids.clear();
            EXPECT_TRUE (rig.window.pressKey (key)) << what;
            uitest::pumpFor (10);
            for (const auto id : { row.id, row.keyRuns })
                if (id != 0)
                {
                    EXPECT_NE (std::find (heard.ids.begin(), heard.ids.end(), id), heard.ids.end())
                        << what << ": " << commands::nameOf (id) << " did not run";
                }

            // Close what the key opened (a question, a name being edited; choosers are answered "cancel").
            if (rig.editor->getConfirmDialog().isVisible())
                rig.editor->getConfirmDialog().cancel();
            if (auto& label = panel.getRow (panel.getSelection().focus)->getNameLabel(); label.isBeingEdited())
                rig.window.pressKey (KeyPress (KeyPress::escapeKey));
        }
    EXPECT_EQ (rig.chooserRequests.size(), 2u) << "Load and Save As each ask for a file";
}

TEST (EditorCommandTable, OnTheDesktopRemoveDuplicateAndRenameActOnTheFocusedList)
{
    ORVELLA_REQUIRE_DESKTOP();
    WindowedEditorRig rig;
    ASSERT_NO_FATAL_FAILURE (showGroupedInstrument (rig, 3));
    auto& view = rig.view();
    auto& panel = view.getGroupsPanel();
    ASSERT_EQ (panel.getNumRows(), 3);

    // Without the focus in a list the keys do nothing.
    view.grabKeyboardFocus();
    for (const auto id : { commands::removeSelection, commands::duplicateSelection, commands::renameSelection })
        EXPECT_FALSE (rig.isActive (id)) << commands::nameOf (id);
    rig.window.pressKey (KeyPress (KeyPress::deleteKey));
    EXPECT_EQ (panel.getNumRows(), 3);

    // A click on the second group's row puts the focus in the group list.
    auto& second = *panel.getRow (1);
    rig.click (second, { 10, second.getHeight() / 2 });
    ASSERT_TRUE (panel.isParentOf (juce::Component::getCurrentlyFocusedComponent()));
    for (const auto id : { commands::removeSelection, commands::duplicateSelection, commands::renameSelection })
        EXPECT_TRUE (rig.isActive (id)) << commands::nameOf (id);

    EXPECT_TRUE (rig.window.pressKey (ctrl ('d')));
    EXPECT_EQ (groupNamesOf (rig.processor.getInstrumentStructure()),
               juce::StringArray ("Group 1", "Group 2", "Group 3", "Group 2"));
    ASSERT_EQ (panel.getNumRows(), 4);

    rig.click (*panel.getRow (0), { 10, panel.getRow (0)->getHeight() / 2 });
    EXPECT_TRUE (rig.window.pressKey (KeyPress (KeyPress::deleteKey)));
    EXPECT_EQ (groupNamesOf (rig.processor.getInstrumentStructure()),
               juce::StringArray ("Group 2", "Group 3", "Group 2"));

    EXPECT_TRUE (rig.window.pressKey (KeyPress (KeyPress::F2Key)));
    auto& label = panel.getRow (panel.getSelection().focus)->getNameLabel();
    ASSERT_TRUE (label.isBeingEdited());
    label.getCurrentTextEditor()->setText ("Lead", true);
    EXPECT_TRUE (rig.window.pressKey (KeyPress (KeyPress::returnKey)));
    EXPECT_TRUE (groupNamesOf (rig.processor.getInstrumentStructure()).contains ("Lead"));

    // In the region table Delete removes its selected region instead.
    auto* table = view.getEditorPanel().getRegionTable();
    auto& gear = *view.getEditorPanel().getGearButton();
    rig.click (gear, gear.getLocalBounds().getCentre());
    ASSERT_TRUE (table->isShowing());
    table->selectRow (0);
    table->grabKeyboardFocus();
    EXPECT_FALSE (rig.isActive (commands::removeGroups) && rig.isActive (commands::duplicateSelection));
    const auto regions = rig.processor.getInstrumentStructure().regions.size();
    EXPECT_TRUE (rig.window.pressKey (KeyPress (KeyPress::deleteKey)));
    EXPECT_EQ (rig.processor.getInstrumentStructure().regions.size(), regions - 1);
}
