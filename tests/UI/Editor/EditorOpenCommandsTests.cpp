#include "EditorTestRig.h"

#include "Document/SfzReader.h"
#include "Model/RoundRobinLanes.h"
#include "UI/Editor/InstrumentFileKinds.h"

#include "../../Import/Sf2TestWriter.h"

#include <gtest/gtest.h>

#include <system_error>

using namespace orvella;
using namespace orvella::ui::testing;
using Editor = orvella::ui::OrvellaAudioProcessorEditor;

namespace
{
juce::File writeThreeGroups (EditorTestRig& rig, const juce::String& name, const juce::String& header)
{
    const auto folder = rig.folder.root.getChildFile ("sounds");
    for (const auto* sample : { "low", "mid", "high" })
        test::writeLevelWav (folder.getChildFile (juce::String (sample) + ".wav"), 0.25f, 4800, 48000.0);
    return rig.writeText ("sounds/" + name + ".sfz",
                          header + "<group> group_label=Low\n<region> sample=low.wav lokey=0 hikey=40\n"
                                   "<group> group_label=Mid\n<region> sample=mid.wav lokey=41 hikey=80\n"
                                   "<group> group_label=High\n<region> sample=high.wav lokey=81 hikey=127\n");
}

// Two presets: "One" of a single zone and "Two" of two zones.
juce::File writeTwoPresetSoundFont (const juce::File& file)
{
    using W = test::Sf2TestWriter;
    auto w = test::twoRegionPreset (0);
    w.presets.front().name = "Two";
    const auto single = w.addSample ("C", 14);
    w.instruments.push_back ({ "Single", { { W::gen (53, single), W::range (43, 60, 60) } } });
    w.presets.push_back ({ "One", 1, 0, { { W::gen (41, 1) } } });
    return w.writeTo (file);
}

bool finishJob (EditorTestRig& rig, bool withAudio = true)
{
    return rig.pumpUntil ([&] { return !rig.editor->isJobRunning(); }, 10000, withAudio);
}

juce::StringArray structureGroups (const InstrumentStructure& structure)
{
    juce::StringArray names;
    for (const auto& group : structure.groups)
        names.add (group.name);
    return names;
}
} // namespace

TEST (EditorOpenCommands, LoadOpensTheChosenSfzAndTheAudioBlocksSwitchItIn)
{
    EditorTestRig rig;
    const auto sfz = writeThreeGroups (rig, "Three", "// Orvella: Tone\n");
    rig.chooserAnswers.push_back ({ sfz });

    rig.clickFileMenu (1); // File > Load
    ASSERT_EQ (rig.chooserRequests.size(), 1u);
    const auto& request = rig.chooserRequests.front();
    EXPECT_EQ (request.family, Editor::ChooserFamily::load);
    EXPECT_EQ (request.request.title, "Load SFZ");
    EXPECT_EQ (request.request.patterns, "*.sfz;*.SFZ");
    EXPECT_TRUE (rig.editor->isJobRunning());
    snapshot (rig, "editor-open-1-loading");

    ASSERT_TRUE (finishJob (rig));
    EXPECT_FALSE (rig.editor->getPendingActivation().has_value());
    EXPECT_EQ (rig.processor.getSfzPath(), sfz.getFullPathName());
    EXPECT_EQ (structureGroups (rig.editor->getMainView().getInstrumentStructure()),
               juce::StringArray ({ "Low", "Mid", "High" }));
    EXPECT_EQ (rig.editor->getMainView().getPlaybackMode(), InstrumentPlaybackMode::Tone);
    EXPECT_EQ (rig.editor->getMainView().getProjectNameText(), "Three");
    EXPECT_EQ (rig.editor->getMainView().getGroupsPanel().getNumRows(), 3);
    EXPECT_FALSE (rig.editor->getConfirmDialog().isVisible());
    snapshot (rig, "editor-open-2-switched-in");

    // A cancelled chooser and a path that is gone start nothing.
    rig.editor->openSfzFile();
    rig.chooserAnswers.push_back ({ rig.folder.root.getChildFile ("gone.sfz") });
    rig.editor->openSfzFile();
    EXPECT_FALSE (rig.editor->isJobRunning());
}

