#include "Plugin/OrvellaAudioProcessor.h"

#include "../Import/ImportTestInstruments.h"
#include "../Model/RoundRobinFamilyText.h"
#include "../NumericLocale.h"
#include "Document/SfzReader.h"
#include "Document/SfzWriter.h"
#include "FX/EffectParameters.h"
#include "Model/DefaultSettingsFile.h"
#include "Model/FxRackOpcodes.h"
#include "Model/GroupKeys.h"
#include "Model/RoundRobinFamilies.h"
#include "PluginTestFolder.h"
#include "Samples/SampleData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using namespace orvella;

namespace
{
struct ProcessorRig
{
    ProcessorRig (double rate = 48000.0, int block = 256)
        : blockSize (block)
    {
        processor.setNonRealtime (true);
        processor.setRateAndBufferSizeDetails (rate, block);
        processor.prepareToPlay (rate, block);
    }

    /** Renders n samples in blocks, with events at absolute sample times; channel 0 and 1. */
    std::vector<std::array<float, 2>> render (int n, std::vector<std::pair<int, juce::MidiMessage>> events = {})
    {
        std::vector<std::array<float, 2>> out;
        for (int done = 0; done < n; done += blockSize)
        {
            const auto count = std::min (blockSize, n - done);
            juce::AudioBuffer<float> buffer (2, count);
            juce::MidiBuffer midi;
            for (const auto& [time, message] : events)
                if (time >= done && time < done + count)
                    midi.addEvent (message, time - done);
            processor.processBlock (buffer, midi);
            for (int i = 0; i < count; ++i)
                out.push_back ({ buffer.getSample (0, i), buffer.getSample (1, i) });
        }
        return out;
    }

    /** Loads an instrument of one constant-level region at once. */
    void load (float level, const juce::String& name = "Test", int soundingFrames = -1)
    {
        juce::String error, warnings;
        const auto file =
            test::writeLevelInstrument (folder.root.getChildFile ("Instruments"), name, level,
                                        processor.getSampleRate(), (int)processor.getSampleRate() * 4, soundingFrames);
        ASSERT_TRUE (processor.loadSfzFile (file, InstrumentPlaybackMode::Tone, &error, &warnings)) << error;
    }

    juce::File instrumentFile (const juce::String& name) const
    {
        return folder.root.getChildFile ("Instruments").getChildFile (name + ".sfz");
    }

    /** Whole samples in memory, so that an offline render never waits for a streamed page. */
    struct FullLoadFolder : test::PluginTestFolder
    {
        FullLoadFolder()
        {
            UiSettings settings;
            settings.sampleLoading = engine::fullLoad;
            UiSettings::save (settings);
        }
    };

    FullLoadFolder folder; // first: the processor reads the settings file
    OrvellaAudioProcessor processor;
    int blockSize;
};

juce::MidiMessage on (int note)
{
    return juce::MidiMessage::noteOn (1, note, (juce::uint8)127);
}
juce::MidiMessage off (int note)
{
    return juce::MidiMessage::noteOff (1, note);
}
} // namespace

TEST (OrvellaAudioProcessor, HasOneStereoOutputAndNoInput)
{
    test::PluginTestFolder folder;
    OrvellaAudioProcessor processor;
    EXPECT_EQ (processor.getName(), juce::String ("Orvella"));
    EXPECT_EQ (processor.getBusCount (true), 0);
    ASSERT_EQ (processor.getBus (false, 0)->getName(), juce::String ("Output"));
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_FLOAT_EQ (processor.getOutputLevelLeft(), -60.0f);
    EXPECT_FLOAT_EQ (processor.getOutputLevelRight(), -60.0f);
}

TEST (OrvellaAudioProcessor, ConstructorAppliesTheStoredPreferences)
{
    test::PluginTestFolder folder;
    UiSettings settings;
    settings.sampleLoading = engine::slowDisk;
    settings.libraryPreload = engine::LibraryPreloadMode::sampleStarts;
    settings.sampleInterpolation = engine::SampleInterpolationMode::High;
    ASSERT_TRUE (UiSettings::save (settings));

    OrvellaAudioProcessor processor;
    EXPECT_EQ (processor.getSampleLoadingMode(), engine::slowDisk);
    EXPECT_EQ (processor.getSampleLoadingProfile().preloadFrames, 16384);
    EXPECT_EQ (processor.getLibraryPreloadMode(), engine::LibraryPreloadMode::sampleStarts);
    EXPECT_EQ (processor.getSampleInterpolationMode(), engine::SampleInterpolationMode::High);
}

TEST (OrvellaAudioProcessor, NotesPlayThroughTrimAndEveryBlockSizeAndRate)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        for (const int block : { 1, 17, 256, 4096 })
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz, block " << block);
            ProcessorRig rig (rate, block);
            rig.load (0.5f);
            rig.processor.setOutputTrim (-6.0206, 100.0);
            rig.render (block); // the trim ramps in over one block

            const auto length = (int)rate / 5;
            const auto out = rig.render (length, { { 10, on (60) } });
            ASSERT_EQ (out.size(), (size_t)length);
            for (int i = 0; i < 10; ++i)
                ASSERT_EQ (out[(size_t)i][0], 0.0f);
            // Panned fully right: the left channel is silent, the right one at half level.
            const auto& late = out[(size_t)length - 1];
            EXPECT_EQ (late[0], 0.0f);
            EXPECT_GT (late[1], 0.05f);
            EXPECT_GT (rig.processor.getOutputLevelRight(), -40.0f);
            EXPECT_FLOAT_EQ (rig.processor.getOutputLevelLeft(), -60.0f);
        }
}

