#include "Model/StandardGroupSettings.h"
#include "Document/UpperCaseNames.h"

#include "Model/GroupSettingsOpcodes.h"
#include "Model/ModulationOpcodes.h"
#include "Model/StandardPlaybackOpcodes.h"
#include "Model/StandardSoundOpcodes.h"

#include <unordered_map>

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

using Modulation = StandardSound::Modulation;
using Target = StandardSound::Target;

bool hasStageChanges (const Modulation* m, int envelope)
{
    if (m != nullptr)
        for (const auto& change : m->stageChanges)
            if (change.envelope == envelope)
                return true;
    return false;
}

bool samePitchEnvelope (const engine::CompiledRegion& a, const engine::CompiledRegion& b)
{
    const auto* ma = a.sound.modulation.get();
    const auto* mb = b.sound.modulation.get();
    if (hasStageChanges (ma, 2) || hasStageChanges (mb, 2))
        return false; // moved at note-on: each plays its own
    const auto depthA = ma != nullptr ? ma->pitchEnvelopeDepth : 0.0;
    const auto depthB = mb != nullptr ? mb->pitchEnvelopeDepth : 0.0;
    if (depthA == 0.0 && depthB == 0.0)
        return true;
    return depthA == depthB && sameEnvelope (ma->pitchEnvelope, mb->pitchEnvelope);
}

int sfz1LfoCount (const Modulation* m)
{
    return m != nullptr ? m->firstNumberedLfo : 0;
}

bool isSfz1Route (const StandardSound::Route& r, int count)
{
    return r.target == Target::lfoFrequency ? r.index < count : (r.lfo >= 0 && r.lfo < count);
}

bool sameSfz1Lfos (const Modulation* a, const Modulation* b)
{
    const auto count = sfz1LfoCount (a);
    if (count != sfz1LfoCount (b))
        return false;
    if (count == 0)
        return true;
    if (a->lfoOfKind != b->lfoOfKind)
        return false;
    for (int i = 0; i < count; ++i)
    {
        const auto &x = a->lfos[(size_t)i], &y = b->lfos[(size_t)i];
        if (x.frequency != y.frequency || x.delay != y.delay || x.fade != y.fade || x.phase != y.phase ||
            x.waveform != y.waveform)
            return false;
    }
    std::vector<const StandardSound::Route*> ra, rb;
    for (const auto& r : a->routes)
        if (isSfz1Route (r, count))
            ra.push_back (&r);
    for (const auto& r : b->routes)
        if (isSfz1Route (r, count))
            rb.push_back (&r);
    if (ra.size() != rb.size())
        return false;
    for (size_t i = 0; i < ra.size(); ++i)
        if (ra[i]->controller != rb[i]->controller || ra[i]->lfo != rb[i]->lfo || ra[i]->target != rb[i]->target ||
            ra[i]->index != rb[i]->index || ra[i]->amount != rb[i]->amount)
            return false;
    return true;
}

/** Whether the model's LFO pages can hold the file's SFZ 1 LFOs: an amplitude or filter LFO that has a
    depth of its own and one from controllers is beyond them, and so are the controllers the model's
    sources do not name (the format's extended ones) and a controller's curve. */
bool sfz1LfosFitTheModel (const Modulation* m)
{
    if (m != nullptr)
        for (const auto& r : m->routes)
            if (isSfz1Route (r, m->firstNumberedLfo) && (r.controller > 130 || r.curve >= 0))
                return false;
    for (int kind = 0; kind < 2 && m != nullptr; ++kind)
    {
        const auto lfo = m->lfoOfKind[(size_t)kind];
        bool fixed = false, controlled = false;
        for (const auto& r : m->routes)
            if (lfo >= 0 && r.lfo == lfo)
                (r.controller < 0 ? fixed : controlled) = true;
        if (fixed && controlled)
            return false;
    }
    return true;
}

/** The SFZ 1 LFOs in the model: the amplitude LFO is LFO 1, the filter LFO LFO 2, the pitch LFO
    LFO 3, with their depths and controllers as routes. */
void applySfz1Lfos (GroupRuntimeSettings& s, const Modulation* m)
{
    if (m == nullptr || !sfz1LfosFitTheModel (m))
        return;

    for (int kind = 0; kind < 3; ++kind)
    {
        const auto index = m->lfoOfKind[(size_t)kind];
        if (index < 0)
            continue;

        const auto& written = m->lfos[(size_t)index];
        auto& lfo = s.lfos[(size_t)kind];
        lfo = {};
        lfo.frequency = (float)juce::jlimit (lfoRateLow, lfoRateHigh, (double)written.frequency);
        lfo.delay = written.delay;
        lfo.attack = written.fade;

        auto& matrix = kind == 0 ? s.ampMatrix : (kind == 1 ? s.filter1Matrix : s.pitchMatrix);
        const auto source = mod::lfoSource (kind);
        const auto toDepth = [&] (double amount)
        {
            return kind == 0 ? rangeToDepth (amount, s.volumeDb, -96.0, 6.0)
                   : kind == 1 ? centsToDepth (amount, s.filters[0].cutoff)
                               : clampDepth (amount / 1200.0);
        };
        const auto destination = kind == 0   ? ModulationDestination::Volume
                                 : kind == 1 ? ModulationDestination::Cutoff1
                                             : ModulationDestination::Pitch;

        double fixed = 0.0, strongest = 0.0;
        for (const auto& r : m->routes)
            if (r.lfo == index)
            {
                if (r.controller < 0)
                    fixed += r.amount;
                else if (std::abs (r.amount) > std::abs (strongest))
                    strongest = r.amount;
            }

        if (kind == 2)
        {
            // The pitch LFO's controllers add their own depth to its fixed one.
            if (fixed != 0.0)
                addRoute (matrix, source, destination, toDepth (fixed));
            for (const auto& r : m->routes)
                if (r.lfo == index && r.controller >= 0)
                    addRoute (matrix, mod::sourceOfControllerNumber (r.controller), mod::lfoDepthDestination (kind),
                              clampDepth (r.amount / 1200.0));
        }
        else if (strongest != 0.0)
        {
            // Controllers scale the LFO's depth, which is then the strongest of theirs.
            addRoute (matrix, source, destination, toDepth (strongest));
            for (const auto& r : m->routes)
                if (r.lfo == index && r.controller >= 0)
                    addRoute (matrix, mod::sourceOfControllerNumber (r.controller), mod::lfoDepthDestination (kind),
                              r.amount / strongest);
        }
        else if (fixed != 0.0)
            addRoute (matrix, source, destination, toDepth (fixed));

        for (const auto& r : m->routes)
            if (r.target == Target::lfoFrequency && r.index == index && r.controller >= 0)
                addRoute (matrix, mod::sourceOfControllerNumber (r.controller), mod::lfoRateDestination (kind),
                          rangeToDepth (r.amount, lfo.frequency, lfoRateLow, lfoRateHigh));
    }
}

