#include "Import/Sf2PresetConversion.h"
#include "Model/StandardSoundOpcodes.h"

#include "ImportTestFolder.h"
#include "Sf2TestWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iostream>

namespace orvella::engine
{
namespace
{
using test::Sf2TestWriter;
using W = Sf2TestWriter;

std::vector<const sfz::SfzSection*> sectionsOf (const sfz::SfzDocument& document, int type)
{
    std::vector<const sfz::SfzSection*> found;
    for (const auto& s : document.sections)
        if (s.type == type)
            found.push_back (&s);
    return found;
}

/** "name=value" of each opcode, joined by blanks. */
juce::String dump (const sfz::SfzSection& section)
{
    juce::StringArray parts;
    for (const auto& o : section.opcodes)
        parts.add (o.name + "=" + o.value);
    return parts.joinIntoString (" ");
}

struct Sf2ConversionTest : ::testing::Test
{
    Sf2ConversionResult convert (const Sf2TestWriter& w, int preset = 0)
    {
        return importSf2PresetAsSfz (w.writeTo (folder.file ("test.sf2")), preset);
    }

    /** The only region of a one-region conversion. */
    juce::String onlyRegion (const Sf2TestWriter& w)
    {
        const auto r = convert (w);
        EXPECT_TRUE (r.error.isEmpty()) << r.error;
        const auto regions = sectionsOf (r.instrument.document, sfz::SfzSectionType::Region);
        EXPECT_EQ (regions.size(), 1u);
        return regions.empty() ? juce::String() : dump (*regions.front());
    }

