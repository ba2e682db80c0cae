// A file Orvella did not write, saved by Orvella and opened again, plays as the original did.

#include "StandardSoundRig.h"

using namespace orvella;
using test::MidiAt;
using test::largestDifference;
using test::Rendered;
using test::StandardRig;

namespace
{
/** Three notes at three velocities, the mod wheel, the bend and controllers moving, then the releases. */
std::vector<MidiAt> performance()
{
    using M = juce::MidiMessage;
    std::vector<MidiAt> events{
        { 0.00, M::noteOn (1, 60, (juce::uint8)100) }, { 0.10, M::noteOn (1, 64, (juce::uint8)40) },
        { 0.20, M::noteOn (1, 67, (juce::uint8)127) }, { 0.30, M::controllerEvent (1, 1, 90) },
        { 0.40, M::controllerEvent (1, 7, 70) },      { 0.50, M::pitchWheel (1, 8192 + 3000) },
        { 0.60, M::controllerEvent (1, 74, 30) },     { 0.70, M::pitchWheel (1, 8192) },
        { 0.80, M::noteOff (1, 60) },                 { 0.90, M::noteOff (1, 64) },
        { 1.00, M::noteOff (1, 67) },
    };
    return events;
}
} // namespace

TEST (StandardSoundSave, SavedAndReopenedItRendersTheSame)
{
    const char* instruments[] = {
        // envelopes, a filter and an LFO shared by a group, the level over every header
        "<global> volume=-3 <master> amplitude=80 <group> ampeg_attack=0.02 ampeg_decay=0.4 ampeg_sustain=60 "
        "ampeg_release=0.3 fil_type=lpf_2p cutoff=2000 resonance=4 fileg_depth=1200 fileg_decay=0.5 "
        "pitchlfo_freq=5 pitchlfo_depthcc1=40 amplfo_freq=3 amplfo_depth=2 volume=-2 pan=-20 "
        "<region> sample=s.wav lokey=0 hikey=62 <region> sample=t.wav lokey=63 hikey=127 pitch_keycenter=64",
        // regions that differ: envelopes, filters, level, velocity tracking and curves
        "<group> ampeg_release=0.2 <region> sample=s.wav lokey=0 hikey=62 ampeg_release=0.6 cutoff=900 "
        "amp_veltrack=50 volume=-6 pan=30 <region> sample=t.wav lokey=63 hikey=127 fil_type=hpf_2p cutoff=300 "
        "amp_velcurve_1=0.2 amp_velcurve_127=1 width=40 position=-30",
        // controllers, the pitch envelope and tracking, numbered LFOs and envelopes
        "<group> pitcheg_depth=-200 pitcheg_decay=0.3 pitch_veltrack=100 bend_up=700 bend_down=-100 "
        "volume_oncc7=-12 cutoff=3000 cutoff_oncc74=-1200 fil_keytrack=50 fil_veltrack=600 "
        "lfo01_freq=2 lfo01_wave=0 lfo01_pitch=30 lfo01_cutoff_oncc1=600 eg01_time1=0.1 eg01_level1=1 "
        "eg01_time2=0.4 eg01_level2=0.2 eg01_sustain=2 eg01_cutoff=1800 ampeg_vel2attack=0.2 "
        "<region> sample=s.wav",
        // the region EQ, moved by velocity, controllers, an LFO and an envelope
        "<group> eq1_gain=6 eq1_freq=300 eq2_gain_oncc1=-9 eq2_bw=2 eq3_type=hshelf eq3_gain=4 lfo02_freq=3 "
        "lfo02_eq1gain=3 eg02_time1=0.3 eg02_level1=1 eg02_sustain=1 eg02_eq3freq=2000 <region> sample=s.wav lokey=0 "
        "hikey=62 eq2_vel2freq=400 eq2_freq_oncc74=300 <region> sample=t.wav lokey=63 hikey=127 eq1_vel2gain=-6",
    };

    for (const auto* text : instruments)
    {
        SCOPED_TRACE (text);
        StandardRig rig;
        rig.writeSine ("s.wav", 440.0, 3.0, 0.4f, 2);
        rig.writeSine ("t.wav", 660.0, 3.0, 0.4f, 1);
        ASSERT_TRUE (rig.load (text));
        const auto original = rig.render (performance(), 1.6);

        juce::String error;
        const auto saved = rig.folder.getChildFile ("Saved.sfz");
        fx::FxState racks;
        racks.reset();
        ASSERT_TRUE (rig.engine.saveSfzTo (saved, racks, &error, {})) << error;
        const auto savedText = saved.loadFileAsString();
        EXPECT_TRUE (savedText.upToFirstOccurrenceOf ("\n", false, false).trimEnd() == "// Orvella: Tone (standard SFZ)")
            << savedText;
        EXPECT_FALSE (savedText.contains ("eg04_") || savedText.contains ("kelvane_lfo")) << savedText;

        StandardRig reopened (rig.folder);
        juce::String loadError;
        ASSERT_TRUE (reopened.engine.loadSfzFile (saved, InstrumentPlaybackMode::Tone, &loadError, nullptr, {}, {}))
            << loadError;
        ASSERT_EQ (reopened.engine.getDocument().dialect, sfz::SfzDialect::Standard);
        const auto again = reopened.render (performance(), 1.6);
        EXPECT_LT (largestDifference (original, again), 1.0e-4) << savedText;
        EXPECT_GT (original.levelDb (0.2, 0.8), -60.0);
    }
}

