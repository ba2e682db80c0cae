#include "EditorTestRig.h"

#include "Plugin/FileDialogSettings.h"

#include "../../Import/ExsTestWriter.h"
#include "../../Import/KorgTestWriter.h"
#include "../../Library/SfzLibTestWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace orvella;
using namespace orvella::ui::testing;
using Editor = orvella::ui::OrvellaAudioProcessorEditor;

namespace
{
constexpr double rate = 48000.0;

/** Where the instrument of a case comes from. */
enum class Source
{
    untitled,     // regions, but no file
    own,          // a file this program wrote, with its mode comment
    foreign,      // an SFZ file written elsewhere
    exs,          // an EXS import with its samples on disk
    exsBesideSfz, // the same with an SFZ of its name beside it
    kmp,          // a KMP import, samples held in memory
    factory,      // a plain file in the factory library folder
    package       // an entry of a library package
};

using Command = void (Editor::*)();
constexpr Command save = &Editor::saveSfzFile, saveAs = &Editor::saveSfzFileAs, exportOver = &Editor::exportSfzFile,
                  exportAs = &Editor::exportSfzFileAs;

enum class Action
{
    ok,
    cancel,
    loadOtherThenOk // another instrument arrives while the question is open
};

struct Step
{
    juce::String title;
    Action action = Action::ok;
};

juce::String sfzText (const juce::String& sample, bool modeComment)
{
    return juce::String (modeComment ? "// Orvella: Tone\n" : "") + "<group>\n<region> sample=" + sample +
           " lokey=0 hikey=127 pitch_keytrack=0\n";
}

struct SaveRig : EditorTestRig
{
    SaveRig()
    {
        test::writeLevelWav (root().getChildFile ("Own/Piano.wav"), 0.5f, 4800, rate);
        writeText ("Own/Piano.sfz", sfzText ("Piano.wav", true));
        writeText ("Own/Harp.sfz", sfzText ("Piano.wav", true));
        test::writeLevelWav (root().getChildFile ("Foreign/Strings.wav"), 0.5f, 4800, rate);
        writeText ("Foreign/Strings.sfz", sfzText ("Strings.wav", false));
        test::writeLevelWav (root().getChildFile ("Other/Organ.wav"), 0.5f, 4800, rate);
        writeText ("Other/Organ.sfz", sfzText ("Organ.wav", true));
        root().getChildFile ("Out").createDirectory();
    }

    juce::File root() const { return folder.root; }
    juce::File file (const juce::String& relative) const { return root().getChildFile (relative); }

    juce::File writeExs()
    {
        test::writeSineWav (file ("Exs/Samples/A4 Sine.wav"), 0.5f, 440.0, 4800, rate);
        test::ExsTestWriter w (true);
        w.addInstrument ("Sines");
        test::ExsTestWriter::Zone zone;
        zone.rootKey = 69;
        w.addZone (zone);
        test::ExsTestWriter::Reference reference;
        reference.fileName = "a4 sine.WAV";
        reference.folder = "Macintosh HD:Samples:";
        w.addReference (reference);
        return w.writeTo (file ("Exs/Sines.exs"));
    }

    juce::File writeKmp()
    {
        using K = test::KorgTestWriter;
        K::Sample sample;
        for (int i = 0; i < 4800; ++i)
            sample.values.push_back ((int)std::lround (16000.0 * std::sin (i * 0.05)));
        sample.rate = (std::uint32_t)rate;
        K::write (file ("Kmp/a4sine.ksf"), K::ksf (sample));
        K::Region region;
        region.ksfName = "A4SINE.KSF";
        return K::write (file ("Kmp/SINES.KMP"), K::kmp ("Sines", { region }));
    }

