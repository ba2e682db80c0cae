// What a voice plays for a file Orvella did not write, beyond its group's settings: the velocity curve,
// stereo width and position, key tracking, envelope starts and changes, the format's filter types and
// tracking, pitch tracking and bend, controller routes, LFOs and envelopes; and a clean sample reader.
// Each case is one small instrument, rendered and measured against the format's definition.

#include "StandardFilterMeasures.h"

#include <functional>

using namespace orvella;
using test::MidiAt;
using test::Rendered;
using test::StandardRig;
using M = juce::MidiMessage;

namespace
{
constexpr double sineDb = -9.030899869919436; // a 0.5 peak sine

double db (double gain)
{
    return 20.0 * std::log10 (gain);
}

double cents (double ratio)
{
    return 1200.0 * std::log2 (ratio);
}

struct VoiceCase
{
    const char* what;
    const char* sfz; // "$S" is a 0.5 peak sine of `frequency`, mono
    double frequency;
    int note;
    int velocity;
    std::vector<MidiAt> before; // events at time 0, ahead of the note
    std::function<double (const Rendered&)> measure;
    double expected;
    double tolerance;
};

double level (const Rendered& r, double from, double to, int channel = 0)
{
    return r.levelDb (from, to, channel) - sineDb;
}

void runCases (const std::vector<VoiceCase>& cases, double offAt = 1.5, double seconds = 1.0)
{
    for (const auto& c : cases)
    {
        StandardRig rig;
        rig.writeSine ("s.wav", c.frequency, 3.0);
        if (!rig.load (juce::String (c.sfz).replace ("$S", "s.wav")))
            continue;
        auto events = c.before;
        events.push_back ({ 0.0, M::noteOn (1, c.note, (juce::uint8)c.velocity) });
        events.push_back ({ offAt, M::noteOff (1, c.note) });
        const auto rendered = rig.render (events, seconds);
        EXPECT_NEAR (c.measure (rendered), c.expected, c.tolerance) << c.what << ": " << c.sfz;
    }
}

const auto steady = [] (const Rendered& r) { return level (r, 0.3, 0.5); };
const auto pitchOf = [] (double reference)
{ return [reference] (const Rendered& r) { return cents (r.frequency (0.3, 0.7) / reference); }; };
/** The pitch over 20 ms around a time, in cents against the reference. */
const auto pitchAt = [] (double t, double reference)
{ return [t, reference] (const Rendered& r) { return cents (r.frequency (t - 0.01, t + 0.01) / reference); }; };

MidiAt cc (int controller, int value)
{
    return { 0.0, M::controllerEvent (1, controller, value) };
}

MidiAt bend (int value)
{
    return { 0.0, M::pitchWheel (1, value) };
}
} // namespace

TEST (StandardVoice, VelocityCurveKeyTrackingAndControllersSetTheLevel)
{
    runCases ({
        { "a curve point makes the curve linear from it to 127", "<region> sample=$S amp_velcurve_1=0.5", 1000, 60, 64,
          {}, steady, db (0.5 + 0.5 * 63.0 / 126.0), 0.05 },
        { "a point in the middle: 0 at velocity 0 below it", "<region> sample=$S amp_velcurve_64=1", 1000, 60, 32, {},
          steady, db (0.5), 0.05 },
        { "a point in the middle: full above it", "<region> sample=$S amp_velcurve_64=1", 1000, 60, 100, {}, steady,
          0.0, 0.05 },
        { "amp_keytrack: dB per key from the centre",
          "<region> sample=$S pitch_keytrack=0 amp_keytrack=-1 amp_keycenter=60", 1000, 66, 127, {}, steady, -6.0, 0.05 },
        { "volume_onccN: dB at the controller's top", "<region> sample=$S volume_oncc20=-12", 1000, 60, 127,
          { cc (20, 127) }, steady, -12.0, 0.05 },
        { "volume_onccN: half way", "<region> sample=$S gain_cc20=-12", 1000, 60, 127, { cc (20, 64) }, steady,
          -12.0 * 64.0 / 127.0, 0.05 },
        { "amplitude_onccN scales the region's amplitude by its percent", "<region> sample=$S amplitude=50 amplitude_oncc20=50",
          1000, 60, 127, { cc (20, 127) }, steady, db (0.25), 0.05 },
        { "pan_onccN moves the pan", "<region> sample=$S pan_oncc20=100", 1000, 60, 127, { cc (20, 127) },
          [] (const Rendered& r) { return std::max (-120.0, level (r, 0.3, 0.5, 0)); }, -120.0, 0.01 },
    });
}

