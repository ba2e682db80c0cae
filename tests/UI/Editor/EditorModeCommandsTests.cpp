#include "EditorTestRig.h"
#include "../LibraryClicks.h"

#include "Library/LibraryLocations.h"
#include "Library/LibrarySettingsOperations.h"
#include "Plugin/SettingsStore.h"

#include <gtest/gtest.h>

using namespace orvella;
using namespace orvella::ui::testing;
using Editor = orvella::ui::OrvellaAudioProcessorEditor;
using orvella::uitest::learnFromTheMenu;

namespace
{
std::vector<int> drumNotesOf (const InstrumentStructure& structure)
{
    std::vector<int> notes;
    for (const auto& note : structure.notes)
        notes.push_back (note.note);
    return notes;
}

void loadKit (EditorTestRig& rig)
{
    test::writeLevelWav (rig.folder.root.getChildFile ("hit.wav"), 0.5f, 4800, 48000.0);
    const auto sfz = rig.writeText ("Kit.sfz", "// Orvella: Drums\n"
                                               "<group> group_label=Kick\n<region> sample=hit.wav key=36\n"
                                               "<group> group_label=Snare\n<region> sample=hit.wav key=38\n"
                                               "<group> group_label=Hat\n<region> sample=hit.wav key=42\n");
    juce::String error;
    ASSERT_TRUE (rig.processor.loadSfzFile (sfz, InstrumentPlaybackMode::Drums, &error, nullptr)) << error;
    rig.renderBlocks (2); // the audio thread takes the load
    rig.editor->refreshInstrumentView();
}

// A library of one instrument, scanned, its table laid out as the Library tab shows it.
juce::File showLibraryWith (EditorTestRig& rig, const juce::String& name)
{
    const auto library = rig.folder.root.getChildFile ("Library");
    const auto file = library.getChildFile (name + ".sfz");
    library.createDirectory();
    file.replaceWithText ("<region> sample=*sine\n");
    EXPECT_TRUE (library_settings::setLibraryPath (settings::sectionStore(), library));
    auto& view = rig.editor->getMainView();
    view.getLibrary().setLibrarySettings (library_settings::readLibrarySettings (settings::sectionStore()));
    EXPECT_TRUE (uitest::pumpUntil ([&] { return !view.getLibraryBrowser().isScanning(); }, 5000));
    view.getLibraryBrowser().setBounds (0, 0, 900, 400);
    return file;
}
} // namespace

TEST (EditorDrumNotes, CopiedNotesPasteWithTheirSpacingOrNotAtAll)
{
    EditorTestRig rig;
    loadKit (rig);
    auto& view = rig.editor->getMainView();
    ASSERT_EQ (drumNotesOf (rig.processor.getInstrumentStructure()), (std::vector<int>{ 36, 38, 42 }));

    view.selectDrumNotes (38, { 36, 38, 42 });
    rig.chooseDrumNoteMenuItem (38, "Copy Notes");
    ASSERT_TRUE (Editor::hasCopiedDrumNotes());

    // Invoked on a note outside the selection that holds nothing: the clipboard keeps the three.
    rig.chooseDrumNoteMenuItem (40, "Copy Notes");
    ASSERT_TRUE (Editor::hasCopiedDrumNotes());

    struct Row
    {
        int key;
        std::vector<int> notesAfter;
    };
    const std::vector<Row> rows{
        { 123, { 36, 38, 42 } }, // 42 would land on 129: nothing changes
        { 60, { 36, 38, 42, 60, 62, 66 } },
    };
    for (const auto& row : rows)
    {
        rig.chooseDrumNoteMenuItem (row.key, "Paste Note");
        EXPECT_EQ (drumNotesOf (rig.processor.getInstrumentStructure()), row.notesAfter) << row.key;
        EXPECT_EQ (drumNotesOf (view.getInstrumentStructure()), row.notesAfter) << row.key;
    }
    EXPECT_TRUE (Editor::hasCopiedDrumNotes()); // a paste leaves the clipboard as it was
}

TEST (EditorModeConversion, ConvertsBackAndForthAndForgetsTheFile)
{
    EditorTestRig rig;
    loadKit (rig);
    auto& view = rig.editor->getMainView();

    EXPECT_TRUE (rig.invoke (ui::commands::convertMode));
    EXPECT_EQ (rig.processor.getCurrentGroupState()->mode, InstrumentPlaybackMode::Tone);
    EXPECT_EQ (view.getPlaybackMode(), InstrumentPlaybackMode::Tone);
    EXPECT_TRUE (rig.editor->getCurrentSfzPath().isEmpty());
    EXPECT_FALSE (rig.editor->isCurrentSfzForeign());

    EXPECT_TRUE (rig.invoke (ui::commands::convertMode));
    EXPECT_EQ (rig.processor.getCurrentGroupState()->mode, InstrumentPlaybackMode::Drums);
    EXPECT_EQ (view.getPlaybackMode(), InstrumentPlaybackMode::Drums);
}

TEST (EditorModeConversion, NothingLoadedChangesNothing)
{
    EditorTestRig rig;
    const auto revision = rig.processor.getInstrumentRevision();
    EXPECT_FALSE (rig.invoke (ui::commands::convertMode)) << "Convert is disabled without regions";
    EXPECT_EQ (rig.processor.getInstrumentRevision(), revision);
    EXPECT_FALSE (rig.editor->getConfirmDialog().isVisible());
}

