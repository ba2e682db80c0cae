#include "Plugin/OrvellaAudioProcessor.h"

#include "../Plugin/PluginTestFolder.h"
#include "Document/SfzReader.h"
#include "Document/SfzWriter.h"
#include "FX/EffectParameters.h"
#include "Import/Sf2Reader.h"
#include "ImportTestFolder.h"
#include "ImportTestInstruments.h"
#include "Model/FxRackOpcodes.h"
#include "Sf2TestWriter.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace orvella;

namespace
{
const juce::File timGM6mb ("/usr/share/sounds/sf2/TimGM6mb.sf2");

/** A processor rendering offline, with its settings in a temporary folder. */
struct ImportRig
{
    static constexpr double rate = 48000.0;
    static constexpr int blockSize = 256;

    ImportRig()
    {
        processor.setNonRealtime (true);
        processor.setRateAndBufferSizeDetails (rate, blockSize);
        processor.prepareToPlay (rate, blockSize);
    }

    /** Plays one note for `frames` samples and returns the peak of channel 0 and 1, or NaN when a
        sample was not finite. */
    float playNote (int note, int velocity, int frames)
    {
        float peak = 0.0f;
        for (int done = 0; done < frames; done += blockSize)
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            if (done == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8)velocity), 0);
            processor.processBlock (buffer, midi);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                {
                    const auto v = buffer.getSample (c, i);
                    if (!std::isfinite (v))
                        return std::numeric_limits<float>::quiet_NaN();
                    peak = std::max (peak, std::abs (v));
                }
        }

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
        processor.processBlock (buffer, midi);
        return peak;
    }

    test::PluginTestFolder settings; // first: the processor reads the settings file
    OrvellaAudioProcessor processor;
};

/** A key the instrument's first sustained region plays, in the middle of its range. */
int keyOf (const engine::PlaybackInstrument& instrument)
{
    for (const auto& region : instrument.regions)
        if (region.trigger == TriggerMode::Attack)
            return (region.keyLow + region.keyHigh) / 2;
    return 60;
}
} // namespace

TEST (Sf2ProcessorImport, EveryTimGM6mbPresetImportsAndSounds)
{
    if (!timGM6mb.existsAsFile())
        GTEST_SKIP() << "timgm6mb-soundfont is not installed";

    const auto list = engine::listSf2Presets (timGM6mb);
    ASSERT_TRUE (list.error.isEmpty()) << list.error;
    ASSERT_GE (list.presets.size(), 128u);

    ImportRig rig;
    int drumKits = 0;

    for (const auto& preset : list.presets)
    {
        const auto context = juce::String (preset.bank) + ":" + juce::String (preset.program) + " " + preset.name;
        juce::String name, error, warnings;
        juce::String lastStage;
        ASSERT_TRUE (rig.processor.loadSf2Preset (timGM6mb, preset.index, &name, &error, &warnings,
                                                  [&] (const engine::LoadProgress& p) { lastStage = p.stage; }))
            << context << ": " << error;
        EXPECT_TRUE (error.isEmpty()) << context;
        EXPECT_EQ (name, preset.name) << context;
        EXPECT_EQ (lastStage, "Ready") << context;

        const auto mode = rig.processor.getPlaybackMode();
        EXPECT_EQ (mode, preset.bank == 128 ? InstrumentPlaybackMode::Drums : InstrumentPlaybackMode::Tone) << context;
        drumKits += mode == InstrumentPlaybackMode::Drums ? 1 : 0;

        const auto instrument = rig.processor.getCurrentInstrument();
        ASSERT_NE (instrument, nullptr) << context;
        const auto peak = rig.playNote (keyOf (*instrument), 100, 4 * ImportRig::blockSize * 12);
        ASSERT_TRUE (std::isfinite (peak)) << context;
        EXPECT_GT (peak, 1.0e-3f) << context << " is silent";
    }

    EXPECT_GE (drumKits, 1);
}

