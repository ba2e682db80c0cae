#include "Model/StandardSoundOpcodes.h"

#include "Document/SfzValueParsers.h"
#include "Model/LfoOpcodes.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <cstring>
#include <map>
#include <unordered_map>

namespace orvella::sfz
{
namespace
{
using Kind = StandardSound::FilterKind;
using Stage = StandardSound::StageChange::Stage;
using Target = StandardSound::Target;

// Every opcode the reading knows by its name, the format's aliases mapped onto one field. Those from
// ampegDelay on shape envelopes, LFOs and routes, which few regions use.
enum Field : int
{
    volume,
    amplitude,
    pan,
    width,
    position,
    globalVolume,
    masterVolume,
    groupVolume,
    globalAmplitude,
    masterAmplitude,
    groupAmplitude,
    ampVeltrack,
    ampKeytrack,
    ampKeycenter,
    rtDecay,
    cutoff,
    resonance,
    filGain,
    filKeytrack,
    filKeycenter,
    filVeltrack,
    filType,
    cutoff2,
    resonance2,
    fil2Gain,
    fil2Keytrack,
    fil2Keycenter,
    fil2Veltrack,
    fil2Type,
    pitchVeltrack,
    bendUp,
    bendDown,
    bendStep,
    // only moved by controllers, for the start of the region
    delayStart,
    offsetStart,
    // the three EQ bands, each in this order
    eqGain,
    eqFrequency,
    eqBandwidth,
    eqType,
    eqVelocityToGain,
    eqVelocityToFrequency,
    eqLast = eqGain + 3 * 6 - 1,
    // envelopes: amplitude, filter, pitch, each in this order
    ampegDelay,
    ampegStart,
    ampegAttack,
    ampegHold,
    ampegDecay,
    ampegSustain,
    ampegRelease,
    ampegDepth, // unused: keeps the three blocks alike
    ampegAttackShape,
    ampegDecayShape,
    ampegReleaseShape,
    ampegDecayZero,
    ampegVel2Delay,
    ampegVel2Start, // unused
    ampegVel2Attack,
    ampegVel2Hold,
    ampegVel2Decay,
    ampegVel2Sustain,
    ampegVel2Release,
    ampegVel2Depth, // unused
    filegDelay,
    filegStart,
    filegAttack,
    filegHold,
    filegDecay,
    filegSustain,
    filegRelease,
    filegDepth,
    filegAttackShape,
    filegDecayShape,
    filegReleaseShape,
    filegDecayZero,
    filegVel2Delay,
    filegVel2Start,
    filegVel2Attack,
    filegVel2Hold,
    filegVel2Decay,
    filegVel2Sustain,
    filegVel2Release,
    filegVel2Depth,
    pitchegDelay,
    pitchegStart,
    pitchegAttack,
    pitchegHold,
    pitchegDecay,
    pitchegSustain,
    pitchegRelease,
    pitchegDepth,
    pitchegAttackShape,
    pitchegDecayShape,
    pitchegReleaseShape,
    pitchegDecayZero,
    pitchegVel2Delay,
    pitchegVel2Start,
    pitchegVel2Attack,
    pitchegVel2Hold,
    pitchegVel2Decay,
    pitchegVel2Sustain,
    pitchegVel2Release,
    pitchegVel2Depth,
    // SFZ 1 LFOs: amplitude, filter, pitch
    amplfoFreq,
    amplfoDelay,
    amplfoFade,
    amplfoDepth,
    fillfoFreq,
    fillfoDelay,
    fillfoFade,
    fillfoDepth,
    pitchlfoFreq,
    pitchlfoDelay,
    pitchlfoFade,
    pitchlfoDepth,
    fieldCount
};

constexpr int envelopeBlock = pitchegDelay - filegDelay; // fields per envelope
constexpr int eqBlock = eqVelocityToFrequency - eqGain + 1; // fields per EQ band
constexpr int lfoBlock = fillfoFreq - amplfoFreq;        // fields per SFZ 1 LFO

bool isKeyField (int field)
{
    return field == ampKeycenter || field == filKeycenter || field == fil2Keycenter;
}

bool isFilterTypeField (int field)
{
    return field == filType || field == fil2Type;
}

bool isEqTypeField (int field)
{
    return field >= eqGain && field <= eqLast && (field - eqGain) % eqBlock == eqType - eqGain;
}

/** The shape of an "eqN_type" word; the format's peak for any other. */
StandardSound::EqBand::Shape eqShapeOfWord (const juce::String& word)
{
    const auto w = word.trim().toLowerCase();
    return w == "lshelf"   ? StandardSound::EqBand::Shape::lowShelf
           : w == "hshelf" ? StandardSound::EqBand::Shape::highShelf
                           : StandardSound::EqBand::Shape::peak;
}

struct StringHash
{
    size_t operator() (const juce::String& s) const noexcept { return (size_t)s.hashCode64(); }
};

using NameTable = std::unordered_map<juce::String, int, StringHash>;

const NameTable& fieldNames()
{
    static const NameTable names = []
    {
        NameTable t{
            { "volume", volume },
            { "amplitude", amplitude },
            { "pan", pan },
            { "width", width },
            { "position", position },
            { "global_volume", globalVolume },
            { "master_volume", masterVolume },
            { "group_volume", groupVolume },
            { "global_amplitude", globalAmplitude },
            { "master_amplitude", masterAmplitude },
            { "group_amplitude", groupAmplitude },
            { "amp_veltrack", ampVeltrack },
            { "amp_keytrack", ampKeytrack },
            { "amp_keycenter", ampKeycenter },
            { "rt_decay", rtDecay },
            { "cutoff", cutoff },
            { "resonance", resonance },
            { "fil_gain", filGain },
            { "fil_keytrack", filKeytrack },
            { "fil_keycenter", filKeycenter },
            { "fil_veltrack", filVeltrack },
            { "fil_type", filType },
            { "filtype", filType },
            { "cutoff2", cutoff2 },
            { "resonance2", resonance2 },
            { "fil2_gain", fil2Gain },
            { "fil2_keytrack", fil2Keytrack },
            { "fil2_keycenter", fil2Keycenter },
            { "fil2_veltrack", fil2Veltrack },
            { "fil2_type", fil2Type },
            { "pitch_veltrack", pitchVeltrack },
            { "tune_veltrack", pitchVeltrack },
            { "bend_up", bendUp },
            { "bendup", bendUp },
            { "bend_down", bendDown },
            { "benddown", bendDown },
            { "bend_step", bendStep },
            { "bendstep", bendStep },
        };

        const char* eqWords[] = { "gain", "freq", "bw", "type", "vel2gain", "vel2freq" };
        for (int band = 0; band < 3; ++band)
            for (int w = 0; w < eqBlock; ++w)
                t.emplace ("eq" + juce::String (band + 1) + "_" + eqWords[w], eqGain + band * eqBlock + w);

        // The three envelopes name their stages alike; SFZ 2 also spells them amp_, fil_ and pitch_.
        const char* stages[] = { "delay", "start", "attack", "hold", "decay", "sustain", "release", "depth" };
        const char* prefixes[][2] = { { "ampeg_", "amp_" }, { "fileg_", "fil_" }, { "pitcheg_", "pitch_" } };
        for (int e = 0; e < 3; ++e)
        {
            const auto base = ampegDelay + e * envelopeBlock;
            for (int s = 0; s < 8; ++s)
            {
                if (e == 0 && s == 7)
                    continue;
                for (auto* prefix : prefixes[e])
                {
                    t.emplace (juce::String (prefix) + stages[s], base + s);
                    t.emplace (juce::String (prefix) + "vel2" + stages[s], base + 12 + s);
                }
            }
            const juce::String own (prefixes[e][0]);
            t.emplace (own + "attack_shape", base + 8);
            t.emplace (own + "decay_shape", base + 9);
            t.emplace (own + "release_shape", base + 10);
            t.emplace (own + "decay_zero", base + 11);
        }
        // "amp_start" and "pitch_start" are no aliases in the format.
        t.erase ("amp_start");
        t.erase ("pitch_start");
        t.erase ("fil_start");

        const char* lfos[] = { "amplfo_", "fillfo_", "pitchlfo_" };
        const char* params[] = { "freq", "delay", "fade", "depth" };
        for (int l = 0; l < 3; ++l)
            for (int p = 0; p < 4; ++p)
                t.emplace (juce::String (lfos[l]) + params[p], amplfoFreq + l * lfoBlock + p);
        return t;
    }();
    return names;
}

// The opcodes with numbers in their names, kept as (family, a, b, c).
enum Family : std::uint64_t
{
    controllerOfField = 1, // a: the field moved, b: controller
    lfoParameter,          // a: LFO number, b: 0 freq 1 delay 2 fade 3 wave 4 phase
    lfoTarget,             // a: LFO number, b: target
    lfoTargetController,   // a: LFO number, b: target, c: controller
    lfoFrequencyController, // a: LFO number, b: controller
    envelopePoint,          // a: envelope number, b: point, c: 0 time 1 level 2 shape
    envelopeSustain,        // a: envelope number
    envelopeTarget,         // a: envelope number, b: target
    envelopeTargetController, // a: envelope number, b: target, c: controller
    envelopeAmplitude        // a: envelope number ("egN_ampeg")
};

constexpr std::uint64_t key (Family family, int a, int b = 0, int c = 0)
{
    return ((std::uint64_t)family << 48) | ((std::uint64_t)(a & 0xffff) << 32) | ((std::uint64_t)(b & 0xffff) << 16) |
           (std::uint64_t)(c & 0xffff);
}

Family familyOf (std::uint64_t k)
{
    return (Family)(k >> 48);
}

int partA (std::uint64_t k)
{
    return (int)((k >> 32) & 0xffff);
}

int partB (std::uint64_t k)
{
    return (int)((k >> 16) & 0xffff);
}

int partC (std::uint64_t k)
{
    return (int)(k & 0xffff);
}

/** The opcodes that take a controller suffix ("_onccN", "_ccN", "ccN", "chanaft", "polyaft"), by their
    base, with the field they move. */
const NameTable& controllerBases()
{
    static const NameTable bases = []
    {
        NameTable t{
            { "volume", volume },     { "gain", volume },         { "amplitude", amplitude },
            { "pan", pan },           { "width", width },         { "position", position },
            { "cutoff", cutoff },     { "cutoff2", cutoff2 },     { "resonance", resonance },
            { "resonance2", resonance2 },
            // The pitch's controller forms move the pitch; the field only marks them.
            { "pitch", pitchVeltrack }, { "tune", pitchVeltrack },
            { "amp_veltrack", ampVeltrack }, { "delay", delayStart }, { "offset", offsetStart },
        };
        for (int band = 0; band < 3; ++band)
        {
            const auto prefix = "eq" + juce::String (band + 1) + "_";
            t.emplace (prefix + "gain", eqGain + band * eqBlock);
            t.emplace (prefix + "freq", eqFrequency + band * eqBlock);
            t.emplace (prefix + "bw", eqBandwidth + band * eqBlock);
        }
        const char* stages[] = { "delay", "start", "attack", "hold", "decay", "sustain", "release", "depth" };
        const char* prefixes[] = { "ampeg_", "fileg_", "pitcheg_" };
        for (int e = 0; e < 3; ++e)
            for (int s = 0; s < 8; ++s)
                if (e > 0 || s < 7)
                    t.emplace (juce::String (prefixes[e]) + stages[s], ampegDelay + e * envelopeBlock + s);
        const char* lfos[] = { "amplfo_", "fillfo_", "pitchlfo_" };
        for (int l = 0; l < 3; ++l)
        {
            t.emplace (juce::String (lfos[l]) + "freq", amplfoFreq + l * lfoBlock);
            t.emplace (juce::String (lfos[l]) + "depth", amplfoFreq + l * lfoBlock + 3);
        }
        return t;
    }();
    return bases;
}

// The targets of the numbered LFOs and envelopes: the target, plus 100 times its filter or EQ band.
const NameTable& modulationTargets()
{
    static const NameTable targets = []
    {
        NameTable t{
            { "volume", (int)Target::volumeDb },    { "amplitude", (int)Target::amplitude },
            { "pan", (int)Target::pan },            { "width", (int)Target::width },
            { "position", (int)Target::position },  { "pitch", (int)Target::pitchCents },
            { "cutoff", (int)Target::cutoffCents }, { "cutoff2", 100 + (int)Target::cutoffCents },
            { "resonance", (int)Target::resonanceDb }, { "resonance2", 100 + (int)Target::resonanceDb },
        };
        for (int band = 0; band < 3; ++band)
        {
            const auto prefix = "eq" + juce::String (band + 1);
            t.emplace (prefix + "gain", band * 100 + (int)Target::eqGainDb);
            t.emplace (prefix + "freq", band * 100 + (int)Target::eqFrequency);
            t.emplace (prefix + "bw", band * 100 + (int)Target::eqBandwidth);
        }
        return t;
    }();
    return targets;
}

/** Splits a trailing number off: "amplfo_depthcc1" gives "amplfo_depthcc" and 1. */
bool splitNumber (const juce::String& name, juce::String& head, int& number)
{
    auto end = name.length();
    auto start = end;
    while (start > 0 && juce::CharacterFunctions::isDigit (name[start - 1]))
        --start;
    if (start == end || end - start > 4)
        return false;
    head = name.substring (0, start);
    number = name.substring (start).getIntValue();
    return true;
}

/** The base and controller of a controller form, or false. */
bool controllerForm (const juce::String& name, juce::String& base, int& controller)
{
    if (name.endsWith ("chanaft") || name.endsWith ("polyaft"))
    {
        controller = name.endsWith ("chanaft") ? 129 : 130;
        base = name.dropLastCharacters (7);
        if (base.endsWithChar ('_'))
            base = base.dropLastCharacters (1);
        return base.isNotEmpty();
    }

    juce::String head;
    if (!splitNumber (name, head, controller) || controller > StandardSound::lastController)
        return false;
    for (auto* suffix : { "_oncc", "_cc", "cc" })
        if (head.endsWith (suffix))
        {
            base = head.dropLastCharacters ((int)std::strlen (suffix));
            return base.isNotEmpty();
        }
    return false;
}

/** "lfo01_" or "eg2_": the number and the rest, or false. */
bool numberedPrefix (const juce::String& name, const char* word, int& number, juce::String& rest)
{
    if (!name.startsWith (word))
        return false;
    const auto length = (int)std::strlen (word);
    auto i = length;
    while (i < name.length() && juce::CharacterFunctions::isDigit (name[i]))
        ++i;
    if (i == length || i - length > 3 || i >= name.length() || name[i] != '_')
        return false;
    number = name.substring (length, i).getIntValue();
    rest = name.substring (i + 1);
    return number >= 1 && number <= 99;
}

std::optional<std::uint64_t> numberedKey (const juce::String& name)
{
    juce::String base;
    int controller = 0;
    if (controllerForm (name, base, controller))
        if (const auto found = controllerBases().find (base); found != controllerBases().end())
            return key (controllerOfField, found->second, controller);

    int number = 0;
    juce::String rest;
    if (numberedPrefix (name, "lfo", number, rest))
    {
        static const char* params[] = { "freq", "delay", "fade", "wave", "phase" };
        for (int p = 0; p < 5; ++p)
            if (rest == params[p])
                return key (lfoParameter, number, p);
        if (const auto found = modulationTargets().find (rest); found != modulationTargets().end())
            return key (lfoTarget, number, found->second);
        if (controllerForm (rest, base, controller))
        {
            if (base == "freq")
                return key (lfoFrequencyController, number, controller);
            if (const auto found = modulationTargets().find (base); found != modulationTargets().end())
                return key (lfoTargetController, number, found->second, controller);
        }
        return std::nullopt;
    }

    if (numberedPrefix (name, "eg", number, rest))
    {
        if (rest == "sustain")
            return key (envelopeSustain, number);
        if (rest == "ampeg")
            return key (envelopeAmplitude, number);
        juce::String head;
        int point = 0;
        if (splitNumber (rest, head, point) && point < StandardSound::FlexEnvelope::maximumPoints)
        {
            if (head == "time")
                return key (envelopePoint, number, point, 0);
            if (head == "level")
                return key (envelopePoint, number, point, 1);
            if (head == "shape")
                return key (envelopePoint, number, point, 2);
        }
        if (const auto found = modulationTargets().find (rest); found != modulationTargets().end())
            return key (envelopeTarget, number, found->second);
        if (controllerForm (rest, base, controller))
            if (const auto found = modulationTargets().find (base); found != modulationTargets().end())
                return key (envelopeTargetController, number, found->second, controller);
    }
    return std::nullopt;
}

double clampShape (double shape)
{
    return std::clamp (shape, -9.0, 9.0);
}

// The format's decays and releases fall by e^-9 over their time (x(n+1) = exp (-9 / (t * rate)) x(n)),
// which the envelope's curve gives with this shape.
constexpr double exponentialShape = -envelopeFall;
} // namespace

struct StandardSoundReader::Values
{
    std::array<double, fieldCount> numbers{};
    std::bitset<fieldCount> present;
    std::array<float, 128> velocityCurve{};
    std::bitset<128> velocityPoints;
    std::map<std::uint64_t, double> numbered;
    std::map<std::uint64_t, int> curveChoices; // "_curveccN": by the key of the route it shapes
    bool shapesSound = false; // an opcode of the envelopes, LFOs or routes was applied