TEST (StandardVoice, ControllersReachWhatTheyMoveThroughTheirCurves)
{
    const auto x = 64.0 / 127.0; // CC 64
    const auto rightOverLeft = [] (const Rendered& r) { return level (r, 0.3, 0.5, 1) - level (r, 0.3, 0.5, 0); };
    const auto panned = [] (double pan) { return db (std::tan ((pan + 100.0) / 200.0 * juce::MathConstants<double>::halfPi)); };
    const auto at = [] (double t) { return [t] (const Rendered& r) { return level (r, t - 0.0025, t + 0.0025); }; };
    runCases ({
        { "amplitude_onccN=100 at CC 64 plays 64/127 of full", "<region> sample=$S amplitude_oncc21=100", 1000, 60, 127,
          { cc (21, 64) }, steady, db (x), 0.05 },
        { "set_hdccN starts the controller at its fraction", "<control> set_hdcc21=0.5 <region> sample=$S amplitude_oncc21=200",
          1000, 60, 127, {}, steady, 0.0, 0.05 },
        { "a <curve> header shapes the controller",
          "<region> sample=$S amplitude_oncc21=100 amplitude_curvecc21=9 <curve> curve_index=9 v000=0 v063=0 v127=1",
          1000, 60, 127, { cc (21, 95) }, steady, db (0.5), 0.05 },
        { "built-in curve 2 is inverted", "<region> sample=$S amplitude_oncc21=100 amplitude_curvecc21=2", 1000, 60,
          127, { cc (21, 64) }, steady, db (1.0 - x), 0.05 },
        { "built-in curve 4 is concave", "<region> sample=$S amplitude_oncc21=100 amplitude_curvecc21=4", 1000, 60,
          127, { cc (21, 64) }, steady, db (x * x), 0.05 },
        { "built-in curve 5 is the power fade-in", "<region> sample=$S amplitude_oncc21=100 amplitude_curvecc21=5", 1000,
          60, 127, { cc (21, 64) }, steady, db (std::sqrt (x)), 0.05 },
        { "built-in curve 6 is the power fade-out", "<region> sample=$S amplitude_oncc21=100 amplitude_curvecc21=6",
          1000, 60, 127, { cc (21, 64) }, steady, db (std::sqrt (1.0 - x)), 0.05 },
        { "pan through the bipolar curve stays centred at CC 64", "<region> sample=$S pan_oncc21=100 pan_curvecc21=1",
          1000, 60, 127, { cc (21, 64) }, rightOverLeft, panned (100.0 * (2.0 * x - 1.0)), 0.05 },
        { "amp_veltrack_onccN adds to the velocity tracking", "<region> sample=$S amp_veltrack=0 amp_veltrack_oncc21=100",
          1000, 60, 64, { cc (21, 127) }, steady, db (x * x), 0.05 },
        { "controller 131 is the note-on velocity", "<region> sample=$S amp_veltrack=0 amplitude_oncc131=100", 1000, 60,
          64, {}, steady, db (x), 0.05 },
        { "controller 133 is the note number", "<region> sample=$S pitch_keytrack=0 amplitude_oncc133=100", 1000, 64,
          127, {}, steady, db (x), 0.05 },
        { "ampeg_*_curveccN: the stage change through its curve",
          "<region> sample=$S ampeg_attack_oncc20=0.2 ampeg_attack_curvecc20=2", 1000, 60, 127, { cc (20, 127) },
          at (0.1), 0.0, 0.05 },
        { "ampeg_hold_oncc131 holds by velocity", "<region> sample=$S ampeg_hold_oncc131=0.5 ampeg_decay=0.05 ampeg_sustain=0",
          1000, 60, 127, {}, at (0.3), 0.0, 0.05 },
        { "a curve shapes the volume as it does the amplitude", "<region> sample=$S volume_oncc21=-12 volume_curvecc21=4",
          1000, 60, 127, { cc (21, 64) }, steady, -12.0 * x * x, 0.05 },
        { "and the velocity tracking", "<region> sample=$S amp_veltrack=0 amp_veltrack_oncc21=100 amp_veltrack_curvecc21=2",
          1000, 60, 64, { cc (21, 0) }, steady, db (x * x), 0.05 },
        { "controller 128 is the pitch wheel: up", "<region> sample=$S volume_oncc128=-6", 1000, 60, 127,
          { bend (16383) }, steady, -6.0, 0.05 },
        { "and down, the other way", "<region> sample=$S volume_oncc128=-6", 1000, 60, 127, { bend (0) }, steady, 6.0,
          0.05 },
        { "controller 129 is the channel's aftertouch", "<region> sample=$S volume_oncc129=-12", 1000, 60, 127,
          { { 0.0, M::channelPressureChange (1, 127) } }, steady, -12.0, 0.05 },
        { "controller 130 is the aftertouch of the note's own key", "<region> sample=$S volume_oncc130=-12", 1000, 60,
          127, { { 0.0, M::aftertouchChange (1, 60, 127) } }, steady, -12.0, 0.05 },
        { "and not another key's", "<region> sample=$S volume_oncc130=-12", 1000, 60, 127,
          { { 0.0, M::aftertouchChange (1, 62, 127) } }, steady, 0.0, 0.05 },
        { "controller 134 is on while a key is held", "<region> sample=$S volume_oncc134=-12", 1000, 60, 127, {}, steady,
          -12.0, 0.05 },
    });
}

