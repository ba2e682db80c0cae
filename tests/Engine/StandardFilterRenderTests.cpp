// The filter types and the region EQ of files Orvella did not write, on white noise: each case is one
// region over a noise sample, measured as its level against the noise, its centroid and its gain at a
// few frequencies, against the response the format's definition gives.

#include "StandardFilterMeasures.h"

using namespace orvella;
using test::MidiAt;
using test::Rendered;
using test::StandardRig;
using test::TwoPole;
using Shape = test::EqShape;

namespace
{
struct NoiseCase
{
    const char* what;
    const char* opcodes; // of the region, after its sample
    std::function<double (double hz)> power;
    std::vector<double> points; // Hz
    std::vector<MidiAt> before{}; // events at time 0, ahead of the note
    double tolerance = 0.3;       // dB, for the level and the points
    double centroidShare = 0.03;
};

void runNoiseCases (const std::vector<NoiseCase>& cases)
{
    StandardRig rig;
    const auto noise = rig.noise (2.0);
    rig.writeWav ("noise.wav", noise);
    const std::vector<float> in (noise.getReadPointer (0), noise.getReadPointer (0) + noise.getNumSamples());
    const auto inDb = Rendered{ in, in }.levelDb (0.2, 1.8, 0);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (rig.load (juce::String ("<region> sample=noise.wav ") + c.opcodes));
        auto events = c.before;
        for (const auto& e : test::noteHeld (60, 127, 1.9))
            events.push_back (e);
        const auto r = rig.render (events, 1.85);
        const auto expected = test::noiseThrough (c.power);
        EXPECT_NEAR (r.levelDb (0.2, 1.8, 0) - inDb, expected.levelDb, c.tolerance);
        EXPECT_NEAR (test::centroidHz (r.left, 0.2, 1.8), expected.centroidHz, expected.centroidHz * c.centroidShare);
        for (const auto hz : c.points)
            EXPECT_NEAR (test::responseDb (in, r.left, hz, 0.2, 1.8), 10.0 * std::log10 (c.power (hz)), c.tolerance)
                << hz << " Hz";
    }
}

std::function<double (double)> sections (TwoPole type, int count, double cutoff, double resonance = 0.0)
{
    return [=] (double hz) { return std::pow (10.0, test::cascadeDb (type, count, hz, cutoff, resonance) / 10.0); };
}

/** The power response of EQ bands in series: (shape, frequency, gain, octaves) each. */
struct Band
{
    Shape shape;
    double frequency, gainDb, octaves = 1.0;
};

std::function<double (double)> bands (std::vector<Band> all)
{
    return [all] (double hz)
    {
        double db = 0.0;
        for (const auto& b : all)
            db += test::eqBandDb (b.shape, hz, b.frequency, b.gainDb, b.octaves);
        return std::pow (10.0, db / 10.0);
    };
}

MidiAt cc (int controller, int value)
{
    return { 0.0, juce::MidiMessage::controllerEvent (1, controller, value) };
}
} // namespace

TEST (StandardFilter, TypesOnWhiteNoiseAsTheFormatDefinesThem)
{
    // Two-pole sections whose Q is the resonance's gain at the cutoff; four and six poles as two and
    // three equal sections.
    // Pink: unity at the lows, then -3 dB an octave (-10 dB a decade) from 20 Hz.
    const auto pink = [] (double hz) { return std::min (1.0, 20.0 / hz); };
    runNoiseCases ({
        { "lpf_2p: 0 dB at the cutoff without resonance", "cutoff=500", sections (TwoPole::lowPass, 1, 500),
          { 250, 500, 1000, 4000 } },
        { "bpf_2p", "fil_type=bpf_2p cutoff=1000", sections (TwoPole::bandPass, 1, 1000), { 250, 1000, 4000 } },
        { "lpf_4p: two equal sections", "fil_type=lpf_4p cutoff=1000", sections (TwoPole::lowPass, 2, 1000),
          { 500, 1000, 2000, 4000 } },
        { "lpf_4p: the resonance on both", "fil_type=lpf_4p cutoff=1000 resonance=6",
          sections (TwoPole::lowPass, 2, 1000, 6.0), { 500, 1000, 2000 } },
        { "lpf_6p: three equal sections", "fil_type=lpf_6p cutoff=1000 resonance=3",
          sections (TwoPole::lowPass, 3, 1000, 3.0), { 500, 1000, 2000 } },
        { "hpf_4p", "fil_type=hpf_4p cutoff=1000", sections (TwoPole::highPass, 2, 1000), { 250, 1000, 2000 } },
        { "hpf_6p", "fil_type=hpf_6p cutoff=1000 resonance=6", sections (TwoPole::highPass, 3, 1000, 6.0),
          { 500, 1000, 4000 } },
        { "resonance_onccN moves the gain at the cutoff", "cutoff=1000 resonance_oncc20=12",
          sections (TwoPole::lowPass, 1, 1000, 12.0 * 64 / 127), { 500, 1000, 2000 }, { cc (20, 64) } },
        { "spl_2p, a type the format does not name, is no filter", "fil_type=spl_2p cutoff=500",
          [] (double) { return 1.0; }, { 500, 5000 } },
        // Its centroid lies where the last octaves below Nyquist are, which a filter of few poles bends.
        { "pink: -3 dB an octave, whatever the cutoff", "fil_type=pink cutoff=1000", pink, { 100, 1000, 5000 }, {},
          0.6, 0.2 },
    });
}

