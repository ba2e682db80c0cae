#include "EditorTestRig.h"
#include "../LibraryClicks.h"

#include "Library/DownloadServer.h"
#include "Library/LibraryDownloadInstaller.h"
#include "Library/ReleaseVersions.h"
#include "Plugin/SettingsStore.h"

#include "../../Import/Sf2TestWriter.h"
#include "../../Library/SfzLibTestWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

using namespace orvella;
using namespace orvella::ui::testing;

// What a user does with a file, through the editor on the desktop as clicks and drops reach it: open, watch
// the header while it loads, see the groups, turn group 2 down, hear it quieter, save, and find the change in
// the file.

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 256;
constexpr int group2Note = 48; // the first key of group 2, its sample's own pitch

/** Group i + 1 is an instrument named "Group i+1" playing a constant 0.5 over its own octave from C2 up. The
    preset "Trio" plays all three; "Solo" (program 0, so listed first) plays the first only. */
juce::File writeThreeGroupSoundFont (const juce::File& file)
{
    using W = test::Sf2TestWriter;
    W w;
    for (int g = 0; g < 3; ++g)
    {
        W::Sample s;
        s.name = "Level" + std::to_string (g + 1);
        s.start = (std::uint32_t)w.sampleData.size();
        w.sampleData.insert (w.sampleData.end(), 48000, (std::int16_t)16384);
        s.end = (std::uint32_t)w.sampleData.size();
        s.loopStart = s.start;
        s.loopEnd = s.end;
        s.sampleRate = 48000;
        s.key = (std::uint8_t) (36 + 12 * g);
        w.sampleData.insert (w.sampleData.end(), 46, (std::int16_t)0); // the guard frames after a sample
        w.samples.push_back (s);
        w.instruments.push_back (
            { "Group " + std::to_string (g + 1), { { W::range (43, 36 + 12 * g, 47 + 12 * g), W::gen (53, g) } } });
    }
    w.presets.push_back ({ "Trio", 1, 0, { { W::gen (41, 0) }, { W::gen (41, 1) }, { W::gen (41, 2) } } });
    w.presets.push_back ({ "Solo", 0, 0, { { W::gen (41, 0) } } });
    return w.writeTo (file);
}

/** RMS in dB of a held note past its attack, within the frames a streamed sample holds in memory from the
    start (rendering faster than real time outruns the disk reads after them); the note is then released and
    rendered out. */
double noteLevelDb (OrvellaAudioProcessor& processor, int note)
{
    juce::AudioBuffer<float> buffer (2, block);
    double sum = 0.0;
    int count = 0;
    for (int i = 0; i < 16; ++i)
    {
        buffer.clear();
        juce::MidiBuffer midi;
        if (i == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8)100), 0);
        processor.processBlock (buffer, midi);
        if (i >= 4)
            for (int c = 0; c < 2; ++c)
                for (int n = 0; n < block; ++n, ++count)
                    sum += (double)buffer.getSample (c, n) * buffer.getSample (c, n);
    }
    // A streamed voice can fall silent for a block while its reads catch up: quiet means quiet for a while.
    for (int i = 0, quiet = 0; i < 800 && quiet < 20; ++i)
    {
        buffer.clear();
        juce::MidiBuffer midi;
        if (i == 0)
            midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);
        processor.processBlock (buffer, midi);
        quiet = buffer.getMagnitude (0, 0, block) < 1.0e-6f ? quiet + 1 : 0;
    }
    return count > 0 && sum > 0.0 ? 10.0 * std::log10 (sum / count) : -999.0;
}

enum class Opening
{
    menuLoad,   // File > Load
    menuImport, // File > Import > SoundFont, then the preset picker
    drop        // the file dropped on the editor
};

struct Road
{
    const char* name;
    Opening opening;
    bool audioRuns; // whether the audio thread renders while the file loads
    int saveRow;    // the file menu row that keeps the change: Save, or Export where samples live in memory
    bool saveAsks;  // the command opens the chooser (the instrument has no file of its own yet)
    std::vector<juce::String> saveDialogs;
};

/** An editor in a window, as a user sees it, whose job thread waits at a gate. */
struct RoadRig : WindowedEditorRig
{
    explicit RoadRig (const juce::String& downloadBase = {})
        : WindowedEditorRig (downloadBase)
    {
        // The job waits at this gate, so that a test sees the header while the job runs.
        editor->setJobThreadStarter (
            [gate = gate] (std::function<void()> body)
            {
                return std::thread (
                    [gate, body = std::move (body)]
                    {
                        while (!gate->load())
                            std::this_thread::sleep_for (std::chrono::milliseconds (1));
                        body();
                    });
            });
        uitest::pumpFor (50);
    }