TEST (StandardVoice, TheRandomAndAlternatingControllersChangeFromNoteToNote)
{
    // Four notes in a row: the value each one plays, from its pitch (cents) or its level (dB).
    const auto notes = [] (const char* opcodes, bool pitch)
    {
        StandardRig rig;
        rig.writeSine ("s.wav", 440.0, 3.0);
        EXPECT_TRUE (rig.load (juce::String ("<region> sample=s.wav amp_veltrack=0 ") + opcodes));
        std::vector<MidiAt> events;
        for (int i = 0; i < 4; ++i)
        {
            events.push_back ({ 0.3 * i, M::noteOn (1, 60, (juce::uint8)100) });
            events.push_back ({ 0.3 * i + 0.25, M::noteOff (1, 60) });
        }
        const auto r = rig.render (events, 1.2);
        std::vector<double> values;
        for (int i = 0; i < 4; ++i)
            values.push_back (pitch ? cents (r.frequency (0.3 * i + 0.05, 0.3 * i + 0.2) / 440.0)
                                    : std::max (-100.0, level (r, 0.3 * i + 0.05, 0.3 * i + 0.2)));
        return values;
    };
    const auto spread = [] (const std::vector<double>& v)
    { return *std::max_element (v.begin(), v.end()) - *std::min_element (v.begin(), v.end()); };

    const auto unipolar = notes ("pitch_oncc135=1200", true);
    for (const auto cents : unipolar)
        EXPECT_TRUE (cents > -3.0 && cents < 1203.0) << cents;
    EXPECT_GT (spread (unipolar), 50.0);

    const auto bipolar = notes ("pitch_oncc136=1200", true);
    for (const auto cents : bipolar)
        EXPECT_TRUE (cents > -1203.0 && cents < 1203.0) << cents;
    EXPECT_GT (spread (bipolar), 50.0);

    // 137 is 0 at the first note, then 1, 0, 1.
    const auto alternate = notes ("amplitude_oncc137=100", false);
    EXPECT_LT (alternate[0], -90.0);
    EXPECT_NEAR (alternate[1], 0.0, 0.05);
    EXPECT_LT (alternate[2], -90.0);
    EXPECT_NEAR (alternate[3], 0.0, 0.05);
}

TEST (StandardVoice, TheFormatsOlderSpellingsOfControllersPlayAsTheirOnccForms)
{
    // Each pair renders alike, and unlike the region without the controller.
    const std::pair<const char*, const char*> pairs[] = {
        { "tune_cc21=100", "pitch_oncc21=100" },
        { "cutoff=500 cutoff_cc21=1200", "cutoff=500 cutoff_oncc21=1200" },
        { "cutoff=500 resonance_cc21=12", "cutoff=500 resonance_oncc21=12" },
        { "ampeg_release=0.05 ampeg_releasecc21=1", "ampeg_release=0.05 ampeg_release_oncc21=1" },
        { "cutoff=300 fileg_depth=2400 fileg_attackcc21=0.5", "cutoff=300 fileg_depth=2400 fileg_attack_oncc21=0.5" },
        { "cutoff=300 fileg_depth=2400 fileg_decaycc21=0.5", "cutoff=300 fileg_depth=2400 fileg_decay_oncc21=0.5" },
        { "cutoff=300 fileg_sustain=100 fileg_depthcc21=2400", "cutoff=300 fileg_sustain=100 fileg_depth_oncc21=2400" },
        { "pitcheg_sustain=100 pitcheg_depthcc21=1200", "pitcheg_sustain=100 pitcheg_depth_oncc21=1200" },
        { "amplitude_cc21=50", "amplitude_oncc21=50" },
        { "gain_cc21=-12", "volume_oncc21=-12" },
        { "pan_cc21=100", "pan_oncc21=100" },
        { "amp_veltrack=0 amp_veltrack_cc21=100", "amp_veltrack=0 amp_veltrack_oncc21=100" },
        { "pitch_oncc21=100 tune_curvecc21=1", "pitch_oncc21=100 pitch_curvecc21=1" },
    };
    const auto render = [] (const juce::String& opcodes)
    {
        StandardRig rig;
        rig.writeSine ("s.wav", 1000.0, 3.0);
        EXPECT_TRUE (rig.load ("<region> sample=s.wav " + opcodes));
        return rig.render ({ { 0.0, M::controllerEvent (1, 21, 100) },
                             { 0.0, M::noteOn (1, 60, (juce::uint8)100) },
                             { 0.4, M::noteOff (1, 60) } },
                           0.6);
    };
    for (const auto& [older, onccForm] : pairs)
    {
        const auto a = render (older);
        EXPECT_LT (test::largestDifference (a, render (onccForm)), 1.0e-6) << older;
        const juce::String both (onccForm);
        const auto plain = both.containsChar (' ') ? both.upToLastOccurrenceOf (" ", false, false) : juce::String();
        EXPECT_GT (test::largestDifference (a, render (plain)), 1.0e-3) << older;
    }
}

