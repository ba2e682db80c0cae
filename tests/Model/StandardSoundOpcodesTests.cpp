#include "Document/SfzReader.h"
#include "Engine/InstrumentCompiler.h"
#include "Model/ModulationOpcodes.h"
#include "Model/RuntimeSettingsFromDocument.h"

#include <gtest/gtest.h>

#include <functional>

using namespace orvella;
using Sound = StandardSound;

namespace
{
engine::CompiledInstrument compileFile (const juce::String& text,
                                        InstrumentPlaybackMode mode = InstrumentPlaybackMode::Tone)
{
    auto document = sfz::parseSfzText (text.replace (" <", "\n<"), "/nowhere/standard/kit.sfz").document;
    document.ensureGroupBeforeRegions();
    return sfz::compileInstrument (document, mode, {}, false);
}

const engine::CompiledRegion& firstRegion (const engine::CompiledInstrument& compiled)
{
    static const engine::CompiledRegion none;
    return compiled.regions.empty() ? none : compiled.regions.front();
}

struct ReadCase
{
    const char* sfz;
    std::function<double (const engine::CompiledRegion&)> field;
    double expected;
};

const Sound::Modulation& modulationOf (const engine::CompiledRegion& r)
{
    static const Sound::Modulation none;
    return r.sound.modulation != nullptr ? *r.sound.modulation : none;
}
} // namespace