TEST (StandardFilter, RegionEqBandsAsTheFormatDefinesThem)
{
    runNoiseCases ({
        { "eq1: a bell of its gain at its frequency, an octave wide", "eq1_gain=6 eq1_freq=1000",
          bands ({ { Shape::peak, 1000, 6 } }), { 250, 707, 1000, 1414, 4000 } },
        { "eq2 sits at 500 Hz unless told", "eq2_gain=-12", bands ({ { Shape::peak, 500, -12 } }), { 250, 500, 1000 } },
        { "eqN_bw in octaves", "eq3_gain=9 eq3_freq=2000 eq3_bw=2", bands ({ { Shape::peak, 2000, 9, 2 } }),
          { 500, 1000, 2000, 4000 } },
        { "the three bands in series, eq1 at 50 Hz and eq3 at 5 kHz unless told", "eq1_gain=6 eq2_gain=-6 eq3_gain=6",
          bands ({ { Shape::peak, 50, 6 }, { Shape::peak, 500, -6 }, { Shape::peak, 5000, 6 } }), { 50, 500, 5000 } },
        { "eqN_type=lshelf", "eq1_gain=6 eq1_freq=200 eq1_type=lshelf", bands ({ { Shape::lowShelf, 200, 6 } }),
          { 50, 200, 2000 } },
        { "eqN_type=hshelf", "eq2_gain=-6 eq2_freq=5000 eq2_type=hshelf", bands ({ { Shape::highShelf, 5000, -6 } }),
          { 500, 5000, 15000 } },
        { "eqN_gain_onccN in dB at the controller's top", "eq1_freq=1000 eq1_gain_oncc20=12",
          bands ({ { Shape::peak, 1000, 12.0 * 64 / 127 } }), { 500, 1000, 2000 }, { cc (20, 64) } },
        { "eqN_freqccN adds Hz", "eq1_gain=6 eq1_freq=500 eq1_freqcc20=1500", bands ({ { Shape::peak, 2000, 6 } }),
          { 1000, 2000, 4000 }, { cc (20, 127) } },
        { "eqN_bw_onccN adds octaves", "eq1_gain=6 eq1_freq=1000 eq1_bw_oncc20=1", bands ({ { Shape::peak, 1000, 6, 2 } }),
          { 250, 500, 1000 }, { cc (20, 127) } },
        { "eqN_vel2gain and eqN_vel2freq at full velocity", "eq2_freq=500 eq2_vel2freq=500 eq2_vel2gain=9",
          bands ({ { Shape::peak, 1000, 9 } }), { 500, 1000, 2000 } },
    });
}

TEST (StandardFilter, AnLfoOnTheCutoffReachesItsDepthAtItsTrough)
{
    // White noise under a 1 kHz low-pass that an LFO of 1200 cents swings once in 10 s: around its
    // trough, 7.5 s in, it plays as the low-pass at 500 Hz does.
    StandardRig rig;
    rig.writeWav ("noise.wav", rig.noise (8.0));
    const auto expected = test::noiseThrough (sections (TwoPole::lowPass, 1, 500)).centroidHz;
    for (const auto* opcodes : { "fillfo_freq=0.1 fillfo_depth=1200", "lfo01_freq=0.1 lfo01_cutoff=1200" })
    {
        ASSERT_TRUE (rig.load (juce::String ("<region> sample=noise.wav cutoff=1000 ") + opcodes));
        const auto r = rig.render (test::noteHeld (60, 127, 7.9), 7.8);
        EXPECT_NEAR (test::centroidHz (r.left, 7.25, 7.75), expected, expected * 0.04) << opcodes;
    }
}