TEST (EditorProgramChangeLearn, WaitsThenSaysWhatWasLearned)
{
    EditorTestRig rig;
    auto& view = rig.editor->getMainView();
    auto& dialog = rig.editor->getConfirmDialog();

    ASSERT_TRUE (learnFromTheMenu (view.getLibraryBrowser(), showLibraryWith (rig, "Kick Deep")));
    EXPECT_EQ (dialog.getTitle(), "Learn Program Change");
    EXPECT_EQ (dialog.getMessage(), "Waiting for a MIDI Program Change for\nKick Deep\n\nSend Bank Select and Program "
                                    "Change from your controller.");

    view.getLibrary().handleProgramChange ({ 0, 1, 5 }); // the controller's Bank Select and Program Change
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_TRUE (view.getToast().isVisible());
    EXPECT_EQ (view.getToast().getMessage(), "Program Change learned: 000.001.005");
}

TEST (EditorAdjacentSfz, FolderOrderWrapsByFileName)
{
    test::PluginTestFolder folder;
    const auto write = [&] (const juce::String& name) { return folder.writeText ("Set/" + name, "<region>\n"); };
    const auto a = write ("a.sfz"), b = write ("b.sfz"), c = write ("c.sfz"), upperB = write ("B.sfz");
    folder.writeText ("Set/notes.txt", "");
    const auto alone = folder.writeText ("Alone/only.sfz", "<region>\n");

    struct Row
    {
        juce::File current;
        int direction;
        std::optional<juce::File> expected;
    };
    const std::vector<Row> rows{
        { c, 1, upperB }, // after the last comes the first: "B.sfz" sorts before "a.sfz"
        { c, -1, b },
        { upperB, -1, c },
        { a, -1, upperB },
        { alone, 1, std::nullopt },
        { folder.root.getChildFile ("Set/gone.sfz"), 1, upperB },
        { folder.root.getChildFile ("Set/gone.sfz"), -1, c },
    };
    for (const auto& row : rows)
        EXPECT_EQ (Editor::findAdjacentSfzInFolder (row.current.getFullPathName(), row.direction), row.expected)
            << row.current.getFileName() << " " << row.direction;
}

TEST (EditorLibraryPath, AcceptsAFolderButNotTheFactoryLibraryOrNothing)
{
    EditorTestRig rig;
    const auto mine = rig.folder.root.getChildFile ("My Library");
    mine.createDirectory();
    const auto factory = library::getFactoryLibraryFolder();
    factory.getChildFile ("Inside").createDirectory();
    const auto libraryPath = [] { return library_settings::readLibrarySettings (settings::sectionStore()).path; };
    const auto before = libraryPath();

    struct Row
    {
        juce::Array<juce::File> answer;
        juce::File expected;
    };
    const std::vector<Row> rows{
        { {}, before },                                  // cancelled
        { { factory }, before },                         // the factory library
        { { factory.getChildFile ("Inside") }, before }, // inside it
        { { rig.folder.root.getChildFile ("missing") }, before },
        { { mine }, mine },
    };
    for (const auto& row : rows)
    {
        rig.chooserAnswers.push_back (row.answer);
        rig.invoke (ui::commands::chooseUserPath);
        EXPECT_EQ (libraryPath(), row.expected)
            << (row.answer.isEmpty() ? juce::String ("cancel") : row.answer[0].getFullPathName());
    }
    ASSERT_FALSE (rig.chooserRequests.empty());
    EXPECT_EQ (rig.chooserRequests.back().request.title, "Choose User Path");
    EXPECT_TRUE (rig.chooserRequests.back().request.directories);
    EXPECT_EQ (rig.editor->getMainView().getLibrary().getLibrarySettings().path, mine);
}

TEST (EditorModeConversion, WaitsForNoRunningJob)
{
    EditorTestRig rig;
    loadKit (rig);
    juce::WaitableEvent gate;
    rig.editor->setJobThreadStarter (
        [&gate] (std::function<void()> job)
        {
            return std::thread (
                [&gate, job]
                {
                    gate.wait (5000);
                    job();
                });
        });
    rig.editor->loadInstrumentFile (rig.folder.root.getChildFile ("Kit.sfz"));
    ASSERT_TRUE (rig.editor->isJobRunning());

    const auto revision = rig.processor.getInstrumentRevision();
    rig.invoke (ui::commands::convertMode);
    EXPECT_EQ (rig.processor.getInstrumentRevision(), revision);
    EXPECT_EQ (rig.processor.getCurrentGroupState()->mode, InstrumentPlaybackMode::Drums);

    gate.signal();
    EXPECT_TRUE (rig.pumpUntil ([&] { return !rig.editor->isJobRunning(); }));
}

TEST (EditorProgramChangeLearn, TheNextProgramChangeIsStoredForTheInstrument)
{
    EditorTestRig rig;
    const auto kick = showLibraryWith (rig, "Kick Deep");
    auto& view = rig.editor->getMainView();

    ASSERT_TRUE (learnFromTheMenu (view.getLibraryBrowser(), kick));
    EXPECT_EQ (rig.editor->getConfirmDialog().getTitle(), "Learn Program Change");

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 0, 0), 0);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 32, 1), 1);
    midi.addEvent (juce::MidiMessage::programChange (1, 5), 2);
    rig.renderBlocks (1, midi);
    rig.editor->pollNow();

    EXPECT_FALSE (rig.editor->getConfirmDialog().isVisible());
    EXPECT_EQ (view.getToast().getMessage(), "Program Change learned: 000.001.005");
    ASSERT_TRUE (uitest::pumpUntil ([&] { return !view.getLibraryBrowser().isScanning(); }, 5000));
    const auto& assigned = view.getLibrary().getLibrarySettings().programChanges;
    const auto it = assigned.find (kick.getFullPathName());
    ASSERT_NE (it, assigned.end());
    EXPECT_EQ (library_settings::formatProgramChangeAddress (it->second), "000.001.005");
}
