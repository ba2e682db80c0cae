#include "Model/StandardSoundOpcodes.h"

#include "Document/SfzValueParsers.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <unordered_map>

namespace orvella::sfz
{
namespace
{
using Kind = StandardSound::FilterKind;

// Every opcode the reading knows, with the format's aliases mapped onto one field.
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
    ampegDelay,
    ampegStart,
    ampegAttack,
    ampegHold,
    ampegDecay,
    ampegSustain,
    ampegRelease,
    ampegAttackShape,
    ampegDecayShape,
    ampegReleaseShape,
    ampegDecayZero,
    cutoff,
    resonance,
    filGain,
    cutoff2,
    resonance2,
    fil2Gain,
    filegDelay,
    filegStart,
    filegAttack,
    filegHold,
    filegDecay,
    filegSustain,
    filegRelease,
    filegAttackShape,
    filegDecayShape,
    filegReleaseShape,
    filegDecayZero,
    filegDepth,
    filType,
    fil2Type,
    fieldCount
};

bool isKeyField (int field)
{
    return field == ampKeycenter;
}

bool isWordField (int field)
{
    return field == filType || field == fil2Type;
}

struct FieldHash
{
    size_t operator() (const juce::String& s) const noexcept { return (size_t)s.hashCode64(); }
};

const std::unordered_map<juce::String, int, FieldHash>& fieldNames()
{
    static const std::unordered_map<juce::String, int, FieldHash> names{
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
        { "ampeg_delay", ampegDelay },
        { "amp_delay", ampegDelay },
        { "ampeg_start", ampegStart },
        { "ampeg_attack", ampegAttack },
        { "amp_attack", ampegAttack },
        { "ampeg_hold", ampegHold },
        { "amp_hold", ampegHold },
        { "ampeg_decay", ampegDecay },
        { "amp_decay", ampegDecay },
        { "ampeg_sustain", ampegSustain },
        { "amp_sustain", ampegSustain },
        { "ampeg_release", ampegRelease },
        { "amp_release", ampegRelease },
        { "ampeg_attack_shape", ampegAttackShape },
        { "ampeg_decay_shape", ampegDecayShape },
        { "ampeg_release_shape", ampegReleaseShape },
        { "ampeg_decay_zero", ampegDecayZero },
        { "cutoff", cutoff },
        { "resonance", resonance },
        { "fil_gain", filGain },
        { "cutoff2", cutoff2 },
        { "resonance2", resonance2 },
        { "fil2_gain", fil2Gain },
        { "fileg_delay", filegDelay },
        { "fil_delay", filegDelay },
        { "fileg_start", filegStart },
        { "fileg_attack", filegAttack },
        { "fil_attack", filegAttack },
        { "fileg_hold", filegHold },
        { "fil_hold", filegHold },
        { "fileg_decay", filegDecay },
        { "fil_decay", filegDecay },
        { "fileg_sustain", filegSustain },
        { "fil_sustain", filegSustain },
        { "fileg_release", filegRelease },
        { "fil_release", filegRelease },
        { "fileg_attack_shape", filegAttackShape },
        { "fileg_decay_shape", filegDecayShape },
        { "fileg_release_shape", filegReleaseShape },
        { "fileg_decay_zero", filegDecayZero },
        { "fileg_depth", filegDepth },
        { "fil_depth", filegDepth },
        { "fil_type", filType },
        { "filtype", filType },
        { "fil2_type", fil2Type },
    };
    return names;
}

Kind filterKindOfWord (const juce::String& text)
{
    static const std::unordered_map<juce::String, Kind, FieldHash> kinds{
        { "lpf_1p", Kind::lowPass1 },     { "lpf_2p", Kind::lowPass2 },     { "lpf_2p_sv", Kind::lowPass2 },
        { "lpf_4p", Kind::lowPass4 },     { "lpf_6p", Kind::lowPass6 },     { "hpf_1p", Kind::highPass1 },
        { "hpf_2p", Kind::highPass2 },    { "hpf_2p_sv", Kind::highPass2 }, { "hpf_4p", Kind::highPass4 },
        { "hpf_6p", Kind::highPass6 },    { "bpf_1p", Kind::bandPass1 },    { "bpf_2p", Kind::bandPass2 },
        { "bpf_2p_sv", Kind::bandPass2 }, { "brf_1p", Kind::bandReject1 },  { "brf_2p", Kind::bandReject2 },
        { "brf_2p_sv", Kind::bandReject2 }, { "apf_1p", Kind::allPass1 },   { "pkf_2p", Kind::peak2 },
        { "lsh", Kind::lowShelf },        { "hsh", Kind::highShelf },       { "peq", Kind::parametric },
    };
    const auto found = kinds.find (text.trim().toLowerCase());
    return found != kinds.end() ? found->second : Kind::lowPass2; // an unknown type plays the default
}

/** The model's filter type that plays the format's kind, Off where the model has none. */
FilterType modelTypeOf (Kind kind)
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
        default:
            return FilterType::Off;
    }
}