TEST (EditorOpenCommands, TheInstrumentOnTheCommandLineOpensInPlaceOfTheStartupOne)
{
    EditorTestRig rig;
    const auto sfz = writeThreeGroups (rig, "Named", "// Orvella: Tone\n");

    rig.editor->openCommandLineOrStartupInstrument ({ "--option", sfz.getFullPathName() });
    ASSERT_TRUE (finishJob (rig));
    EXPECT_EQ (rig.processor.getSfzPath(), sfz.getFullPathName());
    EXPECT_EQ (rig.editor->getMainView().getProjectNameText(), "Named");

    // Nothing named: the start-up instrument's rule (none is configured here) and no job.
    rig.editor->openCommandLineOrStartupInstrument ({ rig.folder.root.getChildFile ("gone.sfz").getFullPathName() });
    EXPECT_FALSE (rig.editor->isJobRunning());
    EXPECT_EQ (rig.processor.getSfzPath(), sfz.getFullPathName());
}

TEST (EditorOpenCommands, AnSfzWithoutModeCommentAsksToneOrDrums)
{
    EditorTestRig rig;
    const auto sfz = writeThreeGroups (rig, "Foreign", "");
    auto& dialog = rig.editor->getConfirmDialog();

    rig.editor->loadInstrumentFile (sfz);
    ASSERT_TRUE (dialog.isVisible());
    EXPECT_EQ (dialog.getTitle(), "Import SFZ As");
    EXPECT_EQ (dialog.getMessage(), "Foreign.sfz");
    snapshot (rig, "editor-open-3-import-as");
    dialog.cancel();
    EXPECT_FALSE (rig.editor->isJobRunning());
    EXPECT_TRUE (rig.processor.getSfzPath().isEmpty());

    rig.editor->loadInstrumentFile (sfz);
    dialog.chooseSecondary();
    ASSERT_TRUE (finishJob (rig));
    EXPECT_EQ (rig.processor.getPlaybackMode(), InstrumentPlaybackMode::Drums);
    EXPECT_EQ (rig.editor->getMainView().getPlaybackMode(), InstrumentPlaybackMode::Drums);

    // A file that declares Drums opens as Drums whatever was asked for.
    const auto drums = writeThreeGroups (rig, "Declared", "// Orvella: Drums\n");
    rig.editor->loadSfzFile (drums, InstrumentPlaybackMode::Tone);
    ASSERT_TRUE (finishJob (rig));
    EXPECT_EQ (rig.processor.getPlaybackMode(), InstrumentPlaybackMode::Drums);
    EXPECT_FALSE (dialog.isVisible());
}

TEST (EditorOpenCommands, EachKindReachesItsOwnImporter)
{
    EditorTestRig rig;
    struct Row
    {
        const char* name;
        const char* dialogTitle; // a broken file of each kind fails in its own importer
    };
    const Row rows[] = {
        { "a.exs", "EXS Import" },
        { "a.EXS", "EXS Import" },
        { "a.kmp", "KMP Import" },
        { "a.dspreset", "Decent Sampler Import" },
        { "a.DSLIBRARY", "Decent Sampler Import" },
        { "a.nki", "Kontakt Import" },
        { "a.x7u", "Yamaha Import" },
        { "a.X8U", "Yamaha Import" },
        { "a.wav", "Unsupported File" },
        { "a.txt", "Unsupported File" },
    };
    auto& dialog = rig.editor->getConfirmDialog();
    for (const auto& row : rows)
    {
        const auto file = rig.writeText (row.name, "not an instrument");
        dialog.close();
        rig.editor->loadInstrumentFile (file);
        ASSERT_TRUE (finishJob (rig, false)) << row.name;
        uitest::pumpUntil ([&] { return dialog.isVisible(); });
        EXPECT_EQ (dialog.getTitle(), row.dialogTitle) << row.name;
    }
    EXPECT_TRUE (dialog.getMessage().isNotEmpty());

    // A broken SoundFont lists nothing: no job, and the reason.
    dialog.close();
    rig.editor->loadInstrumentFile (rig.writeText ("broken.SF2", "RIFF"));
    EXPECT_FALSE (rig.editor->isJobRunning());
    EXPECT_EQ (dialog.isVisible() ? dialog.getTitle() : juce::String(), OpenRefusalMessages::title);
    EXPECT_TRUE (dialog.getMessage().isNotEmpty());
}

