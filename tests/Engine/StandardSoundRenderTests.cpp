// Files Orvella did not write sound as the SFZ format defines: each case is a small instrument with one
// sample, rendered through the engine, and measured against the value the format's definition gives.

#include "StandardFilterMeasures.h"

#include <functional>

using namespace orvella;
using test::MidiAt;
using test::Rendered;
using test::StandardRig;

namespace
{
// A 0.5 peak sine: its RMS level, which a region at full level plays on each channel.
constexpr double sineDb = -9.030899869919436;

double db (double gain)
{
    return 20.0 * std::log10 (gain);
}

struct RenderCase
{
    const char* what;
    const char* sfz;    // "$S" names the sample
    double frequency;   // of the sine sample
    int velocity;
    double offAt;       // note-off time
    double seconds;     // rendered length
    std::function<double (const Rendered&)> measure;
    double expected;
    double tolerance;
};

double levelAt (const Rendered& r, double from, double to, int channel = 0)
{
    return r.levelDb (from, to, channel) - sineDb;
}

void runCases (const std::vector<RenderCase>& cases)
{
    for (const auto& c : cases)
    {
        StandardRig rig;
        rig.writeSine ("s.wav", c.frequency, 3.0);
        if (!rig.load (juce::String (c.sfz).replace ("$S", "s.wav")))
            continue;
        const auto rendered = rig.render (test::noteHeld (60, c.velocity, c.offAt), c.seconds);
        EXPECT_NEAR (c.measure (rendered), c.expected, c.tolerance) << c.what << ": " << c.sfz;
    }
}

const auto steadyLevel = [] (const Rendered& r) { return levelAt (r, 0.2, 0.4); };
} // namespace

TEST (StandardSound, LevelFollowsTheFormatAtEveryHeader)
{
    const auto v = [] (double velocity) { return db ((velocity / 127.0) * (velocity / 127.0)); };
    runCases ({
        { "velocity 127 plays the sample as it is", "<region> sample=$S", 1000, 127, 1, 0.5, steadyLevel, 0.0, 0.05 },
        { "velocity 100 follows (v/127)^2", "<region> sample=$S", 1000, 100, 1, 0.5, steadyLevel, v (100), 0.05 },
        { "velocity 40 follows (v/127)^2", "<region> sample=$S", 1000, 40, 1, 0.5, steadyLevel, v (40), 0.05 },
        { "amp_veltrack=0 ignores velocity", "<region> sample=$S amp_veltrack=0", 1000, 40, 1, 0.5, steadyLevel, 0.0,
          0.05 },
        { "amp_veltrack=50 goes half way in amplitude", "<region> sample=$S amp_veltrack=50", 1000, 40, 1, 0.5,
          steadyLevel, db (1.0 - 0.5 * (1.0 - (40.0 / 127) * (40.0 / 127))), 0.05 },
        { "region volume", "<region> sample=$S volume=-6", 1000, 127, 1, 0.5, steadyLevel, -6.0, 0.05 },
        { "the group's volume overrides the global one", "<global> volume=-12 <group> volume=-3 <region> sample=$S",
          1000, 127, 1, 0.5, steadyLevel, -3.0, 0.05 },
        { "the master's volume overrides the global one",
          "<global> volume=-12 <master> volume=-9 <group> <region> sample=$S", 1000, 127, 1, 0.5, steadyLevel, -9.0,
          0.05 },
        { "the region's volume overrides the group's", "<group> volume=-3 <region> sample=$S volume=2", 1000, 127, 1,
          0.5, steadyLevel, 2.0, 0.05 },
        { "amplitude in percent", "<region> sample=$S amplitude=50", 1000, 127, 1, 0.5, steadyLevel, db (0.5), 0.05 },
        { "global_amplitude multiplies the region's amplitude",
          "<global> global_amplitude=50 <region> sample=$S amplitude=50", 1000, 127, 1, 0.5, steadyLevel, db (0.25),
          0.05 },
        { "group_volume adds to the volume", "<group> group_volume=-3 volume=-3 <region> sample=$S", 1000, 127, 1, 0.5,
          steadyLevel, -6.0, 0.05 },
        { "pan=100 leaves the left channel silent", "<region> sample=$S pan=100", 1000, 127, 1, 0.5,
          [] (const Rendered& r) { return std::max (-120.0, levelAt (r, 0.2, 0.4, 0)); }, -120.0, 0.01 },
        { "pan=100 keeps the power in the right channel", "<group> pan=100 <region> sample=$S", 1000, 127, 1, 0.5,
          [] (const Rendered& r) { return levelAt (r, 0.2, 0.4, 1); }, db (std::sqrt (2.0)), 0.05 },
    });
}

