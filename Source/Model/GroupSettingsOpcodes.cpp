#include "Model/GroupSettingsOpcodes.h"
#include "Document/UpperCaseNames.h"

#include "Document/OpcodesFormatting.h"
#include "Document/SfzValueParsers.h"
#include "Model/CcRangeOpcodes.h"
#include "Model/CrossfadeOpcodes.h"
#include "Model/EnvelopeOpcodes.h"
#include "Model/GroupKeys.h"
#include "Model/ModulationOpcodes.h"
#include "Model/PortamentoOpcodes.h"
#include "Model/SettingsOpcodeWords.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace orvella::sfz
{
namespace
{
/** 1 for a true word, 0 for a false word, -1 for anything else. */
int readSwitch (const juce::String& text)
{
    const auto word = text.trim().toLowerCase();

    if (word == "on" || word == "1" || word == "true" || word == "yes")
        return 1;
    if (word == "off" || word == "0" || word == "false" || word == "no")
        return 0;

    return -1;
}

std::optional<double> number (const SfzSection& section, const char* name)
{
    return readOpcodeNumber (section, name);
}

std::optional<int> integer (const SfzSection& section, const char* name)
{
    if (!section.hasOpcode (name))
        return std::nullopt;

    return parseInteger (section.getOpcode (name));
}

std::optional<int> note (const SfzSection& section, const char* name)
{
    if (!section.hasOpcode (name))
        return std::nullopt;

    return parseNoteNumber (section.getOpcode (name));
}

juce::String lowerWord (const SfzSection& section, const char* name)
{
    return section.getOpcode (name).trim().toLowerCase();
}

bool isEnvelopeValueDefault (double value, double defaultValue)
{
    if (!std::isfinite (value))
        return false;

    const auto scale = juce::jmax (std::abs (value), std::abs (defaultValue));
    const auto tolerance =
        juce::jmax (std::numeric_limits<double>::epsilon() * scale, std::numeric_limits<double>::min());
    return std::abs (value - defaultValue) <= tolerance;
}

bool matrixHasDestination (const GroupRuntimeSettings::Matrix& matrix,
                           std::initializer_list<ModulationDestination> destinations)
{
    for (const auto& route : matrix)
        for (auto destination : destinations)
            if (route.destination == destination)
                return true;

    return false;
}

const char* const filter1Names[] = { "fil_type", "cutoff", "resonance", "eg02_points", "eg02_cutoff" };
const char* const filter2Names[] = { "fil2_type", "cutoff2", "resonance2", "eg03_points", "eg03_cutoff2" };

bool isOneOf (const juce::String& name, const char* const (&names)[5])
{
    for (auto* candidate : names)
        if (name == candidate)
            return true;

    return false;
}

int readSelectedFilter (const SfzSection& section)
{
    for (const auto& opcode : section.opcodes)
    {
        const auto name = opcode.name.trim().toLowerCase();

        if (isOneOf (name, filter1Names))
            return 0;
        if (isOneOf (name, filter2Names))
            return 1;
    }

    return 0;
}

void readFilter (const SfzSection& section, GroupRuntimeSettings::Filter& filter, const juce::String& suffix)
{
    if (section.hasOpcode ("fil" + suffix + "_type"))
        filter.type = filterTypeFromWord (section.getOpcode ("fil" + suffix + "_type"));

    if (const auto value = readOpcodeNumber (section, "cutoff" + suffix))
        filter.cutoff = normaliseCutoff (*value);

    if (const auto value = readOpcodeNumber (section, "resonance" + suffix))
        filter.resonance = juce::jlimit (0.0, 40.0, *value);
}

double bendFromCents (int cents)
{
    return juce::jlimit (0.0, 12.0, std::abs ((double)cents) / 100.0);
}

int bendToCents (double semitones, double sign)
{
    const auto clamped = std::isfinite (semitones) ? juce::jlimit (0.0, 12.0, semitones) : 0.0;
    return (int)std::round (clamped * 100.0 * sign);
}
} // namespace

bool routesTargetAmpEnvelope (const GroupRuntimeSettings::Matrix& matrix)
{
    using namespace mod;
    return matrixHasDestination (matrix, { ModulationDestination::AmpAttack, ModulationDestination::AmpHold,
                                           ModulationDestination::AmpDecay1, ModulationDestination::AmpSustain1,
                                           ModulationDestination::AmpRelease, ModulationDestination::AmpDecay2,
                                           ModulationDestination::AmpSustain2 });
}

bool routesTargetFilterEnvelope (const GroupRuntimeSettings::Matrix& matrix)
{
    using namespace mod;
    return matrixHasDestination (matrix,
                                 { ModulationDestination::Filter1EnvelopeDepth,
                                   ModulationDestination::Filter2EnvelopeDepth, ModulationDestination::FilterAttack,
                                   ModulationDestination::FilterHold, ModulationDestination::FilterDecay1,
                                   ModulationDestination::FilterSustain1, ModulationDestination::FilterRelease,
                                   ModulationDestination::FilterDecay2, ModulationDestination::FilterSustain2 });
}

bool routesTargetPortamentoTime (const GroupRuntimeSettings::Matrix& matrix)
{
    for (const auto& route : matrix)
        if (route.destination == ModulationDestination::PortamentoTime && route.source != ModulationSource::None &&
            std::abs (route.depth) > 0.0001)
            return true;

    return false;
}

bool pitchEnvelopeInUse (const GroupRuntimeSettings& settings)
{
    if (std::abs (settings.pitchEnvelopeDepthCents) > 0.0001)
        return true;

    const auto& e = settings.pitchEnvelope;
    const GroupRuntimeSettings::Envelope d;
    const std::pair<double, double> values[] = {
        { e.attack, d.attack },   { e.attackShape, d.attackShape },  { e.hold, d.hold },
        { e.decay1, d.decay1 },   { e.decay1Shape, d.decay1Shape },  { e.sustain1, d.sustain1 },
        { e.decay2, d.decay2 },   { e.decay2Shape, d.decay2Shape },  { e.sustain2, d.sustain2 },
        { e.release, d.release }, { e.releaseShape, d.releaseShape }
    };

    for (const auto& [value, defaultValue] : values)
        if (!isEnvelopeValueDefault (value, defaultValue))
            return true;

    using namespace mod;
    return matrixHasDestination (settings.pitchMatrix,
                                 { ModulationDestination::PitchEnvelopeDepth, ModulationDestination::PitchAttack,
                                   ModulationDestination::PitchHold, ModulationDestination::PitchDecay1,
                                   ModulationDestination::PitchSustain1, ModulationDestination::PitchRelease,
                                   ModulationDestination::PitchDecay2, ModulationDestination::PitchSustain2 });
}

void removeFilter (SfzSection& section, int index)
{
    const juce::String suffix = index == 1 ? "2" : "";
    section.removeOpcode ("fil" + suffix + "_type");
    section.removeOpcode ("cutoff" + suffix);
    section.removeOpcode ("resonance" + suffix);
}

void writeFilter (SfzSection& section, const GroupRuntimeSettings::Filter& filter, int index)
{
    const juce::String suffix = index == 1 ? "2" : "";

    if (filter.type == FilterType::Off)
    {
        removeFilter (section, index);
        return;
    }

    section.setOpcode ("fil" + suffix + "_type", filterTypeWord (filter.type));
    section.setOpcode ("cutoff" + suffix, formatNumber (juce::jlimit (20.0, 20000.0, filter.cutoff), 3));
    section.setOpcode ("resonance" + suffix, formatNumber (juce::jlimit (0.0, 40.0, filter.resonance), 3));
}

void removeFilterOpcodes (SfzSection& section)
{
    removeEnvelope (section, envelope_numbers::filter1);
    removeEnvelope (section, envelope_numbers::filter2);

    for (auto* name : { "cutoff", "cutoff2", "resonance", "resonance2", "fil_type", "fil2_type" })
        section.removeOpcode (name);
}

void writeEffectSends (SfzSection& section, const std::array<float, 4>& sends)
{
    for (int bus = 0; bus < 4; ++bus)
    {
        const auto name = "effect" + juce::String (bus + 1);
        const auto value = sends[(size_t)bus];
        const auto limited = juce::jmin (value, 1.0f);

        if (!(value >= 0.0f) || limited <= 0.0001f)
            section.removeOpcode (name);
        else
            section.setOpcode (name, formatNumber (100.0 * (double)limited, 3));
    }
}

void writeGlobalSettings (SfzSection& global, const GroupRuntimeSettings& settings)
{
    global.removeOpcode ("volume");
    global.removeOpcode ("pan");
    global.setOpcode ("bend_up", juce::String (bendToCents (settings.bendUp, 1.0)));
    global.setOpcode ("bend_down", juce::String (bendToCents (settings.bendDown, -1.0)));
}

void writeGroupRuntimeSettings (SfzSection& group, const GroupRuntimeSettings& s)
{
    group.setOpcode ("trigger", triggerWord (s.trigger));

    if (const auto loopMode = group.getOpcode ("loop_mode").trim(); loopMode == "one_shot" || loopMode == "oneshot")
        group.removeOpcode ("loop_mode");

    group.setOpcode ("lokey", juce::String (juce::jlimit (0, 127, s.keyLow)));
    group.setOpcode ("hikey", juce::String (juce::jlimit (0, 127, s.keyHigh)));
    group.setOpcode ("lovel", juce::String (juce::jlimit (1, 127, s.velocityLow)));
    group.setOpcode ("hivel", juce::String (juce::jlimit (1, 127, s.velocityHigh)));

    writeCcRange (group, s.ccNumber, s.ccLow, s.ccHigh);

    group.setOpcode ("volume", formatNumber (s.volumeDb, 3));
    group.setOpcode ("pan", formatNumber (s.pan, 3));

    const auto tuneCents = std::isfinite (s.tuneCents) ? s.tuneCents : 0.0;
    const auto semitones = (int)juce::jlimit (-127.0, 127.0, std::trunc (tuneCents / 100.0));
    group.setOpcode ("transpose", juce::String (semitones));
    group.setOpcode ("tune", formatNumber (tuneCents - 100.0 * semitones, 3));

    group.removeOpcode ("bend_up");
    group.removeOpcode ("bend_down");

    group.setOpcode ("kelvane_portamento_reference", s.portamentoReferenceManual ? "manual" : "auto");
    group.setOpcode ("kelvane_portamento_reference_ms",
                     formatNumber (juce::jlimit (0.0, 60000.0, s.portamentoReferenceMs), 1));
    group.setOpcode ("kelvane_portamento_velocity",
                     s.portamentoVelocityMode == PortamentoVelocityMode::First
                         ? "first"
                         : (s.portamentoVelocityMode == PortamentoVelocityMode::EachNote ? "note" : "latest"));

    const auto portamentoInUse = s.portamentoMs > 0.0001 || std::abs (s.portamentoVelocityTimeDepth) > 0.0001 ||
                                 routesTargetPortamentoTime (s.pitchMatrix);

    if (portamentoInUse)
    {
        group.setOpcode ("kelvane_portamento_time",
                         formatNumber ((double)juce::jlimit (0.0f, 500.0f, toFloat (s.portamentoMs)), 3));
        group.setOpcode ("kelvane_portamento_type", s.portamentoType == PortamentoType::Repitch ? "rpi" : "rtr");
        group.setOpcode ("kelvane_portamento_mode", s.portamentoMode == PortamentoMode::Scaled ? "scaled" : "fixed");
        group.setOpcode ("kelvane_portamento_curve",
                         formatNumber ((double)juce::jlimit (-100.0f, 100.0f, s.portamentoCurve), 3));
        group.setOpcode ("kelvane_portamento_limit",
                         juce::String (s.portamentoLimit > 23 ? 127 : juce::jmax (1, s.portamentoLimit)));
    }
    else
    {
        group.setOpcode ("kelvane_portamento_time", "0");

        for (auto* name : { "kelvane_portamento_mode", "kelvane_portamento_type", "kelvane_portamento_curve",
                            "kelvane_portamento_limit" })
            group.removeOpcode (name);
    }

    switch (s.repeat)
    {
        case RepeatMode::Overlap:
            group.setOpcode ("note_selfmask", "off");
            group.removeOpcode ("off_mode");
            break;
        case RepeatMode::StopQuickly:
            group.setOpcode ("note_selfmask", "on");
            group.setOpcode ("off_mode", "fast");
            break;
        case RepeatMode::StopWithRelease:
            group.setOpcode ("note_selfmask", "on");
            group.setOpcode ("off_mode", "normal");
            break;
        default:
            break;
    }

    group.setOpcode ("polyphony", juce::String (juce::jlimit (1, 128, s.polyphony)));

    if (s.exclusiveGroup < 1)
    {
        group.removeOpcode ("group");
        group.removeOpcode ("off_by");
    }
    else
    {
        const auto exclusive = juce::String (juce::jmin (1024, s.exclusiveGroup));
        group.setOpcode ("group", exclusive);
        group.setOpcode ("off_by", exclusive);
    }

    removeFilter (group, 0);
    removeFilter (group, 1);

    const auto first = juce::jlimit (0, 1, s.selectedFilter);
    writeFilter (group, s.filters[(size_t)first], first);
    writeFilter (group, s.filters[(size_t)(1 - first)], 1 - first);

    const auto clampDepthCents = [] (double cents) { return juce::jlimit (-12000.0, 12000.0, cents); };
    const auto filterEnvelopesInUse =
        s.filterEnvelopeOverride || std::abs (s.filters[0].depth) > 0.0001 || std::abs (s.filters[1].depth) > 0.0001 ||
        routesTargetFilterEnvelope (s.filter1Matrix) || routesTargetFilterEnvelope (s.filter2Matrix);

    if (filterEnvelopesInUse)
    {
        writeEnvelope (group, { envelope_numbers::filter1, 1, clampDepthCents (s.filters[0].depth) },
                       s.filterEnvelopes[0]);
        writeEnvelope (group, { envelope_numbers::filter2, 2, clampDepthCents (s.filters[1].depth) },
                       s.filterEnvelopes[1]);
    }
    else
    {
        removeEnvelope (group, envelope_numbers::filter1);
        removeEnvelope (group, envelope_numbers::filter2);
    }

    if (s.ampEnvelopeOverride || routesTargetAmpEnvelope (s.ampMatrix))
        writeEnvelope (group, { envelope_numbers::amp, 0, 100.0 }, s.ampEnvelope);
    else
        removeEnvelope (group, envelope_numbers::amp);

    if (pitchEnvelopeInUse (s))
        writeEnvelope (group, { envelope_numbers::pitch, 3, clampDepthCents (s.pitchEnvelopeDepthCents) },
                       s.pitchEnvelope);
    else
        removeEnvelope (group, envelope_numbers::pitch);

    writeModulationOpcodes (group, s);

    const auto keytrack = juce::jlimit (0, 200, s.pitchKeytrackCentsPerKey);

    if (keytrack == 100)
        group.removeOpcode ("pitch_keytrack");
    else
        group.setOpcode ("pitch_keytrack", juce::String (keytrack));

    group.setOpcode ("sustain_sw", s.sustainPedalEnabled ? "on" : "off");
    writeEffectSends (group, s.sends);
}

void readGroupPlayingSettings (const SfzSection& section, GroupRuntimeSettings& s)
{
    if (const auto value = number (section, "pitch_keytrack"))
        s.pitchKeytrackCentsPerKey = (int)roundHalfAway (juce::jlimit (0.0, 200.0, *value));

    if (const auto sustain = readSwitch (section.getOpcode ("sustain_sw"));
        sustain >= 0 && section.hasOpcode ("sustain_sw"))
        s.sustainPedalEnabled = sustain == 1;

    static constexpr const char* sendNames[] = { "effect1", "effect2", "effect3", "effect4" };

    for (int bus = 0; bus < 4; ++bus)
    {
        const auto* name = sendNames[bus];

        if (!section.hasOpcode (name))
            continue;

        const auto text = unquoteOpcodeValue (section.getOpcode (name));

        if (text.isEmpty())
            continue;

        const auto level = text.getDoubleValue() / 100.0;

        if (std::isfinite (level))
            s.sends[(size_t)bus] = (float)juce::jlimit (0.0, 1.0, level);
    }

    if (const auto value = integer (section, "bend_up"))
        s.bendUp = bendFromCents (*value);

    if (const auto value = integer (section, "bend_down"))
        s.bendDown = bendFromCents (*value);

    if (const auto value = number (section, "kelvane_portamento_time"))
        s.portamentoMs = (double)juce::jlimit (0.0f, 500.0f, toFloat (*value));

    if (section.hasOpcode ("kelvane_portamento_reference"))
        s.portamentoReferenceManual =
            section.getOpcode ("kelvane_portamento_reference").trim().equalsIgnoreCase ("manual");

    if (const auto value = number (section, "kelvane_portamento_reference_ms"))
        s.portamentoReferenceMs = juce::jlimit (0.0, 60000.0, *value);

    if (section.hasOpcode ("kelvane_portamento_velocity"))
    {
        const auto word = lowerWord (section, "kelvane_portamento_velocity");
        s.portamentoVelocityMode = word == "first"  ? PortamentoVelocityMode::First
                                   : word == "note" ? PortamentoVelocityMode::EachNote
                                                    : PortamentoVelocityMode::Latest;
    }

    const auto hasType = section.hasOpcode ("kelvane_portamento_type");

    if (hasType)
    {
        const auto word = lowerWord (section, "kelvane_portamento_type");
        s.portamentoType = word == "rpi" || word == "repitch" ? PortamentoType::Repitch : PortamentoType::Retrigger;
    }

    if (section.hasOpcode ("kelvane_portamento_mode"))
    {
        const auto word = lowerWord (section, "kelvane_portamento_mode");
        const auto isTypeWord = word == "rtr" || word == "rpi" || word == "retrigger" || word == "repitch";

        if (!hasType && isTypeWord)
            s.portamentoType = word == "rpi" || word == "repitch" ? PortamentoType::Repitch : PortamentoType::Retrigger;
        else if (word == "fixed" || word == "scaled")
            s.portamentoMode = word == "scaled" ? PortamentoMode::Scaled : PortamentoMode::Fixed;
    }

    if (const auto value = number (section, "kelvane_portamento_curve"))
        s.portamentoCurve = juce::jlimit (-100.0f, 100.0f, toFloat (*value));

    if (const auto value = integer (section, "kelvane_portamento_limit"))
        s.portamentoLimit = *value > 23 ? 127 : juce::jmax (1, *value);

    static const auto velocityTimeName = juce::String (portamentoTimeOpcodePrefix) + "veltrack";
    if (const auto value = readOpcodeNumber (section, velocityTimeName))
        s.portamentoVelocityTimeDepth = clampDepth (*value / 100.0);
}

void readGroupRuntimeSettings (const SfzSection& section, GroupRuntimeSettings& s)
{
    s.selectedFilter = readSelectedFilter (section);

    if (section.hasOpcode ("trigger"))
        s.trigger = triggerFromWord (section.getOpcode ("trigger"));

    if (const auto loopMode = lowerWord (section, "loop_mode"); loopMode == "one_shot" || loopMode == "oneshot")
        s.trigger = TriggerMode::OneShot;

    if (const auto key = note (section, "key"))
        s.keyLow = s.keyHigh = *key;

    if (const auto value = note (section, "lokey"))
        s.keyLow = *value;

    if (const auto value = note (section, "hikey"))
        s.keyHigh = *value;

    if (const auto value = integer (section, "lovel"))
        s.velocityLow = juce::jlimit (1, 127, *value);

    if (const auto value = integer (section, "hivel"))
        s.velocityHigh = juce::jlimit (1, 127, *value);

    if (const auto range = readCcRange (section))
    {
        s.ccNumber = range->cc;
        s.ccLow = range->lo;
        s.ccHigh = range->hi;
    }

    readCrossfade (section, s);

    if (const auto value = number (section, "volume"))
        s.volumeDb = *value;

    if (const auto value = number (section, "pan"))
        s.pan = juce::jlimit (-100.0, 100.0, *value);

    if (section.hasOpcode ("transpose") || section.hasOpcode ("tune"))
        s.tuneCents = number (section, "transpose").value_or (0.0) * 100.0 + number (section, "tune").value_or (0.0);

    readGroupPlayingSettings (section, s);

    if (section.hasOpcode ("note_selfmask"))
    {
        const auto mask = readSwitch (section.getOpcode ("note_selfmask"));

        if (mask == 0)
            s.repeat = RepeatMode::Overlap;
        else if (mask == 1)
            s.repeat =
                lowerWord (section, "off_mode") == "normal" ? RepeatMode::StopWithRelease : RepeatMode::StopQuickly;
    }

    if (const auto value = integer (section, "polyphony"))
        s.polyphony = juce::jlimit (1, 128, *value);

    if (const auto value = integer (section, "group"))
        s.exclusiveGroup = juce::jlimit (0, 1024, *value);

    if (const auto value = integer (section, "off_by"))
        s.exclusiveGroup = juce::jlimit (0, 1024, *value);

    readFilter (section, s.filters[0], "");
    readFilter (section, s.filters[1], "2");

    readEnvelope (section, { envelope_numbers::amp, 0, 0.0 }, s.ampEnvelope);
    readEnvelope (section, { envelope_numbers::filter1, 1, 0.0 }, s.filterEnvelopes[0], &s.filters[0].depth);
    readEnvelope (section, { envelope_numbers::filter2, 2, 0.0 }, s.filterEnvelopes[1], &s.filters[1].depth);
    readEnvelope (section, { envelope_numbers::pitch, 3, 0.0 }, s.pitchEnvelope, &s.pitchEnvelopeDepthCents);

    for (auto& filter : s.filters)
        if (filter.type == FilterType::Off &&
            (filter.cutoff < 19999.0 || filter.resonance > 0.0 || std::abs (filter.depth) > 0.0001))
            filter.type = FilterType::LowPass2;

    readPortamentoTimeModulation (section, s);
}

bool hasFilterEnvelopePoints (const SfzSection& section)
{
    return hasEnvelope (section, envelope_numbers::filter1) || hasEnvelope (section, envelope_numbers::filter2);
}

namespace
{
int groupFormNumberOf (const juce::String& trimmedName)
{
    if (!trimmedName.startsWithIgnoreCase ("Group "))
        return 0;

    return std::atoi (trimmedName.fromFirstOccurrenceOf (" ", false, false).toRawUTF8());
}
} // namespace

const SfzSection* findGroupSection (const SfzDocument& document, const juce::String& name)
{
    const auto trimmed = name.trim();

    if (trimmed.isEmpty())
        return nullptr;

    const auto hiddenNumber = parseGroupKey (trimmed);
    const auto groupNumber = groupFormNumberOf (trimmed);
    int counter = 0;

    for (const auto& section : document.sections)
    {
        if (section.type != SfzSectionType::Group)
            continue;

        ++counter;
        const auto label = section.getOpcode ("group_label").trim();

        if ((hiddenNumber > 0 && hiddenNumber == counter) || (label.isNotEmpty() && label.equalsIgnoreCase (trimmed)) ||
            (label.isEmpty() && groupNumber == counter))
            return &section;
    }

    return nullptr;
}
GroupSectionFinder::GroupSectionFinder (const SfzDocument& document)
{
    for (const auto& section : document.sections)
    {
        if (section.type != SfzSectionType::Group)
            continue;

        const auto label = section.getOpcode ("group_label").trim();
        if (label.isNotEmpty())
            firstByLabel.emplace (upperCaseName (label), groups.size());
        unlabelled.push_back (label.isEmpty());
        groups.push_back (&section);
    }
}

const SfzSection* GroupSectionFinder::find (const juce::String& name) const
{
    const auto trimmed = name.trim();

    if (trimmed.isEmpty())
        return nullptr;

    // Each test names at most one section; the first of them in document order wins, as in the scan.
    auto first = groups.size();
    const auto consider = [&first, this] (int number)
    {
        if (number >= 1 && (size_t)number <= groups.size())
            first = std::min (first, (size_t)number - 1);
    };

    consider (parseGroupKey (trimmed));

    if (const auto found = firstByLabel.find (upperCaseName (trimmed)); found != firstByLabel.end())
        consider ((int)found->second + 1);

    if (const auto number = groupFormNumberOf (trimmed);
        number >= 1 && (size_t)number <= groups.size() && unlabelled[(size_t)number - 1])
        consider (number);

    return first < groups.size() ? groups[first] : nullptr;
}
} // namespace orvella::sfz