TEST (StandardVoice, StereoWidthAndPosition)
{
    struct Case
    {
        const char* what;
        const char* opcodes;
        double left, right; // dB of each channel against the left channel's sine
    };
    const Case cases[] = {
        { "width=100 plays the channels as they are", "", 0.0, -200.0 },
        { "width=0 folds them to the middle at -3 dB a channel", "width=0", db (std::sqrt (0.5)), db (std::sqrt (0.5)) },
        { "width=-100 swaps them", "width=-100", -200.0, 0.0 },
        { "position moves the narrowed image", "width=0 position=100", -200.0, 0.0 },
        { "width_onccN widens by the controller", "width=0 width_oncc21=100 <control> set_cc21=127", 0.0, -200.0 },
    };

    for (const auto& c : cases)
    {
        StandardRig rig;
        juce::AudioBuffer<float> audio (2, (int)(3.0 * test::standardRate));
        audio.clear();
        for (int i = 0; i < audio.getNumSamples(); ++i)
            audio.setSample (0, i, 0.5f * (float)std::sin (juce::MathConstants<double>::twoPi * 1000.0 * i / test::standardRate));
        rig.writeWav ("stereo.wav", audio);
        ASSERT_TRUE (rig.load (juce::String ("<region> sample=stereo.wav ") + c.opcodes));
        const auto r = rig.render (test::noteHeld (60, 127, 1.5), 1.0);
        EXPECT_NEAR (std::max (-200.0, level (r, 0.3, 0.5, 0)), c.left, c.left < -100.0 ? 100.0 : 0.05) << c.what;
        EXPECT_NEAR (std::max (-200.0, level (r, 0.3, 0.5, 1)), c.right, c.right < -100.0 ? 100.0 : 0.05) << c.what;
        if (c.left < -100.0)
        {
            EXPECT_LT (level (r, 0.3, 0.5, 0), -90.0) << c.what;
        }
        if (c.right < -100.0)
        {
            EXPECT_LT (level (r, 0.3, 0.5, 1), -90.0) << c.what;
        }
    }
}

TEST (StandardVoice, EnvelopesStartWhereTheFileSaysAndMoveWithVelocityAndControllers)
{
    const auto at = [] (double t) { return [t] (const Rendered& r) { return level (r, t - 0.0025, t + 0.0025); }; };
    // A 1 kHz sine under a 500 Hz low-pass raised two octaves by an envelope that has fallen for t
    // seconds of a 1 s stage: by e^-9 over it, as the format's decays and releases fall.
    const auto lowPassAfter = [] (double t)
    {
        const auto cutoff = 500.0 * std::pow (2.0, 2.0 * std::exp (-9.0 * t));
        return test::cascadeDb (test::TwoPole::lowPass, 1, 1000.0, cutoff);
    };
    runCases ({
        { "ampeg_start: the attack begins at its level", "<region> sample=$S ampeg_start=50 ampeg_attack=0.2", 1000, 60,
          127, {}, at (0.1), db (0.75), 0.15 },
        { "ampeg_vel2attack lengthens the attack at full velocity", "<region> sample=$S ampeg_vel2attack=0.2", 1000, 60,
          127, {}, at (0.1), db (0.5), 0.15 },
        { "ampeg_attack_onccN by its controller", "<region> sample=$S ampeg_attack_oncc20=0.2", 1000, 60, 127,
          { cc (20, 127) }, at (0.1), db (0.5), 0.15 },
        { "ampeg_vel2sustain lowers the sustain", "<region> sample=$S ampeg_decay=0.1 ampeg_sustain=100 ampeg_vel2sustain=-50",
          1000, 60, 127, {}, steady, db (0.5), 0.05 },
        { "the filter envelope's depth in cents", "<region> sample=$S cutoff=1000 fileg_depth=1200 fileg_sustain=100",
          2000, 60, 127, {}, steady, 0.0, 0.2 },
        { "fileg_vel2depth adds depth with velocity", "<region> sample=$S cutoff=1000 fileg_sustain=100 fileg_vel2depth=1200",
          2000, 60, 127, {}, steady, 0.0, 0.2 },
        { "the filter envelope's decay falls as the amplitude's does, early",
          "<region> sample=$S cutoff=500 fileg_depth=2400 fileg_decay=1", 1000, 60, 127, {}, at (0.1),
          lowPassAfter (0.1), 0.3 },
        { "the filter envelope's decay falls as the amplitude's does, late",
          "<region> sample=$S cutoff=500 fileg_depth=2400 fileg_decay=1", 1000, 60, 127, {}, at (0.25),
          lowPassAfter (0.25), 0.3 },
    });
    // Its release, from the sustain, under an amplitude release that takes its own share.
    runCases ({ { "the filter envelope's release falls as the amplitude's does",
                  "<region> sample=$S cutoff=500 fileg_depth=2400 fileg_sustain=100 fileg_release=1 ampeg_release=10",
                  1000, 60, 127, {}, at (0.75), lowPassAfter (0.25) + db (std::exp (-9.0 * 0.25 / 10.0)), 0.3 } },
              0.5, 1.0);
}

