#pragma once

#include "Model/GroupRuntimeSettings.h"

#include <array>
#include <cstdint>

namespace orvella::engine::voices
{
/** The LFO (0..4) a source names, or -1. */
inline int lfoOfSource (ModulationSource source) noexcept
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
/** The LFO (0..4) whose depth or rate a destination names, or -1. */
int lfoOfDepthDestination (ModulationDestination destination) noexcept;
int lfoOfRateDestination (ModulationDestination destination) noexcept;
/** The mod wheel, aftertouch, pitch bend, sustain and MIDI controllers 0..127. */
bool isControllerSource (ModulationSource source) noexcept;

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

/** The slots a control update sums the routes in, one per destination; the two filters and the
    five LFOs take consecutive slots. */
struct RouteSum
{
    enum : int
    {
        volumeDb,
        pan,
        pitchCents,
        pitchEnvelopeCents,
        lfo3PitchCents,
        cutoffCents,
        resonanceDb = cutoffCents + 2,
        filterEnvelopeCents = resonanceDb + 2,
        lfoRateHz = filterEnvelopeCents + 2,
        lfoDepthFromController = lfoRateHz + 5,
        lfoDepthFromLfo = lfoDepthFromController + 5,
        unused = lfoDepthFromLfo + 5,
        count
    };

    /** The slot of a target's filter or LFO. */
    static int of (Target target, int index) noexcept;
};

struct ScaledRoute
{
    ModulationSource source = ModulationSource::None;
    Target target = Target::volumeDb;
    int index = 0; // filter 0/1 or LFO 0..4
    float amount = 0.0f;
    std::int8_t lfo = -1;      // the LFO the source names, or -1
    std::int8_t scaledBy = -1; // the LFO whose depth scales the route, or -1
    std::int8_t sum = RouteSum::unused;
    bool timesLfo3 = false; // a controller's share of LFO 3 on pitch: the route also carries LFO 3's value
};

/** The LFO whose depth scale multiplies a route from this LFO to this target, or -1: LFO 1 on
    volume, LFO 2 on cutoffs and LFO 3 on pitch have their own depth routes, LFOs 4 and 5 any. */
int depthScaledLfo (Target target, int lfo) noexcept;

/** The envelope a stage route changes and how: ids of the envelopes 0 amp, 1 filter 1,
    2 filter 2, 3 pitch; field 0..11 as in GroupRuntimeSettings::Envelope. */
struct EnvelopeRoute
{
    ModulationSource source = ModulationSource::None;
    int envelope = 0;
    int field = 0;
    double amount = 0.0; // change at full source
};

/** The routes of the four matrices turned into amounts, as the SFZ opcodes that store them
    mean them, so that a saved instrument sounds as it did. Built at note-on. */
struct VoiceRoutes
{
    // What every control period reads first, then the routes it walks; the note-on's last.
    int count = 0;
    bool lfoDepthRouted = false; // false: every LFO keeps a depth scale of 1
    std::array<bool, 5> lfoDepthByController{};
    std::array<ScaledRoute, 32> routes{};
    std::array<bool, 5> lfoInUse{};
    bool hasVelocityTrack = false;
    double velocityTrackPercent = 0.0;
    std::array<EnvelopeRoute, 24> envelopeRoutes{};
    int envelopeCount = 0;

    /** filters: the filter settings the voice plays (their cutoffs and resonances are the bases). */
    void build (const GroupRuntimeSettings& settings,
                const std::array<GroupRuntimeSettings::Filter, 2>& filters) noexcept;
};

/** The gain of a velocity under an "amp_veltrack" percentage: 100 follows the square of the
    velocity, 0 ignores it, negative values invert it. */
double velocityTrackGain (double percent, int velocity) noexcept;
} // namespace orvella::engine::voices