TEST (EditorOpenCommands, ImportChoosersPassTheirFilesToTheirFormat)
{
    EditorTestRig rig;
    const auto a = rig.writeText ("a.kmp", "x"), b = rig.writeText ("b.kmp", "x");
    rig.chooserAnswers.push_back ({ a, b });
    rig.editor->openImportFile (Editor::ImportFormat::kmp);
    ASSERT_EQ (rig.chooserRequests.size(), 1u);
    EXPECT_EQ (rig.chooserRequests[0].request.title, "Import KMP");
    EXPECT_EQ (rig.chooserRequests[0].request.patterns, "*.kmp;*.KMP");
    EXPECT_TRUE (rig.chooserRequests[0].request.multiple);
    ASSERT_TRUE (finishJob (rig, false));

    // The route follows the file, not the command.
    rig.chooserAnswers.push_back ({ rig.writeText ("typed.exs", "x") });
    rig.editor->openImportFile (Editor::ImportFormat::sf2);
    EXPECT_EQ (rig.chooserRequests[1].request.title, "Import SF2");
    EXPECT_EQ (rig.chooserRequests[1].request.patterns, "*.sf2;*.SF2;*.sf3;*.SF3");
    EXPECT_FALSE (rig.chooserRequests[1].request.multiple);
    ASSERT_TRUE (finishJob (rig, false));
    uitest::pumpUntil ([&] { return rig.editor->getConfirmDialog().isVisible(); });
    EXPECT_EQ (rig.editor->getConfirmDialog().getTitle(), "EXS Import");

    rig.editor->openImportFile (Editor::ImportFormat::decentSampler);
    EXPECT_EQ (rig.chooserRequests[2].request.patterns, "*.dspreset;*.DSPRESET;*.dslibrary;*.DSLIBRARY");
}

TEST (EditorOpenCommands, ASoundFontWithTwoPresetsGoesThroughThePicker)
{
    EditorTestRig rig;
    const auto sf2 = writeTwoPresetSoundFont (rig.folder.root.getChildFile ("Pair.sf2"));

    rig.editor->loadInstrumentFile (sf2);
    auto& picker = rig.editor->getPresetDialog();
    ASSERT_TRUE (picker.isVisible());
    ASSERT_EQ (picker.getNumRows(), 2);
    EXPECT_FALSE (rig.editor->isJobRunning());
    snapshot (rig, "editor-sf2-1-picker");

    // Sorted by program "Two" (0) comes first; the second row is "One", the file's second preset.
    picker.getTable().selectRow (1);
    picker.confirmSelection();
    EXPECT_FALSE (picker.isVisible());
    ASSERT_TRUE (finishJob (rig));
    EXPECT_FALSE (rig.editor->getConfirmDialog().isVisible());
    EXPECT_EQ (rig.processor.getCurrentInstrument()->structure.groups.size() +
                   rig.processor.getCurrentInstrument()->structure.notes.size(),
               1u);
    EXPECT_FALSE (rig.editor->getMainView().getInstrumentStructure().groups.empty() &&
                  rig.editor->getMainView().getInstrumentStructure().notes.empty());
    snapshot (rig, "editor-sf2-2-imported");
}