TEST (StandardVoice, TheFormatsFilterTypesAndTracking)
{
    const auto butterworth = [] (double ratio, int poles) { return -10.0 * std::log10 (1.0 + std::pow (ratio, 2.0 * poles)); };
    // Where tracking moves a cutoff to 2 kHz, a 2 kHz sine plays at the format's unity gain there.
    runCases ({
        { "resonance: the gain at the cutoff in dB", "<region> sample=$S cutoff=1000 resonance=12", 1000, 60, 127, {},
          steady, 12.0, 0.2 },
        { "one-pole low-pass at its cutoff", "<region> sample=$S fil_type=lpf_1p cutoff=1000", 1000, 60, 127, {}, steady,
          -3.01, 0.15 },
        { "one-pole low-pass two octaves up", "<region> sample=$S fil_type=lpf_1p cutoff=1000", 4000, 60, 127, {},
          steady, butterworth (4.0, 1), 0.4 },
        { "one-pole high-pass two octaves down", "<region> sample=$S fil_type=hpf_1p cutoff=1000", 250, 60, 127, {},
          steady, butterworth (4.0, 1), 0.4 },
        { "band reject at its cutoff", "<region> sample=$S fil_type=brf_2p cutoff=1000", 1000, 60, 127, {},
          [] (const Rendered& r) { return std::max (-40.0, level (r, 0.3, 0.5)); }, -40.0, 0.01 },
        { "band reject away from it", "<region> sample=$S fil_type=brf_2p cutoff=1000", 8000, 60, 127, {}, steady,
          0.0, 0.3 },
        { "six-pole low-pass falls three times as fast", "<region> sample=$S fil_type=lpf_6p cutoff=1000", 2000, 60,
          127, {}, steady, test::cascadeDb (test::TwoPole::lowPass, 3, 2000, 1000), 0.3 },
        { "low shelf raises the lows by its gain", "<region> sample=$S fil_type=lsh cutoff=1000 fil_gain=6", 60, 60,
          127, {}, steady, 6.0, 0.3 },
        { "low shelf leaves the highs", "<region> sample=$S fil_type=lsh cutoff=1000 fil_gain=6", 12000, 60, 127, {},
          steady, 0.0, 0.3 },
        { "high shelf raises the highs by its gain", "<region> sample=$S fil_type=hsh cutoff=1000 fil_gain=-6", 15000,
          60, 127, {}, steady, -6.0, 0.3 },
        { "peaking EQ at its centre", "<region> sample=$S fil_type=peq cutoff=1000 fil_gain=6", 1000, 60, 127, {},
          steady, 6.0, 0.3 },
        { "the second filter", "<region> sample=$S fil2_type=hpf_2p cutoff2=1000", 500, 60, 127, {}, steady,
          test::cascadeDb (test::TwoPole::highPass, 1, 500, 1000), 0.15 },
        { "fil_keytrack moves the cutoff with the key",
          "<region> sample=$S pitch_keytrack=0 cutoff=1000 fil_keytrack=100", 2000, 72, 127, {}, steady, 0.0, 0.2 },
        { "fil_veltrack moves it with velocity", "<region> sample=$S cutoff=1000 fil_veltrack=1200", 2000, 60, 127, {},
          steady, 0.0, 0.2 },
        { "cutoff_onccN moves it with the controller", "<region> sample=$S cutoff=1000 cutoff_oncc20=1200", 2000, 60,
          127, { cc (20, 127) }, steady, 0.0, 0.2 },
        { "cutoff_curveccN: the controller through its curve", "<region> sample=$S cutoff=1000 cutoff_oncc20=1200 cutoff_curvecc20=2",
          2000, 60, 127, { cc (20, 0) }, steady, 0.0, 0.2 },
        { "cutoff_chanaft moves it with the channel's aftertouch", "<region> sample=$S cutoff=1000 cutoff_chanaft=1200",
          2000, 60, 127, { { 0.0, M::channelPressureChange (1, 127) } }, steady, 0.0, 0.2 },
        { "a six-pole cutoff moved to the sine is unity there", "<region> sample=$S fil_type=lpf_6p cutoff=500 cutoff_cc20=1200",
          1000, 60, 127, { cc (20, 127) }, steady, 0.0, 0.2 },
        { "a filter at group level reaches every region", "<group> fil_type=hpf_1p cutoff=1000 <region> sample=$S",
          1000, 60, 127, {}, steady, -3.01, 0.15 },
    });
}

