#include "Model/ModulationOpcodes.h"

#include "Document/OpcodesFormatting.h"

#include <array>
#include <cmath>

namespace orvella::sfz
{
namespace mod
{
ModulationSource lfoSource (int lfoIndex)
{
    static constexpr ModulationSource sources[] = { ModulationSource::Lfo1, ModulationSource::Lfo2,
                                                    ModulationSource::Lfo3, ModulationSource::Lfo4,
                                                    ModulationSource::Lfo5 };
    return sources[juce::jlimit (0, 4, lfoIndex)];
}

ModulationDestination lfoRateDestination (int lfoIndex)
{
    static constexpr ModulationDestination destinations[] = {
        ModulationDestination::Lfo1Rate, ModulationDestination::Lfo2Rate, ModulationDestination::Lfo3Rate,
        ModulationDestination::Lfo4Rate, ModulationDestination::Lfo5Rate
    };
    return destinations[juce::jlimit (0, 4, lfoIndex)];
}

ModulationDestination lfoDepthDestination (int lfoIndex)
{
    static constexpr ModulationDestination destinations[] = {
        ModulationDestination::Lfo1Depth, ModulationDestination::Lfo2Depth, ModulationDestination::Lfo3Depth,
        ModulationDestination::Lfo4Depth, ModulationDestination::Lfo5Depth
    };
    return destinations[juce::jlimit (0, 4, lfoIndex)];
}

int lfoIndexOfSource (ModulationSource source)
{
    switch (toStored (source))
    {
        case toStored (ModulationSource::Lfo1):
            return 0;
        case toStored (ModulationSource::Lfo2):
            return 1;
        case toStored (ModulationSource::Lfo3):
            return 2;
        case toStored (ModulationSource::Lfo4):
            return 3;
        case toStored (ModulationSource::Lfo5):
            return 4;
        default:
            return -1;
    }
}

int controllerNumberOfSource (ModulationSource source)
{
    switch (toStored (source))
    {
        case toStored (ModulationSource::ModWheel):
            return 1;
        case toStored (ModulationSource::Sustain):
            return 64;
        case toStored (ModulationSource::PitchBend):
            return 128;
        case toStored (ModulationSource::ChannelAftertouch):
            return 129;
        case toStored (ModulationSource::PolyAftertouch):
            return 130;
        default:
            break;
    }

    const auto controller = toStored (source) - toStored (ModulationSource::Controller0);
    return controller >= 0 && controller <= 127 ? controller : -1;
}

bool isControllerSource (ModulationSource source)
{
    return controllerNumberOfSource (source) >= 0;
}

ModulationSource sourceOfControllerNumber (int number)
{
    switch (number)
    {
        case 1:
            return ModulationSource::ModWheel;
        case 64:
            return ModulationSource::Sustain;
        case 128:
            return ModulationSource::PitchBend;
        case 129:
            return ModulationSource::ChannelAftertouch;
        case 130:
            return ModulationSource::PolyAftertouch;
        default:
            return controllerSource (number);
    }
}
} // namespace mod

bool isRouteEmpty (const ModulationRoute& route)
{
    return route.source == ModulationSource::None || route.destination == ModulationDestination::None;
}

bool isRouteActive (const ModulationRoute& route)
{
    if (isRouteEmpty (route))
        return false;

    return std::abs (route.depth) > 0.0001 || route.destination == ModulationDestination::Filter1EnvelopeDepth ||
           route.destination == ModulationDestination::Filter2EnvelopeDepth;
}

void addRoute (ModulationMatrix& matrix, ModulationSource source, ModulationDestination destination, double depth)
{
    ModulationRoute route;
    route.source = source;
    route.destination = destination;
    route.depth = depth;

    if (!isRouteActive (route))
        return;

    for (auto& slot : matrix)
    {
        if (isRouteEmpty (slot))
        {
            slot.source = source;
            slot.destination = destination;
            slot.depth = clampDepth (depth);
            return;
        }
    }
}

double clampDepth (double depth) noexcept
{
    return juce::jlimit (-1.0, 1.0, depth);
}

static double squaredDepth (double f) noexcept
{
    return f * std::abs (f);
}

static double rootedDepth (double d)
{
    return d < 0.0 ? -std::sqrt (-d) : std::sqrt (d);
}

double depthToRange (double depth, double base, double low, double high, bool squared) noexcept
{
    // Non-finite values read as no depth and a base of 0, so the voices can pass settings as they are.
    auto f = std::isfinite (depth) ? clampDepth (depth) : 0.0;

    if (squared)
        f = squaredDepth (f);

    const auto b = juce::jlimit (low, high, std::isfinite (base) ? base : 0.0);
    return f >= 0.0 ? (high - b) * f : (b - low) * f;
}

double rangeToDepth (double value, double base, double low, double high, bool rooted)
{
    const auto b = juce::jlimit (low, high, base);
    const auto span = value >= 0.0 ? high - b : b - low;
    auto d = clampDepth (span > 0.0 ? value / span : 0.0);
    return rooted ? rootedDepth (d) : d;
}

static double centsSpan (double towardsPositive, double cutoff) noexcept
{
    const auto c = juce::jlimit (20.0, 20000.0, cutoff);
    const auto target = towardsPositive ? 20000.0 : 20.0;
    return std::abs (1200.0 * std::log2 (target / c));
}

double depthToCents (double depth, double cutoff, bool squared) noexcept
{
    auto f = std::isfinite (depth) ? clampDepth (depth) : 0.0;

    if (squared)
        f = squaredDepth (f);

    return centsSpan (f >= 0.0, std::isfinite (cutoff) ? cutoff : 20000.0) * f;
}

double centsToDepth (double cents, double cutoff, bool rooted)
{
    const auto span = centsSpan (cents >= 0.0, cutoff);
    auto d = span > 0.0 ? clampDepth (cents / span) : 0.0;
    return rooted ? rootedDepth (d) : d;
}

juce::String lfoPrefix (int lfoIndex)
{
    // Readers build names from these many times per section: share the texts of the usual numbers.
    static const auto table = []
    {
        std::array<juce::String, 99> texts;
        for (int i = 0; i < 99; ++i)
            texts[(size_t)i] = "lfo" + twoDigits (i + 1);
        return texts;
    }();

    if (lfoIndex >= 0 && lfoIndex < 99)
        return table[(size_t)lfoIndex];

    return "lfo" + twoDigits (lfoIndex + 1);
}

void collectNumberedOpcodes (const SfzSection& section, const juce::String& prefix, juce::StringArray& names)
{
    for (const auto& opcode : section.opcodes)
    {
        if (!opcode.name.startsWith (prefix))
            continue;

        const auto rest = opcode.name.substring (prefix.length());

        if (rest.isEmpty() || rest.length() > 3 || !rest.containsOnly ("0123456789"))
            continue;

        const auto number = rest.getIntValue();

        if (number > 130 || juce::String (number) != rest)
            continue;

        names.addIfNotAlreadyThere (opcode.name);
    }
}

static const char* const fixedModulationNames[] = { "amp_veltrack",
                                                    "fil_veltrack",
                                                    "fil2_veltrack",
                                                    "pitch_veltrack",
                                                    "amp_keytrack",
                                                    "pan_keytrack",
                                                    "fil_keytrack",
                                                    "fil2_keytrack",
                                                    "pitch_keytrack",
                                                    "amp_keycenter",
                                                    "pan_keycenter",
                                                    "fil_keycenter",
                                                    "fil2_keycenter",
                                                    "amplfo_depth",
                                                    "fillfo_depth",
                                                    "fillfo_depth2",
                                                    "pitchlfo_depth",
                                                    "amplfo_freq",
                                                    "amplfo_delay",
                                                    "amplfo_fade",
                                                    "fillfo_freq",
                                                    "fillfo_delay",
                                                    "fillfo_fade",
                                                    "pitchlfo_freq",
                                                    "pitchlfo_delay",
                                                    "pitchlfo_fade",
                                                    "lfo01_freq",
                                                    "lfo01_delay",
                                                    "lfo01_fade",
                                                    "lfo01_volume",
                                                    "lfo01_pan",
                                                    "lfo02_freq",
                                                    "lfo02_delay",
                                                    "lfo02_fade",
                                                    "lfo02_cutoff",
                                                    "lfo02_cutoff2",
                                                    "lfo02_resonance",
                                                    "lfo02_resonance2",
                                                    "lfo03_freq",
                                                    "lfo03_delay",
                                                    "lfo03_fade",
                                                    "lfo03_pitch",
                                                    "lfo04_freq",
                                                    "lfo04_delay",
                                                    "lfo04_fade",
                                                    "lfo04_volume",
                                                    "lfo04_pan",
                                                    "lfo04_cutoff",
                                                    "lfo04_cutoff2",
                                                    "lfo04_resonance",
                                                    "lfo04_resonance2",
                                                    "lfo04_pitch",
                                                    "lfo05_freq",
                                                    "lfo05_delay",
                                                    "lfo05_fade",
                                                    "lfo05_volume",
                                                    "lfo05_pan",
                                                    "lfo05_cutoff",
                                                    "lfo05_cutoff2",
                                                    "lfo05_resonance",
                                                    "lfo05_resonance2",
                                                    "lfo05_pitch",
                                                    "lfo01_wave",
                                                    "lfo02_wave",
                                                    "lfo03_wave",
                                                    "lfo04_wave",
                                                    "lfo05_wave",
                                                    "amplfo_depthchanaft",
                                                    "amplfo_freqchanaft",
                                                    "cutoff_chanaft",
                                                    "cutoff2_chanaft",
                                                    "fillfo_depthchanaft",
                                                    "fillfo_freqchanaft",
                                                    "pitchlfo_depthchanaft",
                                                    "pitchlfo_freqchanaft",
                                                    "lfo01_volume_oncc129",
                                                    "lfo01_freq_oncc129",
                                                    "lfo02_cutoff_oncc129",
                                                    "lfo02_cutoff2_oncc129",
                                                    "lfo02_freq_oncc129",
                                                    "lfo03_pitch_oncc129",
                                                    "lfo03_freq_oncc129" };

static const char* const numberedModulationPrefixes[] = { "gain_cc",
                                                          "pan_cc",
                                                          "volume_oncc",
                                                          "pan_oncc",
                                                          "amplfo_depthcc",
                                                          "amplfo_freqcc",
                                                          "cutoff_cc",
                                                          "resonance_cc",
                                                          "cutoff2_cc",
                                                          "resonance2_cc",
                                                          "cutoff_oncc",
                                                          "resonance_oncc",
                                                          "cutoff2_oncc",
                                                          "resonance2_oncc",
                                                          "fillfo_depthcc",
                                                          "fillfo_freqcc",
                                                          "pitch_oncc",
                                                          "pitchlfo_depthcc",
                                                          "pitchlfo_freqcc",
                                                          "pitchlfo_depth_oncc",
                                                          "pitchlfo_freq_oncc",
                                                          "lfo01_volume_oncc",
                                                          "lfo01_freq_oncc",
                                                          "lfo02_cutoff_oncc",
                                                          "lfo02_cutoff2_oncc",
                                                          "lfo02_freq_oncc",
                                                          "kelvane_lfo02_cutoff_depth_oncc",
                                                          "kelvane_lfo02_cutoff2_depth_oncc",
                                                          "lfo03_pitch_oncc",
                                                          "lfo03_freq_oncc",
                                                          "lfo04_volume_oncc",
                                                          "lfo04_pan_oncc",
                                                          "lfo04_cutoff_oncc",
                                                          "lfo04_cutoff2_oncc",
                                                          "lfo04_resonance_oncc",
                                                          "lfo04_resonance2_oncc",
                                                          "lfo04_pitch_oncc",
                                                          "lfo04_freq_oncc",
                                                          "lfo05_volume_oncc",
                                                          "lfo05_pan_oncc",
                                                          "lfo05_cutoff_oncc",
                                                          "lfo05_cutoff2_oncc",
                                                          "lfo05_resonance_oncc",
                                                          "lfo05_resonance2_oncc",
                                                          "lfo05_pitch_oncc",
                                                          "lfo05_freq_oncc" };

void removeModulationOpcodes (SfzSection& section)
{
    juce::StringArray names;

    for (auto* name : fixedModulationNames)
        names.add (name);

    for (int a = 0; a < 5; ++a)
    {
        for (int b = 0; b < 5; ++b)
        {
            const auto lfoTarget = "_lfo" + twoDigits (b + 1);
            names.add (lfoPrefix (a) + "_freq" + lfoTarget);
            names.add (lfoPrefix (a) + "_depth" + lfoTarget);
            collectNumberedOpcodes (section, lfoPrefix (a) + "_freq" + lfoTarget + "_oncc", names);
        }
    }

    for (int envelope = 1; envelope <= 4; ++envelope)
    {
        const auto prefix = "eg" + twoDigits (envelope) + "_";

        for (const auto& opcode : section.opcodes)
            if (opcode.name.startsWith (prefix) && opcode.name.contains ("_oncc"))
                names.addIfNotAlreadyThere (opcode.name);
    }

    for (auto* prefix : numberedModulationPrefixes)
        collectNumberedOpcodes (section, prefix, names);

    section.removeOpcodes (names);
}

std::optional<double> readOpcodeNumber (const SfzSection& section, const juce::String& name)
{
    return readOpcodeNumber (section, name.toRawUTF8());
}

std::optional<double> readOpcodeNumber (const SfzSection& section, const char* name)
{
    if (!section.hasOpcode (name))
        return std::nullopt;

    const auto value = parseDouble (section.getOpcode (name));

    if (value && !std::isfinite (*value))
        return std::nullopt;

    return value;
}

bool hasOpcodeNameContaining (const SfzSection& section, const char* text)
{
    for (const auto& opcode : section.opcodes)
        if (opcode.name.contains (text))
            return true;

    return false;
}

bool hasOpcodeNameStartingWith (const SfzSection& section, const char* text)
{
    for (const auto& opcode : section.opcodes)
        if (opcode.name.startsWith (text))
            return true;

    return false;
}
} // namespace orvella::sfz
