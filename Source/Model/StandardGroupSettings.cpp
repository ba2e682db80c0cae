#include "Model/StandardGroupSettings.h"

#include "Model/GroupSettingsOpcodes.h"
#include "Model/StandardPlaybackOpcodes.h"
#include "Model/StandardSoundOpcodes.h"

#include <map>

namespace orvella::sfz
{
namespace
{
bool sameEnvelope (const GroupRuntimeSettings::Envelope& a, const GroupRuntimeSettings::Envelope& b)
{
    return a.delay == b.delay && a.attack == b.attack && a.attackShape == b.attackShape && a.hold == b.hold &&
           a.decay1 == b.decay1 && a.decay1Shape == b.decay1Shape && a.sustain1 == b.sustain1 &&
           a.decay2 == b.decay2 && a.decay2Shape == b.decay2Shape && a.sustain2 == b.sustain2 &&
           a.release == b.release && a.releaseShape == b.releaseShape;
}

bool sameFilter (const GroupRuntimeSettings::Filter& a, const GroupRuntimeSettings::Filter& b)
{
    return a.type == b.type && a.cutoff == b.cutoff && a.resonance == b.resonance && a.depth == b.depth;
}

bool sameFilters (const engine::CompiledRegion& a, const engine::CompiledRegion& b)
{
    for (size_t i = 0; i < 2; ++i)
        if (!sameFilter (a.filters[i], b.filters[i]) || !sameEnvelope (a.filterEnvelopes[i], b.filterEnvelopes[i]) ||
            a.sound.filterKinds[i] != b.sound.filterKinds[i] || a.sound.filterGainDb[i] != b.sound.filterGainDb[i])
            return false;
    return true;
}

/** What a group section holds of Orvella's own settings (the pedal, bend, sends, portamento); which
    regions sound and when is the regions' own, shared by takeStandardTriggerSettings. */
void takeTriggerSettings (const SfzSection& section, GroupRuntimeSettings& s)
{
    auto read = s;
    readGroupRuntimeSettings (section, read);

    s.pitchKeytrackCentsPerKey = read.pitchKeytrackCentsPerKey;
    s.sustainPedalEnabled = read.sustainPedalEnabled;
    s.bendUp = read.bendUp;
    s.bendDown = read.bendDown;
    s.sends = read.sends;
    s.portamentoMs = read.portamentoMs;
    s.portamentoType = read.portamentoType;
    s.portamentoVelocityMode = read.portamentoVelocityMode;
    s.portamentoReferenceManual = read.portamentoReferenceManual;
    s.portamentoReferenceMs = read.portamentoReferenceMs;
    s.portamentoMode = read.portamentoMode;
    s.portamentoCurve = read.portamentoCurve;
    s.portamentoLimit = read.portamentoLimit;
    s.portamentoVelocityTimeDepth = read.portamentoVelocityTimeDepth;
}

template <typename Region> bool sameLevels (const std::vector<Region*>& regions)
{
    for (const auto* region : regions)
        if (region->sound.volumeDb != regions.front()->sound.volumeDb ||
            region->sound.pan != regions.front()->sound.pan)
            return false;
    return true;
}

void setVelocityTrack (GroupRuntimeSettings& s, double percent)
{
    for (auto& route : s.ampMatrix)
        if (route.source == ModulationSource::Velocity && route.destination == ModulationDestination::Volume)
            route = {};

    if (std::abs (percent) <= 0.0001)
        return;

    for (auto& route : s.ampMatrix)
        if (route.source == ModulationSource::None || route.destination == ModulationDestination::None)
        {
            route = { ModulationSource::Velocity, ModulationDestination::Volume,
                      juce::jlimit (-1.0, 1.0, percent / 100.0) };
            return;
        }
}
} // namespace

GroupRuntimeSettings standardBaseSettings()
{
    GroupRuntimeSettings s;
    s.ampEnvelope = standardAmpEnvelope();
    s.ampEnvelopeOverride = true;
    s.filterEnvelopes = { standardModulationEnvelope(), standardModulationEnvelope() };
    s.filterEnvelopeOverride = true;
    s.ampMatrix[0] = { ModulationSource::Velocity, ModulationDestination::Volume, 1.0 };
    return s;
}

void shareStandardLevelsWithGroups (engine::CompiledInstrument& instrument)
{
    std::map<juce::String, std::vector<engine::CompiledRegion*>> groups;
    for (auto& region : instrument.regions)
        if (region.sound.used)
            groups[region.groupKey.toUpperCase()].push_back (&region);

    for (auto& [key, regions] : groups)
    {
        if (!sameLevels (regions))
            continue;
        for (auto* region : regions)
        {
            region->volume = 0.0;
            region->pan = 0.0;
        }
    }

    for (auto& row : instrument.structure.regions)
        if (row.regionIndex >= 0 && row.regionIndex < (int)instrument.regions.size())
        {
            const auto& region = instrument.regions[(size_t)row.regionIndex];
            if (region.sound.used)
            {
                row.volume = juce::jlimit (-96.0, 24.0, region.volume);
                row.pan = juce::jlimit (-100.0, 100.0, region.pan);
            }
        }
}

GroupRuntimeSettings readStandardGroupSettings (const SfzSection* groupSection,
                                                const std::vector<const engine::PlaybackRegion*>& regions,
                                                bool levelInRecord)
{
    auto s = standardBaseSettings();

    if (groupSection != nullptr)
        takeTriggerSettings (*groupSection, s);
    takeStandardTriggerSettings (regions, s);

    std::vector<const engine::PlaybackRegion*> played;
    for (const auto* region : regions)
        if (region != nullptr && region->sound.used)
            played.push_back (region);

    if (played.empty())
        return s;

    const auto& first = *played.front();
    bool envelopesAgree = true, filtersAgree = true;
    for (const auto* region : played)
    {
        envelopesAgree = envelopesAgree && sameEnvelope (region->ampEnvelope, first.ampEnvelope);
        filtersAgree = filtersAgree && sameFilters (*region, first);
    }

    s.ampEnvelope = first.ampEnvelope;
    s.ampEnvelopeOverride = envelopesAgree;
    s.ampEnvelopeMixed = !envelopesAgree;
    s.filters = first.filters;
    s.filterEnvelopes = first.filterEnvelopes;
    s.filterEnvelopeOverride = filtersAgree;
    s.filterEnvelopeMixed = !filtersAgree;
    s.selectedFilter = first.filters[0].type == FilterType::Off && first.filters[1].type != FilterType::Off ? 1 : 0;

    if (levelInRecord && sameLevels (played))
    {
        s.volumeDb = first.sound.volumeDb;
        s.pan = first.sound.pan;
    }
    setVelocityTrack (s, first.sound.velocityTrack);
    return s;
}
} // namespace orvella::sfz