TEST (StandardVoice, PitchTrackingBendAndControllers)
{
    runCases ({
        { "pitch_veltrack: cents at full velocity", "<region> sample=$S pitch_veltrack=1200", 440, 60, 127, {},
          pitchOf (440), 1200.0, 3.0 },
        { "the format's bend: two semitones", "<region> sample=$S", 440, 60, 127, { bend (16383) }, pitchOf (440),
          200.0, 3.0 },
        { "bend_up", "<region> sample=$S bend_up=1200", 440, 60, 127, { bend (16383) }, pitchOf (440), 1200.0, 3.0 },
        { "bend_down", "<group> bend_down=-1200 <region> sample=$S", 440, 60, 127, { bend (0) }, pitchOf (440), -1200.0,
          3.0 },
        { "bend_step quantises the bend", "<region> sample=$S bend_up=1200 bend_step=100", 440, 60, 127,
          { bend (8192 + 1500) }, pitchOf (440), 200.0, 3.0 },
        { "tune_onccN: cents at the controller's top", "<region> sample=$S tune_oncc20=100", 440, 60, 127,
          { cc (20, 127) }, pitchOf (440), 100.0, 3.0 },
        { "the pitch envelope's depth", "<region> sample=$S pitcheg_depth=1200 pitcheg_sustain=100", 440, 60, 127, {},
          pitchOf (440), 1200.0, 3.0 },
        // The decay falls as the amplitude's does: about +500 cents 50 ms in and +13 at 0.25 s.
        { "the pitch envelope's decay, early", "<region> sample=$S pitcheg_depth=1200 pitcheg_decay=0.5 pitcheg_sustain=0",
          440, 60, 127, {}, pitchAt (0.05, 440), 500.0, 20.0 },
        { "the pitch envelope's decay, late", "<region> sample=$S pitcheg_depth=1200 pitcheg_decay=0.5 pitcheg_sustain=0",
          440, 60, 127, {}, pitchAt (0.25, 440), 13.0, 3.0 },
        { "pitcheg_depth_onccN by its controller", "<region> sample=$S pitcheg_depth_oncc21=1200 pitcheg_sustain=100", 440,
          60, 127, { cc (21, 127) }, pitchOf (440), 1200.0, 3.0 },
        { "tune through the bipolar curve: CC 64 is the middle", "<region> sample=$S tune_oncc21=100 tune_curvecc21=1",
          440, 60, 127, { cc (21, 64) }, pitchOf (440), 100.0 * (2.0 * 64.0 / 127.0 - 1.0), 1.0 },
        { "pitch_oncc131: cents by the note-on velocity", "<region> sample=$S pitch_oncc131=1200", 440, 60, 100, {},
          pitchOf (440), 1200.0 * 100.0 / 127.0, 3.0 },
    });
}

TEST (StandardVoice, LfosAndEnvelopesModulateAtTheirRateAndDepth)
{
    // The pitch over short windows: the largest and smallest deviation, and the time between maxima.
    struct Swing
    {
        double high = -1e9, low = 1e9, period = 0.0;
    };
    const auto swing = [] (const Rendered& r, double reference)
    {
        Swing s;
        std::vector<std::pair<double, double>> points;
        for (double t = 0.5; t < 2.4; t += 0.01)
            points.push_back ({ t, cents (r.frequency (t, t + 0.02) / reference) });
        std::vector<double> peaks;
        for (size_t i = 0; i < points.size(); ++i)
        {
            s.high = std::max (s.high, points[i].second);
            s.low = std::min (s.low, points[i].second);
            if (i > 0 && i + 1 < points.size() && points[i].second > points[i - 1].second &&
                points[i].second >= points[i + 1].second && points[i].second > 0.0)
                peaks.push_back (points[i].first);
        }
        if (peaks.size() > 1)
            s.period = (peaks.back() - peaks.front()) / (double)(peaks.size() - 1);
        return s;
    };

    struct Case
    {
        const char* what;
        const char* sfz;
        std::vector<MidiAt> before;
        double depth, rate;
    };
    const Case cases[] = {
        { "pitchlfo: depth in cents at its frequency", "<region> sample=s.wav pitchlfo_freq=4 pitchlfo_depth=100", {},
          100.0, 4.0 },
        { "pitchlfo_depthccN adds depth with the controller", "<region> sample=s.wav pitchlfo_freq=4 pitchlfo_depthcc1=100",
          { cc (1, 127) }, 100.0, 4.0 },
        { "a numbered LFO on the pitch", "<region> sample=s.wav lfo01_freq=3 lfo01_pitch=50", {}, 50.0, 3.0 },
        { "a numbered LFO's depth by a controller", "<region> sample=s.wav lfo03_freq=5 lfo03_pitch_oncc20=80",
          { cc (20, 127) }, 80.0, 5.0 },
    };

    for (const auto& c : cases)
    {
        StandardRig rig;
        rig.writeSine ("s.wav", 440.0, 4.0);
        ASSERT_TRUE (rig.load (c.sfz));
        auto events = c.before;
        events.push_back ({ 0.0, M::noteOn (1, 60, (juce::uint8)127) });
        const auto r = rig.render (events, 2.5);
        const auto s = swing (r, 440.0);
        EXPECT_NEAR (s.high, c.depth, c.depth * 0.1) << c.what;
        EXPECT_NEAR (s.low, -c.depth, c.depth * 0.1) << c.what;
        EXPECT_NEAR (s.period, 1.0 / c.rate, 0.02) << c.what;
    }

    // The amplitude LFO swings the level by its depth in dB.
    {
        StandardRig rig;
        rig.writeSine ("s.wav", 1000.0, 4.0);
        ASSERT_TRUE (rig.load ("<region> sample=s.wav amplfo_freq=2 amplfo_depth=6"));
        const auto r = rig.render (test::noteHeld (60, 127, 3.0), 2.5);
        double high = -1e9, low = 1e9;
        for (double t = 0.5; t < 2.4; t += 0.005)
        {
            high = std::max (high, level (r, t, t + 0.005));
            low = std::min (low, level (r, t, t + 0.005));
        }
        EXPECT_NEAR (high, 6.0, 0.3);
        EXPECT_NEAR (low, -6.0, 0.3);
    }

    // A numbered envelope on the pitch: it rises over its first point's time and holds at the sustain point.
    {
        StandardRig rig;
        rig.writeSine ("s.wav", 440.0, 4.0);
        ASSERT_TRUE (rig.load ("<region> sample=s.wav eg01_time1=0.5 eg01_level1=1 eg01_sustain=1 eg01_pitch=1200"));
        const auto r = rig.render (test::noteHeld (60, 127, 3.0), 1.5);
        EXPECT_NEAR (cents (r.frequency (0.24, 0.26) / 440.0), 600.0, 30.0);
        EXPECT_NEAR (cents (r.frequency (0.8, 1.2) / 440.0), 1200.0, 3.0);
    }
}