TEST (OrvellaAudioProcessor, OutputIsClampedAndSilencedByTheLowestTrim)
{
    ProcessorRig rig;
    rig.load (0.9f);
    rig.processor.setOutputTrim (6.0, 0.0);
    // Three notes of 0.9 at +6 dB would pass 2.
    auto out = rig.render (9600, { { 0, on (60) }, { 0, on (62) }, { 0, on (64) } });
    float peak = 0.0f;
    for (const auto& frame : out)
        peak = std::max ({ peak, std::abs (frame[0]), std::abs (frame[1]) });
    EXPECT_FLOAT_EQ (peak, 2.0f);

    rig.processor.setOutputTrim (-200.0, 0.0);
    EXPECT_DOUBLE_EQ (rig.processor.getOutputTrimVolumeDb(), -96.0);
    rig.render (512); // the trim ramps over one block
    out = rig.render (512);
    for (const auto& frame : out)
        ASSERT_EQ (frame[0], 0.0f);
}

TEST (OrvellaAudioProcessor, MidiIsReportedToTheEditorRings)
{
    ProcessorRig rig;
    rig.render (512, { { 3, on (64) },
                       { 5, juce::MidiMessage::controllerEvent (1, 7, 100) },
                       { 7, juce::MidiMessage::controllerEvent (1, 0, 2) },
                       { 300, juce::MidiMessage::programChange (1, 9) },
                       { 400, off (64) } });

    EXPECT_TRUE (rig.processor.takeMidiActivity());
    EXPECT_FALSE (rig.processor.takeMidiActivity());
    const auto notes = rig.processor.takeNoteEvents();
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_TRUE (notes[0].isNoteOn && notes[0].note == 64 && !notes[1].isNoteOn);
    const auto controllers = rig.processor.takeControllerEvents();
    ASSERT_EQ (controllers.size(), 1u);
    EXPECT_EQ (controllers[0].value, 100);
    const auto programs = rig.processor.takeProgramChanges();
    ASSERT_EQ (programs.size(), 1u);
    EXPECT_EQ (programs[0], (ProgramChangeEvent{ 2, 0, 9 }));
}

TEST (OrvellaAudioProcessor, DeferredSwitchWaitsForReleasedKeysAndFades)
{
    ProcessorRig rig;
    rig.load (0.25f, "Old");
    const auto newFile =
        test::writeLevelInstrument (rig.instrumentFile ("New").getParentDirectory(), "New", 0.5f, 48000.0, 48000 * 4);
    const auto revisionBefore = rig.processor.getInstrumentRevision();

    const auto oldLevel = rig.render (2400, { { 0, on (60) } }).back()[0];
    ASSERT_GT (oldLevel, 0.01f);
    juce::String error, warnings;
    ASSERT_TRUE (rig.processor.prepareSfzFileForDeferredActivation (newFile, InstrumentPlaybackMode::Tone, &error,
                                                                    &warnings, {}, {}, {}))
        << error;
    rig.render (2048);
    EXPECT_EQ (rig.processor.getHeldNoteCount(), 1);
    EXPECT_FALSE (rig.processor.takeActivatedInstrument()); // a key is held
    EXPECT_TRUE (rig.processor.getSfzPath().endsWith ("Old.sfz"));

    rig.render (256, { { 0, off (60) } });
    rig.render (48000); // release tail and the fades
    EXPECT_TRUE (rig.processor.getSfzPath().endsWith ("New.sfz"));
    EXPECT_NE (rig.processor.getInstrumentRevision(), revisionBefore);
    EXPECT_TRUE (rig.processor.takeActivatedInstrument());
    EXPECT_FALSE (rig.processor.takeActivatedInstrument());

    const auto out = rig.render (9600, { { 0, on (60) } });
    EXPECT_NEAR (out.back()[0], 2.0f * oldLevel, 0.01f); // the new instrument is twice as loud
}

TEST (OrvellaAudioProcessor, StateRoundTripsTrimAndEffectsAndKeepsAnUnloadedInstrument)
{
    juce::MemoryBlock saved;
    {
        ProcessorRig rig;
        rig.processor.setOutputTrim (-12.0, -40.0);
        auto& slot = rig.processor.getFxRackHost().getRack (fx::RackType::master);
        slot.setSlotEffectType (1, fx::EffectType::delay);
        slot.setSlotAmount (1, 0.6f);

        PluginStateData restored;
        restored.valid = true;
        restored.sfzPath = "/music/Piano.sfz";
        restored.documentText = "<region> sample=a.wav\n";
        restored.playbackMode = InstrumentPlaybackMode::Drums;
        restored.rackStates = rig.processor.getFxRackHost().getRackStates();
        restored.hasFxStates = true;
        const auto block = writePluginState (restored);
        rig.processor.setStateInformation (block.getData(), (int)block.getSize());
        rig.processor.setOutputTrim (-12.0, -40.0);
        rig.processor.getStateInformation (saved);
    }

    const auto state = readPluginState (saved.getData(), saved.getSize());
    ASSERT_TRUE (state.valid);
    EXPECT_EQ (state.sfzPath, juce::String ("/music/Piano.sfz"));
    EXPECT_TRUE (state.documentText.contains ("sample=a.wav")) << state.documentText;
    EXPECT_EQ (state.playbackMode, InstrumentPlaybackMode::Drums);
    EXPECT_FLOAT_EQ (state.outputTrimVolumeDb, -12.0f);
    EXPECT_FLOAT_EQ (state.outputTrimPan, -40.0f);
    EXPECT_EQ (state.rackStates.getSlot (fx::RackType::master, 1).effectType, fx::EffectType::delay);

    ProcessorRig other;
    other.processor.setStateInformation (saved.getData(), (int)saved.getSize());
    EXPECT_TRUE (other.processor.wasStateRestored());
    EXPECT_DOUBLE_EQ (other.processor.getOutputTrimVolumeDb(), -12.0);
    EXPECT_DOUBLE_EQ (other.processor.getOutputTrimPan(), -40.0);
    EXPECT_EQ (other.processor.getFxRackHost().getRackStates().getSlot (fx::RackType::master, 1).effectType,
               fx::EffectType::delay);
}

