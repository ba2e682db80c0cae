#include "Import/Sf2ZoneSound.h"

#include "Document/OpcodesFormatting.h"
#include "Model/StandardSound.h"
#include "Model/StandardSoundOpcodes.h"

#include <algorithm>
#include <cmath>
#include <optional>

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

namespace source
{
constexpr std::uint16_t velocity = 2, channelPressure = 13, controllerFlag = 0x80;
}

double secondsOf (int timecents, int low, int high)
{
    if (timecents <= -32768)
        return 0.0;
    return std::pow (2.0, std::clamp (timecents, low, high) / 1200.0);
}

/** Delays and holds; a time at the format's floor (-12000, a millisecond) is no time. */
double delaySeconds (int timecents)
{
    return timecents <= -12000 ? 0.0 : secondsOf (timecents, -12000, 5000);
}

double stageSeconds (int timecents)
{
    return timecents <= -12000 ? 0.0 : secondsOf (timecents, -12000, 8000);
}

double hertzOfAbsoluteCents (int cents, int low, int high)
{
    return centsReferenceHz * std::pow (2.0, std::clamp (cents, low, high) / 1200.0);
}

juce::String decimalText (double value)
{
    const auto s = sfz::fixedNotation (value, 3); // a point in every locale
    return s == "-0.000" ? juce::String ("0.000") : s;
}

/** Sets the opcode unless its written value is the default's. */
void setDecimal (sfz::SfzSection& region, const juce::String& name, double value, double defaultValue)
{
    const auto text = decimalText (value);
    if (text != decimalText (defaultValue))
        region.setOpcode (name, text);
}

void setWhole (sfz::SfzSection& region, const juce::String& name, int value, int defaultValue)
{
    if (value != defaultValue)
        region.setOpcode (name, juce::String (value));
}

// The format's transform curves, as FluidSynth tabulates them over 128 steps.
double concave (double x)
{
    if (x < 0.0)
        return 0.0;
    if (x >= 127.0)
        return 1.0;
    const auto i = (int)x;
    return i == 0 ? 0.0 : -(400.0 / 960.0) * std::log10 ((127.0 - i) / 127.0);
}

double convex (double x)
{
    if (x < 0.0)
        return 0.0;
    if (x >= 127.0)
        return 1.0;
    const auto i = (int)x;
    return i == 0 ? 0.0 : 1.0 + (400.0 / 960.0) * std::log10 (i / 127.0);
}

/** A source word's value for a 7-bit input (0..127), or nothing when the word names no input that
    a note's velocity gives: only "no controller" (1) and velocity are known here. */
std::optional<double> velocitySourceValue (std::uint16_t word, int velocity)
{
    const auto index = word & 0x7f;
    if ((word & source::controllerFlag) != 0)
        return std::nullopt;
    if (index == 0)
        return 1.0;
    if (index != source::velocity)
        return std::nullopt;

    const auto negative = (word & 0x100) != 0, bipolar = (word & 0x200) != 0;
    const auto type = word >> 10;
    const auto norm = velocity / 128.0;
    const auto curve = [type] (double x)
    {
        switch (type)
        {
            case 1: return concave (127.0 * x);
            case 2: return convex (127.0 * x);
            case 3: return x >= 0.5 ? 1.0 : 0.0;
            default: return x;
        }
    };

    if (!bipolar)
        return curve (negative ? 1.0 - norm : norm);

    if (type == 3)
        return (norm >= 0.5) != negative ? 1.0 : -1.0;
    if (type == 0)
        return negative ? 1.0 - 2.0 * norm : 2.0 * norm - 1.0;
    const auto upper = norm > 0.5;
    const auto magnitude = curve (upper ? 2.0 * (norm - 0.5) : 2.0 * (0.5 - norm));
    return (upper != negative) ? magnitude : -magnitude;
}

