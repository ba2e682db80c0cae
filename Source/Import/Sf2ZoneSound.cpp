#include "Import/Sf2ZoneSound.h"

#include "Document/OpcodesFormatting.h"
#include "Import/Sf2ZoneBands.h"
#include "Model/StandardSound.h"
#include "Model/StandardSoundOpcodes.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace orvella::engine
{
namespace
{
using namespace sf2_op;

constexpr double pi = 3.14159265358979323846;

// FluidSynth's volume envelope falls 96 dB over a decay or release time, linearly in dB; the
// standard reading's exponential stages fall by e^-9 (78.2 dB) over theirs.
const double stageTimeScale = sfz::envelopeFall * 20.0 / std::log (10.0) / 96.0;

// Below this the standard reading's decay runs to silence, as FluidSynth's does at its floor.
const double silentSustainDb = -sfz::envelopeFall * 20.0 / std::log (10.0);

constexpr int shortestVolumeRelease = -7200; // FluidSynth's floor, about 16 ms, against clicks
constexpr double centsReferenceHz = 8.176;   // absolute cents 0
constexpr int keytrackCentre = 64;           // where a bipolar key source passes through 0
constexpr int steepVelocities = 16;          // a level curve's points written one by one

double secondsOf (double timecents, double low, double high)
{
    if (timecents <= -32768.0)
        return 0.0;
    return std::pow (2.0, std::clamp (timecents, low, high) / 1200.0);
}

/** Delays and holds; a time at the format's floor (-12000, a millisecond) is no time. */
double delaySeconds (double timecents)
{
    return timecents <= -12000.0 ? 0.0 : secondsOf (timecents, -12000.0, 5000.0);
}

double stageSeconds (double timecents)
{
    return timecents <= -12000.0 ? 0.0 : secondsOf (timecents, -12000.0, 8000.0);
}

double hertzOfAbsoluteCents (double cents, double low, double high)
{
    return centsReferenceHz * std::pow (2.0, std::clamp (cents, low, high) / 1200.0);
}

juce::String decimalText (double value)
{
    const auto s = sfz::fixedNotation (value, 3); // a point in every locale
    return s == "-0.000" ? juce::String ("0.000") : s;
}

/** A whole number as one, anything else with three decimals. */
juce::String numberText (double value)
{
    return std::abs (value - std::round (value)) < 1.0e-9 ? juce::String ((int)std::round (value))
                                                          : decimalText (value);
}

/** So many significant digits and at least three decimals: a quiet velocity's amplitude keeps its level. */
juce::String significantText (double value, int digits)
{
    const auto decimals =
        value > 0.0 ? juce::jlimit (3, 12, digits - 1 - (int)std::floor (std::log10 (value))) : 3;
    return sfz::fixedNotation (value, decimals);
}

/** A time in four significant digits, so that its rounding stays well inside a band's room even for a
    short time, and at least three decimals; zeros past the third are left off. */
juce::String secondsText (double seconds)
{
    auto text = significantText (seconds, 4);
    while (text.endsWithChar ('0') && text.length() - text.indexOfChar ('.') > 4)
        text = text.dropLastCharacters (1);
    return text;
}

/** Sets the opcode unless its written value is the default's. */
void setDecimal (sfz::SfzSection& region, const juce::String& name, double value, double defaultValue)
{
    const auto text = decimalText (value);
    if (text != decimalText (defaultValue))
        region.setOpcode (name, text);
}

/** Sets a time in seconds unless its written value is the default's. */
void setSeconds (sfz::SfzSection& region, const juce::String& name, double seconds, double defaultSeconds = 0.0)
{
    const auto text = secondsText (seconds);
    if (text != secondsText (defaultSeconds))
        region.setOpcode (name, text);
}

void setWhole (sfz::SfzSection& region, const juce::String& name, int value, int defaultValue)
{
    if (value != defaultValue)
        region.setOpcode (name, juce::String (value));
}

/** The default velocity-to-level modulator's share at a velocity: the standard reading's own curve. */
double standardVelocityAttenuation (int velocity)
{
    return 960.0 * sf2SourceCurve (0x0502, velocity / 128.0);
}

/** Everything the writers read of one band: each value at the band's centre with what it follows
    exactly, and the controller routes of each generator. */
struct BandSound
{
    BandSound (const Sf2ZoneSound& s, const Sf2Band& b)
        : sound (s)
        , band (b)
        , centre (b.centre())
    {
        for (int i = 0; i < (int)Sf2Value::count; ++i)
            values[(size_t)i] = sf2BandValue (s, (Sf2Value)i, b);
        for (const auto& m : s.modulators)
            if (const auto route = sf2ControllerRoute (m, centre))
            {
                auto& list = routes[m.destination];
                auto known = std::find_if (list.begin(), list.end(),
                                           [&] (const auto& r) { return r.first == route->controller; });
                if (known != list.end())
                    known->second += route->amount;
                else
                    list.emplace_back (route->controller, route->amount);
            }
    }

    const Sf2BandValue& operator[] (Sf2Value v) const noexcept { return values[(size_t)v]; }
    double at (Sf2Value v) const noexcept { return values[(size_t)v].centre; }

    /** Whether the value is not 0 at some velocity of the band. */
    bool anywhere (Sf2Value v) const noexcept
    {
        const auto& value = values[(size_t)v];
        return value.centre != 0.0 || value.perVelocity != 0.0 || value.perKey != 0.0;
    }

    /** The routes of a generator as (controller, amount). */
    const std::vector<std::pair<juce::String, double>>& routesOf (int op) const
    {
        static const std::vector<std::pair<juce::String, double>> none;
        const auto found = routes.find (op);
        return found != routes.end() ? found->second : none;
    }

    const Sf2ZoneSound& sound;
    const Sf2Band band;
    const Sf2Note centre;
    std::array<Sf2BandValue, (size_t)Sf2Value::count> values;
    std::map<int, std::vector<std::pair<juce::String, double>>> routes;
};

/** A route's opcode: "cutoff_oncc1", "cutoff_chanaft"; `joined` for the vibrato's older spelling
    ("pitchlfo_depthcc1"). */
juce::String routeOpcode (const juce::String& base, const juce::String& controller, bool joined = false)
{
    if (controller == "chanaft")
        return base + (joined ? "" : "_") + controller;
    return base + (joined ? "" : "_on") + controller;
}

/** The vibrato depth the global gives each of its controllers. */
int defaultDepthOf (const juce::String& controller)
{
    return controller == "cc1" || controller == "chanaft" ? 50 : 0;
}

void writeRoutes (sfz::SfzSection& region, const BandSound& b, int op, const juce::String& base, double scale)
{
    for (const auto& [controller, amount] : b.routesOf (op))
        if (std::abs (amount * scale) > 1.0e-9)
            region.setOpcode (routeOpcode (base, controller), numberText (amount * scale));
}

/** Level and stereo image. FluidSynth pans a voice by sin/cos over -500..500; a linked pair plays as
    two such voices. The standard reading pans a mono region the same way with centre at unity (so
    every region is 3 dB above FluidSynth's, a constant), and a two-channel one by width, then pan. */
void writeLevel (sfz::SfzSection& region, const BandSound& sound, const Sf2StereoPans* stereo, double volumeDb)
{
    double pan = 0.0, width = 100.0;

    const auto leftGain = [] (double p) { return std::sin ((500.0 - std::clamp (p, -500.0, 500.0)) * pi / 2000.0); };
    const auto rightGain = [] (double p) { return std::sin ((500.0 + std::clamp (p, -500.0, 500.0)) * pi / 2000.0); };

    if (stereo == nullptr)
    {
        pan = sound.at (Sf2Value::pan) / 5.0;
    }
    else
    {
        // Output left = a l + b r, right = c l + d r; width f mixes each side as (1 +- f) / 2, and
        // pan weights the sides.
        const auto a = leftGain (stereo->left), b = leftGain (stereo->right);
        const auto c = rightGain (stereo->left), d = rightGain (stereo->right);
        const auto fromLeft = a + b > 1.0e-9 ? (a - b) / (a + b) : 0.0;
        const auto fromRight = c + d > 1.0e-9 ? (d - c) / (c + d) : 0.0;
        const auto f = std::clamp ((fromLeft + fromRight) / 2.0, -1.0, 1.0);
        // Each side's coefficients sum to the pan's weight of it times the gain.
        const auto theta = std::atan2 (c + d, a + b);
        const auto gain = std::cos (theta) > std::sin (theta) ? (a + b) / std::cos (theta) : (c + d) / std::sin (theta);
        width = 100.0 * f;
        pan = theta / (pi / 2.0) * 200.0 - 100.0;
        volumeDb += 20.0 * std::log10 (std::max (gain, 1.0e-6));
    }

    setDecimal (region, "volume", std::clamp (volumeDb, -144.0, 6.0), 0.0);
    setDecimal (region, "pan", std::clamp (pan, -100.0, 100.0), 0.0);
    setDecimal (region, "width", std::clamp (width, -100.0, 100.0), 100.0);
    writeRoutes (region, sound, initialAttenuation, "volume", -0.1);
    writeRoutes (region, sound, sf2_op::pan, "pan", 0.2);
}

/** The level's velocity part over the band: nothing where it follows the default modulator (the
    standard reading's own curve), "amp_veltrack=0" where the band's velocities all play alike, else
    "amp_velcurve_N" points (each of the first 16, then as many as keep the straight lines between them
    within 0.05 dB of FluidSynth's level at every velocity). Returns the attenuation (cB) the curve's
    full scale stands for; the level's change per key becomes "amp_keytrack". */
double writeVelocityCurve (sfz::SfzSection& region, const BandSound& b)
{
    const auto& band = b.band;
    // A level that follows the key on a line is taken at the key tracking's centre.
    const auto perKey = b[Sf2Value::attenuation].perKey;
    const auto key = b.centre.key;
    const auto shift = perKey * (keytrackCentre - key);
    std::array<double, 128> attenuation{};
    auto standard = true, flat = true;
    const auto loudest = sf2ValueAt (b.sound, Sf2Value::attenuation, { key, 127 }) + shift;
    for (int v = band.velocityLow; v <= band.velocityHigh; ++v)
    {
        attenuation[(size_t)v] = sf2ValueAt (b.sound, Sf2Value::attenuation, { key, v }) + shift;
        standard = standard && std::abs (attenuation[(size_t)v] - loudest - standardVelocityAttenuation (v)) <= 0.01;
        flat = flat && std::abs (attenuation[(size_t)v] - attenuation[(size_t)band.velocityLow]) < 0.01;
    }

    if (perKey != 0.0)
    {
        setDecimal (region, "amp_keytrack", -perKey / 10.0, 0.0);
        setWhole (region, "amp_keycenter", keytrackCentre, 60);
    }

    if (standard)
        return loudest;
    if (flat)
    {
        region.setOpcode ("amp_veltrack", "0");
        return attenuation[(size_t)band.velocityLow];
    }

    const auto least =
        *std::min_element (attenuation.begin() + band.velocityLow, attenuation.begin() + band.velocityHigh + 1);
    const auto amplitude = [&] (int v) { return std::pow (10.0, -(attenuation[(size_t)v] - least) / 200.0); };
    const auto straightEnough = [&] (int from, int to)
    {
        for (int v = from + 1; v < to; ++v)
        {
            const auto line = amplitude (from) + (amplitude (to) - amplitude (from)) * (v - from) / (to - from);
            if (std::abs (20.0 * std::log10 (line / amplitude (v))) > 0.05)
                return false;
        }
        return true;
    };
    for (int from = band.velocityLow;;)
    {
        region.setOpcode ("amp_velcurve_" + juce::String (from), significantText (amplitude (from), 3));
        if (from >= band.velocityHigh)
            break;
        // Every point of the steep start, where a line between two of them would be a decibel out.
        auto to = from + 1;
        while (to < band.velocityHigh && from >= steepVelocities && straightEnough (from, to + 1))
            ++to;
        from = to;
    }
    return least;
}

void writeVolumeEnvelope (sfz::SfzSection& region, const BandSound& b)
{
    setSeconds (region, "ampeg_delay", delaySeconds (b.at (Sf2Value::volumeDelay)));
    setSeconds (region, "ampeg_attack", stageSeconds (b.at (Sf2Value::volumeAttack)));
    setSeconds (region, "ampeg_hold", delaySeconds (b.at (Sf2Value::volumeHold)));
    setSeconds (region, "ampeg_decay", stageSeconds (b.at (Sf2Value::volumeDecay)) * stageTimeScale);

    // The sustain is an attenuation in cB, which FluidSynth scales to its 96 dB range.
    const auto sustainDb = -0.096 * b.at (Sf2Value::volumeSustain);
    setDecimal (region, "ampeg_sustain", sustainDb < silentSustainDb ? 0.0 : 100.0 * std::pow (10.0, sustainDb / 20.0),
                100.0);

    const auto release = secondsOf (b.at (Sf2Value::volumeRelease), -12000.0, 8000.0);
    setSeconds (region, "ampeg_release", release * stageTimeScale,
                secondsOf (shortestVolumeRelease, -12000.0, 8000.0) * stageTimeScale);
}

/** The modulation envelope as one of the standard reading's envelopes (`which`: 1 filter, 2 pitch), in
    straight lines as FluidSynth moves it. FluidSynth releases it at the rate that would take it from
    full to nothing, so from the sustain level it takes that fraction of the time. A depth that follows
    the velocity on a line is "vel2depth". */
void writeModulationEnvelope (sfz::SfzSection& region, const BandSound& b, int which, Sf2Value depth, int op)
{
    const juce::String prefix (which == 1 ? "fileg_" : "pitcheg_");
    const auto sustain = 1.0 - b.at (Sf2Value::modulationSustain) / 1000.0;
    const auto release = stageSeconds (b.at (Sf2Value::modulationRelease));
    const auto& d = b[depth];
    setSeconds (region, prefix + "delay", delaySeconds (b.at (Sf2Value::modulationDelay)));
    setSeconds (region, prefix + "attack", stageSeconds (b.at (Sf2Value::modulationAttack)));
    setSeconds (region, prefix + "hold", delaySeconds (b.at (Sf2Value::modulationHold)));
    // Where the reading's own curve is no straight line the shapes say so, and the decay is then the
    // time to the sustain level.
    const auto curved = sfz::decaysExponentially (which);
    const auto decay = stageSeconds (b.at (Sf2Value::modulationDecay));
    const auto decays = curved && decay > 0.0 && sustain < 1.0;
    setSeconds (region, prefix + "decay", decays ? decay * (1.0 - sustain) : decay);
    if (decays)
    {
        region.setOpcode (prefix + "decay_shape", "0");
        region.setOpcode (prefix + "decay_zero", "0");
    }
    setDecimal (region, prefix + "sustain", 100.0 * sustain, 0.0);
    setSeconds (region, prefix + "release", sustain > 0.0 ? release * sustain : release);
    if (curved && release > 0.0)
        region.setOpcode (prefix + "release_shape", "0");
    setDecimal (region, prefix + "depth", d.centre - d.perVelocity * b.centre.velocity, 0.0);
    setDecimal (region, prefix + "vel2depth", d.perVelocity * 127.0, 0.0);
    writeRoutes (region, b, op, prefix + "depth", 1.0);
}

/** The low-pass filter; FluidSynth takes the resonance's height off the whole voice, half of it in
    dB, which `extraDb` receives. A cutoff that follows velocity or key on a line is "fil_veltrack" and
    "fil_keytrack". */
void writeFilter (sfz::SfzSection& region, const BandSound& b, double& extraDb)
{
    const auto& fc = b[Sf2Value::filterCutoff];
    const auto q = b.at (Sf2Value::filterQ) / 10.0;
    const auto moved = b.anywhere (Sf2Value::modulationEnvelopeToCutoff) ||
                       b.anywhere (Sf2Value::modulationLfoToCutoff) || !b.routesOf (initialFilterFc).empty() ||
                       !b.routesOf (modEnvToFilterFc).empty() || !b.routesOf (modLfoToFilterFc).empty();
    if (fc.centre >= 13500.0 && fc.perVelocity == 0.0 && fc.perKey == 0.0 && q <= 0.0 && !moved &&
        b.routesOf (initialFilterQ).empty())
        return;

    const auto baseCents = fc.centre - fc.perVelocity * b.centre.velocity - fc.perKey * (b.centre.key - keytrackCentre);
    region.setOpcode ("fil_type", "lpf_2p");
    setDecimal (region, "cutoff", std::min (20000.0, centsReferenceHz * std::pow (2.0, baseCents / 1200.0)), -1.0);
    // FluidSynth plays a Q of 0 dB as a Butterworth response, 3 dB under the SFZ resonance's 0 dB:
    // the resonance is the gain at the cutoff.
    setDecimal (region, "resonance", std::min (q, 40.0) + StandardSound::lowestResonanceDb, 0.0);
    setDecimal (region, "fil_veltrack", std::clamp (fc.perVelocity * 127.0, -9600.0, 9600.0), 0.0);
    if (fc.perKey != 0.0)
    {
        setDecimal (region, "fil_keytrack", fc.perKey, 0.0);
        setWhole (region, "fil_keycenter", keytrackCentre, 60);
    }
    writeRoutes (region, b, initialFilterFc, "cutoff", 1.0);
    writeRoutes (region, b, initialFilterQ, "resonance", 0.1);
    extraDb -= q / 2.0;
}

void writeVibrato (sfz::SfzSection& region, const BandSound& b)
{
    setDecimal (region, "pitchlfo_freq", hertzOfAbsoluteCents (b.at (Sf2Value::vibratoFrequency), -16000.0, 4500.0),
                centsReferenceHz);
    setSeconds (region, "pitchlfo_delay", delaySeconds (b.at (Sf2Value::vibratoDelay)));
    setWhole (region, "pitchlfo_depth", (int)std::round (b.at (Sf2Value::vibratoToPitch)), 0);

    auto routes = b.routesOf (vibLfoToPitch);
    for (const auto* shared : { "cc1", "chanaft" })
        if (std::none_of (routes.begin(), routes.end(), [&] (const auto& r) { return r.first == shared; }))
            routes.emplace_back (shared, 0.0); // overridden away
    for (const auto& [controller, amount] : routes)
    {
        const auto opcode = routeOpcode ("pitchlfo_depth", controller, true);
        if (numberText (amount) != juce::String (defaultDepthOf (controller)))
            region.setOpcode (opcode, numberText (amount));
    }
}

/** The modulation LFO drives pitch, cutoff and volume at once: one numbered LFO with three targets,
    a triangle as the format's that starts at its centre and rises. */
void writeModulationLfo (sfz::SfzSection& region, const BandSound& b, double& extraDb)
{
    const auto toPitch = b.at (Sf2Value::modulationLfoToPitch), toCutoff = b.at (Sf2Value::modulationLfoToCutoff);
    const auto toVolume = b.at (Sf2Value::modulationLfoToVolume);
    if (toPitch == 0.0 && toCutoff == 0.0 && toVolume == 0.0 && b.routesOf (modLfoToPitch).empty() &&
        b.routesOf (modLfoToFilterFc).empty() && b.routesOf (modLfoToVolume).empty())
        return;

    // Rounded as written, so that the LFO at twice the rate stays locked to it.
    const auto frequency =
        std::round (hertzOfAbsoluteCents (b.at (Sf2Value::modulationLfoFrequency), -16000.0, 4500.0) * 1000.0) / 1000.0;
    const auto delay = delaySeconds (b.at (Sf2Value::modulationLfoDelay));
    region.setOpcode ("lfo1_wave", "0");
    setDecimal (region, "lfo1_freq", frequency, 0.0);
    setSeconds (region, "lfo1_delay", delay);
    region.setOpcode ("lfo1_phase", "0.25");
    setWhole (region, "lfo1_pitch", (int)std::round (toPitch), 0);
    setWhole (region, "lfo1_cutoff", (int)std::round (toCutoff), 0);
    writeRoutes (region, b, modLfoToPitch, "lfo1_pitch", 1.0);
    writeRoutes (region, b, modLfoToFilterFc, "lfo1_cutoff", 1.0);
    writeRoutes (region, b, modLfoToVolume, "lfo1_volume", 0.1);

    // FluidSynth adds the LFO's level, amount x value in cB, to the envelope's attenuation and lets
    // the sum go no louder than full: over a sustain at full level the LFO only dips, min(0, a v) dB.
    // That is a v / 2 - |a| |v| / 2, and |v| is (1 + w) / 2 for a triangle w at twice the rate that
    // starts at its trough. Over a sustain as far down as the amount the LFO swings both ways.
    const auto depthDb = toVolume / 10.0;
    const auto sustainDb = 0.096 * b.at (Sf2Value::volumeSustain);
    if (depthDb == 0.0 || sustainDb >= std::abs (depthDb) / 2.0)
    {
        setDecimal (region, "lfo1_volume", depthDb, 0.0);
        return;
    }
    setDecimal (region, "lfo1_volume", depthDb / 2.0, 0.0);
    region.setOpcode ("lfo2_wave", "0");
    setDecimal (region, "lfo2_freq", 2.0 * frequency, 0.0);
    setSeconds (region, "lfo2_delay", delay);
    setDecimal (region, "lfo2_volume", -std::abs (depthDb) / 4.0, 0.0);
    // The constant part: during an LFO delay it leaves the level a quarter of the depth low (the
    // standard reading has no LFO offset, and no third LFO beside the vibrato's).
    extraDb -= std::abs (depthDb) / 4.0;
}
} // namespace

int sf2GeneratorDefault (int op) noexcept
{
    switch (op)
    {
        case initialFilterFc:
            return 13500;
        case delayModLfo:
        case delayVibLfo:
        case delayModEnv:
        case attackModEnv:
        case holdModEnv:
        case decayModEnv:
        case releaseModEnv:
        case delayVolEnv:
        case attackVolEnv:
        case holdVolEnv:
        case decayVolEnv:
        case releaseVolEnv:
            return -12000;
        case keynum:
        case velocity:
        case overridingRootKey:
            return -1;
        case scaleTuning:
            return 100;
        default:
            return 0;
    }
}

bool sf2PresetGeneratorAdds (int op) noexcept
{
    switch (op)
    {
        case startOffset:
        case endOffset:
        case startLoopOffset:
        case endLoopOffset:
        case startCoarseOffset:
        case endCoarseOffset:
        case startLoopCoarseOffset:
        case endLoopCoarseOffset:
        case instrument:
        case keyRange:
        case velRange:
        case keynum:
        case velocity:
        case sampleId:
        case sampleModes:
        case exclusiveClass:
        case overridingRootKey:
            return false;
        default:
            return op >= 0 && op < count;
    }
}

const std::vector<Sf2Modulator>& sf2DefaultModulators()
{
    static const std::vector<Sf2Modulator> defaults{
        { 0x0502, initialAttenuation, 960, 0, 0 }, // velocity, concave, falling
        { 0x0081, vibLfoToPitch, 50, 0, 0 },       // mod wheel
        { 0x000d, vibLfoToPitch, 50, 0, 0 },       // channel pressure
    };
    return defaults;
}

bool sameSf2Modulator (const Sf2Modulator& a, const Sf2Modulator& b) noexcept
{
    return a.source == b.source && a.amountSource == b.amountSource && a.destination == b.destination;
}

void writeSf2GlobalSound (sfz::SfzSection& global)
{
    global.setOpcode ("ampeg_release", secondsText (secondsOf (shortestVolumeRelease, -12000, 8000) * stageTimeScale));
    global.setOpcode ("pitchlfo_freq", decimalText (centsReferenceHz));
    global.setOpcode ("pitchlfo_depthcc1", "50");
    global.setOpcode ("pitchlfo_depthchanaft", "50");
}

void writeSf2ZoneSound (sfz::SfzSection& region, const Sf2ZoneSound& sound, const Sf2Band& band,
                        const Sf2StereoPans* stereo)
{
    const BandSound b (sound, band);

    // The level comes last in the computation and first in the region.
    sfz::SfzSection rest (region.type);
    double extraDb = 0.0;
    const auto attenuation = writeVelocityCurve (rest, b);
    setWhole (rest, "pitch_keytrack", (int)std::round (b.at (Sf2Value::scaleTuning)), 100);
    setDecimal (rest, "pitch_veltrack", b[Sf2Value::tune].perVelocity * 127.0, 0.0);
    writeRoutes (rest, b, coarseTune, "pitch", 100.0);
    writeRoutes (rest, b, fineTune, "pitch", 1.0);
    if (const auto exclusive = sound.generators[exclusiveClass]; exclusive != 0)
    {
        rest.setOpcode ("group", juce::String (exclusive));
        rest.setOpcode ("off_by", juce::String (exclusive));
    }
    writeVolumeEnvelope (rest, b);
    writeFilter (rest, b, extraDb);
    if (b.anywhere (Sf2Value::modulationEnvelopeToCutoff) || !b.routesOf (modEnvToFilterFc).empty())
        writeModulationEnvelope (rest, b, 1, Sf2Value::modulationEnvelopeToCutoff, modEnvToFilterFc);
    if (b.anywhere (Sf2Value::modulationEnvelopeToPitch) || !b.routesOf (modEnvToPitch).empty())
        writeModulationEnvelope (rest, b, 2, Sf2Value::modulationEnvelopeToPitch, modEnvToPitch);
    writeVibrato (rest, b);
    writeModulationLfo (rest, b, extraDb);

    writeLevel (region, b, stereo, -attenuation / 10.0 + extraDb);
    for (const auto& opcode : rest.opcodes)
        region.setOpcode (opcode.name, opcode.value);
}

double sf2ZoneTune (const Sf2ZoneSound& sound, const Sf2Band& band)
{
    const auto& tune = sf2BandValue (sound, Sf2Value::tune, band);
    return tune.centre - tune.perVelocity * band.centre().velocity;
}
} // namespace orvella::engine