TEST (OrvellaAudioProcessor, MalformedStatesLeaveAnEmptyInstrument)
{
    ProcessorRig rig;
    rig.load (0.5f);
    juce::MemoryBlock good;
    rig.processor.getStateInformation (good);

    for (size_t size : { (size_t)0, (size_t)3, (size_t)9, good.getSize() / 2, good.getSize() - 2 })
    {
        rig.load (0.5f);
        juce::MemoryBlock prefix (good.getData(), size);
        rig.processor.setStateInformation (prefix.getData(), (int)prefix.getSize());
        EXPECT_EQ (rig.processor.getCurrentInstrument(), nullptr) << size;
        EXPECT_TRUE (rig.processor.getSfzPath().isEmpty());
        rig.render (512, { { 0, on (60) } });
    }
}

TEST (OrvellaAudioProcessor, StandaloneIgnoresHostState)
{
    test::PluginTestFolder folder;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    OrvellaAudioProcessor processor;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    PluginStateData state;
    state.outputTrimVolumeDb = -30.0f;
    const auto block = writePluginState (state);
    processor.setStateInformation (block.getData(), (int)block.getSize());
    EXPECT_FALSE (processor.wasStateRestored());
    EXPECT_DOUBLE_EQ (processor.getOutputTrimVolumeDb(), 0.0);
}

TEST (OrvellaAudioProcessor, NewInstrumentClearsTheInstrumentAndRacks)
{
    ProcessorRig rig;
    rig.load (0.5f);
    rig.processor.getFxRackHost().getRack (fx::RackType::send).setSlotEffectType (0, fx::EffectType::reverb);
    const auto revision = rig.processor.getInstrumentRevision();

    rig.processor.newInstrument();
    EXPECT_EQ (rig.processor.getCurrentInstrument(), nullptr);
    EXPECT_NE (rig.processor.getInstrumentRevision(), revision);
    EXPECT_EQ (rig.processor.getFxRackHost().getRackStates().getSlot (fx::RackType::send, 0).effectType,
               fx::EffectType::none);
    EXPECT_TRUE (rig.processor.getInstrumentStructure().groups.empty());
}

TEST (OrvellaAudioProcessor, GroupAndMasterRacksProcessTheVoices)
{
    // A short burst followed by silence (so the voice, and with it its group, stays active); a
    // delay in the group's rack or in the Master rack echoes it 500 ms later.
    for (const bool inGroupRack : { true, false })
    {
        SCOPED_TRACE (inGroupRack ? "group rack" : "master rack");
        ProcessorRig rig;
        rig.load (0.5f, "Burst", 480);

        fx::FxState racks;
        racks.reset();
        auto& slot = racks.getSlot (fx::RackType::group, 0);
        slot.effectType = fx::EffectType::delay;
        slot.parameters = fx::getDefaultEffectParameters (fx::EffectType::delay);
        slot.amount = 1.0f;
        auto& host = rig.processor.getFxRackHost();
        const auto groups = rig.processor.getGroupNames();
        ASSERT_EQ (groups.size(), 1);
        if (inGroupRack)
            host.setGroupFxStates ({ { groups[0], racks } });
        else
            host.getRack (fx::RackType::master).applyRackState (racks.getRack (fx::RackType::group));
        host.requestPreparationForAllSlots();

        const auto out = rig.render (48000, { { 0, on (60) } });
        float late = 0.0f;
        for (int i = 23000; i < 26000; ++i) // about 500 ms in
            late = std::max (late, std::abs (out[(size_t)i][0]));
        float quiet = 0.0f;
        for (int i = 6000; i < 20000; ++i)
            quiet = std::max (quiet, std::abs (out[(size_t)i][0]));
        EXPECT_GT (late, 0.05f);
        EXPECT_LT (quiet, 0.01f);
    }
}

TEST (OrvellaAudioProcessor, StateRestoresTheInstrumentFromItsText)
{
    juce::MemoryBlock saved;
    juce::String path;
    {
        ProcessorRig rig;
        rig.load (0.5f, "Stored");
        path = rig.processor.getSfzPath();
        rig.processor.getStateInformation (saved);
        const auto state = readPluginState (saved.getData(), saved.getSize());
        ASSERT_TRUE (state.valid);
        EXPECT_EQ (state.sfzPath, path);
        EXPECT_TRUE (state.documentText.contains ("Stored.wav")) << state.documentText;
        EXPECT_EQ (rig.processor.getStateDocumentText(), state.documentText);

        ProcessorRig other;
        other.processor.setStateInformation (saved.getData(), (int)saved.getSize());
        EXPECT_EQ (other.processor.getSfzPath(), path);
        EXPECT_EQ (other.processor.getGroupNames(), rig.processor.getGroupNames());
        const auto expected = rig.render (4800, { { 0, on (60) } }).back()[0];
        const auto out = other.render (4800, { { 0, on (60) } });
        EXPECT_GT (expected, 0.01f);
        EXPECT_NEAR (out.back()[0], expected, 1e-4f);
    }
}

TEST (OrvellaAudioProcessor, SaveExportAndExportCopyWriteTheInstrumentWithItsRacks)
{
    ProcessorRig rig;
    rig.load (0.5f, "Source");
    auto& master = rig.processor.getFxRackHost().getRack (fx::RackType::master);
    master.setSlotEffectType (0, fx::EffectType::phaser);

    const auto out = rig.folder.root.getChildFile ("Out");
    for (auto sub : { "Exported", "Copy" })
        out.getChildFile (sub).createDirectory();
    juce::String reason;
    ASSERT_TRUE (rig.processor.saveSfz (out.getChildFile ("Saved.sfz"), reason)) << reason;
    EXPECT_TRUE (reason.isEmpty());
    const auto saved = out.getChildFile ("Saved.sfz").loadFileAsString();
    EXPECT_TRUE (saved.contains ("Source.wav")) << saved;
    EXPECT_TRUE (saved.containsIgnoreCase ("phaser")) << saved;

    ASSERT_TRUE (rig.processor.exportSfz (out.getChildFile ("Exported/Exported.sfz"), reason)) << reason;
    EXPECT_TRUE (out.getChildFile ("Exported/Exported.sfz").existsAsFile());

    const auto task = rig.processor.makeExportCopyTask (out.getChildFile ("Copy/Copy.sfz"));
    master.setSlotEffectType (0, fx::EffectType::chorus); // the copy keeps the racks it was made with
    const auto result = task();
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    const auto copy = out.getChildFile ("Copy/Copy.sfz").loadFileAsString();
    EXPECT_TRUE (copy.containsIgnoreCase ("phaser")) << copy;

    // A destination that cannot be written is reported, and the instrument stays as it was.
    const auto blocker = rig.folder.writeText ("Blocked", "a file where a folder should be");
    const auto pathBefore = rig.processor.getSfzPath();
    EXPECT_FALSE (rig.processor.saveSfz (blocker.getChildFile ("x.sfz"), reason));
    EXPECT_TRUE (reason.isNotEmpty());
    EXPECT_EQ (rig.processor.getSfzPath(), pathBefore);
    EXPECT_FALSE (rig.processor.makeExportCopyTask (blocker.getChildFile ("y.sfz"))().wasOk());
}