double clampShape (double shape)
{
    return std::clamp (shape, -9.0, 9.0);
}

// The format's decays and releases fall by e^-8 over their time (x(n+1) = exp (-8 / (t * rate)) x(n)),
// which the envelope's curve gives with this shape.
constexpr double exponentialShape = -8.0;
} // namespace

struct StandardSoundReader::Values
{
    std::array<double, fieldCount> numbers{};
    std::bitset<fieldCount> present;
    std::array<float, 128> velocityCurve{};
    std::bitset<128> velocityPoints;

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

                if (isWordField (field))
                {
                    numbers[(size_t)field] = (double)filterKindOfWord (text);
                    present.set ((size_t)field);
                    continue;
                }

                const auto value = isKeyField (field) ? (parseNoteNumber (text) ? std::optional<double> (*parseNoteNumber (text))
                                                                                 : std::optional<double>())
                                                      : parseDouble (text);

                if (value && std::isfinite (*value))
                {
                    numbers[(size_t)field] = *value;
                    present.set ((size_t)field);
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
            }
        }
    }
};

StandardSoundReader::StandardSoundReader()
    : headers (std::make_unique<Values>())
{
}

StandardSoundReader::~StandardSoundReader() = default;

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

namespace
{
struct EnvelopeFields
{
    int delay, attack, hold, decay, sustain, release, attackShape, decayShape, releaseShape, decayZero;
};

constexpr EnvelopeFields ampFields{ ampegDelay,       ampegAttack,     ampegHold,         ampegDecay,
                                    ampegSustain,     ampegRelease,    ampegAttackShape,  ampegDecayShape,
                                    ampegReleaseShape, ampegDecayZero };
constexpr EnvelopeFields filterFields{ filegDelay,       filegAttack,     filegHold,         filegDecay,
                                       filegSustain,     filegRelease,    filegAttackShape,  filegDecayShape,
                                       filegReleaseShape, filegDecayZero };

/** The amplitude envelope falls exponentially (as the format's decay and release do); the filter and
    pitch envelopes move linearly in cents. */
GroupRuntimeSettings::Envelope envelopeOf (const StandardSoundReader::Values& v, const EnvelopeFields& f,
                                           bool exponential)
{
    auto e = exponential ? standardAmpEnvelope() : standardModulationEnvelope();
    const auto time = [&] (int field, double fallback) { return std::clamp (v.get (field, fallback), 0.0, 100.0); };

    e.delay = time (f.delay, 0.0);
    e.attack = time (f.attack, 0.0);
    e.attackShape = clampShape (v.get (f.attackShape, 0.0));
    e.hold = time (f.hold, 0.0);

    const auto sustain = std::clamp (v.get (f.sustain, exponential ? 100.0 : 0.0) / 100.0, 0.0, 1.0);
    const auto decay = time (f.decay, 0.0);
    // With decay_zero (the default) the decay time is the time to fall from full level to nothing, so
    // a higher sustain ends the stage sooner.
    const auto fromFullToZero = v.get (f.decayZero, 1.0) != 0.0;
    e.sustain1 = e.sustain2 = sustain;
    e.decay2 = 0.0;

    if (exponential)
    {
        const auto floor = std::exp (exponentialShape);
        if (sustain > floor)
        {
            e.decay1 = fromFullToZero ? decay * std::log (1.0 / sustain) / -exponentialShape : decay;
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
        e.decay1 = fromFullToZero ? decay * (1.0 - sustain) : decay;
        e.decay1Shape = 0.0;
    }

    if (v.has (f.decayShape))
    {
        e.decay1 = decay;
        e.decay1Shape = clampShape (v.get (f.decayShape, 0.0));
    }

    e.decay2Shape = e.decay1Shape;
    e.release = time (f.release, exponential ? 0.001 : 0.0);
    e.releaseShape = clampShape (v.get (f.releaseShape, exponential ? exponentialShape : 0.0));
    return e;
}

double decibelsOfAmplitude (double percent)
{
    const auto fraction = percent / 100.0;
    return fraction > 0.0 ? 20.0 * std::log10 (fraction) : -144.0;
}

void readFilter (const StandardSoundReader::Values& v, int cutoffField, int resonanceField, int typeField,
                 int gainField, GroupRuntimeSettings::Filter& filter, StandardSound::FilterKind& kind,
                 double& gainDb)
{
    filter = {};
    kind = Kind::none;
    gainDb = v.get (gainField, 0.0);

    // Without a cutoff the format has no filter, whatever its type says.
    if (!v.has (cutoffField))
        return;

    kind = v.has (typeField) ? (Kind)(int)v.get (typeField, 0.0) : Kind::lowPass2;
    filter.type = modelTypeOf (kind);
    filter.cutoff = std::clamp (v.get (cutoffField, 20000.0), 20.0, 20000.0);
    filter.resonance = std::clamp (v.get (resonanceField, 0.0), 0.0, 40.0);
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
        lastGlobal = scopes.global;
        lastMaster = scopes.master;
        lastGroup = scopes.group;
        primed = true;
    }

    auto values = *headers;
    values.apply (scopes.region);
    const auto& v = values;
    auto& sound = region.sound;
    sound = StandardSound();
    sound.used = true;

    // Level: the region's volume and amplitude (over the levels above it), with the level-wide forms of
    // each added on top, as the format's extensions define them.
    const auto volumeDb = v.get (volume, 0.0) + v.get (globalVolume, 0.0) + v.get (masterVolume, 0.0) +
                          v.get (groupVolume, 0.0) + decibelsOfAmplitude (v.get (amplitude, 100.0)) +
                          decibelsOfAmplitude (v.get (globalAmplitude, 100.0)) +
                          decibelsOfAmplitude (v.get (masterAmplitude, 100.0)) +
                          decibelsOfAmplitude (v.get (groupAmplitude, 100.0));
    sound.volumeDb = std::clamp (volumeDb, -144.0, 48.0);
    sound.pan = std::clamp (v.get (pan, 0.0), -100.0, 100.0);
    sound.width = std::clamp (v.get (width, 100.0), -100.0, 100.0);
    sound.position = std::clamp (v.get (position, 0.0), -100.0, 100.0);
    sound.velocityTrack = std::clamp (v.get (ampVeltrack, 100.0), -100.0, 100.0);
    sound.ampKeytrackDb = std::clamp (v.get (ampKeytrack, 0.0), -96.0, 12.0);
    sound.ampKeycenter = (int)std::clamp (v.get (ampKeycenter, 60.0), 0.0, 127.0);

    if (v.velocityPoints.any())
        for (int velocity = 0; velocity < 128; ++velocity)
            if (v.velocityPoints[(size_t)velocity])
                sound.velocityCurve.push_back ({ velocity, v.velocityCurve[(size_t)velocity] });

    region.volume = sound.volumeDb;
    region.pan = sound.pan;

    region.ampEnvelope = envelopeOf (v, ampFields, true);
    sound.ampStart = std::clamp (v.get (ampegStart, 0.0) / 100.0, 0.0, 1.0);

    readFilter (v, cutoff, resonance, filType, filGain, region.filters[0], sound.filterKinds[0],
                sound.filterGainDb[0]);
    readFilter (v, cutoff2, resonance2, fil2Type, fil2Gain, region.filters[1], sound.filterKinds[1],
                sound.filterGainDb[1]);
    region.filters[0].depth = std::clamp (v.get (filegDepth, 0.0), -12000.0, 12000.0);
    region.filterEnvelopes[0] = envelopeOf (v, filterFields, false);
    region.filterEnvelopes[1] = standardModulationEnvelope();
}
} // namespace orvella::sfz