    ~RoadRig() { gate->store (true); }

    void snapshot (const juce::String& road, const juce::String& step)
    {
        uitest::pumpFor (60);
        uitest::writeSnapshot (uitest::paintComponent (*editor, 0.5f), "road-" + road + "-" + step);
    }

    void clickImportSoundFont()
    {
        view().toggleFileMenu();
        auto& menu = view().getFileMenu();
        const auto importRow = menu.getLayout().mainRows[4].getCentre().toFloat();
        menu.mouseMove (uitest::makeMouseEvent (menu, importRow, {}));
        uitest::MouseDriver (menu).press (menu.getLayout().importMenu.rows[0].getCentre().toFloat());
    }

    std::shared_ptr<std::atomic<bool>> gate = std::make_shared<std::atomic<bool>> (false);
};
} // namespace

TEST (UserRoadOnTheDesktop, OpenTurnAGroupDownHearItAndSave)
{
    ORVELLA_REQUIRE_DESKTOP();
    constexpr int save = 2, exportRow = 6;
    const juce::String overwrite = "Overwrite Existing File?";
    const Road roads[] = {
        { "load", Opening::menuLoad, true, save, false, { overwrite } },
        { "load-without-audio", Opening::menuLoad, false, save, false, { overwrite } },
        // An import's samples are held in memory: Save is refused with the reason, Export writes them.
        { "sf2-picker", Opening::menuImport, true, save, true, { "Save Failed" } },
        { "sf2-picker-export", Opening::menuImport, true, exportRow, true, {} },
        { "drop", Opening::drop, true, save, false, { overwrite } },
    };
    for (const auto& road : roads)
    {
        SCOPED_TRACE (road.name);
        RoadRig rig;
        auto& view = rig.view();
        const auto file = road.opening == Opening::menuImport
                              ? writeThreeGroupSoundFont (rig.folder.root.getChildFile ("Trio.sf2"))
                              : rig.writeGroupedInstrument ("Road");
        const auto savedAs = rig.folder.root.getChildFile ("Saved/Trio.sfz");
        savedAs.getParentDirectory().createDirectory();

        // Open.
        switch (road.opening)
        {
            case Opening::menuLoad:
                rig.chooserAnswers.push_back ({ file });
                rig.clickFileMenu (1);
                break;
            case Opening::menuImport:
            {
                rig.chooserAnswers.push_back ({ file });
                rig.clickImportSoundFont();
                auto& picker = rig.editor->getPresetDialog();
                ASSERT_TRUE (picker.isVisible());
                ASSERT_EQ (picker.getNumRows(), 2);
                rig.snapshot (road.name, "0-picker");
                picker.getTable().selectRow (1);
                picker.getConfirmButton().triggerClick();
                uitest::pumpUntil ([&] { return !picker.isVisible(); });
                break;
            }
            case Opening::drop:
                ASSERT_TRUE (rig.editor->isInterestedInFileDrag ({ file.getFullPathName() }));
                rig.editor->filesDropped ({ file.getFullPathName() }, 5, 5);
                break;
        }
        EXPECT_FALSE (view.getFileMenu().isVisible());

        // The header shows the job while it runs.
        ASSERT_TRUE (rig.editor->isJobRunning());
        auto& header = view.getProjectNameHeader();
        EXPECT_TRUE (rig.pumpUntil ([&] { return header.isLoading(); }, 2000, road.audioRuns));
        EXPECT_TRUE (rig.editor->isJobRunning());
        rig.snapshot (road.name, "1-loading");
        uitest::writeSnapshot (uitest::paintComponent (header, 1.5f), juce::String ("road-") + road.name + "-1-header");

        // Switched in: by the audio blocks, or without them by the poll after 250 ms.
        if (!road.audioRuns)
            rig.renderBlocks (1); // the device stops here: the poll waits 250 ms from this block
        const auto blocksBefore = rig.processor.getProcessedBlockCount();
        const auto started = juce::Time::getMillisecondCounter();
        rig.gate->store (true);
        if (!road.audioRuns)
        {
            // Prepared and waiting for a switch: the header's bar is full.
            ASSERT_TRUE (rig.pumpUntil ([&] { return rig.editor->getPendingActivation().has_value(); }, 10000, false));
            EXPECT_TRUE (header.isLoading());
            EXPECT_DOUBLE_EQ (header.getLoadProgress(), 1.0);
            uitest::writeSnapshot (uitest::paintComponent (header, 1.5f),
                                   juce::String ("road-") + road.name + "-1-header-prepared");
        }
        ASSERT_TRUE (rig.pumpUntil (
            [&] {
                return !rig.editor->isJobRunning() && !header.isLoading() &&
                       !rig.editor->getPendingActivation().has_value();
            },
            10000, road.audioRuns));
        if (!road.audioRuns)
        {
            EXPECT_EQ (rig.processor.getProcessedBlockCount(), blocksBefore);
            EXPECT_GE (juce::Time::getMillisecondCounter() - started, 250u);
        }
        EXPECT_FALSE (rig.editor->getConfirmDialog().isVisible()) << rig.editor->getConfirmDialog().getTitle();

        // The group list shows the three groups.
        uitest::pumpFor (80);
        EXPECT_EQ (groupNamesOf (view.getInstrumentStructure()),
                   juce::StringArray ({ "Group 1", "Group 2", "Group 3" }));
        ASSERT_EQ (view.getGroupsPanel().getNumRows(), 3);
        rig.snapshot (road.name, "2-switched-in");

        const auto before = noteLevelDb (rig.processor, group2Note);
        ASSERT_GT (before, -60.0);

        // Group 2 selected by a click on its row, its volume typed into the amp section's volume knob.
        auto* row = view.getGroupsPanel().getRow (1);
        ASSERT_NE (row, nullptr);
        uitest::MouseDriver rowMouse (*row);
        rowMouse.press (row->getLocalBounds().getCentre().toFloat());
        rowMouse.release();
        uitest::pumpFor (40);
        auto* amp = view.getEditorPanel().getSection (ui::EditorSectionKind::amp);
        ASSERT_NE (amp, nullptr);
        auto* volume = amp->knob (0);
        ASSERT_NE (volume, nullptr);
        const auto shownDb = volume->getValue();
        auto& knobArea = volume->getSlider();
        ASSERT_TRUE (uitest::typeIntoValueEditor (knobArea, knobArea.getLocalBounds().getCentre().toFloat(),
                                                  juce::String (shownDb - 12.0, 1) + " dB"));
        EXPECT_NEAR (volume->getValue(), shownDb - 12.0, 1.0e-6);
        rig.pumpUntil ([] { return false; }, 200, true); // the audio thread runs on meanwhile
        rig.snapshot (road.name, "3-group-2-down");

        const auto after = noteLevelDb (rig.processor, group2Note);
        EXPECT_NEAR (after - before, -12.0, 0.5);
        // The other groups keep their level.
        EXPECT_NEAR (noteLevelDb (rig.processor, 36), before, 0.5);

        // File > Save (or Export), answering each question as the user would.
        if (road.saveAsks)
            rig.chooserAnswers.push_back ({ savedAs });
        const auto requestsBefore = rig.chooserRequests.size();
        const auto written = road.saveAsks ? savedAs : file;
        const auto writtenBefore = written.existsAsFile() ? written.loadFileAsString() : juce::String();
        rig.clickFileMenu (road.saveRow);
        std::vector<juce::String> asked;
        auto& dialog = rig.editor->getConfirmDialog();
        while (uitest::pumpUntil ([&] { return dialog.isVisible(); }, 200) && asked.size() < 4)
        {
            asked.push_back (dialog.getTitle());
            if (dialog.getTitle() == "Save Failed")
            {
                EXPECT_TRUE (dialog.getMessage().contains ("Imported samples are temporary.")) << dialog.getMessage();
            }
            if (asked.size() == 1)
                rig.snapshot (road.name, "4-save-question");
            dialog.confirm();
        }
        EXPECT_EQ (asked, road.saveDialogs);
        EXPECT_EQ (rig.chooserRequests.size() - requestsBefore, road.saveAsks ? 1u : 0u);
        rig.snapshot (road.name, "5-saved");

        if (!road.saveDialogs.empty() && road.saveDialogs.back() == "Save Failed")
        {
            EXPECT_FALSE (written.existsAsFile());
            continue;
        }

        // The file read back holds the change: opened afresh, group 2 plays at its lowered level.
        ASSERT_TRUE (written.existsAsFile());
        EXPECT_NE (written.loadFileAsString(), writtenBefore);
        OrvellaAudioProcessor reader;
        reader.setNonRealtime (true);
        reader.setRateAndBufferSizeDetails (rate, block);
        reader.prepareToPlay (rate, block);
        juce::String error;
        ASSERT_TRUE (reader.loadSfzFile (written, InstrumentPlaybackMode::Tone, &error, nullptr)) << error;
        EXPECT_EQ (groupNamesOf (reader.getInstrumentStructure()),
                   juce::StringArray ({ "Group 1", "Group 2", "Group 3" }));
        EXPECT_NEAR (noteLevelDb (reader, group2Note), after, 0.5);
        EXPECT_NEAR (noteLevelDb (reader, 36), before, 0.5);
        reader.releaseResources();
    }
}