// Whatever fails, the playing instrument, its document, its settings and its racks stay; a
// successful import then starts from the initial racks and no group racks.
TEST (Sf2ProcessorImport, AFailedImportLeavesThePreviousInstrumentUntouched)
{
    test::ImportTestFolder folder;

    test::Sf2TestWriter good;
    good.addSimplePreset ("Keys", good.addSample ("A", 4000));
    const auto goodFile = good.writeTo (folder.file ("good.sf2"));

    test::Sf2TestWriter noSamples = good;
    noSamples.writeSampleData = false;

    const auto garbage = folder.file ("garbage.sf2");
    garbage.replaceWithText ("RIFF not a soundfont");

    struct Case
    {
        juce::String label;
        juce::File file;
        int preset;
    };
    const std::vector<Case> cases{ { "missing file", folder.file ("absent.sf2"), 0 },
                                   { "not a SoundFont", garbage, 0 },
                                   { "no sample data", noSamples.writeTo (folder.file ("nosamples.sf2")), 0 },
                                   { "preset index past the end", goodFile, 1 },
                                   { "negative preset index", goodFile, -1 } };

    ImportRig rig;
    const auto sfzFile = test::writeRackedInstrument (folder.folder, ImportRig::rate);
    juce::String error;
    ASSERT_TRUE (rig.processor.loadSfzFile (sfzFile, InstrumentPlaybackMode::Tone, &error, nullptr)) << error;
    auto& host = rig.processor.getFxRackHost();
    ASSERT_EQ (host.getGroupFxStates().size(), 1u);

    const auto instrument = rig.processor.getCurrentInstrument();
    const auto state = rig.processor.getCurrentGroupState();
    const auto documentText = rig.processor.getStateDocumentText();
    const auto revision = rig.processor.getInstrumentRevision();
    const auto racks = host.getRackStates();
    const auto groupRacks = host.getGroupFxStates();

    for (const auto& c : cases)
    {
        juce::String name = "stale", warnings = "stale";
        error = "stale";
        EXPECT_FALSE (rig.processor.loadSf2Preset (c.file, c.preset, &name, &error, &warnings, {})) << c.label;
        EXPECT_TRUE (error.isNotEmpty()) << c.label;
        EXPECT_NE (error, "stale") << c.label;

        EXPECT_EQ (rig.processor.getCurrentInstrument(), instrument) << c.label;
        EXPECT_EQ (rig.processor.getCurrentGroupState(), state) << c.label;
        EXPECT_EQ (rig.processor.getStateDocumentText(), documentText) << c.label;
        EXPECT_EQ (rig.processor.getInstrumentRevision(), revision) << c.label;
        EXPECT_TRUE (host.getRackStates() == racks) << c.label;
        EXPECT_EQ (host.getGroupFxStates().size(), groupRacks.size()) << c.label;
    }

    EXPECT_GT (rig.playNote (60, 100, 2048), 1.0e-3f);

    ASSERT_TRUE (rig.processor.loadSf2Preset (goodFile, 0, nullptr, &error, nullptr, {})) << error;
    EXPECT_TRUE (host.getRackStates() == rig.processor.getInitialFxState());
    EXPECT_TRUE (host.getGroupFxStates().empty());
    EXPECT_NE (rig.processor.getInstrumentRevision(), revision);
}

namespace
{
/** One note held for `heldFrames`, rendered for `totalFrames`, both channels. */
juce::AudioBuffer<float> renderHeldNote (OrvellaAudioProcessor& processor, int note, int velocity, int heldFrames,
                                         int totalFrames)
{
    constexpr int block = ImportRig::blockSize;
    juce::AudioBuffer<float> out (2, (totalFrames + block - 1) / block * block);
    for (int done = 0; done < out.getNumSamples(); done += block)
    {
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        if (done == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8)velocity), 0);
        if (heldFrames >= done && heldFrames < done + block)
            midi.addEvent (juce::MidiMessage::noteOff (1, note), heldFrames - done);
        processor.processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            out.copyFrom (c, done, buffer, c, 0, block);
    }
    return out;
}

float peakOf (const juce::AudioBuffer<float>& audio, double fromSeconds, double toSeconds)
{
    const auto from = (int)(fromSeconds * ImportRig::rate);
    const auto to = std::min (audio.getNumSamples(), (int)(toSeconds * ImportRig::rate));
    float peak = 0.0f;
    for (int c = 0; c < audio.getNumChannels(); ++c)
        peak = std::max (peak, audio.getMagnitude (c, from, to - from));
    return peak;
}
} // namespace