TEST (EditorOpenCommands, MissingSamplesOfferTheLocateChooser)
{
    EditorTestRig rig;
    const auto sfz = writeThreeGroups (rig, "Moved", "// Orvella: Tone\n");
    const auto moved = rig.folder.root.getChildFile ("elsewhere");
    moved.createDirectory();
    for (const auto* sample : { "low.wav", "mid.wav", "high.wav" })
        sfz.getSiblingFile (sample).moveFileTo (moved.getChildFile (sample));

    rig.editor->loadInstrumentFile (sfz);
    ASSERT_TRUE (finishJob (rig));
    auto& dialog = rig.editor->getConfirmDialog();
    ASSERT_TRUE (dialog.isVisible());
    EXPECT_EQ (dialog.getTitle(), "Samples not found");
    snapshot (rig, "editor-open-4-samples-not-found");

    // A file is not a folder: nothing starts.
    rig.chooserAnswers.push_back ({ sfz });
    dialog.confirm();
    EXPECT_EQ (rig.chooserRequests.back().family, Editor::ChooserFamily::locateSamples);
    EXPECT_TRUE (rig.chooserRequests.back().request.directories);
    EXPECT_FALSE (rig.editor->isJobRunning());

    rig.chooserAnswers.push_back ({ moved });
    rig.editor->promptForMissingSamples (sfz.getFullPathName(), InstrumentPlaybackMode::Tone);
    dialog.confirm();
    ASSERT_TRUE (finishJob (rig));
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_EQ (rig.editor->getMainView().getInstrumentStructure().groups.size(), 3u);
}

TEST (EditorOpenCommands, OneJobAtATimeAndAFailedThreadStartReleasesTheClaim)
{
    EditorTestRig rig;
    const auto sfz = writeThreeGroups (rig, "Three", "// Orvella: Tone\n");

    std::vector<std::function<void()>> held;
    rig.editor->setJobThreadStarter (
        [&] (std::function<void()> body)
        {
            held.push_back (std::move (body));
            return std::thread();
        });
    rig.editor->loadInstrumentFile (sfz);
    rig.editor->loadInstrumentFile (sfz);
    rig.editor->loadKmpFiles ({ sfz });
    EXPECT_EQ (held.size(), 1u); // the second and third requests were dropped
    held.front()();
    ASSERT_TRUE (finishJob (rig));

    rig.editor->setJobThreadStarter (
        [] (std::function<void()>) -> std::thread
        { throw std::system_error (std::make_error_code (std::errc::resource_unavailable_try_again)); });
    rig.editor->loadInstrumentFile (sfz);
    EXPECT_FALSE (rig.editor->isJobRunning());
    EXPECT_TRUE (rig.editor->getConfirmDialog().isVisible());
    EXPECT_EQ (rig.editor->getConfirmDialog().getTitle(), "Could Not Start Loading");

    rig.editor->setJobThreadStarter ({});
    rig.editor->getConfirmDialog().close();
    rig.editor->loadInstrumentFile (sfz);
    EXPECT_TRUE (rig.editor->isJobRunning());
    ASSERT_TRUE (finishJob (rig));
}

namespace
{
juce::Point<int> groupListCentre (EditorTestRig& rig)
{
    auto& view = rig.editor->getMainView();
    for (auto* child : view.getChildren())
        if (auto* groups = dynamic_cast<ui::GroupsPanel*> (child); groups != nullptr && groups->isVisible())
            return rig.editor->getLocalPoint (&view, groups->getBounds().getCentre());
    return { -1, -1 };
}
} // namespace