TEST (UserRoadOnTheDesktop, FirstStartOffersTheLibraryInstallsItAndTheBrowserListsIt)
{
    ORVELLA_REQUIRE_DESKTOP();
    // A download folder as a locally built release has it, named by a file URL.
    struct ServedFolder
    {
        ServedFolder()
        {
            downloads.createDirectory();
            downloads.getChildFile (library::releaseManifestName).replaceWithText ("sfz 0.0.1\nlibrary 1.2.0\n");
            const auto wav = root.getChildFile ("glass.wav");
            test::writeLevelWav (wav, 0.5f, 48000, rate);
            test::SfzLibTestWriter package ("factory");
            package.setReleaseVersion ("1.2.0")
                .addFileEntry ("Keys/Samples/glass.wav", wav)
                .addInstrument ("Keys/Glass Piano.sfz", "// Orvella: Tone\n<region> sample=Samples/glass.wav\n");
            package.writeTo (downloads.getChildFile (library::factoryPackageName));
        }
        ~ServedFolder() { root.deleteRecursively(); }
        juce::File root = test::makeUniqueTempFolder ("orvella-road-server");
        juce::File downloads = root.getChildFile ("Downloads/Orvella");
    } served;

    {
        RoadRig rig ("file://" + served.root.getFullPathName() + "/");
        rig.gate->store (true);
        auto& view = rig.view();
        auto& dialog = rig.editor->getConfirmDialog();
        const auto installed = library::LibraryDownloadInstaller::getFactoryPackageFile();
        ASSERT_FALSE (installed.existsAsFile());

        // The start-up sequence asks the server, then offers the missing library.
        ASSERT_TRUE (uitest::pumpUntil ([&] { return dialog.isVisible(); }, 10000));
        EXPECT_EQ (dialog.getTitle(), "Orvella Library");
        EXPECT_TRUE (dialog.getMessage().endsWith ("Version: 1.2.0")) << dialog.getMessage();
        rig.snapshot ("library", "1-offer");

        dialog.confirm(); // "Download"
        ASSERT_TRUE (uitest::pumpUntil (
            [&]
            { return installed.existsAsFile() && !(dialog.isVisible() && dialog.getTitle() == "Downloading Library"); },
            20000))
            << dialog.getTitle() << ": " << dialog.getMessage();
        uitest::pumpFor (100);
        EXPECT_FALSE (dialog.isVisible() && dialog.getTitle() == "Library Download") << dialog.getMessage();
        rig.snapshot ("library", "2-installed");
        EXPECT_EQ (library::readPackageReleaseVersion (installed), "1.2.0");
        if (dialog.isVisible())
            dialog.confirm();

        // The browser lists the package's instrument, and it opens and plays from there.
        view.setLibraryShown (true);
        auto& browser = view.getLibraryBrowser();
        const auto findPiano = [&]() -> std::optional<ui::LibraryBrowserTable::Row>
        {
            browser.ensureRowsLoaded();
            for (const auto& row : browser.getAllRows())
                if (row.name == "Glass Piano")
                    return row;
            return std::nullopt;
        };
        ASSERT_TRUE (uitest::pumpUntil ([&] { return !browser.isScanning() && findPiano().has_value(); }, 10000));
        rig.snapshot ("library", "3-browser");
        const auto piano = *findPiano();
        EXPECT_TRUE (piano.path.startsWith (installed.getFullPathName())) << piano.path;

        ASSERT_TRUE (uitest::doubleClickLibraryRow (browser, juce::File (piano.path)));
        ASSERT_TRUE (rig.pumpUntil (
            [&] { return !rig.editor->isJobRunning() && rig.processor.getSfzPath() == piano.path; }, 10000))
            << rig.processor.getSfzPath() << " | " << dialog.isVisible() << " " << dialog.getTitle() << ": "
            << dialog.getMessage();
        EXPECT_GT (noteLevelDb (rig.processor, 60), -60.0);
    }
}