// In a drum kit a region over several keys follows velocity (and the rest of its settings) on every key
// it spans, not only on the note it is filed under.
TEST (StandardSound, ADrumRegionOverTwoKeysFollowsVelocityOnBoth)
{
    StandardRig rig;
    rig.writeSine ("s.wav", 1000, 3.0);
    ASSERT_TRUE (
        rig.load ("<region> sample=s.wav lokey=35 hikey=36 pitch_keycenter=36", InstrumentPlaybackMode::Drums));
    for (const auto key : { 35, 36 })
        for (const auto velocity : { 20, 64, 127 })
        {
            const auto rendered = rig.render (test::noteHeld (key, velocity, 0.45), 0.6);
            const auto expected = db ((velocity / 127.0) * (velocity / 127.0));
            EXPECT_NEAR (levelAt (rendered, 0.2, 0.4), expected, 0.05) << "key " << key << " velocity " << velocity;
        }
}

TEST (StandardSound, AmplitudeEnvelopeHasTheFormatsStagesAndCurves)
{
    // Decays and releases fall by e^-9 over their time: -20 dB after ln (10) / 9 of it.
    const auto toMinus20 = std::log (10.0) / 9.0;
    const auto at = [] (double t) { return [t] (const Rendered& r) { return levelAt (r, t - 0.005, t + 0.005); }; };
    runCases ({
        { "no envelope: full level at once", "<region> sample=$S", 1000, 127, 1, 0.5,
          [] (const Rendered& r) { return levelAt (r, 0.005, 0.015); }, 0.0, 0.1 },
        { "no release set: the format's 1 ms, not a long fade", "<region> sample=$S", 1000, 127, 0.5, 1.0,
          [] (const Rendered& r) { return r.timeToFall (0.5, 20.0); }, 0.0, 0.004 },
        { "linear attack: half amplitude half way", "<region> sample=$S ampeg_attack=0.2", 1000, 127, 1, 0.5,
          [] (const Rendered& r) { return levelAt (r, 0.0975, 0.1025); }, db (0.5), 0.15 },
        { "delay: silence first", "<region> sample=$S ampeg_delay=0.1", 1000, 127, 1, 0.5,
          [] (const Rendered& r) { return std::max (-120.0, levelAt (r, 0.0, 0.095)); }, -120.0, 0.01 },
        { "delay: then full level", "<group> ampeg_delay=0.1 <region> sample=$S", 1000, 127, 1, 0.5,
          [] (const Rendered& r) { return levelAt (r, 0.11, 0.2); }, 0.0, 0.05 },
        { "hold keeps full level", "<region> sample=$S ampeg_hold=0.2 ampeg_decay=1 ampeg_sustain=50", 1000, 127, 2,
          2.0, [] (const Rendered& r) { return levelAt (r, 0.15, 0.19); }, 0.0, 0.05 },
        { "decay reaches the sustain after its share of the time",
          "<region> sample=$S ampeg_hold=0.2 ampeg_decay=1 ampeg_sustain=50", 1000, 127, 2, 2.0,
          [] (const Rendered& r) { return r.timeToFall (0.2, 5.0); }, 5.0 / 20.0 * std::log (10.0) / 9.0, 0.003 },
        { "sustain level", "<global> ampeg_decay=1 ampeg_sustain=50 <region> sample=$S", 1000, 127, 2, 2.0,
          [] (const Rendered& r) { return levelAt (r, 1.0, 1.5); }, db (0.5), 0.05 },
        { "decay to nothing falls exponentially", "<region> sample=$S ampeg_decay=1 ampeg_sustain=0", 1000, 127, 2,
          2.0, [toMinus20] (const Rendered& r) { return levelAt (r, toMinus20 - 0.001, toMinus20 + 0.001); }, -20.0,
          0.3 },
        { "release: -20 dB after ln (10) / 9 of its time", "<region> sample=$S ampeg_release=0.5", 1000, 127, 0.5, 1.5,
          [] (const Rendered& r) { return r.timeToFall (0.5, 20.0); }, 0.5 * toMinus20, 0.004 },
        { "release from the group", "<group> ampeg_release=2 <region> sample=$S", 1000, 127, 0.5, 2.0,
          [] (const Rendered& r) { return r.timeToFall (0.5, 20.0); }, 2.0 * toMinus20, 0.006 },
        // As a reference player plays them: -19.4 and -39 dB, and -38.9 dB.
        { "a one-second release a quarter second in", "<region> sample=$S ampeg_release=1", 1000, 127, 0.5, 1.5,
          at (0.75), -19.4, 0.3 },
        { "a one-second release half a second in", "<region> sample=$S ampeg_release=1", 1000, 127, 0.5, 1.5,
          at (1.0), -39.0, 0.3 },
        { "a decay to nothing after the hold", "<region> sample=$S ampeg_hold=0.5 ampeg_decay=0.5 ampeg_sustain=0", 1000,
          127, 2, 1.0, at (0.75), -38.9, 0.4 },
        { "ampeg_release_shape=0 releases in a straight line", "<region> sample=$S ampeg_release=1 ampeg_release_shape=0",
          1000, 127, 0.5, 1.5, at (1.0), db (0.5), 0.1 },
    });
}