TEST (StandardSoundSave, ARegionTrimEditedInTheTableMovesThatRegionByTheChange)
{
    StandardRig rig;
    rig.writeSine ("s.wav", 1000.0, 3.0);
    ASSERT_TRUE (rig.load ("<group> volume=-6 <region> sample=s.wav key=60 <region> sample=s.wav key=62 volume=-2"));
    auto rows = rig.engine.getInstrumentStructure().regions;
    ASSERT_EQ (rows.size(), 2u);
    EXPECT_DOUBLE_EQ (rows[0].volume, 0.0);
    EXPECT_DOUBLE_EQ (rows[1].volume, 4.0); // the region's own -2 against its group's -6

    rows[0].volume = 2.0;
    juce::String error;
    ASSERT_TRUE (rig.engine.setRegionEditState (rows[0], &error)) << error;
    const auto levelOf = [&rig] (int note)
    {
        const auto r = rig.render (test::noteHeld (note, 127, 0.45), 0.5);
        return r.levelDb (0.2, 0.4) + 9.030899869919436;
    };
    EXPECT_NEAR (levelOf (60), -4.0, 0.05);
    EXPECT_NEAR (levelOf (62), -2.0, 0.05);
    EXPECT_NEAR (rig.engine.getInstrumentStructure().regions[0].volume, 2.0, 1.0e-9);
}

TEST (StandardSoundSave, ARegionMovedInTheTablePlaysWhereItWasMovedToAndAfterASave)
{
    // Each edit takes a region outside the keys or velocities its group's regions covered when loaded.
    const struct
    {
        const char* what;
        std::function<void (RegionEditState&)> edit;
        int note, velocity;
    } edits[]{
        { "moved to a key below the group", [] (RegionEditState& r) { r.keyLow = r.keyHigh = r.centerKey = 29; }, 29,
          100 },
        { "widened past the group", [] (RegionEditState& r) { r.keyLow = 50, r.keyHigh = 70; }, 68, 100 },
        { "softer velocities", [] (RegionEditState& r) { r.velocityLow = 1; }, 60, 20 },
    };
    for (const auto& e : edits)
    {
        SCOPED_TRACE (e.what);
        StandardRig rig;
        rig.writeSine ("s.wav", 440.0, 3.0);
        rig.writeSine ("t.wav", 660.0, 3.0);
        ASSERT_TRUE (
            rig.load ("<group> lovel=64 <region> sample=s.wav lokey=60 hikey=60 <region> sample=t.wav key=61"));
        auto rows = rig.engine.getInstrumentStructure().regions;
        ASSERT_EQ (rows.size(), 2u);
        e.edit (rows[0]);
        juce::String error;
        ASSERT_TRUE (rig.engine.setRegionEditState (rows[0], &error)) << error;

        const auto played = test::noteHeld (e.note, e.velocity, 0.3);
        const auto heard = rig.render (played, 0.4);
        // Soft notes are quieter by the velocity, but not silent.
        EXPECT_GT (heard.levelDb (0.05, 0.25), -60.0);
        EXPECT_GT (rig.render (test::noteHeld (61, 100, 0.3), 0.4).levelDb (0.05, 0.25), -60.0);

        const auto saved = rig.folder.getChildFile ("Saved.sfz");
        fx::FxState racks;
        racks.reset();
        ASSERT_TRUE (rig.engine.saveSfzTo (saved, racks, &error, {})) << error;
        StandardRig reopened (rig.folder);
        ASSERT_TRUE (reopened.engine.loadSfzFile (saved, InstrumentPlaybackMode::Tone, &error, nullptr, {}, {}))
            << error;
        EXPECT_LT (largestDifference (reopened.render (played, 0.4), heard), 1.0e-4) << saved.loadFileAsString();
    }
}
