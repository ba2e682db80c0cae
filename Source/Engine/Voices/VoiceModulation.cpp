#include "Engine/Voices/VoiceModulation.h"

#include "Model/ModulationOpcodes.h"

#include <algorithm>
#include <cmath>

namespace orvella::engine::voices
{
using sfz::depthToCents;
using sfz::depthToRange;

namespace
{
double clampUnit (double x) noexcept
{
    return std::isfinite (x) ? std::clamp (x, -1.0, 1.0) : 0.0;
}

bool isActive (const GroupRuntimeSettings::ModulationRoute& r) noexcept
{
    return r.source != ModulationSource::None && r.destination != ModulationDestination::None &&
           (std::abs (r.depth) > 0.0001 || r.destination == ModulationDestination::Filter1EnvelopeDepth ||
            r.destination == ModulationDestination::Filter2EnvelopeDepth);
}

int envelopeField (ModulationDestination dest, int& envelope, int filterIndex) noexcept
{
    // field ids: 1 attack, 3 hold, 4 decay1, 6 sustain1, 7 decay2, 9 sustain2, 10 release
    switch (toStored (dest))
    {
        case toStored (ModulationDestination::AmpAttack):
            envelope = 0;
            return 1;
        case toStored (ModulationDestination::AmpHold):
            envelope = 0;
            return 3;
        case toStored (ModulationDestination::AmpDecay1):
            envelope = 0;
            return 4;
        case toStored (ModulationDestination::AmpSustain1):
            envelope = 0;
            return 6;
        case toStored (ModulationDestination::AmpRelease):
            envelope = 0;
            return 10;
        case toStored (ModulationDestination::AmpDecay2):
            envelope = 0;
            return 7;
        case toStored (ModulationDestination::AmpSustain2):
            envelope = 0;
            return 9;
        case toStored (ModulationDestination::FilterAttack):
            envelope = 1 + filterIndex;
            return 1;
        case toStored (ModulationDestination::FilterHold):
            envelope = 1 + filterIndex;
            return 3;
        case toStored (ModulationDestination::FilterDecay1):
            envelope = 1 + filterIndex;
            return 4;
        case toStored (ModulationDestination::FilterSustain1):
            envelope = 1 + filterIndex;
            return 6;
        case toStored (ModulationDestination::FilterRelease):
            envelope = 1 + filterIndex;
            return 10;
        case toStored (ModulationDestination::FilterDecay2):
            envelope = 1 + filterIndex;
            return 7;
        case toStored (ModulationDestination::FilterSustain2):
            envelope = 1 + filterIndex;
            return 9;
        case toStored (ModulationDestination::PitchAttack):
            envelope = 3;
            return 1;
        case toStored (ModulationDestination::PitchHold):
            envelope = 3;
            return 3;
        case toStored (ModulationDestination::PitchDecay1):
            envelope = 3;
            return 4;
        case toStored (ModulationDestination::PitchSustain1):
            envelope = 3;
            return 6;
        case toStored (ModulationDestination::PitchRelease):
            envelope = 3;
            return 10;
        case toStored (ModulationDestination::PitchDecay2):
            envelope = 3;
            return 7;
        case toStored (ModulationDestination::PitchSustain2):
            envelope = 3;
            return 9;
        default:
            break;
    }
    return -1;
}

double envelopeFieldValue (const GroupRuntimeSettings::Envelope& e, int field) noexcept
{
    const double values[] = { e.delay,    e.attack, e.attackShape, e.hold,     e.decay1,  e.decay1Shape,
                              e.sustain1, e.decay2, e.decay2Shape, e.sustain2, e.release, e.releaseShape };
    return values[std::clamp (field, 0, 11)];
}
} // namespace

int lfoOfDepthDestination (ModulationDestination d) noexcept
{
    switch (toStored (d))
    {
        case toStored (ModulationDestination::Lfo1Depth):
            return 0;
        case toStored (ModulationDestination::Lfo2Depth):
            return 1;
        case toStored (ModulationDestination::Lfo3Depth):
            return 2;
        case toStored (ModulationDestination::Lfo4Depth):
            return 3;
        case toStored (ModulationDestination::Lfo5Depth):
            return 4;
        default:
            return -1;
    }
}

int lfoOfRateDestination (ModulationDestination d) noexcept
{
    switch (toStored (d))
    {
        case toStored (ModulationDestination::Lfo1Rate):
            return 0;
        case toStored (ModulationDestination::Lfo2Rate):
            return 1;
        case toStored (ModulationDestination::Lfo3Rate):
            return 2;
        case toStored (ModulationDestination::Lfo4Rate):
            return 3;
        case toStored (ModulationDestination::Lfo5Rate):
            return 4;
        default:
            return -1;
    }
}

bool isControllerSource (ModulationSource source) noexcept
{
    const auto s = toStored (source);
    return source == ModulationSource::ModWheel ||
           (s >= toStored (ModulationSource::ChannelAftertouch) && s <= toStored (ModulationSource::PolyAftertouch)) ||
           (s >= toStored (ModulationSource::Controller0) && s <= toStored (ModulationSource::Controller0) + 127);
}

int depthScaledLfo (Target target, int lfo) noexcept
{
    if (lfo < 0)
        return -1;
    switch (target)
    {
        case Target::volumeDb:
            return lfo == 0 || lfo >= 3 ? lfo : -1;
        case Target::pitchCents:
            return lfo >= 2 ? lfo : -1;
        case Target::cutoffCents:
            return lfo == 1 || lfo >= 3 ? lfo : -1;
        case Target::pan:
        case Target::resonanceDb:
        case Target::lfoRateHz:
            return lfo >= 3 ? lfo : -1;
        case Target::filterEnvelopeCents:
        case Target::pitchEnvelopeCents:
        case Target::lfoDepthFromController:
        case Target::lfoDepthFromLfo:
        case Target::lfo3PitchFromController:
        case Target::portamentoTimeShare:
            break;
    }
    return -1;
}

int RouteSum::of (Target target, int index) noexcept
{
    const auto filter = std::clamp (index, 0, 1), lfo = std::clamp (index, 0, 4);
    switch (target)
    {
        case Target::volumeDb: return volumeDb;
        case Target::pan: return pan;
        case Target::pitchCents: return pitchCents;
        case Target::cutoffCents: return cutoffCents + filter;
        case Target::resonanceDb: return resonanceDb + filter;
        case Target::filterEnvelopeCents: return filterEnvelopeCents + filter;
        case Target::pitchEnvelopeCents: return pitchEnvelopeCents;
        case Target::lfoRateHz: return lfoRateHz + lfo;
        case Target::lfoDepthFromController: return lfoDepthFromController + lfo;
        case Target::lfoDepthFromLfo: return lfoDepthFromLfo + lfo;
        case Target::lfo3PitchFromController: return lfo3PitchCents;
        case Target::portamentoTimeShare: break;
    }
    return unused;
}

double velocityTrackGain (double percent, int velocity) noexcept
{
    const auto t = clampUnit (percent / 100.0);
    const auto v = std::clamp (velocity, 0, 127) / 127.0;
    const auto curve = v * v;
    return t >= 0.0 ? 1.0 - t * (1.0 - curve) : 1.0 + t * curve;
}

void VoiceRoutes::build (const GroupRuntimeSettings& s,
                         const std::array<GroupRuntimeSettings::Filter, 2>& filters) noexcept
{
    *this = VoiceRoutes();
    const auto add = [this] (ModulationSource src, Target target, int index, double amount)
    {
        if (count < (int)routes.size() && std::isfinite (amount))
        {
            const auto lfo = lfoOfSource (src);
            routes[(size_t)count++] = { src,
                                        target,
                                        index,
                                        (float)amount,
                                        (std::int8_t)lfo,
                                        (std::int8_t)depthScaledLfo (target, lfo),
                                        (std::int8_t)RouteSum::of (target, index),
                                        target == Target::lfo3PitchFromController };
        }
    };
    const auto addEnvelope = [this] (ModulationSource src, int envelope, int field, double amount)
    {
        if (envelopeCount < (int)envelopeRoutes.size() && std::isfinite (amount))
            envelopeRoutes[(size_t)envelopeCount++] = { src, envelope, field, amount };
    };

    const std::array<const GroupRuntimeSettings::Matrix*, 4> matrices{ &s.ampMatrix, &s.filter1Matrix, &s.filter2Matrix,
                                                                       &s.pitchMatrix };
    const std::array<int, 4> filterOfMatrix{ 0, 0, 1, 0 };

    // Which LFOs have their depth driven by a controller, and which matrices drive LFO 2.
    std::array<bool, 2> lfo2RoutedInMatrix{ false, false };
    for (size_t m = 0; m < matrices.size(); ++m)
        for (const auto& r : *matrices[m])
        {
            if (!isActive (r))
                continue;
            const auto depthLfo = lfoOfDepthDestination (r.destination);
            if (depthLfo >= 0 && (isControllerSource (r.source)))
                lfoDepthByController[(size_t)depthLfo] = true;
            if (r.source == ModulationSource::Lfo2 && (m == 1 || m == 2))
                lfo2RoutedInMatrix[m - 1] = true;
            const auto lfoSource = lfoOfSource (r.source);
            if (lfoSource >= 0)
                lfoInUse[(size_t)lfoSource] = true;
        }

    for (size_t m = 0; m < matrices.size(); ++m)
    {
        const auto f = filterOfMatrix[m];
        for (const auto& r : *matrices[m])
        {
            if (!isActive (r))
                continue;
            const auto d = r.depth;
            const auto src = r.source;
            const auto dest = r.destination;
            const auto isVelocity = src == ModulationSource::Velocity;
            const auto lfo = lfoOfSource (src);
            const auto isKey = src == ModulationSource::KeyAmp || src == ModulationSource::KeyFilter ||
                               src == ModulationSource::KeyPitch;
            const auto isController = isControllerSource (src);

            // Envelope stages and envelope depths: velocity and controllers only.
            int envelope = 0;
            const auto field = envelopeField (dest, envelope, f);
            if (field >= 0)
            {
                if (isVelocity || isController)
                {
                    const auto& e = envelope == 0   ? s.ampEnvelope
                                    : envelope == 3 ? s.pitchEnvelope
                                                    : s.filterEnvelopes[(size_t)envelope - 1];
                    const auto isLevel = field == 6 || field == 9;
                    addEnvelope (
                        src, envelope, field,
                        depthToRange (d, envelopeFieldValue (e, field), 0.0, isLevel ? 1.0 : 30.0, isVelocity));
                }
                continue;
            }
            if (dest == ModulationDestination::Filter1EnvelopeDepth ||
                dest == ModulationDestination::Filter2EnvelopeDepth ||
                dest == ModulationDestination::PitchEnvelopeDepth)
            {
                if (isVelocity || isController)
                {
                    if (dest == ModulationDestination::PitchEnvelopeDepth)
                        add (src, Target::pitchEnvelopeCents, 0,
                             depthToRange (d, s.pitchEnvelopeDepthCents, -12000.0, 12000.0, isVelocity));
                    else
                    {
                        const auto fi = dest == ModulationDestination::Filter1EnvelopeDepth ? 0 : 1;
                        add (src, Target::filterEnvelopeCents, fi,
                             depthToRange (d, filters[(size_t)fi].depth, -12000.0, 12000.0, isVelocity));
                    }
                }
                continue;
            }
            if (dest == ModulationDestination::PortamentoTime)
            {
                if (m == 3)
                    add (src, Target::portamentoTimeShare, 0, clampUnit (d));
                continue;
            }

            if (isVelocity)
            {
                if (dest == ModulationDestination::Volume)
                {
                    hasVelocityTrack = true; // the same opcode: the last route wins
                    velocityTrackPercent = clampUnit (d) * 100.0;
                }
                else if (dest == ModulationDestination::Cutoff1 || dest == ModulationDestination::Cutoff2)
                {
                    const auto fi = dest == ModulationDestination::Cutoff1 ? 0 : 1;
                    add (src, Target::cutoffCents, fi, depthToCents (d, filters[(size_t)fi].cutoff, true));
                }
                else if (dest == ModulationDestination::Pitch)
                    add (src, Target::pitchCents, 0, depthToRange (d, s.tuneCents, -1200.0, 1200.0, true));
                continue;
            }

            if (isKey)
            {
                const auto root = std::clamp (
                    s.keytrackRoots[(size_t)(toStored (src) - toStored (ModulationSource::KeyAmp))], 0, 127);
                const auto perKey = 1.0 / std::max (127 - root, 1);
                if (dest == ModulationDestination::Volume)
                    add (src, Target::volumeDb, 0, depthToRange (d, s.volumeDb, -96.0, 6.0) * perKey);
                else if (dest == ModulationDestination::Pan)
                    add (src, Target::pan, 0, depthToRange (d, s.pan, -100.0, 100.0) * perKey);
                else if (dest == ModulationDestination::Cutoff1 || dest == ModulationDestination::Cutoff2)
                {
                    const auto fi = dest == ModulationDestination::Cutoff1 ? 0 : 1;
                    add (src, Target::cutoffCents, fi, depthToCents (d, filters[(size_t)fi].cutoff) * perKey);
                }
                continue;
            }

            if (lfo < 0 && !isController)
                continue;

            const auto depthLfo = lfoOfDepthDestination (dest);
            const auto rateLfo = lfoOfRateDestination (dest);
            if (rateLfo >= 0)
            {
                add (src, Target::lfoRateHz, rateLfo, depthToRange (d, s.lfos[(size_t)rateLfo].frequency, 0.01, 20.0));
                lfoInUse[(size_t)rateLfo] = true;
                continue;
            }
            if (depthLfo >= 0)
            {
                lfoInUse[(size_t)depthLfo] = true;
                if (lfo >= 0)
                    add (src, Target::lfoDepthFromLfo, depthLfo, clampUnit (d));
                else if (depthLfo == 2)
                    add (src, Target::lfo3PitchFromController, 2, clampUnit (d) * 1200.0);
                else
                {
                    add (src, Target::lfoDepthFromController, depthLfo, clampUnit (d));
                    // LFO 2 driven by a controller without a route of its own sweeps the whole range.
                    if (depthLfo == 1 && (m == 1 || m == 2) && !lfo2RoutedInMatrix[m - 1])
                        add (ModulationSource::Lfo2, Target::cutoffCents, (int)m - 1,
                             depthToCents (1.0, filters[m - 1].cutoff));
                }
                continue;
            }

            switch (toStored (dest))
            {
                case toStored (ModulationDestination::Volume):
                    add (src, Target::volumeDb, 0, depthToRange (d, s.volumeDb, -96.0, 6.0));
                    break;
                case toStored (ModulationDestination::Pan):
                    add (src, Target::pan, 0, depthToRange (d, s.pan, -100.0, 100.0));
                    break;
                case toStored (ModulationDestination::Cutoff1):
                    add (src, Target::cutoffCents, 0, depthToCents (d, filters[0].cutoff));
                    break;
                case toStored (ModulationDestination::Cutoff2):
                    add (src, Target::cutoffCents, 1, depthToCents (d, filters[1].cutoff));
                    break;
                case toStored (ModulationDestination::Resonance1):
                    add (src, Target::resonanceDb, 0, depthToRange (d, filters[0].resonance, 0.0, 40.0));
                    break;
                case toStored (ModulationDestination::Resonance2):
                    add (src, Target::resonanceDb, 1, depthToRange (d, filters[1].resonance, 0.0, 40.0));
                    break;
                case toStored (ModulationDestination::Pitch):
                    add (src, Target::pitchCents, 0,
                         lfo >= 0 ? clampUnit (d) * 1200.0 : depthToRange (d, s.tuneCents, -1200.0, 1200.0));
                    break;
                default:
                    break;
            }
        }
    }

    for (size_t i = 0; i < lfoDepthByController.size(); ++i)
        lfoDepthRouted = lfoDepthRouted || (lfoDepthByController[i] && i != 2);
    for (int i = 0; i < count; ++i)
        lfoDepthRouted = lfoDepthRouted || routes[(size_t)i].target == Target::lfoDepthFromController ||
                         routes[(size_t)i].target == Target::lfoDepthFromLfo;
}
} // namespace orvella::engine::voices