// A looping sample ends on note-off through its volume envelope's release, drums as tones; and the
// exported document of an imported preset (imported samples are saved by Export) plays as the
// import does, at a soft and a hard velocity.
TEST (Sf2ProcessorImport, LoopedNotesEndOnTheirReleaseAndSavedImportsPlayTheSame)
{
    using W = test::Sf2TestWriter;
    struct Case
    {
        const char* what;
        int bank, sampleMode;
        W::Zone sound;
    };
    // Release -2400 timecents: FluidSynth's 96 dB in 0.25 s.
    const Case cases[] = {
        { "drum kit, looping", 128, 1, {} },
        { "drum kit, looping until the release", 128, 3, {} },
        { "tone, looping", 0, 1, {} },
        { "tone, looping until the release", 0, 3, {} },
        { "tone shaped by attenuation, pan, decay, filter, vibrato and a choke group",
          0,
          1,
          { W::gen (48, 60), W::gen (17, -300), W::gen (36, -1200), W::gen (37, 300), W::gen (8, 8000),
            W::gen (9, 40), W::gen (6, 30), W::gen (24, 0), W::gen (57, 2) } },
    };

    for (const auto& c : cases)
    {
        test::ImportTestFolder folder;
        W w;
        const auto sample = w.addSample ("Loop", 4000);
        auto zone = c.sound;
        zone.push_back (W::gen (54, c.sampleMode));
        zone.push_back (W::gen (38, -2400));
        w.addSimplePreset ("P", sample, zone, {}, c.bank);
        const auto file = w.writeTo (folder.file ("loop.sf2"));

        ImportRig rig;
        juce::String error;
        ASSERT_TRUE (rig.processor.loadSf2Preset (file, 0, nullptr, &error, nullptr, {})) << c.what << ": " << error;
        const auto held = (int)(0.3 * ImportRig::rate), total = (int)(1.0 * ImportRig::rate);
        const auto imported = renderHeldNote (rig.processor, 60, 127, held, total);
        const auto soft = renderHeldNote (rig.processor, 60, 40, held, total);
        EXPECT_GT (peakOf (imported, 0.2, 0.3), 0.005f) << c.what;
        // 20 dB in 52 ms, not at once, and nothing left a quarter of a second later; velocity 40 about
        // 20 dB under 127.
        const auto heldPeak = peakOf (imported, 0.2, 0.3);
        const auto sustained = renderHeldNote (rig.processor, 60, 127, total, total);
        const auto released = peakOf (imported, 0.31, 0.32) / peakOf (sustained, 0.31, 0.32);
        EXPECT_GT (released, 0.25f) << c.what;
        EXPECT_LT (released, 0.85f) << c.what;
        EXPECT_LT (peakOf (imported, 0.36, 0.37), 0.15f * heldPeak) << c.what;
        EXPECT_LT (peakOf (soft, 0.2, 0.3), 0.2f * heldPeak) << c.what;
        EXPECT_LT (peakOf (imported, 0.6, 1.0), 1.0e-4f) << c.what;

        const auto saved = folder.file ("Saved.sfz");
        juce::String reason;
        ASSERT_TRUE (rig.processor.exportSfz (saved, reason)) << c.what << ": " << reason;
        ImportRig reloaded;
        ASSERT_TRUE (reloaded.processor.loadSfzFile (saved, rig.processor.getPlaybackMode(), &error, nullptr))
            << c.what << ": " << error;
        const auto again = renderHeldNote (reloaded.processor, 60, 127, held, total);
        const auto softAgain = renderHeldNote (reloaded.processor, 60, 40, held, total);
        for (const auto* pair : { &imported, &soft })
        {
            const auto& before = *pair;
            const auto& after = pair == &imported ? again : softAgain;
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < total; i += 97)
                    ASSERT_NEAR (after.getSample (ch, i), before.getSample (ch, i), 1.0e-4f)
                        << c.what << ": channel " << ch << " frame " << i << (pair == &soft ? ", soft" : "");
        }
    }
}
