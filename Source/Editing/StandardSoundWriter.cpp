#include "Editing/StandardSoundWriter.h"

#include "Document/OpcodesFormatting.h"
#include "Model/EnvelopeOpcodes.h"
#include "Model/GroupSettingsOpcodes.h"
#include "Model/LfoOpcodes.h"
#include "Model/ModulationOpcodes.h"
#include "Model/SettingsOpcodeWords.h"
#include "Model/StandardSoundOpcodes.h"

#include <cmath>

namespace orvella::sfz
{
namespace
{
using Sound = StandardSound;
using Stage = Sound::StageChange::Stage;
using Target = Sound::Target;

const char* const envelopePrefixes[] = { "ampeg_", "fileg_", "pitcheg_" };
const char* const stageWords[] = { "delay", "start", "attack", "hold", "decay", "sustain", "release", "depth" };
const char* const sfz1LfoPrefixes[] = { "amplfo_", "fillfo_", "pitchlfo_" };

void set (SfzSection& section, const juce::String& name, double value)
{
    section.setOpcode (name, formatNumber (value, 6));
}

/** The six stages (and the shapes that differ from the format's) of one envelope, in full: a region's
    own values replace every stage its group sets. */
void writeEnvelope (SfzSection& section, int which, const Sound::Envelope& e)
{
    const juce::String prefix (envelopePrefixes[which]);
    set (section, prefix + "delay", e.delay);
    set (section, prefix + "attack", e.attack);
    set (section, prefix + "hold", e.hold);
    set (section, prefix + "decay", e.decay);
    set (section, prefix + "sustain", e.sustain * 100.0);
    set (section, prefix + "release", e.release);
    if (std::abs (e.attackShape) > 1.0e-9)
        set (section, prefix + "attack_shape", e.attackShape);
    if (e.decayShapeSet)
        set (section, prefix + "decay_shape", e.decayShape);
    if (std::abs (e.releaseShape - naturalReleaseShape (which)) > 1.0e-9)
        set (section, prefix + "release_shape", e.releaseShape);
}

void removeEnvelopeStages (SfzSection& section, int which)
{
    const juce::String prefix (envelopePrefixes[which]);
    juce::StringArray names;
    for (auto* stage : { "delay", "attack", "hold", "decay", "sustain", "release", "depth", "attack_shape",
                         "decay_shape", "release_shape", "decay_zero" })
        names.add (prefix + stage);
    section.removeOpcodes (names);
}

bool movesAtNoteOn (const SfzSection& section, int which)
{
    const juce::String prefix (envelopePrefixes[which]);
    for (const auto& opcode : section.opcodes)
        if (opcode.name.startsWith (prefix) && (opcode.name.contains ("vel2") || opcode.name.contains ("cc")))
            return true;
    return false;
}

const char* targetWord (Target target, int index)
{
    switch (target)
    {
        case Target::volumeDb: return "volume";
        case Target::amplitude: return "amplitude";
        case Target::pan: return "pan";
        case Target::width: return "width";
        case Target::position: return "position";
        case Target::pitchCents: return "pitch";
        case Target::cutoffCents: return index == 1 ? "cutoff2" : "cutoff";
        case Target::resonanceDb: return index == 1 ? "resonance2" : "resonance";
        case Target::lfoFrequency: return "freq";
        case Target::velocityTrack: return "amp_veltrack";
        case Target::delaySeconds: return "delay";
        case Target::offsetFrames: return "offset";
        case Target::eqGainDb:
        case Target::eqFrequency:
        case Target::eqBandwidth:
        {
            static const char* const words[3][3] = { { "eq1gain", "eq1freq", "eq1bw" },
                                                      { "eq2gain", "eq2freq", "eq2bw" },
                                                      { "eq3gain", "eq3freq", "eq3bw" } };
            return words[juce::jlimit (0, 2, index)][(int)target - (int)Target::eqGainDb];
        }
    }
    return "volume";
}

/** The opcode a controller route moves: an EQ band's with the band's underscore ("eq1_gain"). */
juce::String controllerTargetWord (Target target, int index)
{
    const juce::String word (targetWord (target, index));
    return word.startsWith ("eq") ? word.substring (0, 3) + "_" + word.substring (3) : word;
}

/** The EQ bands of a region whose EQ can change its sound. */
void writeEqualiser (SfzSection& section, const Sound& sound)
{
    const auto* eq = sound.equaliser.get();
    if (eq == nullptr)
        return;
    for (int b = 0; b < 3; ++b)
    {
        const auto& band = eq->bands[(size_t)b];
        const auto prefix = "eq" + juce::String (b + 1) + "_";
        set (section, prefix + "gain", band.gainDb);
        set (section, prefix + "freq", band.frequency);
        set (section, prefix + "bw", band.bandwidth);
        if (band.shape != Sound::EqBand::Shape::peak)
            section.setOpcode (prefix + "type", band.shape == Sound::EqBand::Shape::lowShelf ? "lshelf" : "hshelf");
        if (band.velocityToGainDb != 0.0f)
            set (section, prefix + "vel2gain", band.velocityToGainDb);
        if (band.velocityToFrequency != 0.0f)
            set (section, prefix + "vel2freq", band.velocityToFrequency);
    }
}

juce::String numbered (const char* word, int number)
{
    return juce::String (word) + twoDigits (number);
}

void writeFilters (SfzSection& section, const engine::PlaybackRegion& r)
{
    for (int i = 0; i < 2; ++i)
    {
        const auto& filter = r.filters[(size_t)i];
        const auto kind = r.sound.filterKinds[(size_t)i];
        if (kind == Sound::FilterKind::none && filter.type == FilterType::Off)
            continue;

        const juce::String suffix = i == 1 ? "2" : "";
        const auto word = kind != Sound::FilterKind::none && modelFilterTypeOf (kind) == filter.type
                              ? wordOfFilterKind (kind)
                              : filterTypeWord (filter.type);
        section.setOpcode ("fil" + suffix + "_type", word);
        set (section, "cutoff" + suffix, filter.cutoff);
        set (section, "resonance" + suffix, filter.resonance);
        if (std::abs (r.sound.filterGainDb[(size_t)i]) > 1.0e-9)
            set (section, "fil" + suffix + "_gain", r.sound.filterGainDb[(size_t)i]);
    }

    if (r.filters[0].type != FilterType::Off || r.sound.filterKinds[0] != Sound::FilterKind::none)
    {
        auto envelope = writtenEnvelope (r.filterEnvelopes[0], decaysExponentially (1));
        if (r.sound.modulation != nullptr)
            envelope.start = r.sound.modulation->envelopesAsWritten[1].start;
        writeEnvelope (section, 1, envelope);
        if (envelope.start > 0.0)
            set (section, "fileg_start", envelope.start * 100.0);
        set (section, "fileg_depth", r.filters[0].depth);
    }
}

void writeModulation (SfzSection& section, const Sound& sound)
{
    const auto* m = sound.modulation.get();
    if (m == nullptr)
        return;

    const auto sfz1Lfos = (sound.shared & Sound::sharesLfos) == 0;
    // A controller's curve beside its route: the route's name with "_curvecc" for "_oncc".
    const auto setCurve = [&section, m] (const juce::String& routeName, int curve)
    {
        if (curve >= 0 && curve < (int)m->curves.size())
            section.setOpcode (routeName.replace ("_oncc", "_curvecc"), juce::String (m->curves[(size_t)curve].number));
    };

    for (const auto& change : m->stageChanges)
    {
        const juce::String prefix (envelopePrefixes[change.envelope]);
        const juce::String stage (stageWords[(int)change.stage]);
        const auto scale = change.stage == Stage::start || change.stage == Stage::sustain ? 100.0 : 1.0;
        const auto name = change.controller < 0 ? prefix + "vel2" + stage
                                                : prefix + stage + "_oncc" + juce::String (change.controller);
        set (section, name, change.amount * scale);
        setCurve (name, change.curve);
    }

    // The pitch envelope plays the region's own unless its group's record holds it.
    if ((sound.shared & Sound::sharesPitchEnvelope) == 0 && m->pitchEnvelopeDepth != 0.0)
    {
        const auto& pitch = m->envelopesAsWritten[2];
        writeEnvelope (section, 2, pitch);
        if (pitch.start > 0.0)
            set (section, "pitcheg_start", pitch.start * 100.0);
        set (section, "pitcheg_depth", pitch.depth);
    }

    const auto lfoName = [m] (int lfo, const juce::String& what)
    {
        if (lfo < m->firstNumberedLfo)
            for (int kind = 0; kind < 3; ++kind)
                if (m->lfoOfKind[(size_t)kind] == lfo)
                    return juce::String (sfz1LfoPrefixes[kind]) + what;
        return numbered ("lfo", lfo - m->firstNumberedLfo + 1) + "_" + what;
    };

    for (int lfo = 0; lfo < (int)m->lfos.size(); ++lfo)
    {
        const auto sfz1 = lfo < m->firstNumberedLfo;
        if (sfz1 && !sfz1Lfos)
            continue;
        const auto& l = m->lfos[(size_t)lfo];
        set (section, lfoName (lfo, "freq"), l.frequency);
        if (l.delay > 0.0f)
            set (section, lfoName (lfo, "delay"), l.delay);
        if (l.fade > 0.0f)
            set (section, lfoName (lfo, "fade"), l.fade);
        if (!sfz1)
        {
            section.setOpcode (lfoName (lfo, "wave"), juce::String (lfoWaveNumberForWaveform (l.waveform)));
            if (l.phase > 0.0f)
                set (section, lfoName (lfo, "phase"), l.phase);
        }
    }

    for (int e = 0; e < (int)m->envelopes.size(); ++e)
    {
        const auto& envelope = m->envelopes[(size_t)e];
        const auto prefix = numbered ("eg", e + 1) + "_";
        for (int p = 0; p < envelope.points; ++p)
        {
            set (section, prefix + "time" + juce::String (p), envelope.time[(size_t)p]);
            set (section, prefix + "level" + juce::String (p), envelope.level[(size_t)p]);
            if (envelope.shape[(size_t)p] != 0.0f)
                set (section, prefix + "shape" + juce::String (p), envelope.shape[(size_t)p]);
        }
        section.setOpcode (prefix + "sustain", juce::String (envelope.sustain));
        if (m->amplitudeEnvelope == e)
            section.setOpcode (prefix + "ampeg", "1");
    }

    for (const auto& r : m->routes)
    {
        const auto cc = r.controller >= 0 ? "_oncc" + juce::String (r.controller) : juce::String();
        if (r.target == Target::lfoFrequency)
        {
            if (r.index < m->firstNumberedLfo && !sfz1Lfos)
                continue;
            set (section, lfoName (r.index, r.index < m->firstNumberedLfo ? "freqcc" + juce::String (r.controller)
                                                                           : "freq" + cc),
                 r.amount);
        }
        else if (r.lfo >= 0)
        {
            if (r.lfo < m->firstNumberedLfo)
            {
                if (sfz1Lfos)
                    set (section, lfoName (r.lfo, r.controller >= 0 ? "depthcc" + juce::String (r.controller) : "depth"),
                         r.amount);
            }
            else
            {
                set (section, lfoName (r.lfo, targetWord (r.target, r.index) + cc), r.amount);
                setCurve (lfoName (r.lfo, targetWord (r.target, r.index) + cc), r.curve);
            }
        }
        else if (r.envelope >= 0)
        {
            const auto name = numbered ("eg", r.envelope + 1) + "_" + targetWord (r.target, r.index) + cc;
            set (section, name, r.amount);
            setCurve (name, r.curve);
        }
        else if (r.controller >= 0)
        {
            const auto name = controllerTargetWord (r.target, r.index) + cc;
            set (section, name, r.amount);
            setCurve (name, r.curve);
        }
    }
}

/** The record's SFZ 1 LFOs, from the routes applySfz1Lfos made of them. */
void writeSfz1Lfos (SfzSection& group, const GroupRuntimeSettings& s)
{
    const GroupRuntimeSettings::Matrix* matrices[] = { &s.ampMatrix, &s.filter1Matrix, &s.filter2Matrix, &s.pitchMatrix };
    for (int kind = 0; kind < 3; ++kind)
    {
        const auto source = mod::lfoSource (kind);
        const auto destination = kind == 0   ? ModulationDestination::Volume
                                 : kind == 1 ? ModulationDestination::Cutoff1
                                             : ModulationDestination::Pitch;
        double depth = 0.0;
        bool used = false;
        std::vector<std::pair<int, double>> depthControllers, rateControllers;
        for (const auto* matrix : matrices)
            for (const auto& route : *matrix)
            {
                if (!isRouteActive (route))
                    continue;
                const auto controller = mod::controllerNumberOfSource (route.source);
                if (route.source == source && route.destination == destination)
                    depth += route.depth, used = true;
                else if (route.destination == mod::lfoDepthDestination (kind) && controller >= 0)
                    depthControllers.emplace_back (controller, route.depth), used = true;
                else if (route.destination == mod::lfoRateDestination (kind) && controller >= 0)
                    rateControllers.emplace_back (controller, route.depth);
            }
        if (!used)
            continue;

        const auto& lfo = s.lfos[(size_t)kind];
        const auto amount = kind == 0   ? depthToRange (clampDepth (depth), s.volumeDb, -96.0, 6.0)
                            : kind == 1 ? depthToCents (clampDepth (depth), s.filters[0].cutoff)
                                        : clampDepth (depth) * 1200.0;
        const juce::String prefix (sfz1LfoPrefixes[kind]);
        set (group, prefix + "freq", lfo.frequency);
        if (lfo.delay > 0.0f)
            set (group, prefix + "delay", lfo.delay);
        if (lfo.attack > 0.0f)
            set (group, prefix + "fade", lfo.attack);

        if (kind == 2 || depthControllers.empty())
        {
            if (std::abs (amount) > 1.0e-9)
                set (group, prefix + "depth", amount);
            for (const auto& [controller, d] : depthControllers)
                set (group, prefix + "depthcc" + juce::String (controller), clampDepth (d) * 1200.0);
        }
        else
            for (const auto& [controller, d] : depthControllers)
                set (group, prefix + "depthcc" + juce::String (controller), amount * d);

        for (const auto& [controller, d] : rateControllers)
            set (group, prefix + "freqcc" + juce::String (controller),
                 depthToRange (d, lfo.frequency, lfoRateLow, lfoRateHigh));
    }
}
} // namespace

void writeStandardRegionSound (SfzSection& section, const engine::PlaybackRegion& r)
{
    const auto& sound = r.sound;
    if (!sound.used)
        return;

    if (std::abs (sound.width - 100.0) > 1.0e-9)
        set (section, "width", sound.width);
    if (std::abs (sound.position) > 1.0e-9)
        set (section, "position", sound.position);
    if (std::abs (sound.ampKeytrackDb) > 1.0e-9)
    {
        set (section, "amp_keytrack", sound.ampKeytrackDb);
        section.setOpcode ("amp_keycenter", juce::String (sound.ampKeycenter));
    }
    if (sound.rtDecayDb > 0.0)
        set (section, "rt_decay", sound.rtDecayDb);
    for (const auto& point : sound.velocityCurve)
        set (section, "amp_velcurve_" + juce::String (point.velocity), point.amplitude);
    if ((sound.shared & Sound::sharesVelocityTrack) == 0)
        set (section, "amp_veltrack", sound.velocityTrack);
    if (sound.amplitude >= 0.0)
        set (section, "amplitude", sound.amplitude * 100.0);

    writeEnvelope (section, 0, writtenEnvelope (r.ampEnvelope, decaysExponentially (0)));
    if (sound.ampStart > 0.0)
        set (section, "ampeg_start", sound.ampStart * 100.0);

    writeFilters (section, r);
    for (int i = 0; i < 2; ++i)
    {
        const juce::String suffix = i == 1 ? "2" : "";
        if (std::abs (sound.filterKeytrack[(size_t)i]) > 1.0e-9)
        {
            set (section, "fil" + suffix + "_keytrack", sound.filterKeytrack[(size_t)i]);
            section.setOpcode ("fil" + suffix + "_keycenter", juce::String (sound.filterKeycenter[(size_t)i]));
        }
        if (std::abs (sound.filterVeltrack[(size_t)i]) > 1.0e-9)
            set (section, "fil" + suffix + "_veltrack", sound.filterVeltrack[(size_t)i]);
    }

    if (std::abs (sound.pitchVeltrack) > 1.0e-9)
        set (section, "pitch_veltrack", sound.pitchVeltrack);
    if (sound.bendSet)
    {
        set (section, "bend_up", sound.bendUp);
        set (section, "bend_down", sound.bendDown);
        if (sound.bendStep > 1.0)
            set (section, "bend_step", sound.bendStep);
    }

    writeEqualiser (section, sound);
    writeModulation (section, sound);
}

void writeStandardGroupSound (SfzSection& group, const GroupRuntimeSettings& s)
{
    for (int envelope = 1; envelope <= 4; ++envelope)
        removeEnvelope (group, envelope);
    removeModulationOpcodes (group);
    removeFilterOpcodes (group);
    for (int lfo = 0; lfo < 5; ++lfo)
        group.removeOpcodes ({ lfoPrefix (lfo) + "_scale", lfoPrefix (lfo) + "_offset" });

    double velocityTrack = 0.0;
    for (const auto& route : s.ampMatrix)
        if (route.source == ModulationSource::Velocity && route.destination == ModulationDestination::Volume)
        {
            velocityTrack = clampDepth (route.depth) * 100.0;
            break;
        }
    set (group, "amp_veltrack", velocityTrack); // the format's default is 100: none must be said

    if (s.ampEnvelopeOverride)
        writeEnvelope (group, 0, writtenEnvelope (s.ampEnvelope, decaysExponentially (0)));

    if (s.filterEnvelopeOverride)
    {
        for (int i = 0; i < 2; ++i)
        {
            const auto& filter = s.filters[(size_t)i];
            if (filter.type == FilterType::Off)
                continue;
            const juce::String suffix = i == 1 ? "2" : "";
            group.setOpcode ("fil" + suffix + "_type", filterTypeWord (filter.type));
            set (group, "cutoff" + suffix, filter.cutoff);
            set (group, "resonance" + suffix, filter.resonance);
        }
        if (s.filters[0].type != FilterType::Off)
        {
            writeEnvelope (group, 1, writtenEnvelope (s.filterEnvelopes[0], decaysExponentially (1)));
            set (group, "fileg_depth", s.filters[0].depth);
        }
    }

    if (std::abs (s.pitchEnvelopeDepthCents) > 1.0e-9)
    {
        writeEnvelope (group, 2, writtenEnvelope (s.pitchEnvelope, decaysExponentially (2)));
        set (group, "pitcheg_depth", s.pitchEnvelopeDepthCents);
    }

    writeSfz1Lfos (group, s);
}

void settleStandardRegionSound (SfzSection& region, const GroupRuntimeSettings& s)
{
    if (s.ampEnvelopeOverride && !movesAtNoteOn (region, 0))
        removeEnvelopeStages (region, 0);

    if (s.filterEnvelopeOverride)
    {
        for (int i = 0; i < 2; ++i)
        {
            const juce::String suffix = i == 1 ? "2" : "";
            const auto type = "fil" + suffix + "_type";
            const auto regionType = region.hasOpcode (type) ? modelFilterTypeOf (filterKindOfWord (region.getOpcode (type)))
                                                            : FilterType::Off;
            const auto& played = s.filters[(size_t)i];
            // A filter of a kind the record cannot hold stays the region's own while the record has none.
            if (played.type == FilterType::Off && region.hasOpcode (type) && regionType == FilterType::Off)
                continue;
            region.removeOpcodes ({ "cutoff" + suffix, "resonance" + suffix, "fil" + suffix + "_gain" });
            if (played.type == FilterType::Off || regionType != played.type)
                region.removeOpcode (type);
        }
        if (!movesAtNoteOn (region, 1))
        {
            removeEnvelopeStages (region, 1);
            region.removeOpcode ("fileg_start");
        }
    }

    // A region's own volume and pan replace its group's in the format: write the whole level.
    for (const auto& [name, shared] : { std::pair<const char*, double>{ "volume", s.volumeDb }, { "pan", s.pan } })
        if (region.hasOpcode (name))
            if (const auto value = readOpcodeNumber (region, name))
                set (region, name, juce::String (name) == "pan" ? juce::jlimit (-100.0, 100.0, *value + shared)
                                                                : *value + shared);
}
} // namespace orvella::sfz