/** The indices of the regions each record governs: a Tone group's by its key, a drum note's by its
    entry. */
std::vector<std::vector<int>> recordRegionSets (const engine::CompiledInstrument& instrument)
{
    std::vector<std::vector<int>> sets;
    if (instrument.structure.kind == InstrumentPlaybackMode::Drums)
    {
        for (const auto& note : instrument.structure.notes)
            sets.push_back (drumNoteRegions (note));
        return sets;
    }

    std::unordered_map<juce::String, size_t> byKey; // sets stay in order of first appearance
    for (size_t i = 0; i < instrument.regions.size(); ++i)
    {
        const auto key = sfz::upperCaseName (instrument.regions[i].groupKey);
        const auto found = byKey.try_emplace (key, sets.size());
        if (found.second)
            sets.emplace_back();
        sets[found.first->second].push_back ((int)i);
    }
    return sets;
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
    for (auto& region : instrument.regions)
        if (region.sound.used)
        {
            region.volume = region.sound.volumeDb - region.sound.groupVolumeDb;
            region.pan = juce::jlimit (-100.0, 100.0, region.sound.pan - region.sound.groupPan);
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

std::vector<int> drumNoteRegions (const InstrumentStructure::NoteEntry& entry)
{
    auto regions = entry.regions;
    const auto addLanes = [&] (const std::vector<InstrumentStructure::RoundRobinCopy>& lanes)
    {
        for (const auto& lane : lanes)
            regions.insert (regions.end(), lane.regions.begin(), lane.regions.end());
    };
    addLanes (entry.roundRobinCopies);
    for (const auto& layer : entry.layers)
    {
        regions.insert (regions.end(), layer.regions.begin(), layer.regions.end());
        addLanes (layer.roundRobinCopies);
    }
    return regions;
}

void markStandardSharedParts (engine::CompiledInstrument& instrument)
{
    auto& regions = instrument.regions;
    // A part is shared when every region of every record the region plays under agrees on it.
    std::vector<std::uint8_t> shared (regions.size(), StandardSound::sharesVelocityTrack |
                                                          StandardSound::sharesPitchEnvelope |
                                                          StandardSound::sharesLfos);
    for (const auto& set : recordRegionSets (instrument))
    {
        std::vector<const engine::CompiledRegion*> members;
        for (auto index : set)
            if (index >= 0 && index < (int)regions.size() && regions[(size_t)index].sound.used)
                members.push_back (&regions[(size_t)index]);
        if (members.empty())
            continue;

        const auto& first = *members.front();
        std::uint8_t agreed = StandardSound::sharesVelocityTrack | StandardSound::sharesPitchEnvelope;
        if (sfz1LfosFitTheModel (first.sound.modulation.get()))
            agreed |= StandardSound::sharesLfos;
        for (const auto* region : members)
        {
            if (region->sound.velocityTrack != first.sound.velocityTrack)
                agreed &= (std::uint8_t)~StandardSound::sharesVelocityTrack;
            if (!samePitchEnvelope (*region, first))
                agreed &= (std::uint8_t)~StandardSound::sharesPitchEnvelope;
            if (!sameSfz1Lfos (region->sound.modulation.get(), first.sound.modulation.get()))
                agreed &= (std::uint8_t)~StandardSound::sharesLfos;
        }
        for (auto index : set)
            if (index >= 0 && index < (int)regions.size())
                shared[(size_t)index] &= agreed;
    }

    for (size_t i = 0; i < regions.size(); ++i)
        if (regions[i].sound.used)
            regions[i].sound.shared = shared[i];
}

GroupRuntimeSettings readStandardGroupSettings (const SfzSection* groupSection,
                                                const std::vector<const engine::PlaybackRegion*>& regions,
                                                bool levelInRecord)
{
    auto s = standardBaseSettings();

    if (groupSection != nullptr)
        readGroupPlayingSettings (*groupSection, s); // which regions sound and when is the regions' own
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

    if (levelInRecord)
    {
        s.volumeDb = first.sound.groupVolumeDb;
        s.pan = first.sound.groupPan;
    }
    setVelocityTrack (s, first.sound.velocityTrack);

    if (const auto* m = first.sound.modulation.get())
    {
        s.pitchEnvelope = m->pitchEnvelope;
        s.pitchEnvelopeDepthCents = m->pitchEnvelopeDepth;
    }
    applySfz1Lfos (s, first.sound.modulation.get());
    return s;
}
} // namespace orvella::sfz