/** What the zone's modulators that follow the velocity alone add to a generator at a velocity. */
double velocityModulation (const std::vector<Sf2Modulator>& modulators, std::uint16_t destination,
                                          int velocity)
{
    auto sum = 0.0;
    for (const auto& m : modulators)
    {
        if (m.destination != destination || ((m.source & 0x7f) == 0 && (m.source & source::controllerFlag) == 0))
            continue;
        // Controllers are routed apart, or followed by the standard reading on its own.
        const auto a = velocitySourceValue (m.source, velocity);
        const auto b = velocitySourceValue (m.amountSource, velocity);
        if (!a || !b)
            continue;
        auto value = m.amount * *a * *b;
        if (m.transform == 2)
            value = std::abs (value);
        sum += value;
    }
    return sum;
}

/** A controller the standard reading can route a depth from: "ccN" or "chanaft", for a source that
    rises linearly from 0 with nothing scaling it. */
juce::String controllerSuffix (const Sf2Modulator& m)
{
    if ((m.source & 0xff00) != 0 || m.amountSource != 0 || m.transform != 0)
        return {};
    const auto index = m.source & 0x7f;
    if ((m.source & source::controllerFlag) != 0)
        return index > 0 && index < 120 ? "cc" + juce::String (index) : juce::String();
    return index == source::channelPressure ? juce::String ("chanaft") : juce::String();
}

/** The controller routes of the modulators that drive one generator, as (suffix, amount). */
std::vector<std::pair<juce::String, int>> controllerRoutes (const std::vector<Sf2Modulator>& modulators,
                                                            std::uint16_t destination)
{
    std::vector<std::pair<juce::String, int>> routes;
    for (const auto& m : modulators)
    {
        const auto suffix = m.destination == destination ? controllerSuffix (m) : juce::String();
        if (suffix.isEmpty())
            continue;
        auto known = std::find_if (routes.begin(), routes.end(), [&] (const auto& r) { return r.first == suffix; });
        if (known != routes.end())
            known->second += m.amount;
        else
            routes.emplace_back (suffix, m.amount);
    }
    return routes;
}

int defaultDepthOf (const juce::String& suffix)
{
    return suffix == "cc1" || suffix == "chanaft" ? 50 : 0;
}

/** Level and stereo image. FluidSynth pans a voice by sin/cos over -500..500; a linked pair plays as
    two such voices. The standard reading pans a mono region the same way with centre at unity (so
    every region is 3 dB above FluidSynth's, a constant), and a two-channel one by width, then pan. */