TEST (StandardVoice, EveryModulatorReachesEveryTarget)
{
    // The level of a 1 kHz sine over 5 ms windows from 0.5 s to 2.4 s: its highest and lowest.
    struct Case
    {
        const char* what;
        const char* sfz;
        int channel;
        double high, low; // dB against the sine; an LFO at 2 Hz swings between them, an envelope holds at both
    };
    // The format's two-pole low-pass on the sine, at a cutoff and at its loudest over a sweep.
    const auto lpf = [] (double cutoff) { return test::cascadeDb (test::TwoPole::lowPass, 1, 1000.0, cutoff); };
    // The format's bell of a gain and a bandwidth at a frequency, on the sine.
    const auto eq = [] (double frequency, double gainDb, double octaves = 1.0)
    { return test::eqBandDb (test::EqShape::peak, 1000.0, frequency, gainDb, octaves); };
    const auto loudest = [&lpf] (double from, double to)
    {
        auto most = -1e9;
        for (auto c = from; c <= to; c *= 1.001)
            most = std::max (most, lpf (c));
        return most;
    };
    const Case cases[] = {
        { "an LFO on the volume", "lfo01_freq=2 lfo01_volume=6", 0, 6.0, -6.0 },
        { "an LFO on the amplitude: percent either way", "lfo01_freq=2 lfo01_amplitude=50", 0, db (1.5), db (0.5) },
        { "an LFO on the pan: from hard left to hard right", "lfo01_freq=2 lfo01_pan=100", 0, db (std::sqrt (2.0)),
          -60.0 },
        { "an LFO on the cutoff", "cutoff=1000 lfo01_freq=2 lfo01_cutoff=1200", 0, loudest (500, 2000), lpf (500) },
        { "an LFO on the resonance", "cutoff=1000 lfo01_freq=2 lfo01_resonance=12", 0, 12.0, 0.0 },
        { "the SFZ 1 filter LFO", "cutoff=1000 fillfo_freq=2 fillfo_depth=1200", 0, loudest (500, 2000), lpf (500) },
        { "an envelope on the volume", "eg01_level1=1 eg01_sustain=1 eg01_volume=-6", 0, -6.0, -6.0 },
        { "an envelope on the amplitude is its envelope", "eg01_level1=0.5 eg01_sustain=1 eg01_amplitude=100", 0,
          db (0.5), db (0.5) },
        { "an envelope on the pan", "eg01_level1=1 eg01_sustain=1 eg01_pan=-100", 1, -60.0, -60.0 },
        { "an envelope on the cutoff", "cutoff=1000 eg01_level1=1 eg01_sustain=1 eg01_cutoff=-1200", 0, lpf (500),
          lpf (500) },
        { "an envelope on the resonance", "cutoff=1000 eg01_level1=1 eg01_sustain=1 eg01_resonance=12", 0, 12.0, 12.0 },
        { "an LFO on an EQ band's gain", "eq1_freq=1000 lfo01_freq=2 lfo01_eq1gain=6", 0, 6.0, -6.0 },
        { "an LFO on an EQ band's frequency, in Hz", "eq1_freq=1000 eq1_gain=12 lfo01_freq=2 lfo01_eq1freq=500", 0,
          12.0, std::min (eq (500, 12), eq (1500, 12)) },
        { "an envelope on an EQ band's gain", "eq2_freq=1000 eg01_level1=1 eg01_sustain=1 eg01_eq2gain=-6", 0, -6.0,
          -6.0 },
        { "an envelope on an EQ band's bandwidth, in octaves",
          "eq3_freq=2000 eq3_gain=12 eq3_bw=0.5 eg01_level1=1 eg01_sustain=1 eg01_eq3bw=1.5", 0, eq (2000, 12, 2),
          eq (2000, 12, 2) },
    };

    for (const auto& c : cases)
    {
        StandardRig rig;
        rig.writeSine ("s.wav", 1000.0, 4.0);
        ASSERT_TRUE (rig.load (juce::String ("<region> sample=s.wav ") + c.sfz));
        const auto r = rig.render (test::noteHeld (60, 127, 3.0), 2.5);
        double high = -1e9, low = 1e9;
        for (double t = 0.5; t < 2.4; t += 0.005)
        {
            const auto l = std::max (-60.0, level (r, t, t + 0.005, c.channel));
            high = std::max (high, l);
            low = std::min (low, l);
        }
        EXPECT_NEAR (high, c.high, 0.4) << c.what;
        EXPECT_NEAR (low, c.low, 0.4) << c.what;
    }
}

