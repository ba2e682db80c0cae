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
    return toStored (r.source) != source::none && toStored (r.destination) != 0 &&
           (std::abs (r.depth) > 0.0001 || toStored (r.destination) == destination::filter1EnvelopeDepth ||
            toStored (r.destination) == destination::filter2EnvelopeDepth);
}

int envelopeField (int dest, int& envelope, int filterIndex) noexcept
{
    // field ids: 1 attack, 3 hold, 4 decay1, 6 sustain1, 7 decay2, 9 sustain2, 10 release
    switch (dest)
    {
        case 3:
            envelope = 0;
            return 1;
        case 4:
            envelope = 0;
            return 3;
        case 5:
            envelope = 0;
            return 4;
        case 6:
            envelope = 0;
            return 6;
        case 7:
            envelope = 0;
            return 10;
        case 33:
            envelope = 0;
            return 7;
        case 34:
            envelope = 0;
            return 9;
        case 17:
            envelope = 1 + filterIndex;
            return 1;
        case 18:
            envelope = 1 + filterIndex;
            return 3;
        case 19:
            envelope = 1 + filterIndex;
            return 4;
        case 20:
            envelope = 1 + filterIndex;
            return 6;
        case 21:
            envelope = 1 + filterIndex;
            return 10;
        case 35:
            envelope = 1 + filterIndex;
            return 7;
        case 36:
            envelope = 1 + filterIndex;
            return 9;
        case 28:
            envelope = 3;
            return 1;
        case 29:
            envelope = 3;
            return 3;
        case 30:
            envelope = 3;
            return 4;
        case 31:
            envelope = 3;
            return 6;
        case 32:
            envelope = 3;
            return 10;
        case 37:
            envelope = 3;
            return 7;
        case 38:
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

int lfoOfDepthDestination (int d) noexcept
{
    switch (d)
    {
        case 9:
            return 0;
        case 22:
            return 1;
        case 25:
            return 2;
        case 39:
            return 3;
        case 41:
            return 4;
        default:
            return -1;
    }
}

int lfoOfRateDestination (int d) noexcept
{
    switch (d)
    {
        case 10:
            return 0;
        case 23:
            return 1;
        case 26:
            return 2;
        case 40:
            return 3;
        case 42:
            return 4;
        default:
            return -1;
    }
}

bool isControllerSource (int s) noexcept
{
    return s == source::modWheel || (s >= source::channelAftertouch && s <= source::polyAftertouch) ||
           (s >= source::controllerBase && s <= source::controllerBase + 127);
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
    const auto add = [this] (int src, Target target, int index, double amount)
    {
        if (count < (int)routes.size() && std::isfinite (amount))
            routes[(size_t)count++] = { src, target, index, (float)amount };
    };
    const auto addEnvelope = [this] (int src, int envelope, int field, double amount)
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
            const auto depthLfo = lfoOfDepthDestination (toStored (r.destination));
            if (depthLfo >= 0 && (isControllerSource (toStored (r.source))))
                lfoDepthByController[(size_t)depthLfo] = true;
            if (toStored (r.source) == source::lfo2 && (m == 1 || m == 2))
                lfo2RoutedInMatrix[m - 1] = true;
            const auto lfoSource = lfoOfSource (toStored (r.source));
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
            const auto src = toStored (r.source);
            const auto dest = toStored (r.destination);
            const auto isVelocity = src == source::velocity;
            const auto lfo = lfoOfSource (src);
            const auto isKey = src == source::keyAmp || src == source::keyFilter || src == source::keyPitch;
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
            if (dest == destination::filter1EnvelopeDepth || dest == destination::filter2EnvelopeDepth ||
                dest == destination::pitchEnvelopeDepth)
            {
                if (isVelocity || isController)
                {
                    if (dest == destination::pitchEnvelopeDepth)
                        add (src, Target::pitchEnvelopeCents, 0,
                             depthToRange (d, s.pitchEnvelopeDepthCents, -12000.0, 12000.0, isVelocity));
                    else
                    {
                        const auto fi = dest == destination::filter1EnvelopeDepth ? 0 : 1;
                        add (src, Target::filterEnvelopeCents, fi,
                             depthToRange (d, filters[(size_t)fi].depth, -12000.0, 12000.0, isVelocity));
                    }
                }
                continue;
            }
            if (dest == destination::portamentoTime)
            {
                if (m == 3)
                    add (src, Target::portamentoTimeShare, 0, clampUnit (d));
                continue;
            }

            if (isVelocity)
            {
                if (dest == destination::volume)
                {
                    hasVelocityTrack = true; // the same opcode: the last route wins
                    velocityTrackPercent = clampUnit (d) * 100.0;
                }
                else if (dest == destination::cutoff1 || dest == destination::cutoff2)
                {
                    const auto fi = dest == destination::cutoff1 ? 0 : 1;
                    add (src, Target::cutoffCents, fi, depthToCents (d, filters[(size_t)fi].cutoff, true));
                }
                else if (dest == destination::pitch)
                    add (src, Target::pitchCents, 0, depthToRange (d, s.tuneCents, -1200.0, 1200.0, true));
                continue;
            }

            if (isKey)
            {
                const auto root = std::clamp (s.keytrackRoots[(size_t)(src - source::keyAmp)], 0, 127);
                const auto perKey = 1.0 / std::max (127 - root, 1);
                if (dest == destination::volume)
                    add (src, Target::volumeDb, 0, depthToRange (d, s.volumeDb, -96.0, 6.0) * perKey);
                else if (dest == destination::pan)
                    add (src, Target::pan, 0, depthToRange (d, s.pan, -100.0, 100.0) * perKey);
                else if (dest == destination::cutoff1 || dest == destination::cutoff2)
                {
                    const auto fi = dest == destination::cutoff1 ? 0 : 1;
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
                        add (source::lfo2, Target::cutoffCents, (int)m - 1, depthToCents (1.0, filters[m - 1].cutoff));
                }
                continue;
            }

            switch (dest)
            {
                case destination::volume:
                    add (src, Target::volumeDb, 0, depthToRange (d, s.volumeDb, -96.0, 6.0));
                    break;
                case destination::pan:
                    add (src, Target::pan, 0, depthToRange (d, s.pan, -100.0, 100.0));
                    break;
                case destination::cutoff1:
                    add (src, Target::cutoffCents, 0, depthToCents (d, filters[0].cutoff));
                    break;
                case destination::cutoff2:
                    add (src, Target::cutoffCents, 1, depthToCents (d, filters[1].cutoff));
                    break;
                case destination::resonance1:
                    add (src, Target::resonanceDb, 0, depthToRange (d, filters[0].resonance, 0.0, 40.0));
                    break;
                case destination::resonance2:
                    add (src, Target::resonanceDb, 1, depthToRange (d, filters[1].resonance, 0.0, 40.0));
                    break;
                case destination::pitch:
                    add (src, Target::pitchCents, 0,
                         lfo >= 0 ? clampUnit (d) * 1200.0 : depthToRange (d, s.tuneCents, -1200.0, 1200.0));
                    break;
                default:
                    break;
            }
        }
    }
}
} // namespace orvella::engine::voices