    bool has (int field) const { return present[(size_t)field]; }
    double get (int field, double fallback) const { return has (field) ? numbers[(size_t)field] : fallback; }

    void apply (const OpcodeMap& map)
    {
        const auto& names = fieldNames();

        for (const auto& [name, text] : map)
        {
            if (const auto found = names.find (name); found != names.end())
            {
                const auto field = found->second;
                std::optional<double> value;
                if (isFilterTypeField (field))
                    value = (double)filterKindOfWord (text);
                else if (isEqTypeField (field))
                    value = (double)eqShapeOfWord (text);
                else if (isKeyField (field))
                    value = parseNoteNumber (text).has_value() ? std::optional<double> (*parseNoteNumber (text))
                                                               : std::nullopt;
                else
                    value = parseDouble (text);

                if (value && std::isfinite (*value))
                {
                    numbers[(size_t)field] = *value;
                    present.set ((size_t)field);
                    shapesSound = shapesSound || field >= ampegDelay;
                }
                continue;
            }

            if (name.startsWith ("amp_velcurve_"))
            {
                const auto index = name.substring (13);
                const auto amount = parseDouble (text);

                if (index.containsOnly ("0123456789") && index.isNotEmpty() && amount && std::isfinite (*amount))
                {
                    const auto velocity = index.getIntValue();

                    if (velocity >= 0 && velocity <= 127)
                    {
                        velocityCurve[(size_t)velocity] = (float)std::clamp (*amount, 0.0, 1.0);
                        velocityPoints.set ((size_t)velocity);
                    }
                }
                continue;
            }

            // A curve names the route of the same name with "_oncc" in its place.
            if (name.contains ("_curvecc"))
            {
                const auto k = numberedKey (name.replace ("_curvecc", "_oncc"));
                const auto number = parseInteger (text);
                if (k && number && *number >= 0 && *number <= 255)
                {
                    curveChoices[*k] = *number;
                    shapesSound = true;
                }
                continue;
            }

            if (const auto k = numberedKey (name))
            {
                const auto value = parseDouble (text);
                if (value && std::isfinite (*value))
                {
                    numbered[*k] = *value;
                    shapesSound = true;
                }
            }
        }
    }
};

StandardSoundReader::StandardSoundReader()
    : headers (std::make_unique<Values>())
{
}

StandardSoundReader::~StandardSoundReader() = default;

StandardSound::FilterKind filterKindOfWord (const juce::String& text)
{
    static const std::unordered_map<juce::String, Kind, StringHash> kinds{
        { "lpf_1p", Kind::lowPass1 },     { "lpf_2p", Kind::lowPass2 },     { "lpf_2p_sv", Kind::lowPass2 },
        { "lpf_4p", Kind::lowPass4 },     { "lpf_6p", Kind::lowPass6 },     { "hpf_1p", Kind::highPass1 },
        { "hpf_2p", Kind::highPass2 },    { "hpf_2p_sv", Kind::highPass2 }, { "hpf_4p", Kind::highPass4 },
        { "hpf_6p", Kind::highPass6 },    { "bpf_1p", Kind::bandPass1 },    { "bpf_2p", Kind::bandPass2 },
        { "bpf_2p_sv", Kind::bandPass2 }, { "brf_1p", Kind::bandReject1 },  { "brf_2p", Kind::bandReject2 },
        { "brf_2p_sv", Kind::bandReject2 }, { "apf_1p", Kind::allPass1 },   { "pkf_2p", Kind::peak2 },
        { "lsh", Kind::lowShelf },        { "hsh", Kind::highShelf },       { "peq", Kind::parametric },
        { "pink", Kind::pink },
    };
    // A type the format does not name is no filter: only a missing type means the default, lpf_2p.
    const auto found = kinds.find (text.trim().toLowerCase());
    return found != kinds.end() ? found->second : Kind::none;
}

FilterType modelFilterTypeOf (StandardSound::FilterKind kind)
{
    switch (kind)
    {
        case Kind::lowPass1:
        case Kind::lowPass2:
            return FilterType::LowPass2;
        case Kind::lowPass4:
        case Kind::lowPass6:
            return FilterType::LowPass4;
        case Kind::highPass1:
        case Kind::highPass2:
            return FilterType::HighPass2;
        case Kind::highPass4:
        case Kind::highPass6:
            return FilterType::HighPass4;
        case Kind::bandPass1:
        case Kind::bandPass2:
            return FilterType::BandPass2;
        case Kind::none:
        case Kind::bandReject1:
        case Kind::bandReject2:
        case Kind::allPass1:
        case Kind::peak2:
        case Kind::lowShelf:
        case Kind::highShelf:
        case Kind::parametric:
        case Kind::pink:
            break;
    }
    return FilterType::Off;
}

juce::String wordOfFilterKind (StandardSound::FilterKind kind)
{
    switch (kind)
    {
        case Kind::lowPass1: return "lpf_1p";
        case Kind::lowPass2: return "lpf_2p";
        case Kind::lowPass4: return "lpf_4p";
        case Kind::lowPass6: return "lpf_6p";
        case Kind::highPass1: return "hpf_1p";
        case Kind::highPass2: return "hpf_2p";
        case Kind::highPass4: return "hpf_4p";
        case Kind::highPass6: return "hpf_6p";
        case Kind::bandPass1: return "bpf_1p";
        case Kind::bandPass2: return "bpf_2p";
        case Kind::bandReject1: return "brf_1p";
        case Kind::bandReject2: return "brf_2p";
        case Kind::allPass1: return "apf_1p";
        case Kind::peak2: return "pkf_2p";
        case Kind::lowShelf: return "lsh";
        case Kind::highShelf: return "hsh";
        case Kind::parametric: return "peq";
        case Kind::pink: return "pink";
        case Kind::none: break;
    }
    return {};
}

bool decaysExponentially (int) noexcept
{
    return true; // the filter envelope as well: its cutoff falls as the level does
}

double naturalReleaseShape (int which) noexcept
{
    return decaysExponentially (which) ? exponentialShape : 0.0;
}

GroupRuntimeSettings::Envelope standardAmpEnvelope()
{
    GroupRuntimeSettings::Envelope e;
    e.attackShape = 0.0;
    e.decay1Shape = exponentialShape;
    e.decay2Shape = exponentialShape;
    e.release = 0.001;
    e.releaseShape = exponentialShape;
    return e;
}

GroupRuntimeSettings::Envelope standardModulationEnvelope()
{
    GroupRuntimeSettings::Envelope e;
    e.attackShape = e.decay1Shape = e.decay2Shape = e.releaseShape = 0.0;
    e.sustain1 = e.sustain2 = 0.0;
    return e;
}

GroupRuntimeSettings::Envelope playedEnvelope (const StandardSound::Envelope& w, bool exponential) noexcept
{
    auto e = exponential ? standardAmpEnvelope() : standardModulationEnvelope();
    const auto time = [] (double t) { return std::isfinite (t) ? std::clamp (t, 0.0, 100.0) : 0.0; };

    e.delay = time (w.delay);
    e.attack = time (w.attack);
    e.attackShape = clampShape (w.attackShape);
    e.hold = time (w.hold);

    const auto sustain = std::isfinite (w.sustain) ? std::clamp ((double)w.sustain, 0.0, 1.0) : 1.0;
    const auto decay = time (w.decay);
    e.sustain1 = e.sustain2 = sustain;
    e.decay2 = 0.0;

    // With decay_zero (the default) the decay time is the time to fall from full level to nothing, so
    // a higher sustain ends the stage sooner.
    if (w.decayShapeSet)
    {
        e.decay1 = decay;
        e.decay1Shape = clampShape (w.decayShape);
    }
    else if (exponential)
    {
        const auto floor = std::exp (exponentialShape);
        if (sustain > floor)
        {
            e.decay1 = w.decayToZero ? decay * std::log (1.0 / sustain) / -exponentialShape : decay;
            e.decay1Shape = clampShape (std::log (sustain));
        }
        else
        {
            e.decay1 = decay;
            e.decay1Shape = exponentialShape;
        }
    }
    else
    {
        e.decay1 = w.decayToZero ? decay * (1.0 - sustain) : decay;
        e.decay1Shape = 0.0;
    }

    e.decay2Shape = e.decay1Shape;
    e.release = time (w.release);
    e.releaseShape = clampShape (w.releaseShape);
    return e;
}

StandardSound::Envelope writtenEnvelope (const GroupRuntimeSettings::Envelope& e, bool exponential)
{
    StandardSound::Envelope w;
    w.delay = e.delay;
    w.attack = e.attack;
    w.attackShape = e.attackShape;
    w.hold = e.hold;
    w.sustain = std::clamp (e.sustain1, 0.0, 1.0);
    w.release = e.release;
    w.releaseShape = e.releaseShape;

    // The decay the format's own curve gives back as the time to nothing; any other shape is written as
    // it is, over the stage's whole time.
    const auto floor = std::exp (exponentialShape);
    const auto naturalShape = exponential ? (w.sustain > floor ? clampShape (std::log (w.sustain)) : exponentialShape) : 0.0;
    // The editor keeps shapes as floats: near enough is the format's own curve.
    if (std::abs (e.decay1Shape - naturalShape) < 1.0e-6)
    {
        if (w.sustain >= 1.0)
            w.decay = 0.0;
        else if (exponential)
            w.decay = w.sustain > floor ? e.decay1 * -exponentialShape / std::log (1.0 / w.sustain) : e.decay1;
        else
            w.decay = e.decay1 / (1.0 - w.sustain);
    }
    else
    {
        w.decay = e.decay1;
        w.decayShape = e.decay1Shape;
        w.decayShapeSet = true;
    }
    return w;
}

namespace
{
double decibelsOfAmplitude (double percent)
{
    const auto fraction = percent / 100.0;
    return fraction > 0.0 ? 20.0 * std::log10 (fraction) : -144.0;
}

/** The envelope (0 amplitude, 1 filter, 2 pitch) as the file gives it, with the format's defaults. */
StandardSound::Envelope writtenEnvelope (const StandardSoundReader::Values& v, int which)
{
    const auto f = ampegDelay + which * envelopeBlock;
    const auto amp = which == 0;
    StandardSound::Envelope e;
    e.delay = v.get (f + 0, 0.0);
    e.start = std::clamp (v.get (f + 1, 0.0) / 100.0, 0.0, 1.0);
    e.attack = v.get (f + 2, 0.0);
    e.hold = v.get (f + 3, 0.0);
    e.decay = v.get (f + 4, 0.0);
    e.sustain = std::clamp (v.get (f + 5, amp ? 100.0 : 0.0) / 100.0, 0.0, 1.0);
    e.release = v.get (f + 6, amp ? 0.001 : 0.0);
    e.depth = std::clamp (v.get (f + 7, 0.0), -12000.0, 12000.0);
    e.attackShape = v.get (f + 8, 0.0);
    e.decayShapeSet = v.has (f + 9);
    e.decayShape = v.get (f + 9, 0.0);
    e.releaseShape = v.get (f + 10, naturalReleaseShape (which));
    e.decayToZero = v.get (f + 11, 1.0) != 0.0;
    return e;
}

void readFilter (const StandardSoundReader::Values& v, int index, engine::CompiledRegion& region)
{
    const auto base = index == 0 ? cutoff : cutoff2;
    auto& filter = region.filters[(size_t)index];
    auto& sound = region.sound;
    filter = {};
    sound.filterKinds[(size_t)index] = Kind::none;
    sound.filterGainDb[(size_t)index] = v.get (base + 2, 0.0);
    sound.filterKeytrack[(size_t)index] = std::clamp (v.get (base + 3, 0.0), -1200.0, 1200.0);
    sound.filterKeycenter[(size_t)index] = (int)std::clamp (v.get (base + 4, 60.0), 0.0, 127.0);
    sound.filterVeltrack[(size_t)index] = std::clamp (v.get (base + 5, 0.0), -9600.0, 9600.0);

    // Without a cutoff the format has no filter, whatever its type says.
    if (!v.has (base))
        return;

    const auto kind = v.has (base + 6) ? (Kind)(int)v.get (base + 6, 0.0) : Kind::lowPass2;
    if (kind == Kind::none)
        return;
    sound.filterKinds[(size_t)index] = kind;
    filter.type = modelFilterTypeOf (kind);
    filter.cutoff = std::clamp (v.get (base, 20000.0), 20.0, 20000.0);
    filter.resonance = std::clamp (v.get (base + 1, 0.0), StandardSound::lowestResonanceDb, 40.0);
}

/** The region's three EQ bands, and which of them can change its sound. */
StandardSound::Equaliser readEqualiser (const StandardSoundReader::Values& v, const StandardSound::Modulation* m)
{
    StandardSound::Equaliser eq;
    const double defaultFrequencies[] = { 50.0, 500.0, 5000.0 };
    for (int b = 0; b < 3; ++b)
    {
        const auto f = eqGain + b * eqBlock;
        auto& band = eq.bands[(size_t)b];
        band.gainDb = (float)std::clamp (v.get (f, 0.0), -96.0, 24.0);
        band.frequency = (float)std::clamp (v.get (f + 1, defaultFrequencies[b]), 0.0, 30000.0);
        band.bandwidth = (float)std::clamp (v.get (f + 2, 1.0), 0.001, 4.0);
        band.shape = (StandardSound::EqBand::Shape)(int)v.get (f + 3, 0.0);
        band.velocityToGainDb = (float)std::clamp (v.get (f + 4, 0.0), -96.0, 24.0);
        band.velocityToFrequency = (float)std::clamp (v.get (f + 5, 0.0), -30000.0, 30000.0);
        if (band.gainDb != 0.0f || band.velocityToGainDb != 0.0f)
            eq.sounding = (std::uint8_t)(eq.sounding | (1 << b));
    }
    if (m != nullptr)
        for (const auto& r : m->routes)
            if (r.target == Target::eqGainDb && r.amount != 0.0f && r.index >= 0 && r.index < 3)
                eq.sounding = (std::uint8_t)(eq.sounding | (1 << r.index));
    return eq;
}

StandardSound::Route route (Target target, float amount, int index = 0)
{
    StandardSound::Route r;
    r.target = target;
    r.index = (std::int8_t)index;
    r.amount = amount;
    return r;
}

/** The target and filter or EQ band of a numbered LFO's or envelope's target id. */
std::pair<Target, int> targetOf (int id)
{
    return { (Target)(id % 100), id / 100 };
}

/** The routes a controller gives a field of the level, the filters or the pitch. */
bool controllerRoute (int field, int controller, double amount, StandardSound::Modulation& m)
{
    auto r = route (Target::volumeDb, (float)amount);
    r.controller = (std::int16_t)controller;
    switch (field)
    {
        case volume: r.target = Target::volumeDb; break;
        case amplitude: r.target = Target::amplitude; break;
        case pan: r.target = Target::pan; break;
        case width: r.target = Target::width; break;
        case position: r.target = Target::position; break;
        case cutoff: r.target = Target::cutoffCents; break;
        case cutoff2: r.target = Target::cutoffCents, r.index = 1; break;
        case resonance: r.target = Target::resonanceDb; break;
        case resonance2: r.target = Target::resonanceDb, r.index = 1; break;
        case pitchVeltrack: r.target = Target::pitchCents; break;
        case ampVeltrack: r.target = Target::velocityTrack; break;
        case delayStart: r.target = Target::delaySeconds; break;
        case offsetStart: r.target = Target::offsetFrames; break;
        default:
        {
            const auto band = (field - eqGain) / eqBlock, of = (field - eqGain) % eqBlock;
            if (field < eqGain || field > eqLast || of > eqBandwidth - eqGain)
                return false;
            const Target eqTargets[] = { Target::eqGainDb, Target::eqFrequency, Target::eqBandwidth };
            r.target = eqTargets[of];
            r.index = (std::int8_t)band;
        }
    }
    m.routes.push_back (r);
    return true;
}

/** Everything of the envelopes, LFOs and routes; none when the region uses none of it. */
std::shared_ptr<const StandardSound::Modulation> readModulation (const StandardSoundReader::Values& v,
                                                                 const std::map<int, ControllerCurve>& curves)
{
    auto m = std::make_shared<StandardSound::Modulation>();
    // The curve a "_curveccN" gives the route or stage change of a key, kept once per modulation.
    const auto curveOf = [&v, &curves, &m] (std::uint64_t k) -> std::int8_t
    {
        const auto chosen = v.curveChoices.find (k);
        if (chosen == v.curveChoices.end())
            return -1;
        const auto curve = curves.find (chosen->second);
        if (curve == curves.end())
            return -1; // a number no header defines goes straight, as curve 0 does
        for (size_t i = 0; i < m->curves.size(); ++i)
            if (m->curves[i].number == chosen->second)
                return (std::int8_t)i;
        if (m->curves.size() >= 127)
            return -1;
        m->curves.push_back (curve->second);
        return (std::int8_t)(m->curves.size() - 1);
    };
    for (int e = 0; e < 3; ++e)
        m->envelopesAsWritten[(size_t)e] = writtenEnvelope (v, e);

    // Stage changes by velocity.
    for (int e = 0; e < 3; ++e)
        for (int s = 0; s < 8; ++s)
        {
            const auto field = ampegDelay + e * envelopeBlock + 12 + s;
            if (v.has (field) && v.get (field, 0.0) != 0.0)
            {
                const auto scale = s == 1 || s == 5 ? 0.01 : 1.0; // start and sustain in percent
                m->stageChanges.push_back ({ (std::uint8_t)e, (Stage)s, -1, (float)(v.get (field, 0.0) * scale) });
            }
        }

    // The SFZ 1 LFOs: amplitude (dB), filter (cents), pitch (cents).
    const Target lfoTargets[] = { Target::volumeDb, Target::cutoffCents, Target::pitchCents };
    for (int l = 0; l < 3; ++l)
    {
        const auto f = amplfoFreq + l * lfoBlock;
        bool used = v.has (f) || v.has (f + 3);
        for (const auto& [k, value] : v.numbered)
            used = used || (familyOf (k) == controllerOfField && (partA (k) == f || partA (k) == f + 3));
        if (!used)
            continue;

        StandardSound::Lfo lfo;
        lfo.frequency = (float)std::clamp (v.get (f, 0.0), 0.0, 20.0);
        lfo.delay = (float)std::max (0.0, v.get (f + 1, 0.0));
        lfo.fade = (float)std::max (0.0, v.get (f + 2, 0.0));
        const auto index = (int)m->lfos.size();
        m->lfos.push_back (lfo);
        m->lfoOfKind[(size_t)l] = index;

        if (const auto depth = v.get (f + 3, 0.0); depth != 0.0)
        {
            auto r = route (lfoTargets[l], (float)depth);
            r.lfo = (std::int8_t)index;
            m->routes.push_back (r);
        }
    }
    m->firstNumberedLfo = (int)m->lfos.size();

    // The numbered LFOs and envelopes, in their numbers' order.
    std::map<int, int> lfoIndex, envelopeIndex;
    for (const auto& [k, value] : v.numbered)
    {
        const auto family = familyOf (k);
        if (family >= lfoParameter && family <= lfoFrequencyController && !lfoIndex.count (partA (k)))
        {
            lfoIndex[partA (k)] = (int)m->lfos.size();
            m->lfos.push_back ({});
        }
        if (family >= envelopePoint && family <= envelopeAmplitude && !envelopeIndex.count (partA (k)))
        {
            envelopeIndex[partA (k)] = (int)m->envelopes.size();
            m->envelopes.push_back ({});
        }
    }

    for (const auto& [k, value] : v.numbered)
    {
        const auto a = partA (k), b = partB (k), c = partC (k);
        switch (familyOf (k))
        {
            case controllerOfField:
            {
                if (controllerRoute (a, b, value, *m))
                {
                    m->routes.back().curve = curveOf (k);
                    break;
                }
                if (a >= amplfoFreq)
                {
                    const auto kind = (a - amplfoFreq) / lfoBlock;
                    const auto lfo = m->lfoOfKind[(size_t)kind];
                    if (lfo < 0)
                        break;
                    auto r = (a - amplfoFreq) % lfoBlock == 0 ? route (Target::lfoFrequency, (float)value, lfo)
                                                              : route (lfoTargets[kind], (float)value);
                    r.controller = (std::int16_t)b;
                    r.curve = curveOf (k);
                    if (r.target != Target::lfoFrequency)
                        r.lfo = (std::int8_t)lfo;
                    m->routes.push_back (r);
                }
                else if (a >= ampegDelay)
                {
                    const auto e = (a - ampegDelay) / envelopeBlock, s = (a - ampegDelay) % envelopeBlock;
                    const auto scale = s == 1 || s == 5 ? 0.01 : 1.0;
                    m->stageChanges.push_back (
                        { (std::uint8_t)e, (Stage)s, (std::int16_t)b, (float)(value * scale), curveOf (k) });
                }
                break;
            }
            case lfoParameter:
            {
                auto& lfo = m->lfos[(size_t)lfoIndex[a]];
                if (b == 0)
                    lfo.frequency = (float)std::clamp (value, 0.0, 100.0);
                else if (b == 1)
                    lfo.delay = (float)std::max (0.0, value);
                else if (b == 2)
                    lfo.fade = (float)std::max (0.0, value);
                else if (b == 3)
                    lfo.waveform = lfoWaveformForWaveNumber (value);
                else
                    lfo.phase = (float)(value - std::floor (value));
                break;
            }
            case lfoTarget:
            case lfoTargetController:
            case envelopeTarget:
            case envelopeTargetController:
            {
                const auto family = familyOf (k);
                const auto [target, filter] = targetOf (b);
                auto r = route (target, (float)value, filter);
                if (family == lfoTarget || family == lfoTargetController)
                    r.lfo = (std::int8_t)lfoIndex[a];
                else
                    r.envelope = (std::int8_t)envelopeIndex[a];
                if (family == lfoTargetController || family == envelopeTargetController)
                {
                    r.controller = (std::int16_t)c;
                    r.curve = curveOf (k);
                }
                m->routes.push_back (r);
                break;
            }
            case lfoFrequencyController:
            {
                auto r = route (Target::lfoFrequency, (float)value, lfoIndex[a]);
                r.controller = (std::int16_t)b;
                r.curve = curveOf (k);
                m->routes.push_back (r);
                break;
            }
            case envelopePoint:
            {
                auto& e = m->envelopes[(size_t)envelopeIndex[a]];
                auto& slot = c == 0 ? e.time : (c == 1 ? e.level : e.shape);
                slot[(size_t)b] = (float)(c == 0 ? std::max (0.0, value) : value);
                e.points = std::max (e.points, b + 1);
                break;
            }
            case envelopeSustain:
                m->envelopes[(size_t)envelopeIndex[a]].sustain = (int)value;
                break;
            case envelopeAmplitude:
                if (value != 0.0)
                    m->amplitudeEnvelope = envelopeIndex[a];
                break;
        }
    }

    // The pitch envelope as the voice plays it.
    const auto& pitch = m->envelopesAsWritten[2];
    m->pitchEnvelope = playedEnvelope (pitch, decaysExponentially (2));
    m->pitchEnvelopeDepth = pitch.depth;

    bool pitchEnvelopeMoves = pitch.depth != 0.0;
    for (const auto& change : m->stageChanges)
        pitchEnvelopeMoves = pitchEnvelopeMoves || (change.envelope == 2 && change.stage == Stage::depth);

    if (m->stageChanges.empty() && m->lfos.empty() && m->envelopes.empty() && m->routes.empty() && !pitchEnvelopeMoves)
        return {};
    return m;
}
} // namespace

void StandardSoundReader::read (const StandardScopes& scopes, engine::CompiledRegion& region)
{
    if (!primed || scopes.global != lastGlobal || scopes.master != lastMaster || scopes.group != lastGroup)
    {
        *headers = Values();
        headers->apply (scopes.global);
        headers->apply (scopes.master);
        headers->apply (scopes.group);
        headerModulation = readModulation (*headers, curves);
        lastGlobal = scopes.global;
        lastMaster = scopes.master;
        lastGroup = scopes.group;
        primed = true;
    }

    auto values = *headers;
    values.shapesSound = false;
    values.apply (scopes.region);
    const auto& v = values;
    auto& sound = region.sound;
    sound = StandardSound();
    sound.used = true;

    // Level: the region's volume and amplitude (over the levels above it), with the level-wide forms of
    // each added on top, as the format's extensions define them.
    auto modulation = values.shapesSound ? readModulation (values, curves) : headerModulation;
    bool amplitudeMoves = false;
    if (modulation != nullptr)
        for (const auto& r : modulation->routes)
            amplitudeMoves = amplitudeMoves || r.target == Target::amplitude;

    const auto regionAmplitude = v.get (amplitude, 100.0);
    const auto levelOf = [] (const Values& w, bool withAmplitude)
    {
        return std::clamp (w.get (volume, 0.0) + w.get (globalVolume, 0.0) + w.get (masterVolume, 0.0) +
                               w.get (groupVolume, 0.0) +
                               (withAmplitude ? decibelsOfAmplitude (w.get (amplitude, 100.0)) : 0.0) +
                               decibelsOfAmplitude (w.get (globalAmplitude, 100.0)) +
                               decibelsOfAmplitude (w.get (masterAmplitude, 100.0)) +
                               decibelsOfAmplitude (w.get (groupAmplitude, 100.0)),
                           -144.0, 48.0);
    };
    sound.volumeDb = levelOf (v, !amplitudeMoves);
    sound.groupVolumeDb = levelOf (*headers, true);
    sound.groupPan = std::clamp (headers->get (pan, 0.0), -100.0, 100.0);
    sound.volumeOpcodeDb = v.get (volume, 0.0);
    sound.amplitude = amplitudeMoves ? std::clamp (regionAmplitude / 100.0, 0.0, 1.0) : -1.0;
    sound.pan = std::clamp (v.get (pan, 0.0), -100.0, 100.0);
    sound.width = std::clamp (v.get (width, 100.0), -100.0, 100.0);
    sound.position = std::clamp (v.get (position, 0.0), -100.0, 100.0);
    sound.velocityTrack = std::clamp (v.get (ampVeltrack, 100.0), -100.0, 100.0);
    sound.ampKeytrackDb = std::clamp (v.get (ampKeytrack, 0.0), -96.0, 12.0);
    sound.ampKeycenter = (int)std::clamp (v.get (ampKeycenter, 60.0), 0.0, 127.0);
    sound.rtDecayDb = std::clamp (v.get (rtDecay, 0.0), 0.0, 200.0);

    if (v.velocityPoints.any())
        for (int velocity = 0; velocity < 128; ++velocity)
            if (v.velocityPoints[(size_t)velocity])
                sound.velocityCurve.push_back ({ velocity, v.velocityCurve[(size_t)velocity] });

    region.volume = sound.volumeDb;
    region.pan = sound.pan;

    const auto ampWritten = writtenEnvelope (v, 0);
    region.ampEnvelope = playedEnvelope (ampWritten, decaysExponentially (0));
    sound.ampStart = ampWritten.start;

    readFilter (v, 0, region);
    readFilter (v, 1, region);
    const auto filterWritten = writtenEnvelope (v, 1);
    region.filters[0].depth = filterWritten.depth;
    region.filterEnvelopes[0] = playedEnvelope (filterWritten, decaysExponentially (1));
    region.filterEnvelopes[1] = standardModulationEnvelope();

    sound.pitchVeltrack = std::clamp (v.get (pitchVeltrack, 0.0), -9600.0, 9600.0);
    sound.bendSet = v.has (bendUp) || v.has (bendDown) || v.has (bendStep);
    sound.bendUp = std::clamp (v.get (bendUp, 200.0), -9600.0, 9600.0);
    sound.bendDown = std::clamp (v.get (bendDown, -200.0), -9600.0, 9600.0);
    sound.bendStep = std::clamp (v.get (bendStep, 1.0), 1.0, 1200.0);

    // A region whose EQ is flat carries none; those that read the same share one.
    if (const auto eq = readEqualiser (v, modulation.get()); eq.sounding != 0)
    {
        if (lastEqualiser == nullptr || !(*lastEqualiser == eq))
            lastEqualiser = std::make_shared<const StandardSound::Equaliser> (eq);
        sound.equaliser = lastEqualiser;
    }
    sound.modulation = std::move (modulation);
}
} // namespace orvella::sfz
