#include "Import/ImportPreparation.h"
#include "Import/ImportServicesFactory.h"
#include "Samples/NonRealtimeReads.h"
#include "Samples/Pcm16SampleData.h"

#include "../Engine/SamplerEngineTestSupport.h"
#include "ImportTestFolder.h"
#include "Sf2TestWriter.h"

#include <gtest/gtest.h>

namespace orvella::engine
{
namespace
{
using W = test::Sf2TestWriter;

juce::File writeKit (const juce::File& file)
{
    W w;
    const auto a = w.addSample ("Kick", 4000);
    const auto b = w.addSample ("Snare", 4000);
    w.instruments.push_back (
        { "Kit", { { W::gen (53, a), W::range (43, 36, 36) }, { W::gen (53, b), W::range (43, 38, 38) } } });
    w.presets.push_back ({ "Standard", 0, 128, { { W::gen (41, 0) } } });
    return w.writeTo (file);
}

float peakOfBlocks (SamplerEngine& engine, int blocks, juce::MidiBuffer first = {})
{
    float peak = 0.0f;
    for (int i = 0; i < blocks; ++i)
    {
        juce::AudioBuffer<float> buffer (2, 64);
        buffer.clear();
        auto midi = i == 0 ? first : juce::MidiBuffer();
        engine.renderBlock (buffer, midi, {}, true);
        peak = std::max (peak, buffer.getMagnitude (0, 0, 64));
    }
    return peak;
}
} // namespace

// The import replaces a playing SFZ instrument: its document, racks and settings go, the sounding
// voice stops, and the progress runs through the fixed stages to "Ready" after the switch.
TEST (SamplerEngineImport, AKitReplacesThePlayingInstrument)
{
    test::EngineFixture fixture;
    test::ImportTestFolder folder;
    SamplerEngine engine;
    engine.prepare (48000.0, 64, 2);
    ASSERT_TRUE (engine.loadSfzFile (
        fixture.writeSfz ("fx.sfz", "<global> kelvane_master_fx1=reverb kelvane_master_fx1_amount=50\n"
                                    "<group> group_label=Held\n"
                                    "<region> sample=a.wav loop_mode=loop_continuous loop_start=100 loop_end=1900\n"),
        InstrumentPlaybackMode::Tone, nullptr, nullptr, {}, {}));
    ASSERT_GT (peakOfBlocks (engine, 4, test::midiOf ({ juce::MidiMessage::noteOn (1, 60, (juce::uint8)100) })), 0.0f);

    fx::FxState defaults;
    defaults.reset();
    ASSERT_FALSE (engine.getFxState() == defaults);

    std::vector<LoadProgress> reports;
    juce::String name, error, warnings;
    const auto kit = writeKit (folder.file ("kit.sf2"));
    ASSERT_TRUE (loadSf2Preset (engine, kit, 0, &name, &error, &warnings,
                                [&] (const LoadProgress& p) { reports.push_back (p); }))
        << error;
    EXPECT_EQ (name, "Standard");
    EXPECT_TRUE (error.isEmpty());

    ASSERT_GE (reports.size(), 4u);
    EXPECT_EQ (reports[0].fraction, 0.03);
    EXPECT_EQ (reports[0].stage, "Importing SF2 preset");
    EXPECT_EQ (reports[1].stage, "Compiling regions");
    EXPECT_EQ (reports[2].stage, "Preparing samples");
    EXPECT_EQ (reports.back().fraction, 1.0);
    EXPECT_EQ (reports.back().stage, "Ready");
    for (size_t i = 3; i + 1 < reports.size(); ++i)
    {
        EXPECT_GE (reports[i].fraction, 0.26) << reports[i].stage;
        EXPECT_LE (reports[i].fraction, 0.96) << reports[i].stage;
    }

    EXPECT_EQ (engine.getPlaybackMode(), InstrumentPlaybackMode::Drums);
    ASSERT_NE (engine.getGroupPlaybackState(), nullptr);
    EXPECT_EQ (engine.getGroupPlaybackState()->notes.size(), 2u);
    EXPECT_TRUE (engine.getUseModeDefaults());
    EXPECT_TRUE (engine.getFxState() == defaults);
    // The kit's <global> is its own sound; nothing of the old instrument's stays.
    for (const auto& section : engine.getDocument().sections)
        EXPECT_FALSE (section.hasOpcode ("kelvane_master_fx1"));

    // The old voice fades out within a few blocks; the kit plays.
    peakOfBlocks (engine, 40);
    EXPECT_EQ (peakOfBlocks (engine, 4), 0.0f);
    EXPECT_GT (peakOfBlocks (engine, 4, test::midiOf ({ juce::MidiMessage::noteOn (10, 36, (juce::uint8)100) })), 0.0f);
}

TEST (SamplerEngineImport, AFailedConversionReportsOnlyItsFirstStageAndChangesNothing)
{
    test::EngineFixture fixture;
    test::ImportTestFolder folder;
    SamplerEngine engine;
    engine.prepare (48000.0, 64, 2);
    ASSERT_TRUE (engine.loadSfzFile (fixture.twoGroups(), InstrumentPlaybackMode::Tone, nullptr, nullptr, {}, {}));

    const auto instrument = engine.getPlaybackInstrument();
    const auto state = engine.getGroupPlaybackState();
    const auto document = test::dump (engine.getDocument());

    std::vector<LoadProgress> reports;
    juce::String name = "x", error, warnings = "x";
    EXPECT_FALSE (loadSf2Preset (engine, folder.file ("absent.sf2"), 0, &name, &error, &warnings,
                                 [&] (const LoadProgress& p) { reports.push_back (p); }));
    EXPECT_TRUE (error.isNotEmpty());
    EXPECT_TRUE (name.isEmpty());
    ASSERT_EQ (reports.size(), 1u);
    EXPECT_EQ (reports[0].stage, "Importing SF2 preset");

    EXPECT_EQ (engine.getPlaybackInstrument(), instrument);
    EXPECT_EQ (engine.getGroupPlaybackState(), state);
    EXPECT_EQ (test::dump (engine.getDocument()), document);
    EXPECT_EQ (engine.getPlaybackMode(), InstrumentPlaybackMode::Tone);
}
} // namespace orvella::engine

