#include "EditorTestRig.h"

#include "../../Import/Sf2TestWriter.h"

#include "Document/SfzDocument.h"
#include "Import/ImportServicesFactory.h"
#include "Model/DefaultSettingsFile.h"
#include "Model/GroupSettingsOpcodes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace orvella;
using namespace orvella::ui::testing;
using Editor = orvella::ui::OrvellaAudioProcessorEditor;

namespace
{
/** One preset "Kit" of two one-key zones (keys 36 and 38) of half a second each, in the given bank
    (128 is a drum kit). */
juce::File writeKitSoundFont (const juce::File& file, int bank)
{
    using W = test::Sf2TestWriter;
    W w;
    const auto a = w.addSample ("A", 24000);
    const auto b = w.addSample ("B", 24000, 3000);
    w.instruments.push_back (
        { "Inst", { { W::gen (53, a), W::range (43, 36, 36) }, { W::gen (53, b), W::range (43, 38, 38) } } });
    w.presets.push_back ({ "Kit", 0, bank, { { W::gen (41, 0) } } });
    return w.writeTo (file);
}

/** Holds every job thread at its start until opened, at the latest when it goes (declare it after the rig, so a
    failed test does not leave the processor waiting for a held job). */
struct JobGate
{
    ~JobGate() { open->store (true); }

    Editor::JobThreadStarter starter()
    {
        return [open = open] (std::function<void()> body)
        {
            return std::thread (
                [open, body = std::move (body)]
                {
                    while (!open->load())
                        std::this_thread::sleep_for (std::chrono::milliseconds (1));
                    body();
                });
        };
    }

    std::shared_ptr<std::atomic<bool>> open = std::make_shared<std::atomic<bool>> (false);
};

/** The settings as the opcodes they write, to compare two of them whole. */
juce::String opcodeText (const GroupRuntimeSettings& settings)
{
    sfz::SfzSection section;
    section.type = sfz::SfzSectionType::Group;
    sfz::writeGroupRuntimeSettings (section, settings);
    juce::String text;
    for (const auto& opcode : section.opcodes)
        text << opcode.name << "=" << opcode.value << "\n";
    return text;
}

/** Peak of the output while a key plays for 20 blocks. */
float peakOfKey (EditorTestRig& rig, int key)
{
    float peak = 0.0f;
    for (int i = 0; i < 20; ++i)
    {
        juce::AudioBuffer<float> buffer (2, rig.blockSize);
        buffer.clear();
        juce::MidiBuffer midi;
        if (i == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8)100), 0);
        if (i == 19)
            midi.addEvent (juce::MidiMessage::noteOff (1, key), 0);
        rig.processor.processBlock (buffer, midi);
        peak = juce::jmax (peak, buffer.getMagnitude (0, rig.blockSize));
    }
    return peak;
}
} // namespace

// The processor owns an import: closing the window mid-way neither waits for it nor loses it, and a
// window opened again meanwhile shows it running and then the imported instrument.
TEST (EditorImportJobs, AnImportOutlivesTheWindowThatStartedIt)
{
    struct Case
    {
        const char* what;
        int bank;
        bool reopen;
        InstrumentPlaybackMode mode;
    };
    for (const auto& c : { Case{ "closed", 0, false, InstrumentPlaybackMode::Tone },
                           Case{ "closed and reopened", 128, true, InstrumentPlaybackMode::Drums } })
    {
        SCOPED_TRACE (c.what);
        EditorTestRig rig;
        JobGate gate;
        rig.editor->setJobThreadStarter (gate.starter());
        const auto kit = writeKitSoundFont (rig.folder.root.getChildFile ("Kit.sf2"), c.bank);

        // Dropped on the window, as a user brings it in.
        ASSERT_TRUE (rig.editor->isInterestedInFileDrag ({ kit.getFullPathName() }));
        rig.editor->filesDropped ({ kit.getFullPathName() }, 5, 5);
        ASSERT_TRUE (rig.editor->isJobRunning());
        EXPECT_EQ (rig.editor->getMainView().getProjectNameHeader().getLoadingName(), juce::String ("Kit"));

        const auto closing = juce::Time::getMillisecondCounterHiRes();
        rig.editor.reset();
        const auto closedMs = juce::Time::getMillisecondCounterHiRes() - closing;
        EXPECT_LT (closedMs, 100.0);
        EXPECT_TRUE (rig.processor.isImportJobRunning()); // the job is still held at its gate
        EXPECT_EQ (rig.processor.getCurrentInstrument(), nullptr);

        if (c.reopen)
        {
            rig.editor.reset (static_cast<Editor*> (rig.processor.createEditor()));
            EXPECT_TRUE (rig.editor->isJobRunning());
            EXPECT_TRUE (rig.editor->getMainView().getProjectNameHeader().isLoading());
            EXPECT_EQ (rig.editor->getMainView().getProjectNameHeader().getLoadingName(), juce::String ("Kit"));
        }

        gate.open->store (true);
        ASSERT_TRUE (rig.pumpUntil ([&] { return !rig.processor.isImportJobRunning(); }, 10000));
        const auto instrument = rig.processor.getCurrentInstrument();
        ASSERT_NE (instrument, nullptr);
        EXPECT_EQ (instrument->regions.size(), 2u);
        ASSERT_NE (rig.processor.getCurrentGroupState(), nullptr);
        EXPECT_EQ (rig.processor.getCurrentGroupState()->mode, c.mode);
        EXPECT_GT (peakOfKey (rig, 36), 0.01f);

        if (c.reopen)
        {
            uitest::pumpFor (80);
            auto& view = rig.editor->getMainView();
            EXPECT_FALSE (view.getProjectNameHeader().isLoading());
            EXPECT_EQ (view.getPlaybackMode(), c.mode);
            EXPECT_EQ (view.getInstrumentStructure().notes.size(), 2u);
            EXPECT_FALSE (rig.editor->getConfirmDialog().isVisible()) << rig.editor->getConfirmDialog().getTitle();
        }
    }
}