TEST (OrvellaAudioProcessor, RoundRobinFamiliesSurviveSaveExportAndTheState)
{
    ProcessorRig rig;
    const auto folder = rig.folder.root.getChildFile ("Family");
    test::writeLevelWav (folder.getChildFile ("a.wav"), 0.5f, 4800, 48000.0);
    test::writeLevelWav (folder.getChildFile ("b.wav"), 0.3f, 4800, 48000.0);
    const auto source = folder.getChildFile ("Family.sfz");
    source.replaceWithText ("<group> group_label=A\n<region> sample=a.wav key=40\n"
                            "<group> group_label=B\n<region> sample=b.wav key=40\n");

    const auto familiesOf = [] (const InstrumentStructure& structure)
    { return test::roundRobinFamilyText (structure); };
    const auto reopened = [&] (const juce::File& file)
    {
        engine::SamplerEngine engine;
        juce::String error;
        EXPECT_TRUE (engine.loadSfzFile (file, InstrumentPlaybackMode::Tone, &error, nullptr, {}, {})) << error;
        return familiesOf (engine.getInstrumentStructure());
    };

    juce::String error;
    ASSERT_TRUE (rig.processor.loadSfzFile (source, InstrumentPlaybackMode::Tone, &error, nullptr)) << error;
    auto structure = rig.processor.getInstrumentStructure();
    ASSERT_EQ (structure.groups.size(), 2u);
    ASSERT_TRUE (setRoundRobinMode (structure, { structure.groups[0].groupId, structure.groups[1].groupId }, 1));
    ASSERT_TRUE (rig.processor.getEngine().setRoundRobinStructure (structure, &error)) << error;
    const auto expected = familiesOf (rig.processor.getInstrumentStructure());
    ASSERT_TRUE (expected.contains ("family rr1:2/2")) << expected;

    // The export copy first: saving makes the written file the instrument.
    const auto copy = folder.getChildFile ("Copy/Copy.sfz");
    const auto result = rig.processor.makeExportCopyTask (copy)();
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    EXPECT_EQ (reopened (copy), expected) << "export copy";

    juce::MemoryBlock state;
    rig.processor.getStateInformation (state);
    {
        ProcessorRig other;
        other.processor.setStateInformation (state.getData(), (int)state.getSize());
        EXPECT_EQ (familiesOf (other.processor.getInstrumentStructure()), expected) << "plug-in state";
    }

    const auto exported = folder.getChildFile ("Exported/Exported.sfz");
    ASSERT_TRUE (rig.processor.exportSfz (exported, error)) << error;
    EXPECT_EQ (reopened (exported), expected) << "export";
    EXPECT_EQ (familiesOf (rig.processor.getInstrumentStructure()), expected);

    ASSERT_TRUE (rig.processor.saveSfz (source, error)) << error;
    EXPECT_EQ (reopened (source), expected) << "save";
    EXPECT_EQ (familiesOf (rig.processor.getInstrumentStructure()), expected);
}

namespace
{
/** The text of a fixture of the stored forms, or, with ORVELLA_WRITE_STORED_FORMS set, the given text
    written as that fixture. */
juce::String storedForm (const juce::String& name, const juce::String& text)
{
    const auto file = juce::File (ORVELLA_TEST_FIXTURES).getChildFile ("stored-forms").getChildFile (name);
    if (juce::SystemStats::getEnvironmentVariable ("ORVELLA_WRITE_STORED_FORMS", {}).isNotEmpty())
        file.replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8());
    return file.loadFileAsString();
}

/** The XML text inside JUCE's binary XML form, or "" when the block is not of that form. */
juce::String binaryXmlText (const juce::MemoryBlock& block)
{
    if (block.getSize() < 9 || (juce::uint32)juce::ByteOrder::littleEndianInt (block.getData()) != 0x21324356)
        return {};
    const auto size = (size_t)juce::ByteOrder::littleEndianInt (static_cast<const char*> (block.getData()) + 4);
    if (size + 9 != block.getSize() || static_cast<const char*> (block.getData())[block.getSize() - 1] != 0)
        return {};
    return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int)size);
}
} // namespace