namespace orvella::engine
{
// A SoundFont's samples stay the file's 16-bit frames where samples stream, and are read in pages as a
// streamed file's are; loaded whole they are float copies. Both play the same samples.
TEST (SamplerEngineImport, ASoundFontsSamplesPlayFromItsOwnFramesAsTheyDoLoadedWhole)
{
    test::ImportTestFolder folder;
    W w;
    w.sampleData.clear();
    for (int i = 0; i < 30000; ++i)
        w.sampleData.push_back ((std::int16_t) ((i % 200) * 150 - 15000));
    W::Sample saw;
    saw.name = "Saw";
    saw.end = 30000;
    saw.loopStart = 10000;
    saw.loopEnd = 29000;
    w.samples.push_back (saw);
    w.addSimplePreset ("Saw", 0, { W::gen (54, 1) });
    const auto file = w.writeTo (folder.file ("saw.sf2"));

    std::vector<std::vector<float>> renders;
    for (const auto mode : { fastDisk, fullLoad })
    {
        SamplerEngine engine;
        juce::String error;
        ASSERT_TRUE (engine.setSampleLoadingMode (profileForMode (mode), &error)) << error;
        engine.prepare (48000.0, 64, 2);
        ASSERT_TRUE (loadSf2Preset (engine, file, 0, nullptr, &error, nullptr, {})) << error;
        const auto instrument = engine.getPlaybackInstrument();
        ASSERT_NE (instrument, nullptr);
        ASSERT_EQ (instrument->regions.size(), 1u);
        const auto* sample = instrument->regions[0].sample.get();
        ASSERT_NE (sample, nullptr);
        EXPECT_EQ (dynamic_cast<const Pcm16SampleData*> (sample) != nullptr, mode == fastDisk);
        EXPECT_TRUE (isHeldOnlyInMemory (*sample));

        // Past the first page, round the loop: every page a voice plays.
        const NonRealtimeReadScope scope (10000.0);
        std::vector<float> out;
        for (int block = 0; block < 1500; ++block)
        {
            juce::AudioBuffer<float> buffer (2, 64);
            buffer.clear();
            auto midi = block == 0 ? test::midiOf ({ juce::MidiMessage::noteOn (1, 67, (juce::uint8)100) })
                                   : juce::MidiBuffer();
            engine.renderBlock (buffer, midi, {}, true);
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 64);
        }
        renders.push_back (std::move (out));
    }
    ASSERT_EQ (renders[0].size(), renders[1].size());
    EXPECT_GT (*std::max_element (renders[1].begin(), renders[1].end()), 0.01f);
    EXPECT_EQ (renders[0], renders[1]);
}
} // namespace orvella::engine