TEST (EditorOpenCommands, DroppedFilesOpenImportOrOfferTheirGroups)
{
    EditorTestRig rig;
    rig.editor->setBounds (0, 0, 1500, 1006);
    const auto tone = writeThreeGroups (rig, "Tone", "// Orvella: Tone\n");
    const auto foreign = writeThreeGroups (rig, "Foreign", "");
    const auto kit = rig.writeText ("sounds/Kit.sfz", "<group> group_label=Note 36\n<region> sample=low.wav\n"
                                                      "<group> group_label=Note 38\n<region> sample=mid.wav\n"
                                                      "<group> group_label=Note 40\n");
    const auto sf2 = writeTwoPresetSoundFont (rig.folder.root.getChildFile ("Pair.sf2"));
    const auto kmpA = rig.writeText ("a.kmp", "x"), kmpB = rig.writeText ("b.KMP", "x"),
               kmpC = rig.writeText ("c.kmp", "x");
    const auto wav = rig.writeText ("a.wav", "x");
    const auto missing = rig.folder.root.getChildFile ("missing.sfz");

    auto& dialog = rig.editor->getConfirmDialog();
    auto& picker = rig.editor->getPresetDialog();
    const auto list = groupListCentre (rig);
    ASSERT_GE (list.x, 0);
    const juce::Point<int> away (5, 5);

    using Mode = ui::Sf2PresetDialog::Mode;
    struct Row
    {
        std::vector<juce::File> files;
        juce::Point<int> at;
        InstrumentPlaybackMode viewMode;
        juce::String dialogTitle; // empty: no message
        std::optional<Mode> picker;
    };
    const Row rows[] = {
        { { kmpA, kmpB, kmpC }, away, InstrumentPlaybackMode::Tone, "KMP Import", {} },
        { { kmpA, tone }, away, InstrumentPlaybackMode::Tone, "Multiple-file import", {} },
        { { kmpA, wav }, away, InstrumentPlaybackMode::Tone, "KMP Import", {} },
        { { foreign }, away, InstrumentPlaybackMode::Tone, "Import SFZ As", {} },
        { { foreign }, list, InstrumentPlaybackMode::Tone, "", Mode::groups },
        { { kit }, list, InstrumentPlaybackMode::Drums, "", Mode::notes },
        { { foreign }, away, InstrumentPlaybackMode::Drums, "Import SFZ As", {} },
        { { sf2 }, list, InstrumentPlaybackMode::Tone, "", Mode::presets },
        { { missing, wav }, away, InstrumentPlaybackMode::Tone, "", {} },
    };
    int index = 0;
    for (const auto& row : rows)
    {
        dialog.close();
        picker.dismiss();
        rig.editor->getMainView().setPlaybackMode (row.viewMode);
        juce::StringArray paths;
        for (const auto& file : row.files)
            paths.add (file.getFullPathName());

        rig.editor->filesDropped (paths, row.at.x, row.at.y);
        ASSERT_TRUE (finishJob (rig, false)) << index;
        uitest::pumpFor (20);
        EXPECT_EQ (dialog.isVisible() ? dialog.getTitle() : juce::String(), row.dialogTitle) << index;
        EXPECT_EQ (picker.isVisible() ? std::optional<Mode> (picker.getMode()) : std::nullopt, row.picker) << index;
        ++index;
    }

    // The Tone offer lists the labelled groups, the Drums offer the notes that have regions.
    picker.dismiss();
    rig.editor->getMainView().setPlaybackMode (InstrumentPlaybackMode::Tone);
    rig.editor->filesDropped ({ foreign.getFullPathName() }, list.x, list.y);
    EXPECT_EQ (picker.getGroupNames(), juce::StringArray ({ "Low", "Mid", "High" }));
    rig.editor->getMainView().setPlaybackMode (InstrumentPlaybackMode::Drums);
    rig.editor->filesDropped ({ kit.getFullPathName() }, list.x, list.y);
    EXPECT_FALSE (picker.getNoteKeyboard().isNoteAvailable (40));
    EXPECT_TRUE (picker.getNoteKeyboard().isNoteAvailable (38));
    picker.dismiss();

    dialog.close();
    rig.editor->filesDropped ({ kmpA.getFullPathName(), tone.getFullPathName() }, 5, 5);
    EXPECT_EQ (dialog.getMessage(), "Multiple-file import is available for KMP sample maps only.\n\nPlease import SFZ, "
                                    "SF2, EXS, Decent Sampler, Kontakt, and Yamaha files one at a time.");
}