// The same bytes in a host whose LC_NUMERIC writes a comma: numbers are written and read as in the C locale,
// and what was saved there reads back as it was.
TEST (OrvellaAudioProcessor, SavedDocumentDefaultsAndStateOfAFixedInstrumentKeepTheirBytes)
{
    for (const auto commaLocale : { false, true })
    {
        SCOPED_TRACE (commaLocale ? "comma-decimal locale" : "C locale");
        std::optional<test::CommaDecimalLocale> comma;
        if (commaLocale)
        {
            comma.emplace();
            ASSERT_TRUE (comma->active()) << "no comma-decimal locale: install locales-all (scripts/setup)";
        }

        ProcessorRig rig;
        const auto folder = rig.folder.root.getChildFile ("Fixed");
        for (auto name : { "lead", "pad" })
            test::writeLevelWav (folder.getChildFile (juce::String ("Samples/") + name + ".wav"), 0.25f, 4800,
                                 48000.0);
        const auto source = folder.getChildFile ("Fixed.sfz");
        source.replaceWithText (
            "// Orvella: Tone\n"
            "<control> default_path=Samples/\n"
            "<global> bend_up=400 bend_down=-300\n"
            "<group> group_label=Lead trigger=release note_selfmask=on off_mode=fast polyphony=4\n"
            " fil_type=hpf_4p cutoff=800 resonance=6 fil2_type=bpf_2p cutoff2=3000\n"
            " lfo01_wave=12 lfo01_freq=1 lfo01_volume=3 lfo02_wave=3 lfo02_freq=2.5 lfo02_cutoff=1200\n"
            " amp_veltrack=50 cutoff_oncc1=2400 pitch_oncc13=200 xf_cccurve=gain\n"
            " xfin_locc1=0 xfin_hicc1=40 xfout_locc1=90 xfout_hicc1=127\n"
            " kelvane_portamento_time=120 kelvane_portamento_type=rpi kelvane_portamento_mode=scaled\n"
            " kelvane_portamento_velocity=note\n"
            "<region> sample=lead.wav lokey=40 hikey=60 pitch_keycenter=50\n"
            "<group> group_label=Pad trigger=legato note_selfmask=on off_mode=normal fil_type=lpf_4p cutoff=2000\n"
            " lfo04_wave=0 lfo04_freq=4 lfo04_pitch=30 lfo05_wave=2 lfo05_freq=0.5 lfo05_pan=20 xf_cccurve=power\n"
            " kelvane_portamento_time=60 kelvane_portamento_velocity=first\n"
            "<region> sample=pad.wav lokey=61 hikey=80 trigger=first\n");

        juce::String error;
        ASSERT_TRUE (rig.processor.loadSfzFile (source, InstrumentPlaybackMode::Tone, &error, nullptr)) << error;
        const auto root = rig.folder.root.getFullPathName();
        EXPECT_FLOAT_EQ (rig.processor.getGroupRuntimeSettings ("Pad").lfos[4].frequency, 0.5f);

        juce::MemoryBlock state;
        rig.processor.getStateInformation (state);
        const auto stateText = binaryXmlText (state).replace (root, "$ROOT");
        ASSERT_TRUE (stateText.isNotEmpty());
        EXPECT_EQ (stateText, storedForm ("PluginState.xml", stateText));

        ModeDefaults tone (0), drums (1);
        tone.globalSettings = rig.processor.getGlobalRuntimeSettings();
        tone.groupSettings = rig.processor.getGroupRuntimeSettings ("Lead");
        drums.groupSettings = rig.processor.getGroupRuntimeSettings ("Pad");
        ASSERT_TRUE (DefaultSettingsFile::save (InstrumentPlaybackMode::Tone, tone));
        ASSERT_TRUE (DefaultSettingsFile::save (InstrumentPlaybackMode::Drums, drums));
        const auto defaults = DefaultSettingsFile::getFile().loadFileAsString();
        EXPECT_EQ (defaults, storedForm ("defaults.xml", defaults));
        EXPECT_FLOAT_EQ (DefaultSettingsFile::load (InstrumentPlaybackMode::Drums).groupSettings.lfos[4].frequency,
                          0.5f);

        ASSERT_TRUE (rig.processor.saveSfz (folder.getChildFile ("Saved.sfz"), error)) << error;
        const auto saved = folder.getChildFile ("Saved.sfz").loadFileAsString();
        EXPECT_EQ (saved, storedForm ("Saved.sfz", saved));

        // Read back from the saved file and from the state, in the same locale.
        ProcessorRig again;
        ASSERT_TRUE (again.processor.loadSfzFile (folder.getChildFile ("Saved.sfz"), InstrumentPlaybackMode::Tone,
                                                  &error, nullptr))
            << error;
        EXPECT_FLOAT_EQ (again.processor.getGroupRuntimeSettings ("Lead").lfos[1].frequency, 2.5f);
        again.processor.setStateInformation (state.getData(), (int)state.getSize());
        EXPECT_FLOAT_EQ (again.processor.getGroupRuntimeSettings ("Pad").lfos[4].frequency, 0.5f);
        EXPECT_EQ (again.processor.getFxRackHost().getRackStates().getSlot (fx::RackType::send, 0).parameters,
                   rig.processor.getFxRackHost().getRackStates().getSlot (fx::RackType::send, 0).parameters);
    }
}

TEST (OrvellaAudioProcessor, PasteGroupAddsTheCopiedGroup)
{
    ProcessorRig rig;
    rig.load (0.5f, "Target");
    const auto before = rig.processor.getGroupNames().size();

    const auto donorFile =
        test::writeLevelInstrument (rig.folder.root.getChildFile ("Donor"), "Donor", 0.3f, 48000.0, 4800);
    donorFile.replaceWithText ("<group> group_label=Pad\n<region> sample=Donor.wav key=70\n");
    const auto donor = sfz::readSfzFile (donorFile.getFullPathName());
    const auto snapshot = sfz::makeGroupClipboardSnapshot (donor.document, "Pad");
    ASSERT_TRUE (snapshot.has_value());

    juce::String error;
    EXPECT_FALSE (rig.processor.pasteGroupFromClipboard (*snapshot, "  ", {}, false, &error));
    EXPECT_EQ (error, OrvellaAudioProcessor::pasteGroupFailed);

    ASSERT_TRUE (rig.processor.pasteGroupFromClipboard (*snapshot, "Pad copy", {}, false, &error)) << error;
    EXPECT_EQ (rig.processor.getGroupNames().size(), before + 1) << rig.processor.getGroupNames().joinIntoString (",");
    EXPECT_TRUE (rig.processor.getStateDocumentText().contains ("Pad copy"));
}