void writeLevel (sfz::SfzSection& region, const Sf2ZoneSound& s, const Sf2StereoPans* stereo, double extraDb)
{
    const auto& g = s.generators;
    auto volumeDb = -0.04 * std::max (0, g[initialAttenuation]) + extraDb;
    double pan = 0.0, width = 100.0;

    const auto leftGain = [] (double p) { return std::sin ((500.0 - std::clamp (p, -500.0, 500.0)) * pi / 2000.0); };
    const auto rightGain = [] (double p) { return std::sin ((500.0 + std::clamp (p, -500.0, 500.0)) * pi / 2000.0); };

    if (stereo == nullptr)
    {
        pan = std::clamp (g[sf2_op::pan], -500, 500) / 5.0;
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
}

/** Velocity to attenuation: nothing where the modulators are the default's (the format's own velocity
    curve), else the amplitudes as "amp_velcurve_N" points, with the loudest point at full scale and
    the rest of its level in `extraDb`. */
void writeVelocityCurve (sfz::SfzSection& region, const Sf2ZoneSound& s, double& extraDb)
{
    std::array<double, 128> attenuation{};
    bool differs = false;
    for (int v = 1; v < 128; ++v)
    {
        const auto value = velocityModulation (s.modulators, initialAttenuation, v);
        attenuation[(size_t)v] = value;
        const auto standard = 960.0 * concave (127.0 * (1.0 - v / 128.0));
        differs = differs || std::abs (value - standard) > 0.01;
    }
    if (!differs)
        return;

    auto least = attenuation[1];
    bool flat = true;
    for (int v = 1; v < 128; ++v)
    {
        least = std::min (least, attenuation[(size_t)v]);
        flat = flat && std::abs (attenuation[(size_t)v] - attenuation[1]) < 0.01;
    }
    extraDb -= least / 10.0;
    if (flat)
    {
        region.setOpcode ("amp_veltrack", "0");
        return;
    }

    for (int v = 1; v < 128; v = v == 1 ? 8 : std::min (127, v + 8))
    {
        const auto amplitude = std::pow (10.0, -(attenuation[(size_t)v] - least) / 200.0);
        region.setOpcode ("amp_velcurve_" + juce::String (v), decimalText (amplitude));
        if (v == 127)
            break;
    }
}

void writeVolumeEnvelope (sfz::SfzSection& region, const Sf2ZoneSound& s)
{
    const auto& g = s.generators;
    const auto fromMiddleC = 60 - s.key;
    setDecimal (region, "ampeg_delay", delaySeconds (g[delayVolEnv]), 0.0);
    setDecimal (region, "ampeg_attack", stageSeconds (g[attackVolEnv]), 0.0);
    setDecimal (region, "ampeg_hold", delaySeconds (g[holdVolEnv] + g[keynumToVolEnvHold] * fromMiddleC), 0.0);
    setDecimal (region, "ampeg_decay",
                stageSeconds (g[decayVolEnv] + g[keynumToVolEnvDecay] * fromMiddleC) * stageTimeScale, 0.0);

    // The sustain is an attenuation in cB, which FluidSynth scales to its 96 dB range.
    const auto sustainDb = -0.096 * std::clamp (g[sustainVolEnv], 0, 1000);
    setDecimal (region, "ampeg_sustain", sustainDb < silentSustainDb ? 0.0 : 100.0 * std::pow (10.0, sustainDb / 20.0),
                100.0);

    const auto release = secondsOf (std::max (g[releaseVolEnv], shortestVolumeRelease), -12000, 8000);
    setDecimal (region, "ampeg_release", release * stageTimeScale,
                secondsOf (shortestVolumeRelease, -12000, 8000) * stageTimeScale);
}

/** The modulation envelope as one of the standard reading's envelopes (`which`: 1 filter, 2 pitch), in
    straight lines as FluidSynth moves it. FluidSynth releases it at the rate that would take it from
    full to nothing, so from the sustain level it takes that fraction of the time. */
void writeModulationEnvelope (sfz::SfzSection& region, const Sf2ZoneSound& s, int which, int depth)
{
    const juce::String prefix (which == 1 ? "fileg_" : "pitcheg_");
    const auto& g = s.generators;
    const auto fromMiddleC = 60 - s.key;
    const auto sustain = 1.0 - std::clamp (g[sustainModEnv], 0, 1000) / 1000.0;
    const auto release = stageSeconds (g[releaseModEnv]);
    setDecimal (region, prefix + "delay", delaySeconds (g[delayModEnv]), 0.0);
    setDecimal (region, prefix + "attack", stageSeconds (g[attackModEnv]), 0.0);
    setDecimal (region, prefix + "hold", delaySeconds (g[holdModEnv] + g[keynumToModEnvHold] * fromMiddleC), 0.0);
    // Where the reading's own curve is no straight line the shapes say so, and the decay is then the
    // time to the sustain level.
    const auto curved = sfz::decaysExponentially (which);
    const auto decay = stageSeconds (g[decayModEnv] + g[keynumToModEnvDecay] * fromMiddleC);
    const auto decays = curved && decay > 0.0 && sustain < 1.0;
    setDecimal (region, prefix + "decay", decays ? decay * (1.0 - sustain) : decay, 0.0);
    if (decays)
    {
        region.setOpcode (prefix + "decay_shape", "0");
        region.setOpcode (prefix + "decay_zero", "0");
    }
    setDecimal (region, prefix + "sustain", 100.0 * sustain, 0.0);
    setDecimal (region, prefix + "release", sustain > 0.0 ? release * sustain : release, 0.0);
    if (curved && release > 0.0)
        region.setOpcode (prefix + "release_shape", "0");
    setDecimal (region, prefix + "depth", std::clamp (depth, -12000, 12000), 0.0);
}

/** The low-pass filter; FluidSynth takes the resonance's height off the whole voice, half of it in
    dB, which `extraDb` receives. */
void writeFilter (sfz::SfzSection& region, const Sf2ZoneSound& s, double& extraDb)
{
    const auto& g = s.generators;
    const auto fc = std::clamp (g[initialFilterFc], 1500, 13500);
    const auto q = std::clamp (g[initialFilterQ], 0, 960) / 10.0;

    // Velocity moves the cutoff where a modulator says so: the line through velocities 1 and 127.
    const auto atTop = velocityModulation (s.modulators, sf2_op::initialFilterFc, 127);
    const auto atBottom = velocityModulation (s.modulators, sf2_op::initialFilterFc, 1);
    const auto veltrack = (atTop - atBottom) * 127.0 / 126.0;
    const auto baseCents = fc + atTop - veltrack;

    const auto cutoffRoutes = controllerRoutes (s.modulators, sf2_op::initialFilterFc);
    if (fc >= 13500 && q <= 0.0 && g[modEnvToFilterFc] == 0 && g[modLfoToFilterFc] == 0 &&
        std::abs (veltrack) < 0.5 && std::abs (atTop) < 0.5 && cutoffRoutes.empty())
        return;

    region.setOpcode ("fil_type", "lpf_2p");
    setDecimal (region, "cutoff", std::min (20000.0, centsReferenceHz * std::pow (2.0, baseCents / 1200.0)), -1.0);
    // FluidSynth plays a Q of 0 dB as a Butterworth response, 3 dB under the SFZ resonance's 0 dB:
    // the resonance is the gain at the cutoff.
    setDecimal (region, "resonance", std::min (q, 40.0) + StandardSound::lowestResonanceDb, 0.0);
    setDecimal (region, "fil_veltrack", std::clamp (veltrack, -9600.0, 9600.0), 0.0);
    for (const auto& [suffix, amount] : cutoffRoutes)
        setWhole (region, "cutoff_on" + suffix, amount, 0);
    extraDb -= q / 2.0;
}

void writeVibrato (sfz::SfzSection& region, const Sf2ZoneSound& s)
{
    const auto& g = s.generators;
    setDecimal (region, "pitchlfo_freq", hertzOfAbsoluteCents (g[freqVibLfo], -16000, 4500), centsReferenceHz);
    setDecimal (region, "pitchlfo_delay", delaySeconds (g[delayVibLfo]), 0.0);
    setWhole (region, "pitchlfo_depth", std::clamp (g[vibLfoToPitch], -12000, 12000), 0);

    auto routes = controllerRoutes (s.modulators, sf2_op::vibLfoToPitch);
    for (const auto* shared : { "cc1", "chanaft" })
        if (std::none_of (routes.begin(), routes.end(), [&] (const auto& r) { return r.first == shared; }))
            routes.emplace_back (shared, 0); // overridden away
    for (const auto& [suffix, amount] : routes)
        setWhole (region, "pitchlfo_depth" + suffix, amount, defaultDepthOf (suffix));
}

/** The modulation LFO drives pitch, cutoff and volume at once: one numbered LFO with three targets,
    a triangle as the format's that starts at its centre and rises. */
void writeModulationLfo (sfz::SfzSection& region, const Sf2ZoneSound& s, double& extraDb)
{
    const auto& g = s.generators;
    const auto pitch = controllerRoutes (s.modulators, sf2_op::modLfoToPitch);
    const auto cutoff = controllerRoutes (s.modulators, sf2_op::modLfoToFilterFc);
    const auto volume = controllerRoutes (s.modulators, sf2_op::modLfoToVolume);
    if (g[modLfoToPitch] == 0 && g[modLfoToFilterFc] == 0 && g[modLfoToVolume] == 0 && pitch.empty() &&
        cutoff.empty() && volume.empty())
        return;

    // Rounded as written, so that the LFO at twice the rate stays locked to it.
    const auto frequency = std::round (hertzOfAbsoluteCents (g[freqModLfo], -16000, 4500) * 1000.0) / 1000.0;
    const auto delay = delaySeconds (g[delayModLfo]);
    region.setOpcode ("lfo1_wave", "0");
    setDecimal (region, "lfo1_freq", frequency, 0.0);
    setDecimal (region, "lfo1_delay", delay, 0.0);
    region.setOpcode ("lfo1_phase", "0.25");
    setWhole (region, "lfo1_pitch", std::clamp (g[modLfoToPitch], -12000, 12000), 0);
    setWhole (region, "lfo1_cutoff", std::clamp (g[modLfoToFilterFc], -12000, 12000), 0);
    for (const auto& [suffix, amount] : pitch)
        setWhole (region, "lfo1_pitch_on" + suffix, amount, 0);
    for (const auto& [suffix, amount] : cutoff)
        setWhole (region, "lfo1_cutoff_on" + suffix, amount, 0);
    for (const auto& [suffix, amount] : volume)
        setDecimal (region, "lfo1_volume_on" + suffix, amount / 10.0, 0.0);

    // FluidSynth adds the LFO's level, amount x value in cB, to the envelope's attenuation and lets
    // the sum go no louder than full: over a sustain at full level the LFO only dips, min(0, a v) dB.
    // That is a v / 2 - |a| |v| / 2, and |v| is (1 + w) / 2 for a triangle w at twice the rate that
    // starts at its trough. Over a sustain as far down as the amount the LFO swings both ways.
    const auto depthDb = std::clamp (g[modLfoToVolume], -960, 960) / 10.0;
    const auto sustainDb = 0.096 * std::clamp (g[sustainVolEnv], 0, 1000);
    if (depthDb == 0.0 || sustainDb >= std::abs (depthDb) / 2.0)
    {
        setDecimal (region, "lfo1_volume", depthDb, 0.0);
        return;
    }
    setDecimal (region, "lfo1_volume", depthDb / 2.0, 0.0);
    region.setOpcode ("lfo2_wave", "0");
    setDecimal (region, "lfo2_freq", 2.0 * frequency, 0.0);
    setDecimal (region, "lfo2_delay", delay, 0.0);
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
    global.setOpcode ("ampeg_release", decimalText (secondsOf (shortestVolumeRelease, -12000, 8000) * stageTimeScale));
    global.setOpcode ("pitchlfo_freq", decimalText (centsReferenceHz));
    global.setOpcode ("pitchlfo_depthcc1", "50");
    global.setOpcode ("pitchlfo_depthchanaft", "50");
}

void writeSf2ZoneSound (sfz::SfzSection& region, const Sf2ZoneSound& s, const Sf2StereoPans* stereo)
{
    const auto& g = s.generators;

    // The level comes last in the computation and first in the region.
    sfz::SfzSection rest (region.type);
    double extraDb = 0.0;
    writeVelocityCurve (rest, s, extraDb);
    setWhole (rest, "pitch_keytrack", std::clamp (g[scaleTuning], 0, 1200), 100);
    if (g[exclusiveClass] != 0)
    {
        rest.setOpcode ("group", juce::String (g[exclusiveClass]));
        rest.setOpcode ("off_by", juce::String (g[exclusiveClass]));
    }
    writeVolumeEnvelope (rest, s);
    writeFilter (rest, s, extraDb);
    if (g[modEnvToFilterFc] != 0)
        writeModulationEnvelope (rest, s, 1, g[modEnvToFilterFc]);
    if (g[modEnvToPitch] != 0)
        writeModulationEnvelope (rest, s, 2, g[modEnvToPitch]);
    writeVibrato (rest, s);
    writeModulationLfo (rest, s, extraDb);

    writeLevel (region, s, stereo, extraDb);
    for (const auto& opcode : rest.opcodes)
        region.setOpcode (opcode.name, opcode.value);
}
} // namespace orvella::engine