TEST (EditorOpenCommands, ADropIsRefusedWhileADialogIsOpen)
{
    EditorTestRig rig;
    const auto tone = writeThreeGroups (rig, "Tone", "// Orvella: Tone\n");
    auto* editor = rig.editor.get();

    EXPECT_TRUE (editor->isInterestedInFileDrag ({ "/x/a.wav", "/x/B.DSPRESET" }));
    EXPECT_FALSE (editor->isInterestedInFileDrag ({ "/x/a.wav", "/x/Lib.sfzlib" }));

    for (const auto open : { 0, 1 })
    {
        if (open == 0)
            editor->getConfirmDialog().showMessage ("Overwrite Existing File?", "", "OK");
        else
            editor->getPresetDialog().showGroups ("Other", { "Pad" }, [] (const juce::String&) {});
        EXPECT_FALSE (editor->isInterestedInFileDrag ({ tone.getFullPathName() })) << open;
        editor->filesDropped ({ tone.getFullPathName() }, 5, 5);
        EXPECT_FALSE (editor->isJobRunning()) << open;
        editor->getConfirmDialog().close();
        editor->getPresetDialog().dismiss();
    }

    // The road of a drop: the file opens and the view shows its groups.
    ASSERT_TRUE (editor->isInterestedInFileDrag ({ tone.getFullPathName() }));
    editor->filesDropped ({ tone.getFullPathName() }, 5, 5);
    ASSERT_TRUE (finishJob (rig));
    EXPECT_EQ (structureGroups (editor->getMainView().getInstrumentStructure()),
               juce::StringArray ({ "Low", "Mid", "High" }));
    snapshot (rig, "editor-drop-opened");
}

TEST (EditorOpenCommands, WithoutAudioBlocksThePreparedOpenIsSwitchedInAllTheSame)
{
    EditorTestRig rig;
    const auto sfz = writeThreeGroups (rig, "Quiet", "// Orvella: Tone\n");
    rig.editor->loadInstrumentFile (sfz);
    ASSERT_TRUE (finishJob (rig, false));
    EXPECT_EQ (rig.processor.getSfzPath(), sfz.getFullPathName());
    EXPECT_EQ (rig.editor->getMainView().getInstrumentStructure().groups.size(), 3u);
}

TEST (EditorOpenCommands, TheCompletionNamesTheInstrumentAfterItsFileAndShowsWarnings)
{
    EditorTestRig rig;
    const auto sfz = writeThreeGroups (rig, "Three", "// Orvella: Tone\n");
    rig.editor->loadInstrumentFile (sfz);
    ASSERT_TRUE (finishJob (rig));
    auto& dialog = rig.editor->getConfirmDialog();

    // A package entry is named after the entry, whichever separator the path uses.
    struct Row
    {
        const char* path;
        bool prepared;
        const char* warnings;
        const char* name;
        const char* dialogTitle;
    };
    const Row rows[] = {
        { "/lib/Lib.sfzlib/Drums/Kick.sfz", true, "", "Kick", "" },
        { "C:\\Sounds\\Snare.sfz", true, "  Unknown opcode: foo\n", "Snare", "Import Warning" },
        { "/lib/Pads.sfz", true, "Some samples could not be loaded and were skipped.", "Pads", "Samples not found" },
        // a failed open keeps what was shown and says why
        { "/lib/Broken.sfz", false, "Unknown opcode: foo", "Pads", OpenRefusalMessages::title },
    };
    for (const auto& row : rows)
    {
        dialog.close();
        rig.editor->handleSfzLoadFinished (row.path, InstrumentPlaybackMode::Tone, row.prepared, "error", row.warnings);
        EXPECT_EQ (rig.editor->getMainView().getProjectNameText(), row.name) << row.path;
        EXPECT_EQ (dialog.isVisible() ? dialog.getTitle() : juce::String(), row.dialogTitle) << row.path;
    }
    rig.editor->handleSfzLoadFinished ("/x/W.sfz", InstrumentPlaybackMode::Tone, true, {}, "  Unknown opcode: foo\n");
    EXPECT_EQ (dialog.getMessage(), "Unknown opcode: foo");
}