TEST (OrvellaAudioProcessor, PasteAsRoundRobinCopyJoinsTheFamilyAndLaterGroupsKeepTheirSettings)
{
    ProcessorRig rig;
    const auto folder = rig.folder.root.getChildFile ("Paste");
    for (auto name : { "a", "b", "c" })
        test::writeLevelWav (folder.getChildFile (juce::String (name) + ".wav"), 0.25f, 4800, 48000.0);
    const auto file = folder.getChildFile ("Paste.sfz");
    file.replaceWithText ("<group> group_label=A\n<region> sample=a.wav key=40\n<group> group_label=B\n"
                          "<region> sample=b.wav key=41\n<group> group_label=C\n<region> sample=c.wav key=42\n");
    juce::String error;
    ASSERT_TRUE (rig.processor.loadSfzFile (file, InstrumentPlaybackMode::Tone, &error, nullptr)) << error;

    auto& engine = rig.processor.getEngine();
    auto quieter = rig.processor.getGroupRuntimeSettings (makeGroupKey (3));
    quieter.volumeDb = -7.0;
    rig.processor.setGroupRuntimeSettings (makeGroupKey (3), quieter);
    ASSERT_TRUE (engine.duplicateGroupRegions ("A", "A copy", &error)) << error; // gives A a family
    const auto snapshot = engine.copyGroupToClipboard ("A", {});
    ASSERT_TRUE (snapshot.has_value());

    ASSERT_TRUE (rig.processor.pasteGroupFromClipboard (*snapshot, "A2", "A", true, &error)) << error;
    const auto& sections = engine.getDocument().sections;
    ASSERT_GE (sections.size(), 4u);
    EXPECT_EQ (sections[2].getOpcode ("group_label"), "A2");
    EXPECT_EQ (sections[2].getOpcode ("kelvane_rr_family"), sections[0].getOpcode ("kelvane_rr_family"));
    EXPECT_EQ (rig.processor.getCurrentGroupState()->getGroupSettings (makeGroupKey (4)).volumeDb,
               -7.0); // C moved from 3 to 4
}

TEST (OrvellaAudioProcessor, HostileStatesRestoreWithoutCrashing)
{
    ProcessorRig rig;
    const auto folder = rig.folder.root.getFullPathName();
    const juce::String texts[] = { {},
                                   "<region>",
                                   "<region> sample=missing.wav key=60",
                                   "<group> group_label=\"unterminated\n<region> sample=../../../../etc/passwd",
                                   juce::String::repeatedString ("<region> sample=x.wav lokey=999999 hikey=-5\n", 2000),
                                   "<control> default_path=/nonexistent/\n<region> sample=\\\\server\\share\\a.wav" };
    const juce::String paths[] = { {}, "relative.sfz", folder, folder + "/nothing.sfz", "veldra-factory://../x.sfz" };

    for (const auto& text : texts)
        for (const auto& path : paths)
        {
            PluginStateData state;
            state.sfzPath = path;
            state.documentText = text;
            const auto block = writePluginState (state);
            rig.processor.setStateInformation (block.getData(), (int)block.getSize());
            rig.render (256, { { 0, on (60) } });
            rig.render (256, { { 0, off (60) } });

            juce::MemoryBlock again;
            rig.processor.getStateInformation (again);
            EXPECT_TRUE (readPluginState (again.getData(), again.getSize()).valid);
        }
}

TEST (OrvellaAudioProcessor, ActivatedInstrumentsBringTheirRacksAndGroupRacks)
{
    ProcessorRig rig;
    rig.load (0.2f, "Plain");

    // An instrument whose document carries a Master delay and a chorus in its group's rack.
    const auto file = test::writeRackedInstrument (rig.instrumentFile ("Plain").getParentDirectory(), 48000.0);

    juce::String error, warnings;
    ASSERT_TRUE (rig.processor.prepareSfzFileForDeferredActivation (file, InstrumentPlaybackMode::Tone, &error,
                                                                    &warnings, {}, {}, {}))
        << error;
    EXPECT_FALSE (rig.processor.takeActivatedInstrument());
    rig.render (4800);
    ASSERT_TRUE (rig.processor.takeActivatedInstrument());

    const auto& host = rig.processor.getFxRackHost();
    EXPECT_EQ (host.getRackStates().getSlot (fx::RackType::master, 0).effectType, fx::EffectType::delay);
    const auto groups = host.getGroupFxStates();
    ASSERT_EQ (groups.size(), 1u);
    EXPECT_EQ (groups.begin()->second.getSlot (fx::RackType::group, 1).effectType, fx::EffectType::chorus);
}

TEST (OrvellaAudioProcessor, InitialRacksFillEmptySendSlotsFromTheUserDefaults)
{
    ProcessorRig rig;
    auto defaults = DefaultSettingsFile::load (InstrumentPlaybackMode::Tone);
    defaults.fxState.reset();
    defaults.fxState.setDefaultReverb (0.5f, 0.5f, 0.1f);
    ASSERT_TRUE (DefaultSettingsFile::save (InstrumentPlaybackMode::Tone, defaults));

    // The defaults are Orvella's: its own files take them, a file written elsewhere keeps its empty racks.
    rig.load (0.2f, "Foreign");
    EXPECT_EQ (rig.processor.getInitialFxState().getSlot (fx::RackType::send, 0).effectType, fx::EffectType::none);
    EXPECT_EQ (rig.processor.getFxRackHost().getRackStates().getSlot (fx::RackType::send, 0).effectType,
               fx::EffectType::none);

    // An emptied engine holds no file written elsewhere any more.
    rig.processor.newInstrument();
    EXPECT_EQ (rig.processor.getInitialFxState().getSlot (fx::RackType::send, 0).effectType, fx::EffectType::reverb);

    rig.load (0.2f, "NoRacks");
    const auto file = rig.instrumentFile ("NoRacks");
    file.replaceWithText ("// Orvella: Tone\n" + file.loadFileAsString());
    juce::String error;
    ASSERT_TRUE (rig.processor.loadSfzFile (file, InstrumentPlaybackMode::Tone, &error, nullptr)) << error;
    const auto initial = rig.processor.getInitialFxState();
    EXPECT_EQ (initial.getSlot (fx::RackType::send, 0).effectType, fx::EffectType::reverb);
    EXPECT_EQ (rig.processor.getFxRackHost().getRackStates().getSlot (fx::RackType::send, 0).effectType,
               fx::EffectType::reverb);
}