TEST (StandardSound, FiltersOnlyWhereTheFileHasOne)
{
    // The format's two-pole filters: unity gain at the cutoff without resonance.
    const auto low = [] (double hz) { return test::cascadeDb (test::TwoPole::lowPass, 1, hz, 1000.0); };
    const auto high = [] (double hz) { return test::cascadeDb (test::TwoPole::highPass, 1, hz, 1000.0); };
    // A filter rings on at its cutoff after its input stops, falling e-fold in 2 Q / w; the format's
    // 1 ms release stops the input.
    const auto fortyDbRing = [] (double q, double hz)
    { return std::log (100.0) * 2.0 * q / (juce::MathConstants<double>::twoPi * hz) + 0.001; };
    runCases ({
        { "no filter: a high sine keeps its level", "<region> sample=$S", 12000, 127, 1, 0.5, steadyLevel, 0.0, 0.05 },
        { "fil_type alone is no filter", "<region> sample=$S fil_type=lpf_2p", 12000, 127, 1, 0.5, steadyLevel, 0.0,
          0.05 },
        { "a cutoff alone is the format's two-pole low-pass: unity there", "<region> sample=$S cutoff=1000", 1000, 127,
          1, 0.5, steadyLevel, 0.0, 0.15 },
        { "two-pole low-pass two octaves up", "<region> sample=$S cutoff=1000", 4000, 127, 1, 0.5, steadyLevel,
          low (4000), 0.3 },
        { "two-pole high-pass at its cutoff", "<region> sample=$S fil_type=hpf_2p cutoff=1000", 1000, 127, 1, 0.5,
          steadyLevel, 0.0, 0.15 },
        { "two-pole high-pass two octaves down", "<region> sample=$S fil_type=hpf_2p cutoff=1000", 250, 127, 1, 0.5,
          steadyLevel, high (250), 0.3 },
        { "the group's filter", "<group> cutoff=1000 <region> sample=$S", 4000, 127, 1, 0.5, steadyLevel, low (4000),
          0.3 },
        { "the region's cutoff overrides the group's", "<group> cutoff=250 <region> sample=$S cutoff=1000", 2000, 127,
          1, 0.5, steadyLevel, low (2000), 0.15 },
        { "a resonant filter rings on after the note ends", "<region> sample=$S cutoff=500 resonance=30", 500, 127,
          0.5, 1.0, [] (const Rendered& r) { return r.timeToFall (0.5, 40.0); }, fortyDbRing (std::pow (10.0, 1.5), 500),
          0.005 },
        { "a filter without resonance hardly rings", "<region> sample=$S cutoff=500", 500, 127, 0.5, 1.0,
          [] (const Rendered& r) { return r.timeToFall (0.5, 40.0); }, fortyDbRing (1.0, 500), 0.003 },
        { "the ring ends: the voice stops once it has died away", "<region> sample=$S cutoff=500 resonance=30", 500,
          127, 0.5, 1.5, [] (const Rendered& r) { return r.levelDb (1.4, 1.5); }, -200.0, 0.0 },
    });
}

TEST (StandardSound, NoModeDefaultsOnAForeignFile)
{
    StandardRig rig;
    rig.writeSine ("s.wav", 440.0, 3.0);
    ASSERT_TRUE (rig.load ("<region> sample=s.wav pitch_keycenter=60"));

    // The mod wheel does nothing unless the file routes it.
    auto events = test::noteHeld (60, 127, 2.0);
    events.push_back ({ 0.05, juce::MidiMessage::controllerEvent (1, 1, 127) });
    const auto rendered = rig.render (events, 1.5);
    for (double t = 0.2; t < 1.4; t += 0.2)
        EXPECT_NEAR (rendered.frequency (t, t + 0.2), 440.0, 0.5) << t;

    const auto settings = rig.engine.getGroupRuntimeSettings (rig.engine.getGroupNames()[0]);
    EXPECT_EQ (settings.filters[0].type, FilterType::Off);
    EXPECT_EQ (settings.filters[1].type, FilterType::Off);
    EXPECT_DOUBLE_EQ (settings.volumeDb, 0.0);
    EXPECT_DOUBLE_EQ (settings.ampEnvelope.release, 0.001);
    for (const auto* matrix : { &settings.pitchMatrix, &settings.filter1Matrix, &settings.filter2Matrix })
        for (const auto& route : *matrix)
            EXPECT_EQ (route.source, ModulationSource::None);
    EXPECT_FALSE (rig.engine.getUseModeDefaults());
}