    test::ImportTestFolder folder;
};
} // namespace

TEST_F (Sf2ConversionTest, DocumentLayoutNamesAndStructureOfATonePreset)
{
    W w;
    const auto a = w.addSample ("Piano A", 100);
    const auto b = w.addSample ("Piano B", 100, 1000);
    w.addSimplePreset ("  Grand  ", a, { W::range (43, 0, 59) });
    w.instruments[0].zones.push_back ({ W::range (43, 60, 127), W::gen (53, b) });
    w.instruments[0].name = "";

    const auto r = convert (w);
    ASSERT_TRUE (r.error.isEmpty()) << r.error;
    const auto& doc = r.instrument.document;
    EXPECT_EQ (r.instrument.name, "Grand");
    EXPECT_EQ (r.instrument.kind, InstrumentPlaybackMode::Tone);
    EXPECT_EQ (doc.sourcePath, folder.file ("test.sf2").getFullPathName());

    ASSERT_EQ (doc.sections.size(), 5u);
    EXPECT_EQ (doc.dialect, sfz::SfzDialect::Standard);
    EXPECT_EQ (doc.sections[0].type, sfz::SfzSectionType::Control);
    EXPECT_EQ (dump (doc.sections[0]), "default_path=Samples/");
    EXPECT_EQ (doc.sections[1].type, sfz::SfzSectionType::Global);
    EXPECT_EQ (dump (doc.sections[1]),
               "ampeg_release=0.01272 pitchlfo_freq=8.176 pitchlfo_depthcc1=50 pitchlfo_depthchanaft=50");
    EXPECT_EQ (dump (doc.sections[2]), "group_label=Grand"); // the instrument has no name: the preset's
    EXPECT_EQ (dump (doc.sections[3]), "sample=Piano_A.wav region_label=Piano A group_label=Grand hikey=59");
    EXPECT_EQ (dump (doc.sections[4]), "sample=Piano_B.wav region_label=Piano B group_label=Grand lokey=60");

    const auto& s = r.instrument.structure;
    ASSERT_EQ (s.groups.size(), 1u);
    EXPECT_EQ (s.groups[0].name, "Grand");
    EXPECT_EQ (s.groups[0].label, "Grand");
    EXPECT_EQ (s.groups[0].regions, (std::vector<int>{ 0, 1 }));
    ASSERT_EQ (s.regions.size(), 2u);
    EXPECT_EQ (s.regions[1].regionIndex, 1);
    EXPECT_EQ (s.regions[1].name, "Piano B");
    EXPECT_EQ (s.regions[1].keyLow, 60);
    EXPECT_EQ (s.regions[1].keyHigh, 127);

    ASSERT_EQ (r.instrument.samples.size(), 2u);
    const auto& sample = r.instrument.samples[1];
    EXPECT_EQ (sample.fileName, "Piano_B.wav");
    EXPECT_EQ (sample.sampleRate, 44100);
    const auto audio = sample.frames.toFloat();
    ASSERT_EQ (audio.getNumChannels(), 1);
    ASSERT_EQ (audio.getNumSamples(), 100);
    EXPECT_FLOAT_EQ (audio.getSample (0, 2), (1002 * 8) / 32768.0f);

    // A preset without a name is called "Imported SF2".
    w.presets[0].name = " ";
    EXPECT_EQ (convert (w).instrument.name, sf2_texts::defaultInstrumentName);
}

TEST_F (Sf2ConversionTest, GeneratorsResolveToRegionOpcodes)
{
    struct Case
    {
        const char* what;
        W::Zone instrumentZone, presetZone;
        W::Sample header; // applied over the 4000-frame sample "S"
        juce::String region;
    };

    W::Sample plain{ "S", 0, 4000, 0, 4000, 44100, 60, 0, 0, 1 };
    auto with = [plain] (auto change)
    {
        auto h = plain;
        change (h);
        return h;
    };

    const Case cases[] = {
        { "key range narrowed by the instrument",
          { W::range (43, 0, 64) },
          { W::range (43, 60, 72) },
          plain,
          "lokey=60 hikey=64" },
        { "instrument velocity 0..127 leaves lovel out", { W::range (44, 0, 127) }, {}, plain, "" },
        { "velocity narrowed", { W::range (44, 20, 127) }, { W::range (44, 0, 100) }, plain, "lovel=20 hivel=100" },
        { "keynum 200", { W::gen (46, 200) }, {}, plain, "lokey=127" },
        { "keynum 36", { W::range (43, 0, 60), W::gen (46, 36) }, {}, plain, "lokey=36 hikey=36" },
        { "velocity 0 becomes 1", {}, { W::gen (47, 0) }, plain, "hivel=1" },
        { "coarse 1 fine -10 correction 5",
          { W::gen (51, 1), W::gen (52, -10) },
          {},
          with ([] (auto& h) { h.correction = 5; }),
          "tune=95" },
        { "the preset's tune adds to the instrument's", { W::gen (51, -2) }, { W::gen (51, 7) }, plain, "tune=500" },
        { "a pitch envelope held at full sustain",
          { W::gen (52, 6), W::gen (7, 19) },
          {},
          plain,
          "tune=6 pitcheg_sustain=100.000 pitcheg_depth=19.000" },
        { "a pitch envelope sustaining at 25 %",
          { W::gen (7, -40), W::gen (29, 750) },
          {},
          plain,
          "pitcheg_sustain=25.000 pitcheg_depth=-40.000" },
        { "a pitch envelope decaying to nothing", { W::gen (7, 300), W::gen (29, 1000) }, {}, plain,
          "pitcheg_depth=300.000" },
        { "recorded key 255", {}, {}, with ([] (auto& h) { h.key = 255; }), "pitch_keycenter=127" },
        { "overriding root key", { W::gen (58, 48) }, {}, with ([] (auto& h) { h.key = 72; }), "pitch_keycenter=48" },
        { "loop [1000, 2000)",
          { W::gen (54, 1) },
          {},
          with ([] (auto& h) { h.loopStart = 1000, h.loopEnd = 2000; }),
          "loop_mode=loop_continuous loop_start=1000 loop_end=1999" },
        { "loop mode 3 loops until the release",
          { W::gen (54, 3) },
          {},
          with ([] (auto& h) { h.loopStart = 10, h.loopEnd = 20; }),
          "loop_mode=loop_sustain loop_start=10 loop_end=19" },
        { "loop mode 2 does not",
          { W::gen (54, 2) },
          {},
          with ([] (auto& h) { h.loopStart = 10, h.loopEnd = 20; }),
          "" },
        { "loop [1000, 1001)",
          { W::gen (54, 1) },
          {},
          with ([] (auto& h) { h.loopStart = 1000, h.loopEnd = 1001; }),
          "" },
        { "loop before the start",
          { W::gen (54, 1), W::gen (0, 500) },
          {},
          with ([] (auto& h) { h.loopStart = 100, h.loopEnd = 2000; }),
          "" },
        { "loop relative to a moved start",
          { W::gen (54, 1), W::gen (0, 100), W::gen (3, -1) },
          {},
          with ([] (auto& h) { h.loopStart = 1000, h.loopEnd = 2000; }),
          "loop_mode=loop_continuous loop_start=900 loop_end=1898" },
    };

    for (const auto& c : cases)
    {
        W w;
        w.addSample ("S", 4000);
        w.samples[0] = c.header;
        w.addSimplePreset ("P", 0, c.instrumentZone, c.presetZone);
        auto expected = juce::String ("sample=S.wav region_label=S group_label=P Inst");
        if (c.region.isNotEmpty())
            expected << " " << c.region;
        EXPECT_EQ (onlyRegion (w), expected) << c.what;
    }
}

// Each zone's sound as the opcodes the standard reading plays, in FluidSynth's units: its volume
// envelope falls 96 dB linearly in dB over a decay or release, ours e^-9 over the written time.
TEST_F (Sf2ConversionTest, ZoneSoundBecomesEnvelopeLevelFilterAndLfoOpcodes)
{
    struct Case
    {
        const char* what;
        W::Zone instrumentZone, presetZone;
        std::vector<W::Modulator> modulators; // of the instrument zone
        juce::String sound;                   // after sample, labels and tune
    };

    const Case cases[] = {
        { "volume envelope",
          { W::gen (33, -1200), W::gen (34, 0), W::gen (35, -1200), W::gen (36, 1200), W::gen (37, 200),
            W::gen (38, 0) },
          {},
          {},
          "ampeg_delay=0.500 ampeg_attack=1.000 ampeg_hold=0.500 ampeg_decay=1.629 ampeg_sustain=10.965 "
          "ampeg_release=0.8143" },
        { "a sustain at the floor decays to silence", { W::gen (36, 0), W::gen (37, 1000) }, {}, {},
          "ampeg_decay=0.8143 ampeg_sustain=0.000" },
        { "decay scaled by key: 100 per key above 60, the zone at 72",
          { W::range (43, 72, 72), W::gen (36, 0), W::gen (40, 100) },
          {},
          {},
          "lokey=72 hikey=72 ampeg_decay=0.4072" },
        { "the preset's release adds to the instrument's", { W::gen (38, -1200) }, { W::gen (38, 1200) }, {},
          "ampeg_release=0.8143" },
        { "attenuation at 0.4, the preset's added", { W::gen (48, 100) }, { W::gen (48, 50) }, {},
          "volume=-6.000" },
        { "pan", { W::gen (17, 250) }, {}, {}, "pan=50.000" },
        { "low-pass at 1.5 kHz, 6 dB resonance taken off the level",
          { W::gen (8, 9027), W::gen (9, 60) },
          {},
          {},
          "volume=-3.000 fil_type=lpf_2p cutoff=1503.277 resonance=2.990" },
        // The line through velocities 1 and 127: the cutoff 18.75 cents under 1.5 kHz at 127.
        { "a velocity-to-cutoff modulator", { W::gen (8, 9027) }, {}, { { 0x0102, 8, -2400, 0, 0 } },
          "fil_type=lpf_2p cutoff=375.819 resonance=-3.010 fil_veltrack=2381.250" },
        { "exclusive class", { W::gen (57, 3) }, {}, {}, "group=3 off_by=3" },
        { "scale tuning", { W::gen (56, 0) }, {}, {}, "pitch_keytrack=0" },
        { "vibrato", { W::gen (6, 50), W::gen (23, -1200), W::gen (24, 1200) }, {}, {},
          "pitchlfo_freq=16.352 pitchlfo_delay=0.500 pitchlfo_depth=50" },
        { "modulation envelope to the filter",
          { W::gen (8, 9027), W::gen (11, 2400), W::gen (26, -1200), W::gen (29, 500), W::gen (30, 0) },
          {},
          {},
          "fil_type=lpf_2p cutoff=1503.277 resonance=-3.010 fileg_attack=0.500 fileg_sustain=50.000 fileg_release=0.500 "
          "fileg_release_shape=0 fileg_depth=2400.000" },
        // The reading's own envelopes fall exponentially: FluidSynth's straight lines are spelled out.
        { "modulation envelope to the pitch",
          { W::gen (7, 300), W::gen (28, 0), W::gen (29, 500), W::gen (30, 0) },
          {},
          {},
          "pitcheg_decay=0.500 pitcheg_decay_shape=0 pitcheg_decay_zero=0 pitcheg_sustain=50.000 "
          "pitcheg_release=0.500 pitcheg_release_shape=0 pitcheg_depth=300.000" },
        { "velocity to attenuation switched off", {}, {}, { { 0x0502, 48, 0, 0, 0 } }, "amp_veltrack=0" },
        // A velocity on a line is exact: the depth at velocity 0 and what 127 adds (amount x 127 / 128).
        { "velocity to the filter envelope's depth", { W::gen (8, 6237), W::gen (11, -2350) }, {},
          { { 0x0002, 11, 10000, 0, 0 } },
          "fil_type=lpf_2p cutoff=300.016 resonance=-3.010 fileg_sustain=100.000 fileg_depth=-2350.000 "
          "fileg_vel2depth=9921.875" },
        { "velocity to a filter envelope the zone gives no depth", { W::gen (8, 6237) }, {},
          { { 0x0002, 11, 10000, 0, 0 } },
          "fil_type=lpf_2p cutoff=300.016 resonance=-3.010 fileg_sustain=100.000 fileg_vel2depth=9921.875" },
        // A bipolar key: 2 x amount / 128 cents a key, nothing at key 64.
        { "key to the cutoff", { W::gen (8, 7000) }, {}, { { 0x0203, 8, 1929, 0, 0 } },
          "fil_type=lpf_2p cutoff=466.175 resonance=-3.010 fil_keytrack=30.141 fil_keycenter=64" },
        { "velocity to pitch", {}, {}, { { 0x0002, 52, 64, 0, 0 } }, "pitch_veltrack=63.500" },
        { "a controller's falling line: the rest at 0 and a route down", { W::gen (8, 9027) }, {},
          { { 0x0181, 8, -1200, 0, 0 } }, "fil_type=lpf_2p cutoff=751.639 resonance=-3.010 cutoff_oncc1=1200" },
        { "channel pressure to the Q", { W::gen (8, 9027) }, {}, { { 0x000d, 9, 100, 0, 0 } },
          "fil_type=lpf_2p cutoff=1503.277 resonance=-3.010 resonance_chanaft=10" },
        { "the mod wheel to the level", {}, {}, { { 0x0081, 48, 100, 0, 0 } }, "volume_oncc1=-10" },
        // FluidSynth reads no source "none" as a first source, and no bank select.
        { "modulators of sources FluidSynth refuses", { W::gen (8, 9027) }, {},
          { { 0x0000, 8, -2400, 0, 0 }, { 0x0080, 8, -2400, 0, 0 } },
          "fil_type=lpf_2p cutoff=1503.277 resonance=-3.010" },
        { "the mod wheel's vibrato deepened", {}, {}, { { 0x0081, 6, 200, 0, 0 } }, "pitchlfo_depthcc1=200" },
        // The format's LFO starts at its centre and rises.
        { "modulation LFO to pitch at 4 Hz", { W::gen (5, 50), W::gen (22, -1200) }, {}, {},
          "lfo1_wave=0 lfo1_freq=4.088 lfo1_phase=0.25 lfo1_pitch=50" },
        // FluidSynth's level goes no louder than full: min(0, 6 dB x LFO) as a triangle, one at
        // twice its rate and a constant.
        { "tremolo over a full sustain only dips", { W::gen (13, 60), W::gen (22, -1200), W::gen (21, -1200) }, {},
          {},
          "volume=-1.500 lfo1_wave=0 lfo1_freq=4.088 lfo1_delay=0.500 lfo1_phase=0.25 lfo1_volume=3.000 "
          "lfo2_wave=0 lfo2_freq=8.176 lfo2_delay=0.500 lfo2_volume=-1.500" },
        { "tremolo over a sustain 12 dB down swings both ways", { W::gen (13, -60), W::gen (37, 125) }, {}, {},
          "ampeg_sustain=25.119 lfo1_wave=0 lfo1_freq=8.176 lfo1_phase=0.25 lfo1_volume=-6.000" },
    };

    for (const auto& c : cases)
    {
        W w;
        w.addSample ("S", 4000);
        w.addSimplePreset ("P", 0, c.instrumentZone, c.presetZone);
        w.instrumentZoneModulators[{ 0, 0 }] = c.modulators;
        auto expected = juce::String ("sample=S.wav region_label=S group_label=P Inst");
        if (c.sound.isNotEmpty())
            expected << " " << c.sound;
        EXPECT_EQ (onlyRegion (w), expected) << c.what;
    }
}

namespace
{
// FluidSynth's concave curve over its 128 steps.
double fluidConcave (double x)
{
    const auto i = (int)x;
    return x >= 127.0 ? 1.0 : i <= 0 ? 0.0 : -(400.0 / 960.0) * std::log10 ((127.0 - i) / 127.0);
}

double numberOf (const sfz::SfzSection& region, const juce::String& name, double fallback)
{
    const auto text = region.getOpcode (name);
    return text.isNotEmpty() ? text.getDoubleValue() : fallback;
}
} // namespace

// A level curve down to velocity 1: FluidSynth's 800 cB concave curve as amp_velcurve points with the
// digits a quiet velocity needs, every point of the steep start written, and straight lines between
// the points within 0.1 dB of it at every velocity.
TEST_F (Sf2ConversionTest, VelocityCurveKeepsTheQuietestVelocities)
{
    W w;
    w.addSample ("S", 4000);
    w.addSimplePreset ("P", 0);
    w.instrumentZoneModulators[{ 0, 0 }] = { { 0x0502, 48, 800, 0, 0 } };
    const auto r = convert (w);
    const auto regions = sectionsOf (r.instrument.document, sfz::SfzSectionType::Region);
    ASSERT_EQ (regions.size(), 1u);
    const auto& region = *regions[0];

    std::vector<std::pair<int, double>> points{ { 0, 0.0 } };
    for (int v = 1; v <= 127; ++v)
        if (region.getOpcode ("amp_velcurve_" + juce::String (v)).isNotEmpty())
            points.push_back ({ v, numberOf (region, "amp_velcurve_" + juce::String (v), 0.0) });
    if (points.back().first != 127)
        points.push_back ({ 127, 1.0 });
    for (int v = 1; v <= 16; ++v)
        EXPECT_TRUE (region.getOpcode ("amp_velcurve_" + juce::String (v)).isNotEmpty()) << v;

    const auto volume = numberOf (region, "volume", 0.0);
    for (int v = 1; v <= 127; ++v)
    {
        size_t k = 1;
        while (points[k].first < v)
            ++k;
        const auto& [v0, a0] = points[k - 1];
        const auto& [v1, a1] = points[k];
        const auto amplitude = a0 + (a1 - a0) * (v - v0) / (double)(v1 - v0);
        ASSERT_GT (amplitude, 0.0) << v;
        const auto fluidDb = -80.0 * fluidConcave (127.0 * (1.0 - v / 128.0)) + 80.0 * fluidConcave (127.0 / 128.0);
        EXPECT_NEAR (volume + 20.0 * std::log10 (amplitude), fluidDb, 0.1) << "velocity " << v;
    }
}

// What follows the note with no exact form becomes regions of key and velocity bands, each played
// with the values at its centre: every note of each band stays within 0.5 dB, or 5 %, of FluidSynth's
// value, and the bands cover the zone once.
TEST_F (Sf2ConversionTest, BandsKeepEveryNoteWithinHalfADecibelOrFivePercent)
{
    // FluidSynth's stages fall 96 dB over their time, the standard reading's by its own fall.
    const auto stageScale = sfz::envelopeFall * 20.0 / std::log (10.0) / 96.0;
    struct Case
    {
        const char* what;
        W::Zone zone;
        W::Modulator modulator;
        std::function<double (int key, int velocity)> fluid;     // FluidSynth's value
        std::function<double (const sfz::SfzSection&, int velocity)> written; // the band's, in the same unit
        double tolerance;
        bool relative;
    };
    const auto cents = [] (double hz) { return 1200.0 * std::log2 (hz / 8.176); };
    const Case cases[] = {
        { "velocity on a line to Q", { W::gen (8, 9027), W::gen (9, 60) }, { 0x0002, 9, -160, 0, 0 },
          [] (int, int v) { return std::max (0.0, 60.0 - 160.0 * v / 128.0) / 10.0; },
          // The resonance is the gain at the cutoff, a Butterworth's -3 dB at a Q of 0 dB.
          [] (const sfz::SfzSection& r, int) { return numberOf (r, "resonance", 0.0) + 3.0103; }, 0.5, false },
        { "key falling times velocity to the release", { W::gen (38, 0) }, { 0x0103, 38, 2500, 0x0002, 0 },
          [] (int k, int v) { return std::pow (2.0, 2500.0 * (1.0 - k / 128.0) * (v / 128.0) / 1200.0); },
          [stageScale] (const sfz::SfzSection& r, int) { return numberOf (r, "ampeg_release", 0.0) / stageScale; },
          0.05,
          true },
        { "velocity scales the decay by key", { W::gen (36, 0), W::gen (37, 1000) }, { 0x0002, 40, 50, 0, 0 },
          [] (int k, int v) { return std::pow (2.0, 50.0 * (v / 128.0) * (60 - k) / 1200.0); },
          [stageScale] (const sfz::SfzSection& r, int) { return numberOf (r, "ampeg_decay", 0.0) / stageScale; },
          0.05,
          true },
        { "a concave velocity to the cutoff", { W::gen (8, 6000) }, { 0x0402, 8, 3600, 0, 0 },
          [] (int, int v) { return 6000.0 + 3600.0 * fluidConcave (127.0 * v / 128.0); },
          [cents] (const sfz::SfzSection& r, int v)
          { return cents (numberOf (r, "cutoff", 0.0)) + numberOf (r, "fil_veltrack", 0.0) * v / 127.0; },
          84.0, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        W w;
        w.addSample ("S", 4000);
        w.addSimplePreset ("P", 0, c.zone);
        w.instrumentZoneModulators[{ 0, 0 }] = { c.modulator };
        const auto r = convert (w);
        const auto regions = sectionsOf (r.instrument.document, sfz::SfzSectionType::Region);
        EXPECT_GT (regions.size(), 1u);
        std::vector<int> covered (128 * 128, 0);
        for (const auto* region : regions)
        {
            const auto keys =
                std::make_pair ((int)numberOf (*region, "lokey", 0), (int)numberOf (*region, "hikey", 127));
            const auto velocities =
                std::make_pair ((int)numberOf (*region, "lovel", 1), (int)numberOf (*region, "hivel", 127));
            for (int k = keys.first; k <= keys.second; ++k)
                for (int v = velocities.first; v <= velocities.second; ++v)
                {
                    ++covered[(size_t)(k * 128 + v)];
                    const auto value = c.written (*region, v);
                    const auto fluid = c.fluid (k, v);
                    const auto off = c.relative ? std::abs (value / fluid - 1.0) : std::abs (value - fluid);
                    ASSERT_LE (off, c.tolerance)
                        << "key " << k << " velocity " << v << ": " << value << " for " << fluid;
                }
        }
        for (int k = 0; k < 128; ++k)
            for (int v = 1; v < 128; ++v)
                ASSERT_EQ (covered[(size_t)(k * 128 + v)], 1) << "key " << k << " velocity " << v;
        std::cout << c.what << ": " << regions.size() << " regions\n";
    }
}

TEST_F (Sf2ConversionTest, GlobalZonesGiveDefaultsThatZonesReplace)
{
    W w;
    const auto s = w.addSample ("S", 100);
    w.instruments.push_back ({ "I",
                               { { W::gen (51, 2), W::range (43, 10, 100) },
                                 { W::gen (51, 1), W::gen (53, s) },
                                 { W::gen (53, s), W::gen (52, 3) } } });
    w.presets.push_back ({ "P", 0, 0, { { W::range (43, 50, 127) }, { W::gen (41, 0) } } });

    const auto r = convert (w);
    ASSERT_TRUE (r.error.isEmpty()) << r.error;
    const auto regions = sectionsOf (r.instrument.document, sfz::SfzSectionType::Region);
    ASSERT_EQ (regions.size(), 2u);
    EXPECT_EQ (dump (*regions[0]), "sample=S.wav region_label=S group_label=I lokey=50 hikey=100 tune=100");
    EXPECT_EQ (dump (*regions[1]), "sample=S.wav region_label=S group_label=I lokey=50 hikey=100 tune=203");
    EXPECT_EQ (r.instrument.samples.size(), 1u); // identical offsets share one sample
}

TEST_F (Sf2ConversionTest, ZonesThatCannotSoundArePassedOver)
{
    W w;
    const auto good = w.addSample ("Good", 100);
    const auto silentRate = w.addSample ("NoRate", 100);
    w.samples[(size_t)silentRate].sampleRate = 0;
    const auto empty = w.addSample ("Empty", 0);
    w.instruments.push_back ({ "I",
                               { { W::gen (53, good), W::range (43, 0, 10) },
                                 { W::gen (53, silentRate) },
                                 { W::gen (53, empty) },
                                 { W::gen (53, 99) },
                                 { W::gen (53, -1) },
                                 { W::gen (53, 3) }, // the terminal "EOS" record
                                 { W::gen (53, good), W::range (43, 20, 30) },
                                 { W::range (43, 0, 127) } } });
    w.presets.push_back ({ "P",
                           0,
                           0,
                           { { W::gen (41, 0), W::range (43, 40, 127) }, // no overlap with either zone
                             { W::gen (41, 0), W::range (43, 25, 127) },
                             { W::gen (41, 1) }, // the terminal "EOI" record
                             { W::gen (41, -3) } } });

    const auto r = convert (w);
    ASSERT_TRUE (r.error.isEmpty()) << r.error;
    const auto regions = sectionsOf (r.instrument.document, sfz::SfzSectionType::Region);
    ASSERT_EQ (regions.size(), 1u);
    EXPECT_EQ (dump (*regions[0]), "sample=Good.wav region_label=Good group_label=I lokey=25 hikey=30");

    W silent;
    silent.addSimplePreset ("P", silent.addSample ("S", 100));
    silent.samples[0].sampleRate = 0;
    EXPECT_EQ (convert (silent).error, sf2_texts::presetWithoutRegions);
}

TEST_F (Sf2ConversionTest, PresetIndexAndTerminalPresets)
{
    W w;
    w.addSimplePreset ("Piano", w.addSample ("S", 10));
    w.addSimplePreset ("eop", 0);

    struct Case
    {
        int index;
        juce::String error;
    };

    for (const auto& c : { Case{ -1, sf2_texts::presetOutOfRange }, Case{ 2, sf2_texts::presetOutOfRange },
                           Case{ 1, sf2_texts::presetNotImportable }, Case{ 0, {} } })
        EXPECT_EQ (convert (w, c.index).error, c.error) << c.index;

    const auto list = listSf2Presets (folder.file ("test.sf2"));
    ASSERT_TRUE (list.error.isEmpty());
    ASSERT_EQ (list.presets.size(), 1u);
    EXPECT_EQ (list.presets[0].index, 0);
    EXPECT_EQ (list.presets[0].name, "Piano");

    W onlyTerminal;
    onlyTerminal.addSimplePreset ("EOP", onlyTerminal.addSample ("S", 10));
    onlyTerminal.addSimplePreset ("eop", 0);
    EXPECT_EQ (listSf2Presets (onlyTerminal.writeTo (folder.file ("eop.sf2"))).error, sf2_texts::noImportablePresets);
}

TEST_F (Sf2ConversionTest, ListingOffersEveryPresetWithReaderTexts)
{
    W w;
    w.versionMajor = 3;
    const auto s = w.addSample ("S", 10);
    w.addSimplePreset ("Strings", s, {}, {}, 0);
    w.addSimplePreset ("Kit", s, {}, {}, 128);
    w.presets[1].program = 25;

    const auto list = listSf2Presets (w.writeTo (folder.file ("test.sf2")));
    EXPECT_EQ (list.warnings, sf2_texts::versionWarning);
    ASSERT_EQ (list.presets.size(), 2u);
    EXPECT_EQ (list.presets[1].index, 1);
    EXPECT_EQ (list.presets[1].name, "Kit");
    EXPECT_EQ (list.presets[1].bank, 128);
    EXPECT_EQ (list.presets[1].program, 25);

    const auto converted = convert (w, 1);
    EXPECT_TRUE (converted.error.isEmpty());
    EXPECT_EQ (converted.warnings, sf2_texts::versionWarning);

    w.tableOverrides["shdr"] = std::string (46, '\0');
    const auto failed = convert (w, 0);
    EXPECT_EQ (failed.error, sf2_texts::sampleTableIncomplete);
    EXPECT_TRUE (failed.instrument.document.sections.empty());
    EXPECT_EQ (listSf2Presets (folder.file ("test.sf2")).error, sf2_texts::sampleTableIncomplete);
}

TEST_F (Sf2ConversionTest, SampleFileNamesAreSafeAndUnique)
{
    struct Case
    {
        juce::String name, safe;
    };

    for (const auto& c : { Case{ "Kick #1 (soft)", "Kick_1_soft" }, Case{ "  ", "Sample" }, Case{ "#?!", "Sample" },
                           Case{ "Hi-Hat_open", "Hi-Hat_open" } })
        EXPECT_EQ (makeSf2SafeSampleName (c.name), c.safe) << c.name;

    W w;
    const auto a = w.addSample ("Piano", 10);
    const auto b = w.addSample ("Piano", 10);
    const auto c = w.addSample ("piano", 10);
    w.instruments.push_back ({ "I",
                               { { W::gen (53, a) },
                                 { W::gen (53, b) },
                                 { W::gen (53, c) },
                                 { W::gen (53, a) },
                                 { W::gen (53, a), W::gen (0, 2) } } });
    w.presets.push_back ({ "P", 0, 0, { { W::gen (41, 0) } } });

    const auto r = convert (w);
    ASSERT_TRUE (r.error.isEmpty());
    juce::StringArray names, used;
    for (const auto& s : r.instrument.samples)
        names.add (s.fileName);
    for (const auto* region : sectionsOf (r.instrument.document, sfz::SfzSectionType::Region))
        used.add (region->getOpcode ("sample"));

    EXPECT_EQ (names.joinIntoString (","), "Piano.wav,Piano_2.wav,piano.wav,Piano_3.wav");
    EXPECT_EQ (used.joinIntoString (","), "Piano.wav,Piano_2.wav,piano.wav,Piano.wav,Piano_3.wav");
    EXPECT_EQ (r.instrument.samples[3].frames.length(), 8); // the start offset of 2 frames
}

TEST_F (Sf2ConversionTest, StereoPairsBecomeOneTwoChannelSample)
{
    auto pairWriter = [] (int bank, bool withRightZone)
    {
        W w;
        const auto left = w.addSample ("Pad L", 50, 0);
        const auto right = w.addSample ("Pad R", 40, 500);
        w.samples[(size_t)left].type = 4;
        w.samples[(size_t)left].link = (std::uint16_t)right;
        w.samples[(size_t)right].type = 2;
        w.samples[(size_t)right].link = (std::uint16_t)left;
        W::Instrument inst{ "Pad", { { W::gen (53, left) } } };
        if (withRightZone)
            inst.zones.push_back ({ W::gen (53, right) });
        w.instruments.push_back (inst);
        w.presets.push_back ({ "P", 0, bank, { { W::gen (41, 0) } } });
        return w;
    };

    struct Case
    {
        const char* what;
        int bank;
        bool withRightZone;
        int channels;
    };

    const Case cases[] = {
        { "pair in one instrument", 0, true, 2 },
        { "left zone alone, Tone", 0, false, 1 },
        { "left zone alone, Drums", 128, false, 2 },
    };

    for (const auto& c : cases)
    {
        const auto r = convert (pairWriter (c.bank, c.withRightZone));
        ASSERT_TRUE (r.error.isEmpty()) << c.what;
        // A kit's zone over every key is a region per key, all of one sample.
        EXPECT_EQ (sectionsOf (r.instrument.document, sfz::SfzSectionType::Region).size(), c.bank == 128 ? 128u : 1u)
            << c.what;
        ASSERT_EQ (r.instrument.samples.size(), 1u) << c.what;
        const auto audio = r.instrument.samples[0].frames.toFloat();
        ASSERT_EQ (audio.getNumChannels(), c.channels) << c.what;
        ASSERT_EQ (audio.getNumSamples(), 50) << c.what;
        EXPECT_FLOAT_EQ (audio.getSample (0, 1), 8 / 32768.0f) << c.what;

        if (c.channels == 2)
        {
            EXPECT_FLOAT_EQ (audio.getSample (1, 1), 501 * 8 / 32768.0f) << c.what;
            EXPECT_FLOAT_EQ (audio.getSample (1, 45), 0.0f) << c.what; // beyond the right channel's 40 frames
        }
    }
}

TEST_F (Sf2ConversionTest, PercussionPresetsFileRegionsUnderTheirNotes)
{
    W w;
    const auto kick = w.addSample ("Kick", 20);
    const auto snare = w.addSample ("Snare", 20);
    w.samples[(size_t)snare].key = 38;
    w.instruments.push_back ({ "Kicks", { { W::gen (53, kick), W::range (43, 36, 36) } } });
    w.instruments.push_back ({ "Snares",
                               { { W::gen (53, snare), W::range (43, 38, 40) },
                                 { W::gen (53, kick), W::range (43, 36, 36), W::range (44, 100, 127) } } });
    w.presets.push_back ({ "Kit", 0, 128, { { W::gen (41, 0) }, { W::gen (41, 1) } } });

    const auto r = convert (w);
    ASSERT_TRUE (r.error.isEmpty()) << r.error;
    EXPECT_EQ (r.instrument.kind, InstrumentPlaybackMode::Drums);
    const auto& s = r.instrument.structure;
    EXPECT_EQ (s.kind, InstrumentPlaybackMode::Drums);
    EXPECT_TRUE (s.groups.empty());
    ASSERT_EQ (s.notes.size(), 4u);

    EXPECT_EQ (s.notes[0].note, 36);
    ASSERT_EQ (s.notes[0].layers.size(), 1u);
    EXPECT_EQ (s.notes[0].layers[0].name, "Layer 1");
    EXPECT_EQ (s.notes[0].layers[0].label, "Kicks");
    EXPECT_EQ (s.notes[0].layers[0].regions, (std::vector<int>{ 0, 4 }));
    EXPECT_EQ (s.notes[0].regions, (std::vector<int>{ 0, 4 }));

    // A range of keys is a region and a note on each key, so that every key plays its own note's
    // settings.
    for (int i = 1; i <= 3; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (s.notes[(size_t)i].note, 37 + i);
        EXPECT_EQ (s.notes[(size_t)i].centerNote, 38);
        EXPECT_EQ (s.notes[(size_t)i].keyLow, 37 + i);
        EXPECT_EQ (s.notes[(size_t)i].keyHigh, 37 + i);
        EXPECT_EQ (s.notes[(size_t)i].regions, (std::vector<int>{ i }));
    }

    const auto groups = sectionsOf (r.instrument.document, sfz::SfzSectionType::Group);
    ASSERT_EQ (groups.size(), 2u);
    EXPECT_EQ (dump (*groups[1]), "group_label=Snares");
}

TEST_F (Sf2ConversionTest, OffsetsSelectTheFramesTaken)
{
    W w;
    w.addSample ("S", 70000);
    w.addSimplePreset ("P", 0, { W::gen (4, 1), W::gen (0, 10), W::gen (12, -1), W::gen (1, 5) });

    const auto r = convert (w);
    ASSERT_TRUE (r.error.isEmpty()) << r.error;
    ASSERT_EQ (r.instrument.samples.size(), 1u);
    const auto audio = r.instrument.samples[0].frames.toFloat();
    EXPECT_EQ (audio.getNumSamples(), 70005 - 32768 - 32778);
    EXPECT_FLOAT_EQ (audio.getSample (0, 0), (float)(std::int16_t) (std::uint16_t) (32778u * 8u) / 32768.0f);

    // An end past the data is cut at the data's end.
    W past;
    past.addSample ("S", 100);
    past.samples[0].end = 5000;
    past.addSimplePreset ("P", 0);
    EXPECT_EQ (convert (past).instrument.samples[0].frames.length(), 100);
}
} // namespace orvella::engine