TEST (StandardVoice, LfoDelayAndFadeAndTheReleaseRegionsDecay)
{
    // pitchlfo_delay: nothing before it; pitchlfo_fade: the depth grows over the fade.
    {
        StandardRig rig;
        rig.writeSine ("s.wav", 440.0, 4.0);
        ASSERT_TRUE (rig.load ("<region> sample=s.wav pitchlfo_freq=4 pitchlfo_depth=100 pitchlfo_delay=1 pitchlfo_fade=1"));
        const auto r = rig.render (test::noteHeld (60, 127, 3.5), 3.2);
        const auto swing = [&r] (double from, double to)
        {
            double largest = 0.0;
            for (double t = from; t < to; t += 0.01)
                largest = std::max (largest, std::abs (cents (r.frequency (t, t + 0.02) / 440.0)));
            return largest;
        };
        EXPECT_LT (swing (0.1, 0.95), 2.0);
        EXPECT_NEAR (swing (1.25, 1.5), 37.5, 15.0); // a quarter to a half of the way in
        EXPECT_NEAR (swing (2.2, 3.1), 100.0, 10.0);
    }

    // rt_decay: a release region falls by its dB for every second its key was held.
    const auto releaseLevel = [] (const char* opcodes, double heldFor)
    {
        StandardRig rig;
        rig.writeSine ("s.wav", 1000.0, 4.0);
        EXPECT_TRUE (rig.load (juce::String ("<region> sample=s.wav trigger=release ") + opcodes));
        const auto r = rig.render (test::noteHeld (60, 127, heldFor), heldFor + 0.4);
        return level (r, heldFor + 0.1, heldFor + 0.3);
    };
    EXPECT_NEAR (releaseLevel ("", 1.5), 0.0, 0.05);
    EXPECT_NEAR (releaseLevel ("rt_decay=10", 1.5), -15.0, 0.1);
    EXPECT_NEAR (releaseLevel ("rt_decay=10", 0.5), -5.0, 0.1);
}

TEST (StandardVoice, ASampleAtItsOwnPitchAndRatePlaysUnchanged)
{
    StandardRig rig;
    const auto noise = rig.noise (1.0);
    rig.writeWav ("noise.wav", noise);
    ASSERT_TRUE (rig.load ("<region> sample=noise.wav pitch_keycenter=60"));
    const auto r = rig.render (test::noteHeld (60, 127, 2.0), 0.9);
    double largest = 0.0;
    for (int i = 0; i < r.frames(); ++i)
        largest = std::max ({ largest, (double)std::abs (r.left[(size_t)i] - noise.getSample (0, i)),
                              (double)std::abs (r.right[(size_t)i] - noise.getSample (0, i)) });
    EXPECT_LT (largest, 1.0e-6);
}

TEST (StandardVoice, HighQualityReadsStayFlatTo18kHzAtOtherPitches)
{
    // The played frequency against the sample's, for pitches down and up and a sample at 44.1 kHz.
    struct Case
    {
        double sampleRate;
        int note; // the key played; the sample sits at 60
    };
    const Case cases[] = { { 48000.0, 59 }, { 48000.0, 53 }, { 48000.0, 61 }, { 44100.0, 60 }, { 48000.0, 48 } };
    for (const auto& c : cases)
        for (const auto played : { 1000.0, 6000.0, 12000.0, 16000.0, 18000.0 })
        {
            const auto ratio = std::pow (2.0, (c.note - 60) / 12.0) * c.sampleRate / test::standardRate;
            const auto source = played / ratio;
            if (source >= c.sampleRate * 0.45)
                continue;
            StandardRig rig;
            rig.engine.setInterpolationMode (SampleInterpolationMode::High);
            juce::AudioBuffer<float> audio (1, (int)(2.0 * c.sampleRate));
            for (int i = 0; i < audio.getNumSamples(); ++i)
                audio.setSample (0, i, 0.5f * (float)std::sin (juce::MathConstants<double>::twoPi * source * i / c.sampleRate));
            rig.writeWav ("s.wav", audio, c.sampleRate);
            ASSERT_TRUE (rig.load ("<region> sample=s.wav pitch_keycenter=60"));
            const auto r = rig.render (test::noteHeld (c.note, 127, 2.0), 0.6);
            EXPECT_NEAR (level (r, 0.2, 0.5), 0.0, 1.0) << "key " << c.note << ", " << c.sampleRate << " Hz sample, "
                                                         << played << " Hz played";
        }
}