namespace
{
/** One bypassed effect in the rack's first slot: where a state sits is measured, not how it sounds. */
fx::FxState rackWith (fx::RackType rack, fx::EffectType type)
{
    fx::FxState state;
    state.reset();
    state.getSlot (rack, 0).effectType = type;
    state.getSlot (rack, 0).parameters = fx::getDefaultEffectParameters (type);
    state.getSlot (rack, 0).enabled = false;
    return state;
}
} // namespace

TEST (OrvellaAudioProcessor, ConversionSwapsTheInstrumentAndResetsEveryRack)
{
    {
        test::PluginTestFolder folder;
        OrvellaAudioProcessor empty;
        juce::String error;
        EXPECT_FALSE (empty.convertPlaybackMode (InstrumentPlaybackMode::Drums, &error));
        EXPECT_EQ (error, juce::String ("Load an instrument before converting it."));
    }

    ProcessorRig rig;
    rig.load (0.25f);
    auto& host = rig.processor.getFxRackHost();
    host.applyRackStates (rackWith (fx::RackType::master, fx::EffectType::delay));
    host.setGroupFxStates (
        { { rig.processor.getGroupNames()[0], rackWith (fx::RackType::group, fx::EffectType::chorus) } });
    host.requestPreparationForAllSlots();
    const auto before = rig.render (4800, { { 0, on (60) } });
    ASSERT_GT (std::abs (before.back()[0]), 0.01f);
    const auto revision = rig.processor.getInstrumentRevision();

    juce::String error;
    ASSERT_TRUE (rig.processor.convertPlaybackMode (InstrumentPlaybackMode::Drums, &error)) << error;
    EXPECT_EQ (rig.processor.getPlaybackMode(), InstrumentPlaybackMode::Drums);
    EXPECT_NE (rig.processor.getInstrumentRevision(), revision);
    EXPECT_FALSE (rig.processor.takeActivatedInstrument()); // swapped at once, not through the parked load
    EXPECT_EQ (host.getRackStates().getSlot (fx::RackType::master, 0).effectType, fx::EffectType::none);
    EXPECT_TRUE (host.getGroupFxStates().empty());

    // The held voice went with the old instrument; a new note plays the converted one (at the
    // Drums defaults' level).
    const auto after = rig.render (4800);
    EXPECT_EQ (after.back()[0], 0.0f);
    const auto again = rig.render (4800, { { 0, on (60) } });
    EXPECT_GT (std::abs (again.back()[0]), 0.01f);
}

TEST (OrvellaAudioProcessor, ToneGroupOrderMovesTheGroupRacksWithTheirGroups)
{
    ProcessorRig rig;
    const auto folder = rig.instrumentFile ("Two").getParentDirectory();
    test::writeLevelWav (folder.getChildFile ("Low.wav"), 0.2f, 48000, 48000.0);
    test::writeLevelWav (folder.getChildFile ("High.wav"), 0.4f, 48000, 48000.0);
    const auto file = folder.getChildFile ("Two.sfz");
    ASSERT_TRUE (file.replaceWithText ("<group>\n<region> sample=Low.wav lokey=0 hikey=63 pitch_keytrack=0\n"
                                       "<group>\n<region> sample=High.wav lokey=64 hikey=127 pitch_keytrack=0\n"));
    juce::String error, warnings;
    ASSERT_TRUE (rig.processor.loadSfzFile (file, InstrumentPlaybackMode::Tone, &error, &warnings)) << error;

    const auto bypassed = [] (fx::EffectType type) { return rackWith (fx::RackType::group, type); };
    auto& host = rig.processor.getFxRackHost();
    host.setGroupFxStates ({ { "__orvella_group_1", bypassed (fx::EffectType::chorus) },
                             { "__orvella_group_2", bypassed (fx::EffectType::delay) },
                             { "Lead", bypassed (fx::EffectType::reverb) } });
    host.requestPreparationForAllSlots();
    const auto low = rig.render (4800, { { 0, on (40) } }).back()[0];
    rig.render (48000, { { 0, off (40) } });
    ASSERT_GT (low, 0.01f);

    struct Case
    {
        std::vector<int> order;
        bool accepted;
        fx::EffectType first, second;
    };
    const Case cases[] = {
        { { 1, 1 }, false, fx::EffectType::chorus, fx::EffectType::delay }, // a repeat is refused
        { {}, true, fx::EffectType::chorus, fx::EffectType::delay },        // nothing to move
        { { 2, 1 }, true, fx::EffectType::delay, fx::EffectType::chorus },
        { { 2, 1 }, true, fx::EffectType::chorus, fx::EffectType::delay }, // and back
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.order.size());
        EXPECT_EQ (rig.processor.setToneGroupOrder (c.order, &error), c.accepted) << error;
        const auto groups = host.getGroupFxStates();
        ASSERT_EQ (groups.size(), 3u);
        EXPECT_EQ (groups.at ("__orvella_group_1").getSlot (fx::RackType::group, 0).effectType, c.first);
        EXPECT_EQ (groups.at ("__orvella_group_2").getSlot (fx::RackType::group, 0).effectType, c.second);
        EXPECT_EQ (groups.at ("Lead").getSlot (fx::RackType::group, 0).effectType, fx::EffectType::reverb);
    }

    // The regions kept their keys and samples through the reorders.
    EXPECT_NEAR (rig.render (4800, { { 0, on (40) } }).back()[0], low, 1e-4f);
    rig.render (48000, { { 0, off (40) } });
    EXPECT_NEAR (rig.render (4800, { { 0, on (80) } }).back()[0], 2.0f * low, 1e-3f);
}