TEST (StandardSoundOpcodes, EachOpcodeReadsAsTheFormatDefinesIt)
{
    const auto s = [] (auto member) { return [member] (const engine::CompiledRegion& r) { return (double)(r.sound.*member); }; };
    const ReadCase cases[] = {
        { "<region> sample=a.wav width=-40", s (&Sound::width), -40.0 },
        { "<region> sample=a.wav position=150", s (&Sound::position), 100.0 },
        { "<region> sample=a.wav amp_keytrack=-1.5", s (&Sound::ampKeytrackDb), -1.5 },
        { "<region> sample=a.wav amp_keycenter=c#4", s (&Sound::ampKeycenter), 61.0 },
        { "<region> sample=a.wav rt_decay=6", s (&Sound::rtDecayDb), 6.0 },
        { "<region> sample=a.wav ampeg_start=25", s (&Sound::ampStart), 0.25 },
        { "<region> sample=a.wav pitch_veltrack=1200", s (&Sound::pitchVeltrack), 1200.0 },
        { "<region> sample=a.wav tune_veltrack=-50", s (&Sound::pitchVeltrack), -50.0 },
        { "<global> bendup=1200 <region> sample=a.wav", s (&Sound::bendUp), 1200.0 },
        { "<region> sample=a.wav bend_down=-1200", s (&Sound::bendDown), -1200.0 },
        { "<region> sample=a.wav bend_step=100", s (&Sound::bendStep), 100.0 },
        { "<region> sample=a.wav", [] (auto& r) { return (double)r.sound.bendSet; }, 0.0 },
        { "<region> sample=a.wav bend_up=100", [] (auto& r) { return (double)r.sound.bendSet; }, 1.0 },
        { "<region> sample=a.wav fil_keytrack=100 cutoff=500",
          [] (auto& r) { return r.sound.filterKeytrack[0]; }, 100.0 },
        { "<region> sample=a.wav fil2_keycenter=72", [] (auto& r) { return (double)r.sound.filterKeycenter[1]; },
          72.0 },
        { "<region> sample=a.wav fil_veltrack=2400", [] (auto& r) { return r.sound.filterVeltrack[0]; }, 2400.0 },
        { "<region> sample=a.wav fil_type=lpf_1p cutoff=500",
          [] (auto& r) { return (double)r.sound.filterKinds[0]; }, (double)Sound::FilterKind::lowPass1 },
        { "<region> sample=a.wav fil_type=hpf_6p cutoff=500",
          [] (auto& r) { return (double)toStored (r.filters[0].type); }, (double)toStored (FilterType::HighPass4) },
        { "<region> sample=a.wav fil2_type=brf_2p cutoff2=500",
          [] (auto& r) { return (double)r.sound.filterKinds[1]; }, (double)Sound::FilterKind::bandReject2 },
        { "<region> sample=a.wav fil_type=lsh fil_gain=6 cutoff=500", [] (auto& r) { return r.sound.filterGainDb[0]; },
          6.0 },
        { "<region> sample=a.wav cutoff=500 fileg_depth=1200 fileg_decay=1 fileg_sustain=25",
          [] (auto& r) { return r.filterEnvelopes[0].decay1; }, std::log (4.0) / 9.0 }, // falling e^-9 over it, to 1/4
        { "<region> sample=a.wav cutoff=500 fileg_depth=1200", [] (auto& r) { return r.filters[0].depth; }, 1200.0 },
        { "<region> sample=a.wav ampeg_decay=2 ampeg_sustain=50", [] (auto& r) { return r.ampEnvelope.decay1; },
          2.0 * std::log (2.0) / 9.0 },
        { "<region> sample=a.wav ampeg_decay=2 ampeg_sustain=50 ampeg_decay_zero=0",
          [] (auto& r) { return r.ampEnvelope.decay1; }, 2.0 },
        { "<region> sample=a.wav amp_release=0.3", [] (auto& r) { return r.ampEnvelope.release; }, 0.3 },
        { "<region> sample=a.wav pitcheg_depth=-1200 pitcheg_attack=0.1",
          [] (auto& r) { return modulationOf (r).pitchEnvelope.attack; }, 0.1 },
        { "<region> sample=a.wav pitcheg_depth=-1200", [] (auto& r) { return modulationOf (r).pitchEnvelopeDepth; },
          -1200.0 },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (c.field (firstRegion (compileFile (c.sfz))), c.expected, 1.0e-9) << c.sfz;
}

TEST (StandardSoundOpcodes, VelocityCurvePointsInheritOneByOne)
{
    const auto compiled = compileFile ("<global> amp_velcurve_1=0.2 amp_velcurve_64=0.4 "
                                       "<group> amp_velcurve_64=0.5 <region> sample=a.wav amp_velcurve_127=0.9");
    const auto& r = firstRegion (compiled);
    ASSERT_EQ (r.sound.velocityCurve.size(), 3u);
    EXPECT_EQ (r.sound.velocityCurve[0].velocity, 1);
    EXPECT_FLOAT_EQ (r.sound.velocityCurve[0].amplitude, 0.2f);
    EXPECT_EQ (r.sound.velocityCurve[1].velocity, 64);
    EXPECT_FLOAT_EQ (r.sound.velocityCurve[1].amplitude, 0.5f);
    EXPECT_FLOAT_EQ (r.sound.velocityCurve[2].amplitude, 0.9f);
    EXPECT_TRUE (firstRegion (compileFile ("<region> sample=a.wav")).sound.velocityCurve.empty());
}

TEST (StandardSoundOpcodes, ControllersVelocityLfosAndEnvelopesBecomeRoutes)
{
    using Route = Sound::Route;
    using Target = Sound::Target;
    const auto has = [] (const Sound::Modulation& m, std::function<bool (const Route&)> match)
    { return std::any_of (m.routes.begin(), m.routes.end(), match); };

    {
        const auto compiled = compileFile (
            "<region> sample=a.wav volume_oncc7=-20 gain_cc11=-10 pan_oncc10=100 amplitude_oncc1=100 "
            "cutoff_oncc74=2400 cutoff=500 resonance2_oncc71=6 pitch_oncc13=200 tune_oncc14=-100 cutoff_chanaft=1200");
        const auto& m = modulationOf (firstRegion (compiled));
        EXPECT_TRUE (has (m, [] (auto& r) { return r.controller == 7 && r.target == Target::volumeDb && r.amount == -20.0f; }));
        EXPECT_TRUE (has (m, [] (auto& r) { return r.controller == 11 && r.target == Target::volumeDb; }));
        EXPECT_TRUE (has (m, [] (auto& r) { return r.controller == 10 && r.target == Target::pan; }));
        EXPECT_TRUE (has (m, [] (auto& r) { return r.controller == 1 && r.target == Target::amplitude; }));
        EXPECT_TRUE (has (m, [] (auto& r) { return r.controller == 74 && r.target == Target::cutoffCents && r.index == 0; }));
        EXPECT_TRUE (has (m, [] (auto& r) { return r.controller == 71 && r.target == Target::resonanceDb && r.index == 1; }));
        EXPECT_TRUE (has (m, [] (auto& r) { return r.controller == 13 && r.target == Target::pitchCents && r.amount == 200.0f; }));
        EXPECT_TRUE (has (m, [] (auto& r) { return r.controller == 14 && r.target == Target::pitchCents; }));
        EXPECT_TRUE (has (m, [] (auto& r) { return r.controller == 129 && r.target == Target::cutoffCents; }));
    }
    {
        const auto compiled = compileFile (
            "<region> sample=a.wav ampeg_vel2attack=-0.5 ampeg_attack_oncc1=2 fileg_decaycc2=1 pitcheg_vel2depth=100");
        const auto& m = modulationOf (firstRegion (compiled));
        ASSERT_EQ (m.stageChanges.size(), 4u);
        const auto stage = [&m] (int envelope, Sound::StageChange::Stage s, int controller)
        {
            for (const auto& c : m.stageChanges)
                if (c.envelope == envelope && c.stage == s && c.controller == controller)
                    return (double)c.amount;
            return -999.0;
        };
        EXPECT_DOUBLE_EQ (stage (0, Sound::StageChange::Stage::attack, -1), -0.5);
        EXPECT_DOUBLE_EQ (stage (0, Sound::StageChange::Stage::attack, 1), 2.0);
        EXPECT_DOUBLE_EQ (stage (1, Sound::StageChange::Stage::decay, 2), 1.0);
        EXPECT_DOUBLE_EQ (stage (2, Sound::StageChange::Stage::depth, -1), 100.0);
    }
    {
        const auto compiled = compileFile (
            "<region> sample=a.wav pitchlfo_freq=5 pitchlfo_delay=0.5 pitchlfo_fade=1 pitchlfo_depthcc1=50 "
            "amplfo_freq=2 amplfo_depth=3 lfo02_freq=0.5 lfo02_wave=6 lfo02_cutoff=1200 lfo02_pitch_oncc2=30 "
            "eg01_time1=0.2 eg01_level1=1 eg01_time2=1 eg01_level2=0.3 eg01_sustain=2 eg01_cutoff=2400");
        const auto& m = modulationOf (firstRegion (compiled));
        ASSERT_EQ (m.lfos.size(), 3u); // amplitude, pitch, then lfo02
        EXPECT_EQ (m.firstNumberedLfo, 2);
        EXPECT_EQ (m.lfoOfKind[0], 0);
        EXPECT_EQ (m.lfoOfKind[1], -1);
        EXPECT_EQ (m.lfoOfKind[2], 1);
        EXPECT_FLOAT_EQ (m.lfos[1].frequency, 5.0f);
        EXPECT_FLOAT_EQ (m.lfos[1].delay, 0.5f);
        EXPECT_FLOAT_EQ (m.lfos[1].fade, 1.0f);
        EXPECT_EQ (m.lfos[2].waveform, LfoWaveform::Saw);
        EXPECT_TRUE (has (m, [] (auto& r) { return r.lfo == 1 && r.controller == 1 && r.target == Target::pitchCents && r.amount == 50.0f; }));
        EXPECT_TRUE (has (m, [] (auto& r) { return r.lfo == 0 && r.controller < 0 && r.target == Target::volumeDb && r.amount == 3.0f; }));
        EXPECT_TRUE (has (m, [] (auto& r) { return r.lfo == 2 && r.controller < 0 && r.target == Target::cutoffCents; }));
        EXPECT_TRUE (has (m, [] (auto& r) { return r.lfo == 2 && r.controller == 2 && r.target == Target::pitchCents; }));
        ASSERT_EQ (m.envelopes.size(), 1u);
        EXPECT_EQ (m.envelopes[0].points, 3);
        EXPECT_EQ (m.envelopes[0].sustain, 2);
        EXPECT_FLOAT_EQ (m.envelopes[0].level[2], 0.3f);
        EXPECT_TRUE (has (m, [] (auto& r) { return r.envelope == 0 && r.target == Target::cutoffCents && r.amount == 2400.0f; }));
    }

    // Regions that add nothing of this kind to their headers share one record of it; a plain region has none.
    const auto shared = compileFile ("<group> pitchlfo_freq=5 pitchlfo_depth=20 <region> sample=a.wav key=1 "
                                     "<region> sample=b.wav key=2 <region> sample=c.wav key=3 pitchlfo_depth=30");
    ASSERT_EQ (shared.regions.size(), 3u);
    EXPECT_EQ (shared.regions[0].sound.modulation, shared.regions[1].sound.modulation);
    EXPECT_NE (shared.regions[0].sound.modulation, shared.regions[2].sound.modulation);
    EXPECT_EQ (firstRegion (compileFile ("<region> sample=a.wav ampeg_release=1")).sound.modulation, nullptr);
}

TEST (StandardSoundOpcodes, TheLfoPagesHoldTheFileSfz1Lfos)
{
    auto document = sfz::parseSfzText ("<group> pitchlfo_freq=5.5 pitchlfo_delay=0.25 pitchlfo_depth=10 "
                                       "pitchlfo_depthcc1=50 fillfo_freq=2 fillfo_depth=1200 cutoff=1000 "
                                       "\n<region> sample=a.wav key=60\n<region> sample=b.wav key=61",
                                       "/nowhere/standard/kit.sfz")
                        .document;
    document.ensureGroupBeforeRegions();
    const auto compiled = sfz::compileInstrument (document, InstrumentPlaybackMode::Tone, {}, false);
    engine::PlaybackInstrument instrument;
    for (const auto& region : compiled.regions)
    {
        engine::PlaybackRegion playback;
        static_cast<engine::CompiledRegion&> (playback) = region;
        instrument.regions.push_back (playback);
        EXPECT_EQ (region.sound.shared & Sound::sharesLfos, Sound::sharesLfos);
    }
    const auto g = sfz::readGroupSettings (document, instrument, compiled.regions[0].groupKey,
                                           InstrumentPlaybackMode::Tone, false);

    EXPECT_FLOAT_EQ (g.lfos[2].frequency, 5.5f);
    EXPECT_FLOAT_EQ (g.lfos[2].delay, 0.25f);
    EXPECT_FLOAT_EQ (g.lfos[1].frequency, 2.0f);
    const auto route = [] (const GroupRuntimeSettings::Matrix& matrix, ModulationSource source,
                           ModulationDestination destination)
    {
        for (const auto& r : matrix)
            if (r.source == source && r.destination == destination)
                return r.depth;
        return -999.0;
    };
    EXPECT_NEAR (route (g.pitchMatrix, ModulationSource::Lfo3, ModulationDestination::Pitch), 10.0 / 1200.0, 1e-9);
    EXPECT_NEAR (route (g.pitchMatrix, ModulationSource::ModWheel, ModulationDestination::Lfo3Depth), 50.0 / 1200.0,
                 1e-9);
    EXPECT_NEAR (sfz::depthToCents (route (g.filter1Matrix, ModulationSource::Lfo2, ModulationDestination::Cutoff1),
                                    g.filters[0].cutoff),
                 1200.0, 1e-6);

    // Regions that differ keep their own and the record says nothing it cannot hold.
    const auto differing = compileFile ("<region> sample=a.wav key=60 pitchlfo_depth=10 "
                                        "<region> sample=b.wav key=61 pitchlfo_depth=20");
    EXPECT_EQ (differing.regions[0].sound.shared & Sound::sharesLfos, 0);
    const auto beyond = compileFile ("<region> sample=a.wav amplfo_depth=2 amplfo_depthcc1=4");
    EXPECT_EQ (beyond.regions[0].sound.shared & Sound::sharesLfos, 0);
}

TEST (StandardSoundOpcodes, RegionEqKeepsItsBandsAndIsNoneWhereFlat)
{
    using Target = Sound::Target;
    using Shape = Sound::EqBand::Shape;
    // Bands whose gain stays at 0 dB leave the region without an EQ, whatever else they say.
    for (const auto* flat : { "<region> sample=a.wav", "<region> sample=a.wav eq1_freq=800 eq2_bw=2 eq3_type=hshelf",
                              "<region> sample=a.wav lfo01_freq=2 lfo01_eq2freq=300 eq1_freq_oncc1=100" })
        EXPECT_EQ (firstRegion (compileFile (flat)).sound.equaliser, nullptr) << flat;

    // The group's band reaches both regions, which share it; the format's defaults fill the rest.
    {
        const auto compiled = compileFile ("<group> eq2_gain=-6 eq3_type=lshelf eq1_gain=50 eq1_bw=0 "
                                           "<region> sample=a.wav <region> sample=b.wav");
        ASSERT_EQ (compiled.regions.size(), 2u);
        const auto& eq = compiled.regions[0].sound.equaliser;
        ASSERT_NE (eq, nullptr);
        EXPECT_EQ (eq, compiled.regions[1].sound.equaliser);
        EXPECT_EQ (eq->sounding, 0b011);
        EXPECT_FLOAT_EQ (eq->bands[0].gainDb, 24.0f); // clamped to the format's range
        EXPECT_FLOAT_EQ (eq->bands[0].bandwidth, 0.001f);
        EXPECT_FLOAT_EQ (eq->bands[0].frequency, 50.0f);
        EXPECT_FLOAT_EQ (eq->bands[1].gainDb, -6.0f);
        EXPECT_FLOAT_EQ (eq->bands[1].frequency, 500.0f);
        EXPECT_FLOAT_EQ (eq->bands[1].bandwidth, 1.0f);
        EXPECT_FLOAT_EQ (eq->bands[2].frequency, 5000.0f);
        EXPECT_EQ (eq->bands[2].shape, Shape::lowShelf);
    }

    // A band moved by velocity, a controller, an LFO or an envelope sounds; the moves are routes.
    {
        const auto compiled = compileFile ("<region> sample=a.wav eq1_vel2gain=6 eq2_gaincc7=-3 eq3_bw_oncc1=1 "
                                           "lfo01_freq=1 lfo01_eq3gain=2 eg02_time1=1 eg02_level1=1 eg02_eq2freq=400");
        const auto& r = firstRegion (compiled);
        ASSERT_NE (r.sound.equaliser, nullptr);
        EXPECT_EQ (r.sound.equaliser->sounding, 0b111);
        EXPECT_FLOAT_EQ (r.sound.equaliser->bands[0].velocityToGainDb, 6.0f);
        const auto& routes = modulationOf (r).routes;
        const auto has = [&routes] (Target target, int index, int controller, bool lfo, bool envelope, float amount)
        {
            return std::any_of (routes.begin(), routes.end(),
                                [=] (const Sound::Route& route)
                                {
                                    return route.target == target && route.index == index && route.controller == controller &&
                                           (route.lfo >= 0) == lfo && (route.envelope >= 0) == envelope &&
                                           route.amount == amount;
                                });
        };
        EXPECT_TRUE (has (Target::eqGainDb, 1, 7, false, false, -3.0f));
        EXPECT_TRUE (has (Target::eqBandwidth, 2, 1, false, false, 1.0f));
        EXPECT_TRUE (has (Target::eqGainDb, 2, -1, true, false, 2.0f));
        EXPECT_TRUE (has (Target::eqFrequency, 1, -1, false, true, 400.0f));
    }
}