TEST (EditorOpenCommands, AFileThatCannotBeReadIsRefusedWithItsReasonAndNothingIsAskedFirst)
{
    EditorTestRig rig;
    const auto loaded = writeThreeGroups (rig, "Three", "// Orvella: Tone\n");
    rig.editor->loadInstrumentFile (loaded);
    ASSERT_TRUE (finishJob (rig));

    const auto binary = rig.folder.root.getChildFile ("Binary.sfz");
    test::writeLevelWav (binary, 0.5f, 480, 48000.0); // a WAV file named .sfz
    const auto empty = rig.writeText ("Empty.sfz", "");
    const auto folder = rig.folder.root.getChildFile ("Folder.sfz");
    ASSERT_TRUE (folder.createDirectory());
    const auto say = [] (const char* message, const juce::File& file)
    { return juce::String (message).replace ("%1", file.getFileName()); };

    struct Row
    {
        juce::File file;
        juce::String reason;
    };
    const Row rows[] = {
        { binary, say (OpenRefusalMessages::notText, binary) },
        { empty, say (OpenRefusalMessages::empty, empty) },
        { folder, say (OpenRefusalMessages::isFolder, folder) },
    };
    auto& dialog = rig.editor->getConfirmDialog();
    for (const auto& row : rows)
        for (const auto fromCommandLine : { false, true })
        {
            SCOPED_TRACE (row.file.getFileName() + (fromCommandLine ? " on the command line" : " from File > Load"));
            dialog.close();
            if (fromCommandLine)
                rig.editor->openCommandLineOrStartupInstrument ({ row.file.getFullPathName() });
            else
            {
                rig.chooserAnswers.push_back ({ row.file });
                rig.clickFileMenu (1); // File > Load
            }
            EXPECT_FALSE (rig.editor->isJobRunning());
            ASSERT_TRUE (dialog.isVisible());
            EXPECT_EQ (dialog.getTitle(), OpenRefusalMessages::title);
            EXPECT_EQ (dialog.getMessage(), row.reason);
            EXPECT_EQ (rig.processor.getSfzPath(), loaded.getFullPathName());
        }

    // A text that holds no instrument is asked about, then refused with the reader's reason.
    dialog.close();
    rig.chooserAnswers.push_back ({ rig.writeText ("Words.sfz", "just some words\n") });
    rig.clickFileMenu (1);
    ASSERT_EQ (dialog.getTitle(), "Import SFZ As");
    uitest::clickCentre (dialog.getOkButton()); // Tone
    ASSERT_TRUE (finishJob (rig));
    ASSERT_TRUE (dialog.isVisible());
    EXPECT_EQ (dialog.getTitle(), OpenRefusalMessages::title);
    EXPECT_EQ (dialog.getMessage(), sfz::SfzReaderMessages::noHeaders);
    EXPECT_EQ (rig.processor.getSfzPath(), loaded.getFullPathName());
    snapshot (rig, "editor-open-refused");
}