TEST (OrvellaAudioProcessor, EveryBlockSizeAndRatePlaysTheSameNotesAtTheSameTimes)
{
    struct Note
    {
        double on, off;
        int key;
    };
    // Gaps long enough for each release tail to end before the next onset.
    const Note phrase[] = { { 0.05, 0.2, 69 }, { 0.45, 0.6, 76 }, { 0.85, 0.95, 57 } };

    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        std::vector<float> reference;
        for (const int block : { 4096, 1, 7, 64, 480 })
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz, block " << block);
            ProcessorRig rig (rate, block);
            const auto folder = rig.instrumentFile ("Sine").getParentDirectory();
            test::writeSineWav (folder.getChildFile ("Sine.wav"), 0.5f, 440.0, 48000 * 2, 48000.0);
            const auto file = folder.getChildFile ("Sine.sfz");
            ASSERT_TRUE (file.replaceWithText (
                "<group> ampeg_release=0.005\n<region> sample=Sine.wav lokey=0 hikey=127 pitch_keycenter=69\n"));
            juce::String error, warnings;
            ASSERT_TRUE (rig.processor.loadSfzFile (file, InstrumentPlaybackMode::Tone, &error, &warnings)) << error;

            std::vector<std::pair<int, juce::MidiMessage>> events;
            for (const auto& note : phrase)
            {
                events.push_back ({ (int)std::lround (note.on * rate), on (note.key) });
                events.push_back ({ (int)std::lround (note.off * rate), off (note.key) });
            }
            const auto out = rig.render ((int)(1.0 * rate), events);
            std::vector<float> left;
            for (const auto& frame : out)
                left.push_back (frame[0]);

            for (const auto& note : phrase)
            {
                const auto start = (int)std::lround (note.on * rate);
                const auto end = (int)std::lround (note.off * rate);
                EXPECT_NEAR (test::firstSoundAfter (left, start - (int)(0.05 * rate)), start, 2) << note.key;
                const auto expected = 440.0 * std::pow (2.0, (note.key - 69) / 12.0);
                EXPECT_NEAR (test::zeroCrossingFrequency (left, start + (int)(0.01 * rate), end, rate), expected,
                             expected * 0.003)
                    << note.key;
            }

            if (reference.empty())
            {
                reference = left;
                continue;
            }
            ASSERT_EQ (left.size(), reference.size());
            float worst = 0.0f;
            for (size_t i = 0; i < left.size(); ++i)
                worst = std::max (worst, std::abs (left[i] - reference[i]));
            // Envelopes and modulation step per block, so the blocks differ below -60 dB.
            EXPECT_LE (worst, 1.0e-3f);
        }
    }
}

TEST (OrvellaAudioProcessor, SwitchDuringHeldNotesWaitsThenFadesWithoutAStep)
{
    // A constant-level instrument: any jump between neighbouring samples is a step in the output.
    struct Case
    {
        const char* name;
        bool pedal;
    };
    for (const auto& c : { Case{ "held key", false }, Case{ "held key and pedal", true } })
    {
        SCOPED_TRACE (c.name);
        ProcessorRig rig;
        const auto folder = rig.instrumentFile ("Old").getParentDirectory();
        test::writeLevelWav (folder.getChildFile ("Old.wav"), 0.25f, 48000 * 4, 48000.0);
        test::writeLevelWav (folder.getChildFile ("New.wav"), 0.5f, 48000 * 4, 48000.0);
        const auto oldFile = folder.getChildFile ("Old.sfz");
        const auto newFile = folder.getChildFile ("New.sfz");
        oldFile.replaceWithText ("<group> ampeg_release=0.2\n<region> sample=Old.wav pitch_keytrack=0\n");
        newFile.replaceWithText ("<group> ampeg_release=0.2\n<region> sample=New.wav pitch_keytrack=0\n");
        juce::String error, warnings;
        ASSERT_TRUE (rig.processor.loadSfzFile (oldFile, InstrumentPlaybackMode::Tone, &error, &warnings)) << error;

        std::vector<std::pair<int, juce::MidiMessage>> held = { { 0, on (60) } };
        if (c.pedal)
            held.push_back ({ 0, juce::MidiMessage::controllerEvent (1, 64, 127) });
        rig.render (4800, held);
        ASSERT_TRUE (rig.processor.prepareSfzFileForDeferredActivation (newFile, InstrumentPlaybackMode::Tone, &error,
                                                                        &warnings, {}, {}, {}))
            << error;

        // The key goes up first; with the pedal down the note still holds the old instrument.
        std::vector<float> left;
        const auto lastHeld = c.pedal ? 9600 : 4800;
        std::vector<std::pair<int, juce::MidiMessage>> keyUp;
        if (c.pedal)
            keyUp.push_back ({ 4800, off (60) });
        for (const auto& frame : rig.render (lastHeld, keyUp))
            left.push_back (frame[0]);
        EXPECT_TRUE (rig.processor.getSfzPath().endsWith ("Old.sfz"));
        EXPECT_FALSE (rig.processor.takeActivatedInstrument());
        EXPECT_GT (std::abs (left.back()), 0.05f);

        std::vector<std::pair<int, juce::MidiMessage>> release;
        if (c.pedal)
            release.push_back ({ 0, juce::MidiMessage::controllerEvent (1, 64, 0) });
        else
            release.push_back ({ 0, off (60) });
        for (const auto& frame : rig.render (48000, release))
            left.push_back (frame[0]);
        EXPECT_TRUE (rig.processor.getSfzPath().endsWith ("New.sfz"));

        float largestStep = 0.0f;
        for (size_t i = 1; i < left.size(); ++i)
            largestStep = std::max (largestStep, std::abs (left[i] - left[i - 1]));
        EXPECT_LT (largestStep, 0.002f);
        EXPECT_GT (std::abs (left[0]), 0.05f);

        const auto after = rig.render (9600, { { 0, on (60) } });
        EXPECT_NEAR (after.back()[0], 2.0f * left[0], 0.01f);
    }
}