    void load (Source source)
    {
        juce::String error, warnings, name;
        auto loaded = false;
        switch (source)
        {
            case Source::untitled:
                loaded = processor.getEngine().loadSfzText (sfzText (file ("Own/Piano.wav").getFullPathName(), true),
                                                            {}, InstrumentPlaybackMode::Tone, &error);
                break;
            case Source::own:
                loaded = loadFile (file ("Own/Piano.sfz"));
                break;
            case Source::foreign:
                loaded = loadFile (file ("Foreign/Strings.sfz"));
                break;
            case Source::exsBesideSfz:
                writeText ("Exs/Sines.sfz", sfzText ("Samples/A4 Sine.wav", true));
                [[fallthrough]];
            case Source::exs:
                loaded = processor.loadExsInstrument (writeExs(), &name, &error, &warnings, {});
                break;
            case Source::kmp:
                loaded = processor.loadKmpFiles ({ writeKmp() }, &name, &error, &warnings, {});
                break;
            case Source::factory:
                test::writeLevelWav (file ("Factory/Bells.wav"), 0.5f, 4800, rate);
                writeText ("Factory/Bells.sfz", sfzText ("Bells.wav", true));
                writeText (".config/Orvella/Library/location.xml", "<KelvaneLibraryLocation version=\"3\" path=\"" +
                                                                       file ("Factory").getFullPathName() + "\"/>");
                loaded = loadFile (file ("Factory/Bells.sfz"));
                break;
            case Source::package:
            {
                test::writeLevelWav (file ("Kick.wav"), 0.5f, 4800, rate);
                test::SfzLibTestWriter package;
                package.addFileEntry ("Kick.wav", file ("Kick.wav"))
                    .addInstrument ("Kick.sfz", sfzText ("Kick.wav", true));
                package.writeTo (file ("Drums.sfzlib"));
                loaded = loadFile (file ("Drums.sfzlib").getChildFile ("Kick.sfz"));
                break;
            }
        }
        ASSERT_TRUE (loaded) << error;
        // The poll does this when the revision changes.
        editor->refreshInstrumentView();
    }

    bool loadFile (const juce::File& sfz)
    {
        juce::String error;
        return processor.loadSfzFile (sfz, InstrumentPlaybackMode::Tone, &error, nullptr);
    }

    /** Every instrument file below the root with its content: what a command wrote shows as a difference. */
    std::map<juce::String, juce::String> instrumentFiles() const
    {
        std::map<juce::String, juce::String> files;
        for (const auto& f : root().findChildFiles (juce::File::findFiles, true, "*"))
            for (const auto* extension : { "sfz", "exs", "kmp" })
                if (f.hasFileExtension (extension))
                    files[f.getRelativePathFrom (root())] = f.loadFileAsString();
        return files;
    }
};

struct SaveCase
{
    const char* name;
    Source source;
    Command command;
    const char* chooserTitle;  // "" when no chooser may open
    const char* chooserAnswer; // "" cancels
    std::vector<Step> steps;   // the dialogs, in order, and what the user answers
    std::vector<juce::String> written;
    const char* projectName = nullptr; // typed into the header before the command
    const char* messageHolds = "";     // text the first dialog's message holds
};

const juce::String overwrite = "Overwrite Existing File?";
const juce::String imported = "Save Imported SFZ";
const juce::String changed = "Instrument Changed";
} // namespace