// A SoundFont kit is imported in the format's own opcodes: every note plays what the file gives it, through
// the editor as without one, whatever drum defaults are stored (they would make its notes one-shots that
// ring on after note-off); the view shows what the engine then plays.
TEST (EditorImportJobs, EveryNoteOfAnImportedSoundFontKitPlaysAsItsFileSays)
{
    for (const auto stored : { false, true })
    {
        SCOPED_TRACE (stored ? "stored drum defaults" : "built-in defaults");
        EditorTestRig rig;
        if (stored)
        {
            ModeDefaults defaults (1);
            defaults.groupSettings.polyphony = 7;
            defaults.drumNoteSends[38] = { 0.5f, 0.0f, 0.25f, 0.0f };
            ASSERT_TRUE (DefaultSettingsFile::save (InstrumentPlaybackMode::Drums, defaults));
        }
        const auto kit = writeKitSoundFont (rig.folder.root.getChildFile ("Kit.sf2"), 128);

        // The same import without any editor.
        OrvellaAudioProcessor reference;
        ASSERT_TRUE (reference.loadSf2Preset (kit, 0, nullptr, nullptr, nullptr, {}));

        rig.editor->filesDropped ({ kit.getFullPathName() }, 5, 5);
        ASSERT_TRUE (rig.pumpUntil ([&] { return !rig.editor->isJobRunning(); }, 10000));
        uitest::pumpFor (80);

        const auto played = rig.processor.getCurrentGroupState();
        ASSERT_NE (played, nullptr);
        for (const auto note : { 36, 38 })
        {
            SCOPED_TRACE (note);
            const auto expected = reference.getCurrentGroupState()->getNoteSettings (note);
            EXPECT_EQ (opcodeText (played->getNoteSettings (note)), opcodeText (expected));
            EXPECT_EQ (played->getNoteSettings (note).trigger, TriggerMode::Attack);
        }

        auto& view = rig.editor->getMainView();
        ASSERT_FALSE (view.getSelectedNotes().empty());
        const auto shown = played->getNoteSettings (view.getSelectedNotes().front());
        const auto panel = view.getGroupSettingsPanel().getState();
        EXPECT_EQ (panel.polyphony, shown.polyphony);
        EXPECT_EQ (panel.sends, shown.sends);
    }
}

// While an import runs, the header fills the name of the instrument being imported and shows what the
// job is doing; both go when it is installed. A window opened before the last one has gone takes the
// import over.
TEST (EditorImportJobs, TheHeaderShowsTheImportsNameAndStage)
{
    ORVELLA_REQUIRE_DESKTOP();
    EditorTestRig rig;
    JobGate gate;
    const auto kit = writeKitSoundFont (rig.folder.root.getChildFile ("Kit.sf2"), 0);
    const auto real = engine::makeSf2ImportPreparer (kit, 0);

    // The real import, held while it loads its samples.
    ASSERT_TRUE (rig.processor.startImportJob (
        "SF2", kit.getFullPathName(), "Kit",
        [open = gate.open, real] (engine::SampleStore& store, const engine::LoadProgressFunction& progress)
        {
            progress ({ 0.5, "Loading samples: 1 / 2" });
            while (!open->load())
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            return real (store, progress);
        }));
    rig.editor.reset (static_cast<Editor*> (rig.processor.createEditor()));
    rig.editor->setInterfaceSizePercent (100);
    uitest::DesktopWindow window (rig.editor->getWidth(), rig.editor->getHeight());
    window.content().addAndMakeVisible (*rig.editor);
    auto& header = rig.editor->getMainView().getProjectNameHeader();

    ASSERT_TRUE (rig.pumpUntil ([&] { return header.getLoadStage() == "Loading samples: 1 / 2"; }));
    EXPECT_TRUE (header.isLoading());
    EXPECT_EQ (header.getLoadingName(), juce::String ("Kit"));
    EXPECT_DOUBLE_EQ (header.getLoadProgress(), 0.5);
    uitest::writeSnapshot (uitest::paintComponent (header, 1.5f), "import-header-stage");

    gate.open->store (true);
    ASSERT_TRUE (rig.pumpUntil ([&] { return !rig.editor->isJobRunning(); }, 10000));
    uitest::pumpFor (80);
    EXPECT_FALSE (header.isLoading());
    EXPECT_TRUE (header.getLoadStage().isEmpty());
    EXPECT_EQ (header.getEditorText(), juce::String ("Kit"));
    window.content().removeChildComponent (rig.editor.get());
}
