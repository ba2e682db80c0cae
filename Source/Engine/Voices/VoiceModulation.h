#pragma once

#include "Model/GroupRuntimeSettings.h"

#include <array>

namespace orvella::engine::voices
{
/** Source and destination ids of a modulation route. */
namespace source
{
constexpr int none = 1, lfo1 = 2, lfo2 = 3, lfo3 = 4, velocity = 5, modWheel = 6, lfo4 = 7, lfo5 = 8;
constexpr int keyAmp = 9, keyFilter = 10, keyPitch = 11, channelAftertouch = 12, pitchBend = 13, sustain = 14;
constexpr int polyAftertouch = 15, controllerBase = 100;
} // namespace source

namespace destination
{
constexpr int volume = 1, pan = 2, cutoff1 = 11, resonance1 = 12, filter1EnvelopeDepth = 13, cutoff2 = 14;
constexpr int resonance2 = 15, filter2EnvelopeDepth = 16, pitch = 24, pitchEnvelopeDepth = 27, portamentoTime = 43;
} // namespace destination

/** The LFO (0..4) a source id names, or -1. */
inline int lfoOfSource (int sourceId) noexcept
{
    switch (sourceId)
    {
        case source::lfo1:
            return 0;
        case source::lfo2:
            return 1;
        case source::lfo3:
            return 2;
        case source::lfo4:
            return 3;
        case source::lfo5:
            return 4;
        default:
            return -1;
    }
}
/** The LFO (0..4) whose depth or rate a destination id names, or -1. */
int lfoOfDepthDestination (int destinationId) noexcept;
int lfoOfRateDestination (int destinationId) noexcept;
bool isControllerSource (int sourceId) noexcept;

/** What the voice applies per unit of a route's source, in the unit of its destination. */
enum class Target : unsigned char
{
    volumeDb,
    pan,
    pitchCents,
    cutoffCents,
    resonanceDb,
    filterEnvelopeCents,
    pitchEnvelopeCents,
    lfoRateHz,
    lfoDepthFromController,
    lfoDepthFromLfo,
    lfo3PitchFromController,
    portamentoTimeShare
};

struct ScaledRoute
{
    int source = source::none;
    Target target = Target::volumeDb;
    int index = 0; // filter 0/1 or LFO 0..4
    float amount = 0.0f;
};

/** The envelope a stage route changes and how: ids of the envelopes 0 amp, 1 filter 1,
    2 filter 2, 3 pitch; field 0..11 as in GroupRuntimeSettings::Envelope. */
struct EnvelopeRoute
{
    int source = source::none;
    int envelope = 0;
    int field = 0;
    double amount = 0.0; // change at full source
};

/** The routes of the four matrices turned into amounts, as the SFZ opcodes that store them
    mean them, so that a saved instrument sounds as it did. Built at note-on. */
struct VoiceRoutes
{
    std::array<ScaledRoute, 32> routes{};
    int count = 0;
    std::array<EnvelopeRoute, 24> envelopeRoutes{};
    int envelopeCount = 0;
    bool hasVelocityTrack = false;
    double velocityTrackPercent = 0.0;
    std::array<bool, 5> lfoDepthByController{};
    std::array<bool, 5> lfoInUse{};

    /** filters: the filter settings the voice plays (their cutoffs and resonances are the bases). */
    void build (const GroupRuntimeSettings& settings,
                const std::array<GroupRuntimeSettings::Filter, 2>& filters) noexcept;
};

/** The gain of a velocity under an "amp_veltrack" percentage: 100 follows the square of the
    velocity, 0 ignores it, negative values invert it. */
double velocityTrackGain (double percent, int velocity) noexcept;
} // namespace orvella::engine::voices