TEST (EditorSaveCommands, SaveAndExportDecideTargetAndQuestionsByWhereTheInstrumentCameFrom)
{
    const std::vector<SaveCase> cases = {
        { "untitled: Save is Save As",
          Source::untitled,
          save,
          "Save SFZ",
          "Out/Untitled.sfz",
          {},
          { "Out/Untitled.sfz" } },
        { "chosen bass.txt saves bass.sfz",
          Source::untitled,
          saveAs,
          "Save SFZ",
          "Out/bass.txt",
          {},
          { "Out/bass.sfz" } },
        { "chosen upper-case .SFZ kept", Source::untitled, saveAs, "Save SFZ", "Out/Bass.SFZ", {}, { "Out/Bass.SFZ" } },
        { "cancelled chooser writes nothing", Source::untitled, save, "Save SFZ", "", {}, {} },
        { "own file: overwrite asked, then saved",
          Source::own,
          save,
          "",
          "",
          { { overwrite } },
          { "Own/Piano.sfz" },
          nullptr,
          "A file named Piano.sfz already exists." },
        { "own file: overwrite cancelled", Source::own, save, "", "", { { overwrite, Action::cancel } }, {} },
        { "renamed project saves a sibling without asking",
          Source::own,
          save,
          "",
          "",
          {},
          { "Own/Piano 1.sfz" },
          "Piano 1.2" },
        { "renamed onto an existing sibling asks",
          Source::own,
          save,
          "",
          "",
          { { overwrite } },
          { "Own/Harp.sfz" },
          "Harp",
          "Harp.sfz" },
        { "foreign file: overwrite, then the rewrite question",
          Source::foreign,
          save,
          "",
          "",
          { { overwrite }, { imported } },
          { "Foreign/Strings.sfz" } },
        { "foreign file: cancelled overwrite never asks the rewrite",
          Source::foreign,
          save,
          "",
          "",
          { { overwrite, Action::cancel } },
          {} },
        { "foreign file: rewrite cancelled",
          Source::foreign,
          save,
          "",
          "",
          { { overwrite }, { imported, Action::cancel } },
          {} },
        { "foreign file: Save As to a new name still asks the rewrite",
          Source::foreign,
          saveAs,
          "Save SFZ",
          "Out/New.sfz",
          { { imported } },
          { "Out/New.sfz" } },
        { "EXS import: no SFZ beside it, so Save As; the EXS stays", Source::exs, save, "Save SFZ", "", {}, {} },
        { "EXS import: the SFZ beside it is what is asked about and written",
          Source::exsBesideSfz,
          save,
          "",
          "",
          { { overwrite } },
          { "Exs/Sines.sfz" },
          nullptr,
          "A file named Sines.sfz already exists." },
        { "KMP import: the refused save is shown",
          Source::kmp,
          save,
          "Save SFZ",
          "Out/Korg.sfz",
          { { "Save Failed" } },
          {},
          nullptr,
          "Imported samples are temporary." },
        { "factory file: Save does nothing", Source::factory, save, "", "", {}, {} },
        { "package entry: Save does nothing", Source::package, save, "", "", {}, {} },
        { "stale overwrite question writes nothing",
          Source::own,
          save,
          "",
          "",
          { { overwrite, Action::loadOtherThenOk }, { changed } },
          {} },
        { "stale rewrite question writes nothing",
          Source::foreign,
          save,
          "",
          "",
          { { overwrite }, { imported, Action::loadOtherThenOk }, { changed } },
          {} },
        { "own file: Export over it without a question", Source::own, exportOver, "", "", {}, { "Own/Piano.sfz" } },
        { "Export As over an existing file asks",
          Source::own,
          exportAs,
          "Export SFZ",
          "Own/Piano.sfz",
          { { overwrite } },
          { "Own/Piano.sfz" } },
        { "untitled: Export is Export As",
          Source::untitled,
          exportOver,
          "Export SFZ",
          "Out/Exported.sfz",
          {},
          { "Out/Exported.sfz" } },
        { "package entry: Export is Export As", Source::package, exportOver, "Export SFZ", "", {}, {} },
        { "factory file: the refused export is shown",
          Source::factory,
          exportOver,
          "",
          "",
          { { "Export Failed" } },
          {},
          nullptr,
          "read-only" },
        { "EXS import: Export is Export As, the SFZ beside it untouched",
          Source::exsBesideSfz,
          exportOver,
          "Export SFZ",
          "",
          {},
          {} },
        { "KMP import: Export As writes its samples as files",
          Source::kmp,
          exportAs,
          "Export SFZ",
          "Out/Korg.sfz",
          {},
          { "Out/Korg.sfz" } },
        { "stale export overwrite question writes nothing",
          Source::own,
          exportAs,
          "Export SFZ",
          "Foreign/Strings.sfz",
          { { overwrite, Action::loadOtherThenOk }, { changed } },
          {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SaveRig rig;
        rig.load (c.source);
        if (c.projectName != nullptr)
            rig.editor->getMainView().setProjectName (c.projectName);
        if (juce::String (c.chooserAnswer).isNotEmpty())
            rig.chooserAnswers.push_back ({ rig.file (c.chooserAnswer) });

        const auto before = rig.instrumentFiles();
        ((*rig.editor).*c.command)();

        auto& dialog = rig.editor->getConfirmDialog();
        for (size_t i = 0; i < c.steps.size(); ++i)
        {
            if (!dialog.isVisible())
            {
                ADD_FAILURE() << "missing: " << c.steps[i].title;
                break;
            }
            EXPECT_EQ (dialog.getTitle(), c.steps[i].title);
            if (i == 0)
            {
                EXPECT_TRUE (dialog.getMessage().contains (c.messageHolds)) << dialog.getMessage();
            }
            if (c.steps[i].action == Action::cancel)
            {
                dialog.cancel();
                continue;
            }
            if (c.steps[i].action == Action::loadOtherThenOk)
            {
                ASSERT_TRUE (rig.loadFile (rig.file ("Other/Organ.sfz")));
            }
            dialog.confirm();
        }
        EXPECT_FALSE (dialog.isVisible()) << "unexpected: " << dialog.getTitle();

        if (juce::String (c.chooserTitle).isEmpty())
            EXPECT_TRUE (rig.chooserRequests.empty());
        else if (rig.chooserRequests.size() != 1)
            ADD_FAILURE() << "choosers: " << rig.chooserRequests.size();
        else
        {
            const auto& request = rig.chooserRequests.front();
            EXPECT_EQ (request.family, Editor::ChooserFamily::save);
            EXPECT_EQ (request.request.title, c.chooserTitle);
            EXPECT_EQ (request.request.patterns, "*.sfz;*.SFZ");
            EXPECT_TRUE (request.request.saving);
        }

        std::vector<juce::String> written;
        for (const auto& [path, text] : rig.instrumentFiles())
            if (before.count (path) == 0 || before.at (path) != text)
                written.push_back (path);
        EXPECT_EQ (written, c.written);
        for (const auto& path : written)
            EXPECT_TRUE (rig.file (path).loadFileAsString().contains ("Orvella: Tone")) << path;
    }
}

TEST (EditorSaveCommands, SaveWritesTheChangeAndExportCopiesTheSamples)
{
    SaveRig rig;
    rig.load (Source::foreign);
    const auto name = rig.processor.getGroupNames()[0];
    auto settings = rig.processor.getGroupRuntimeSettings (name);
    settings.volumeDb = -12.0;
    rig.processor.setGroupRuntimeSettings (name, settings);

    rig.editor->saveSfzFile();
    rig.editor->getConfirmDialog().confirm(); // overwrite
    uitest::writeSnapshot (uitest::paintComponent (*rig.editor), "Editor-save-imported-question");
    rig.editor->getConfirmDialog().confirm(); // rewrite the foreign file

    const auto saved = rig.file ("Foreign/Strings.sfz");
    EXPECT_EQ (rig.editor->getCurrentSfzPath(), saved.getFullPathName());
    EXPECT_FALSE (rig.editor->isCurrentSfzForeign());
    EXPECT_EQ (rig.editor->getMainView().getProjectNameText(), "Strings");
    {
        OrvellaAudioProcessor reader;
        ASSERT_TRUE (reader.loadSfzFile (saved, InstrumentPlaybackMode::Tone, nullptr, nullptr));
        EXPECT_NEAR (reader.getGroupRuntimeSettings (reader.getGroupNames()[0]).volumeDb, -12.0, 1.0e-6);
    }

    rig.chooserAnswers.push_back ({ rig.file ("Out/Copy.sfz") });
    rig.editor->exportSfzFileAs();
    const auto exported = rig.file ("Out/Copy.sfz");
    EXPECT_EQ (rig.editor->getCurrentSfzPath(), exported.getFullPathName());
    EXPECT_EQ (rig.file ("Out/Copy Samples").findChildFiles (juce::File::findFiles, false, "*.wav").size(), 1);
    // The exported instrument plays from its own copies once the originals are gone.
    rig.file ("Foreign/Strings.wav").deleteFile();
    OrvellaAudioProcessor reader;
    juce::String warnings;
    ASSERT_TRUE (reader.loadSfzFile (exported, InstrumentPlaybackMode::Tone, nullptr, &warnings));
    EXPECT_TRUE (warnings.isEmpty()) << warnings;
    EXPECT_NEAR (reader.getGroupRuntimeSettings (reader.getGroupNames()[0]).volumeDb, -12.0, 1.0e-6);
}

TEST (EditorSaveCommands, AForeignFileStaysForeignAfterAnExportAndAFailedSaveChangesNothing)
{
    SaveRig rig;
    rig.load (Source::foreign);
    rig.editor->exportSfzFile();
    EXPECT_TRUE (rig.editor->isCurrentSfzForeign());
    rig.editor->saveSfzFile();
    rig.editor->getConfirmDialog().confirm();
    EXPECT_EQ (rig.editor->getConfirmDialog().getTitle(), "Save Imported SFZ");
    rig.editor->getConfirmDialog().cancel();

    // A failed write leaves the path as it was.
    rig.load (Source::kmp);
    rig.chooserAnswers.push_back ({ rig.file ("Out/Korg.sfz") });
    rig.editor->saveSfzFileAs();
    EXPECT_EQ (rig.editor->getConfirmDialog().getTitle(), "Save Failed");
    EXPECT_TRUE (rig.editor->getCurrentSfzPath().isEmpty());

    // A successful one remembers its folder for the next chooser, with the typed name suggested.
    rig.chooserAnswers.push_back ({ rig.file ("Out/Korg.sfz") });
    rig.editor->exportSfzFileAs();
    rig.chooserAnswers.push_back ({});
    rig.editor->getMainView().setProjectName ("../Up");
    rig.editor->exportSfzFileAs();
    EXPECT_EQ (rig.chooserRequests.back().request.initialLocation, rig.file ("Out/..Up.sfz"));
}

TEST (EditorSaveCommands, InstrumentNamesComeFromTheLastPathComponent)
{
    const struct
    {
        const char* path;
        InstrumentPlaybackMode mode;
        const char* name;
    } cases[] = {
        { "/music/Piano.sfz", InstrumentPlaybackMode::Tone, "Piano" },
        { "C:\\music\\Piano.sfz", InstrumentPlaybackMode::Tone, "Piano" },
        { "/lib/Lib.sfzlib/Drums/Kick.sfz", InstrumentPlaybackMode::Drums, "Kick" },
        { "/music/Piano 1.2.sfz", InstrumentPlaybackMode::Tone, "Piano 1.2" },
        { "/music/NoDot", InstrumentPlaybackMode::Tone, "NoDot" },
        { "/music/.sfz", InstrumentPlaybackMode::Tone, ".sfz" },
        { "", InstrumentPlaybackMode::Tone, "New Tone" },
        { "", InstrumentPlaybackMode::Drums, "New Drums" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (Editor::instrumentNameOfPath (c.path, c.mode), c.name) << c.path;
}

TEST (EditorSaveCommands, RefreshShowsWhatTheProcessorHolds)
{
    SaveRig rig;
    EXPECT_FALSE (Editor::readInstrumentView (rig.processor).has_value()); // empty: the view keeps its state

    rig.processor.setOutputTrim (-6.0, 20.0);
    rig.load (Source::own);
    const auto tone = Editor::readInstrumentView (rig.processor);
    ASSERT_TRUE (tone.has_value());
    EXPECT_TRUE (tone->pathExists);
    EXPECT_EQ (tone->mode, InstrumentPlaybackMode::Tone);
    ASSERT_EQ (tone->groupSettings.size(), 1u);
    EXPECT_EQ (tone->groupSettings[0].first, rig.processor.getGroupNames()[0]);
    EXPECT_TRUE (tone->noteSettings.empty());
    EXPECT_EQ (tone->outputVolumeDb, -6.0);
    EXPECT_EQ (tone->outputPan, 20.0);

    auto& view = rig.editor->getMainView();
    EXPECT_EQ (view.getProjectNameText(), "Piano");
    EXPECT_EQ (view.getGroupsPanel().getAllGroupKeys().size(), 1u);

    // The racks reach the view with the amount kept in range.
    auto racks = rig.processor.getFxRackHost().getRackStates();
    racks.getSlot (fx::RackType::send, 1).effectType = fx::EffectType::delay;
    racks.getSlot (fx::RackType::send, 1).amount = 0.25f;
    racks.getSlot (fx::RackType::master, 3).effectType = fx::EffectType::compressor;
    rig.processor.getFxRackHost().applyRackStates (racks);
    rig.editor->refreshFxView();
    EXPECT_EQ (view.getEffects().getInstrumentFxState().getSlot (fx::RackType::send, 1),
               racks.getSlot (fx::RackType::send, 1));
    EXPECT_EQ (view.getEffects().getInstrumentFxState().getSlot (fx::RackType::master, 3),
               racks.getSlot (fx::RackType::master, 3));
    EXPECT_EQ (view.getPlaybackMode(), InstrumentPlaybackMode::Tone);
    EXPECT_EQ (view.getInstrumentStructure().regions.size(), 1u);
    EXPECT_EQ (rig.editor->getCurrentSfzPath(), rig.file ("Own/Piano.sfz").getFullPathName());
    EXPECT_FALSE (rig.editor->isCurrentSfzForeign());

    // A file written elsewhere is known as foreign; a file gone from disk names the instrument but is no target.
    rig.load (Source::foreign);
    EXPECT_TRUE (rig.editor->isCurrentSfzForeign());
    rig.file ("Foreign/Strings.sfz").deleteFile();
    rig.editor->refreshInstrumentView();
    EXPECT_TRUE (rig.editor->getCurrentSfzPath().isEmpty());
    EXPECT_EQ (view.getProjectNameText(), "Strings");

    // Drums: one record per note, in the engine's order.
    rig.writeText ("Drums/Kit.sfz", "// Orvella: Drums\n<group>\n<region> sample=../Own/Piano.wav key=36\n"
                                    "<group>\n<region> sample=../Own/Piano.wav key=38\n");
    ASSERT_TRUE (
        rig.processor.loadSfzFile (rig.file ("Drums/Kit.sfz"), InstrumentPlaybackMode::Drums, nullptr, nullptr));
    rig.editor->refreshInstrumentView();
    const auto drums = Editor::readInstrumentView (rig.processor);
    ASSERT_TRUE (drums.has_value());
    EXPECT_EQ (drums->mode, InstrumentPlaybackMode::Drums);
    ASSERT_EQ (drums->noteSettings.size(), 2u);
    EXPECT_EQ (drums->noteSettings[0].first, 36);
    EXPECT_EQ (drums->noteSettings[1].first, 38);
    EXPECT_TRUE (drums->groupSettings.empty());
    EXPECT_EQ (view.getPlaybackMode(), InstrumentPlaybackMode::Drums);
    EXPECT_EQ (view.getProjectNameText(), "Kit");
}

TEST (EditorSaveCommands, NewToneAndNewDrumsStartAFreshInstrument)
{
    const struct
    {
        void (Editor::*command)();
        InstrumentPlaybackMode mode;
        const char* name;
    } cases[] = {
        { &Editor::newToneInstrument, InstrumentPlaybackMode::Tone, "New Tone" },
        { &Editor::newDrumsInstrument, InstrumentPlaybackMode::Drums, "New Drums" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SaveRig rig;
        rig.load (Source::foreign);
        auto racks = rig.processor.getFxRackHost().getRackStates();
        racks.getSlot (fx::RackType::master, 0).effectType = fx::EffectType::reverb;
        rig.processor.getFxRackHost().applyRackStates (racks);

        ((*rig.editor).*c.command)();

        EXPECT_TRUE (rig.processor.getInstrumentStructure().regions.empty());
        EXPECT_EQ (rig.processor.getPlaybackMode(), c.mode);
        EXPECT_TRUE (rig.editor->getCurrentSfzPath().isEmpty());
        EXPECT_FALSE (rig.editor->isCurrentSfzForeign());
        fx::FxState defaults;
        defaults.reset();
        EXPECT_EQ (rig.processor.getFxRackHost().getRackStates().getSlot (fx::RackType::master, 0),
                   defaults.getSlot (fx::RackType::master, 0));
        auto& view = rig.editor->getMainView();
        EXPECT_EQ (view.getProjectNameText(), c.name);
        EXPECT_EQ (view.getPlaybackMode(), c.mode);
        EXPECT_EQ (view.getEffects().getInstrumentFxState().getSlot (fx::RackType::master, 0),
                   defaults.getSlot (fx::RackType::master, 0));

        // The empty instrument leaves the fresh view alone, and Save becomes Save As.
        rig.editor->refreshInstrumentView();
        EXPECT_EQ (view.getProjectNameText(), c.name);
        rig.editor->saveSfzFile();
        ASSERT_EQ (rig.chooserRequests.size(), 1u);
        EXPECT_EQ (rig.chooserRequests[0].request.title, "Save SFZ");
    }
}

TEST (EditorSaveCommands, SaveAsStartsBesideTheOpenedFileAndAnEmptyInstrumentIsRefusedWithItsReason)
{
    SaveRig rig;
    // The last save went elsewhere; the opened file lies in Foreign.
    FileDialogSettings::rememberFolder (FileDialogPurpose::save, rig.file ("Out/Earlier.sfz"));
    rig.chooserAnswers.push_back ({ rig.file ("Foreign/Strings.sfz") });
    rig.clickFileMenu (1); // Load
    rig.editor->getConfirmDialog().confirm(); // Tone
    ASSERT_TRUE (rig.pumpUntil ([&] { return !rig.editor->isJobRunning(); }, 10000));

    rig.chooserAnswers.push_back ({});
    rig.clickFileMenu (3); // Save As
    ASSERT_FALSE (rig.chooserRequests.empty());
    EXPECT_EQ (rig.chooserRequests.back().request.initialLocation, rig.file ("Foreign/Strings.sfz"));

    // A file whose samples are all gone loaded nothing: Save, Save As, Export and Export As each say why at
    // once, before any chooser or question, and write nothing.
    rig.writeText ("Foreign/Gone.sfz", "<region> sample=nowhere.wav\n");
    const auto before = rig.instrumentFiles();
    rig.chooserAnswers.push_back ({ rig.file ("Foreign/Gone.sfz") });
    rig.clickFileMenu (1);
    rig.editor->getConfirmDialog().confirm(); // Tone
    ASSERT_TRUE (rig.pumpUntil ([&] { return !rig.editor->isJobRunning(); }, 10000));
    struct Row
    {
        int menuRow;
        const char* title;
    };
    const Row rows[] = { { 2, "Save Failed" }, { 3, "Save Failed" }, { 6, "Export Failed" }, { 7, "Export Failed" } };
    auto& dialog = rig.editor->getConfirmDialog();
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.menuRow);
        dialog.close(); // the missing-samples question, then each refusal
        const auto choosers = rig.chooserRequests.size();
        rig.chooserAnswers.push_back ({ rig.file ("Foreign/Copy.sfz") });
        rig.clickFileMenu (row.menuRow);
        EXPECT_EQ (rig.chooserRequests.size(), choosers);
        rig.chooserAnswers.clear();
        ASSERT_TRUE (dialog.isVisible());
        EXPECT_EQ (dialog.getTitle(), row.title);
        EXPECT_EQ (dialog.getMessage(), engine::SamplerEngine::nothingToSave);
    }
    EXPECT_EQ (rig.instrumentFiles(), before);
}
