#pragma once

#include "Model/GroupRuntimeSettings.h"
#include "Model/StandardCurves.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace orvella
{
/** How one region of a file Orvella did not write sounds, as the SFZ format defines it, beyond what
    the region's own level, envelope and filter fields and its group's settings hold. Filled only for
    such regions (`used`); an Orvella region leaves it empty and pays nothing for it. Built by the
    compiler, read by the group settings and by the voice at note-on. */
struct StandardSound
{
    /** The format reads a filter's resonance from 0 dB (Q 1) up; this reading also plays down to a
        Butterworth response's -3 dB at the cutoff, which the format cannot write but imported
        filters need. */
    static constexpr double lowestResonanceDb = -3.0103;

    /** The format's filter types; the model's FilterType holds the nearest one it can play. */
    enum class FilterKind : std::uint8_t
    {
        none,
        lowPass1,
        lowPass2,
        lowPass4,
        lowPass6,
        highPass1,
        highPass2,
        highPass4,
        highPass6,
        bandPass1,
        bandPass2,
        bandReject1,
        bandReject2,
        allPass1,
        peak2,
        lowShelf,
        highShelf,
        parametric,
        pink
    };

    /** One "amp_velcurve_N" point: the amplitude (0..1) at a velocity. */
    struct VelocityPoint
    {
        int velocity = 0;
        float amplitude = 0.0f;
    };

    /** A DAHDSR envelope as the file gives it: times in seconds, start and sustain 0..1, the depth in
        cents (filter and pitch envelopes). */
    struct Envelope
    {
        double delay = 0.0, start = 0.0, attack = 0.0, hold = 0.0, decay = 0.0, sustain = 1.0;
        double release = 0.0, depth = 0.0;
        double attackShape = 0.0, decayShape = 0.0, releaseShape = 0.0;
        bool decayShapeSet = false, decayToZero = true;
    };

    /** A stage of one of the envelopes moved at note-on by velocity or a controller ("ampeg_vel2attack",
        "fileg_decay_oncc1", ...): seconds, or fractions of full level for start and sustain, or cents
        for the depth, per full velocity or controller. */
    struct StageChange
    {
        enum class Stage : std::uint8_t
        {
            delay,
            start,
            attack,
            hold,
            decay,
            sustain,
            release,
            depth
        };

        std::uint8_t envelope = 0; // 0 amplitude, 1 filter, 2 pitch
        Stage stage = Stage::delay;
        std::int16_t controller = -1; // -1 velocity
        float amount = 0.0f;
        std::int8_t curve = -1; // the controller's, into Modulation::curves; -1 straight
    };

    /** An LFO of the file: the amplitude, filter and pitch LFOs of SFZ 1 and the numbered ones of SFZ 2. */
    struct Lfo
    {
        float frequency = 0.0f, delay = 0.0f, fade = 0.0f, phase = 0.0f;
        LfoWaveform waveform = LfoWaveform::Sine;
    };

    /** A numbered envelope of SFZ 2 ("egN_timeX", "egN_levelX", "egN_shapeX", "egN_sustain"): up to
        eight points, the first starting at time 0. */
    struct FlexEnvelope
    {
        static constexpr int maximumPoints = 8;
        std::array<float, maximumPoints> time{}, level{}, shape{};
        int points = 0;
        int sustain = 0;
    };

    /** What a route changes, in the unit of its amount. */
    enum class Target : std::uint8_t
    {
        volumeDb,
        amplitude, // percent
        pan,
        width,
        position,
        pitchCents,
        cutoffCents,
        resonanceDb,
        lfoFrequency, // Hz
        eqGainDb,     // of the EQ band `index`
        eqFrequency,  // Hz
        eqBandwidth,  // octaves
        // Read once, when the region starts.
        velocityTrack, // percent added to amp_veltrack
        delaySeconds,
        offsetFrames
    };

    /** Whether a target is read once at the start, not followed while the region plays. */
    static constexpr bool readAtStart (Target target) noexcept { return target >= Target::velocityTrack; }

    /** One modulation of a region: the amount times the controller (0..1, through its curve) when it
        names one, times the LFO's or envelope's output when it names one. An amplitude route of a
        controller alone is a factor, in percent; every other route adds. */
    struct Route
    {
        // 0..127; the format's extended ones: 128 pitch bend, 129 channel aftertouch, 130 poly
        // aftertouch, 131 note-on velocity, 132 note-off velocity, 133 note number, 134 any key held,
        // 135 random 0..1, 136 random -1..1, 137 alternating 0 and 1 at each note
        std::int16_t controller = -1;
        std::int8_t lfo = -1;         // into `lfos`
        std::int8_t envelope = -1;    // into `envelopes`
        Target target = Target::volumeDb;
        std::int8_t index = 0; // the filter (0, 1) or the LFO of lfoFrequency
        float amount = 0.0f;
        std::int8_t curve = -1; // the controller's, into Modulation::curves; -1 straight
    };

    /** The highest controller number a route or stage change may name. */
    static constexpr int lastController = 137;

    /** What few regions use, kept once for the regions that read the same. */
    struct Modulation
    {
        std::array<Envelope, 3> envelopesAsWritten; // amplitude, filter, pitch
        std::vector<StageChange> stageChanges;
        GroupRuntimeSettings::Envelope pitchEnvelope; // mapped as the voice plays it
        double pitchEnvelopeDepth = 0.0;              // cents
        std::vector<Lfo> lfos;                       // the three of SFZ 1 first, when used, then SFZ 2's
        std::vector<FlexEnvelope> envelopes;
        std::vector<Route> routes;
        std::vector<ControllerCurve> curves; // the ones routes and stage changes name
        int firstNumberedLfo = 0;  // lfos before it are SFZ 1's: amplitude, filter, pitch in that order
        int amplitudeEnvelope = -1; // a numbered envelope that replaces the amplitude envelope ("egN_ampeg")
        std::array<int, 3> lfoOfKind{ -1, -1, -1 }; // the SFZ 1 LFO for amplitude, filter, pitch, or -1
    };

    /** One of the format's three EQ bands of a region ("eqN_gain", "eqN_freq", "eqN_bw", "eqN_type",
        "eqN_vel2gain", "eqN_vel2freq"); its routes are the region's with an EQ target. */
    struct EqBand
    {
        enum class Shape : std::uint8_t
        {
            peak,
            lowShelf,
            highShelf
        };

        Shape shape = Shape::peak;
        float gainDb = 0.0f, frequency = 0.0f, bandwidth = 1.0f; // octaves
        float velocityToGainDb = 0.0f, velocityToFrequency = 0.0f; // at full velocity

        bool operator== (const EqBand& o) const noexcept
        {
            return shape == o.shape && gainDb == o.gainDb && frequency == o.frequency && bandwidth == o.bandwidth &&
                   velocityToGainDb == o.velocityToGainDb && velocityToFrequency == o.velocityToFrequency;
        }
    };

    /** The EQ bands of a region where one of them can change its sound, kept once for the regions that
        read the same. */
    struct Equaliser
    {
        std::array<EqBand, 3> bands;
        std::uint8_t sounding = 0; // a bit per band whose gain is, or can be moved, off 0 dB

        bool operator== (const Equaliser& o) const noexcept { return bands == o.bands && sounding == o.sounding; }
    };

    /** The parts of a region that play from its group's record instead of its own (the record holds
        them because the regions it governs agree), so that editing the record changes them. */
    enum SharedPart : std::uint8_t
    {
        sharesVelocityTrack = 1,
        sharesPitchEnvelope = 2,
        sharesLfos = 4
    };

    bool used = false;

    // Level as the region's opcodes give it, before it is split between the group and the region.
    double volumeDb = 0.0;         // volume, the level volumes and the amplitudes in dB
    double groupVolumeDb = 0.0;    // the same from the headers above the region alone
    double groupPan = 0.0;
    double volumeOpcodeDb = 0.0;   // the "volume" in force at the region, alone
    double amplitude = -1.0;       // the region's amplitude (0..1) when controllers move it, else -1
    double pan = 0.0;              // -100..100
    double width = 100.0;          // -100..100
    double position = 0.0;         // -100..100
    double velocityTrack = 100.0;  // "amp_veltrack", percent
    std::vector<VelocityPoint> velocityCurve; // sorted by velocity; empty: the format's curve
    double ampKeytrackDb = 0.0;               // dB per key from ampKeycenter
    int ampKeycenter = 60;
    double ampStart = 0.0;   // the amplitude envelope's start level, 0..1
    double rtDecayDb = 0.0;  // dB per second since the note began, for release-triggered regions

    // Filters: the type as the file names it and what the model's filter record has no place for.
    std::array<FilterKind, 2> filterKinds{};
    std::array<double, 2> filterGainDb{};    // peak and shelf gain
    std::array<double, 2> filterKeytrack{};  // cents per key
    std::array<int, 2> filterKeycenter{ 60, 60 };
    std::array<double, 2> filterVeltrack{}; // cents at full velocity

    // Pitch.
    double pitchVeltrack = 0.0; // cents at full velocity
    bool bendSet = false;       // the file sets its bend range; otherwise the instrument's applies
    double bendUp = 200.0, bendDown = -200.0, bendStep = 1.0; // cents

    std::uint8_t shared = 0; // SharedPart flags
    std::shared_ptr<const Modulation> modulation;
    std::shared_ptr<const Equaliser> equaliser; // none where no band changes the sound
};
} // namespace orvella