TEST (EditorOpenCommands, TheMissingSamplesQuestionSaysHowManyAndOneCancelEndsIt)
{
    ORVELLA_REQUIRE_DESKTOP();
    for (const auto byEscape : { false, true })
    {
        SCOPED_TRACE (byEscape ? "Escape" : "Cancel");
        WindowedEditorRig rig;
        ASSERT_TRUE (rig.window.waitUntilFocused());
        // Four regions: one plays, three miss two sample files.
        test::writeLevelWav (rig.folder.root.getChildFile ("here.wav"), 0.5f, 4800, 48000.0);
        const auto sfz = rig.writeText ("Gone.sfz", "// Orvella: Tone\n<group> group_label=A\n"
                                                    "<region> sample=here.wav key=58\n"
                                                    "<region> sample=a.wav key=60\n<region> sample=a.wav key=62\n"
                                                    "<region> sample=b.wav key=64\n");
        // The poll completes the open (the job's result came before the audio thread switched).
        rig.editor->loadInstrumentFile (sfz);
        ASSERT_TRUE (finishJob (rig, false));
        auto& dialog = rig.editor->getConfirmDialog();
        ASSERT_TRUE (rig.pumpUntil ([&] { return dialog.isVisible(); }, 10000));
        EXPECT_EQ (dialog.getTitle(), MissingSampleTexts::title);
        EXPECT_EQ (dialog.getMessage(), juce::String (MissingSampleTexts::many).replace ("%1", "2"));

        if (byEscape)
        {
            // A user presses Escape at a question that holds the keys. The desktop's word that the window has
            // the focus can come late on a busy machine and hand the keys to the window; the question takes
            // them back on the next turn of the message loop.
            ASSERT_TRUE (rig.pumpUntil ([&] { return dialog.hasKeyboardFocus (true); }, 5000));
            EXPECT_TRUE (rig.window.pressKey (juce::KeyPress (juce::KeyPress::escapeKey)));
        }
        else
            rig.click (dialog.getCancelButton(), dialog.getCancelButton().getLocalBounds().getCentre());
        EXPECT_FALSE (dialog.isVisible());
        // The poll runs on: the question does not come back for the same instrument.
        EXPECT_FALSE (rig.pumpUntil ([&] { return dialog.isVisible(); }, 400));
    }
}

TEST (EditorOpenCommands, TheImportWarningNamesTheModeTheUserChose)
{
    EditorTestRig rig;
    test::writeLevelWav (rig.folder.root.getChildFile ("pad.wav"), 0.5f, 4800, 48000.0);
    // Two controllers at once choose the region: the editor shows one of them, and says so.
    const auto sfz = rig.writeText ("Mixer.sfz", "<region> sample=pad.wav key=60 locc1=0 hicc1=63 locc2=64 hicc2=127\n");
    struct Row
    {
        const char* mode;
        const char* warning;
        const char* otherWarning;
    };
    const Row rows[] = {
        { "Tone", sfz::multipleCcConditionsToneWarning, sfz::multipleCcConditionsWarning },
        { "Drums", sfz::multipleCcConditionsWarning, sfz::multipleCcConditionsToneWarning },
    };
    auto& dialog = rig.editor->getConfirmDialog();
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.mode);
        dialog.close();
        rig.chooserAnswers.push_back ({ sfz });
        rig.clickFileMenu (1); // File > Load
        ASSERT_EQ (dialog.getTitle(), "Import SFZ As");
        auto& button = juce::String (row.mode) == "Tone" ? dialog.getOkButton() : dialog.getSecondaryButton();
        ASSERT_EQ (button.getButtonText(), row.mode);
        uitest::clickCentre (button);
        ASSERT_TRUE (finishJob (rig));
        ASSERT_TRUE (dialog.isVisible());
        EXPECT_EQ (dialog.getTitle(), "Import Warning");
        EXPECT_TRUE (dialog.getMessage().contains (juce::String (row.warning).trim())) << dialog.getMessage();
        EXPECT_FALSE (dialog.getMessage().contains (juce::String (row.otherWarning).trim())) << dialog.getMessage();
    }
}
