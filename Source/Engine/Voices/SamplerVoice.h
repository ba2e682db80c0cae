#pragma once

#include "Engine/Voices/EnvelopeGenerator.h"
#include "Engine/Voices/FlexEnvelope.h"
#include "Engine/Voices/MidiPerformance.h"
#include "Engine/Voices/VoiceFilters.h"
#include "Engine/Voices/VoiceLfo.h"
#include "Engine/Voices/VoiceModulation.h"
#include "Model/GroupRuntimeSettings.h"
#include "Model/PlaybackInstrument.h"
#include "Samples/SampleData.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace orvella::engine
{
/** What a voice needs to start one region of one note. */
struct VoiceStartParameters
{
    const PlaybackRegion* region = nullptr;
    const MicrotuningScale* scale = nullptr; // the instrument's; none plays untuned
    int regionIndex = -1;
    int instrumentSlot = -1;
    const GroupRuntimeSettings* settings = nullptr; // the group's or note's record, else the global one
    const GroupRuntimeSettings* global = nullptr;
    bool settingsFromEntry = false;
    const juce::String* routingKey = nullptr;
    int routingId = 0;                        // equal for voices of one bus
    std::array<int, 2> groupMatchIds{ 0, 0 }; // the group key's and label's (0: none), for stops
    int note = 60;
    int velocity = 100;
    double outputRate = 44100.0;
    bool preview = false;
    bool ignoresNoteOff = false;
    std::uint64_t order = 0;
    double glideFromSemitones = 0.0;
    double glideMs = 0.0;
    float glideCurve = 0.0f;
    double startOffsetMs = -1.0;
    std::uint32_t seed = 1;
    double heldSeconds = 0.0; // a release region's: how long its key was held
};

/** One playing region: sample reader, envelopes, LFOs, two filters and the modulation routes.
    Rendered by the VoicePool on the audio thread; the editor may read isActive() and
    getGroupName() from other threads. */
class SamplerVoice
{
public:
    SamplerVoice() = default;
    SamplerVoice (const SamplerVoice&) = delete;
    SamplerVoice& operator= (const SamplerVoice&) = delete;

    // Audio thread.
    void start (const VoiceStartParameters& parameters, const PerformanceState& performance) noexcept;
    /** Releases the voice through its release stage (a note-off). */
    void release() noexcept;
    /** Does nothing when the voice is not playing; otherwise marks it as stopping and releases
        every envelope over 10 ms. */
    void stopQuickly (double seconds = 0.01) noexcept;
    /** Silences the voice at once (voice reset). */
    void kill() noexcept;
    /** Adds n samples to the two channel pointers, which point at the first sample to write. */
    void render (float* left, float* right, int n, const PerformanceState& performance, int interpolationMode) noexcept;
    /** Moves the voice to another key of the same region, gliding there. */
    void glideTo (int newNote, int newVelocity, double glideMs, float curve, bool takeVelocity) noexcept;

    bool isActive() const noexcept { return active.load (std::memory_order_relaxed); }
    /** The group key of the region playing; read on the message thread under the callback lock. */
    juce::String getGroupName() const { return juce::String (groupName.data()); }

    // Read by the pool on the audio thread.
    bool isReleased() const noexcept { return released; }
    bool isStopping() const noexcept { return stopping; }
    /** Whether the group key or label of the region playing has this group-name id. */
    bool belongsToGroup (int groupMatchId) const noexcept
    {
        return region != nullptr && groupMatchId != 0 &&
               (groupMatchIds[0] == groupMatchId || groupMatchIds[1] == groupMatchId);
    }

    const PlaybackRegion* region = nullptr;
    const juce::String* routingKey = nullptr;
    int routingId = 0;
    std::array<int, 2> groupMatchIds{ 0, 0 };
    int instrumentSlot = -1;
    int regionIndex = -1;
    int note = 60;
    int velocity = 100;
    std::uint64_t order = 0;
    bool preview = false;
    bool ignoresNoteOff = false;
    bool sustained = false;
    bool sustainPedalEnabled = true;
    int exclusiveGroup = 0;
    int polyphony = 32;
    // A region of a file Orvella did not write stops when a region of this polyphony group starts.
    std::int64_t offBy = 0;
    StandardOffMode offMode = StandardOffMode::Fast;
    double offTime = 0.006;
    std::array<float, 4> sends{};

private:
    void updateControl (const PerformanceState& performance) noexcept;
    double sourceValue (ModulationSource source, const PerformanceState& performance) const noexcept;
    template <bool cubic, bool paged> int readFrames (float* l, float* r, int n) noexcept;
    int readSinc (float* l, float* r, int n) noexcept;
    /** A region of a file Orvella did not write that plays backwards or loops back: one frame at a time. */
    template <bool sinc> int readTurning (float* l, float* r, int n) noexcept;
    /** Moves the position one output sample on, turning or wrapping in the loop. */
    void stepTurning() noexcept;
    /** A streamed sample's span moves to the one holding frame f once f lies outside it. */
    void spanTo (std::int64_t f) noexcept
    {
        if (streamed && (f < span.startFrame || f >= span.endFrame))
            span = sample->getBlock ((int)f);
    }
    bool spanHas (std::int64_t f) const noexcept
    {
        return span.left != nullptr && f >= span.startFrame && f < span.endFrame;
    }
    /** A frame from the span; of a streamed sample, from the sample where the span lacks it (a pair
        across two pages, a page not in memory yet). In memory every frame of the data is in the span. */
    template <bool paged> float frameAt (int channel, std::int64_t f) const noexcept
    {
        if constexpr (paged)
        {
            if (!spanHas (f))
                return sample->getSample (channel, (int)f);
            f -= span.startFrame;
        }
        return (channel == 0 ? span.left : span.right)[f];
    }
    void finish() noexcept;
    void startStandard (const VoiceStartParameters& p, const PerformanceState& performance) noexcept;
    /** Envelopes whose depth is zero and stays zero need not run. */
    void markRunningEnvelopes() noexcept;
    double standardVelocityGain() const noexcept;
    /** Adds the region's own routes to the control update's sums; the filters' and LFOs' sums are
        consecutive, the EQ's are gain, frequency and bandwidth for each band. */
    void applyStandardRoutes (const PerformanceState& performance, double& volumeDb, double& panUnits,
                              double& pitchCents, double* cutoffCents, double* resonanceDb, double* rateHz,
                              double* eq) noexcept;
    /** Designs the sounding EQ bands for the routes' changes. */
    void updateEqualiser (const double* change) noexcept;
    void startStandardPlayback (const StandardPlayback& playback, std::uint32_t seed) noexcept;
    /** A standard voice's filter stages on a chunk, and the ring they keep after its sound has ended;
        false once the ring has died away. */
    bool mixThroughStandardFilters (float* outLeft, float* outRight, float* left, float* right, int n) noexcept;
    void startRing() noexcept;
    double standardControllerGain (const PerformanceState& performance) const noexcept;
    /** The share of each channel in itself and in the other at the format's width (percent). */
    void setStandardWidth (double width) noexcept;
    /** A controller of a file Orvella did not write (0..137), through its curve when it has one. */
    double standardControllerValue (int controller, const ControllerCurve* curve,
                                    const PerformanceState& performance) const noexcept;
    /** The routes read once at the start: velocity tracking, delay and sample offset. */
    void applyStandardStartRoutes (const StandardSound::Modulation& m, const PerformanceState& performance) noexcept;

    // What a control period reads comes first, packed together, so that a voice's turn in a block
    // touches as few cache lines as it can; what only note-on and rare settings read follows.
    std::atomic<bool> active{ false };
    bool released = false, stopping = false;
    bool looping = false;
    bool wrapped = false;
    bool firstPeriod = true;
    bool standard = false, standardFilterChain = false, sincReads = false, widthActive = false;
    bool standardBend = false;
    bool pitchEnvelopeUsed = false;
    std::array<bool, 2> filterEnvelopeUsed{};
    // A region of a file Orvella did not write: the controllers it follows with no opcode of its own.
    bool volumeFollowsCc7 = false, expressionFollowsCc11 = false, panFollowsCc10 = false;
    std::array<std::int8_t, 5> runningLfos{}; // the LFOs in use, in order
    int runningLfoCount = 0;
    int periodLeft = 0;
    int crossfadeCount = 0;
    int flexEnvelopeCount = 0, amplitudeFlex = -1;
    int standardRouteCount = 0;

    const SampleData* sample = nullptr;
    // The frames read without asking the sample: all of a sample in memory, or the page (or head)
    // of a streamed one that the position is in.
    SampleBlockView span;
    bool streamed = false;
    int spanAge = 0; // control periods since the span was last asked for
    double position = 0.0, increment = 1.0, incrementStep = 0.0;
    std::int64_t frames = 0, loopStart = 0, loopEnd = 0;
    std::int64_t lastPrefetchBlock = -1;
    // A region of a file Orvella did not write: how long it waits and how often its loop repeats.
    std::int64_t delayLeft = 0;  // output samples
    std::int64_t loopsLeft = -1; // wraps before the loop stops; -1: for as long as the voice plays
    float gainLeft = 0.0f, gainRight = 0.0f, stepLeft = 0.0f, stepRight = 0.0f;
    std::array<float, 5> lfoFrequency{};
    std::array<float, 5> lfoValue{};
    std::array<double, 5> depthScales{ 1.0, 1.0, 1.0, 1.0, 1.0 };

    double outputRate = 44100.0, rateRatio = 1.0;
    double basePitchSemitones = 0.0, bendUp = 2.0, bendDown = 2.0, pitchEnvelopeDepth = 0.0;
    double glideOffset = 0.0, glideStart = 0.0, glideLength = 0.0, glideElapsed = 0.0;
    float glideCurve = 0.0f;
    double baseGainDb = 0.0, velocityGain = 1.0, basePan = 0.0;
    // Results of the last control update, reused while their inputs stay the same.
    double lastLevelDb = 1.0e9, lastLevel = 0.0, lastPan = 1.0e9, lastPanLeft = 1.0, lastPanRight = 1.0;
    double lastSemitones = 1.0e9, lastIncrement = 1.0;
    double amplitudeFactor = 1.0; // of the last control update
    std::array<voices::FilterMode, 2> filterModes{};
    std::array<double, 2> baseCutoff{ 20000.0, 20000.0 }, baseResonance{}, envelopeDepth{};
    std::array<double, 2> lastCutoff{ -1.0, -1.0 }, lastResonance{ -1.0, -1.0 };

    std::array<voices::Lfo, 5> lfos;
    voices::EnvelopeGenerator ampEnvelope;
    std::array<voices::EnvelopeGenerator, 2> filterEnvelopes;
    voices::EnvelopeGenerator pitchEnvelope;
    voices::SvfFilter filter1;
    voices::LadderFilter filter2;
    voices::VoiceRoutes routes;

    // CC crossfades of the region, of its group and of a file Orvella did not write's own zones,
    // followed live; only those with a controller in 0..127 and a zone are kept.
    struct FollowedCrossfade
    {
        int controller = -1;
        ControllerCrossfade zones;
    };
    std::array<FollowedCrossfade, 3> crossfades{};

    std::array<char, 96> groupName{};
    std::array<int, 3> keyRoots{ 64, 64, 64 };
    int keyCenter = 60, pitchKeytrack = 100;
    double regionShiftSemitones = 0.0;
    GroupRuntimeSettings::Envelope ampEnvelopeSeconds, pitchEnvelopeSeconds;
    std::array<GroupRuntimeSettings::Envelope, 2> filterEnvelopeSeconds{};

    // A region of a file Orvella did not write: what its sound plays beyond its group's settings.
    // Set at note-on; a voice of Orvella's own files leaves it off and never reads the rest.
    struct StandardRoute
    {
        std::int16_t controller = -1;                     // 0..137, or none
        std::int8_t lfo = -1;                             // the LFO slot it carries, or -1
        std::int8_t envelope = -1;                        // the numbered envelope it carries, or -1
        StandardSound::Target target = StandardSound::Target::volumeDb;
        std::int8_t index = 0;
        float amount = 0.0f;
        const ControllerCurve* curve = nullptr; // the region's own; straight when none
    };
    double bendStepCents = 1.0;
    // The extended controllers fixed at note-on: 131 velocity, 133 note, 135 and 136 random, 137
    // alternating (132 and 134 follow the keyboard).
    std::array<float, 7> noteOnControllers{};
    double velocityTrackShift = 0.0; // percent added by controllers at note-on
    double standardWidth = 100.0;
    bool widthRouted = false, stereoSource = false;
    float widthShare = 1.0f; // each channel's share of itself; of the other, what keeps the power
    double standardAmplitude = -1.0; // the region's own amplitude when controllers move it
    double releaseDecayDb = 0.0;     // rt_decay over the time the key was held
    std::array<voices::StandardFilter, 2> standardFilters;
    std::array<StandardRoute, 24> standardRoutes{};
    std::array<voices::FlexEnvelope, 2> flexEnvelopes;
    bool releaseLeavesLoop = false; // its loop ends at the release
    // Set at note-on for the format's loop_type and direction: its reads turn, and may run backwards.
    StandardLoopType loopType = StandardLoopType::Forward;
    bool turning = false, reverse = false, backward = false;
    // Its EQ bands that can change its sound: their values at note-on and the last ones designed.
    struct PlayedEqBand
    {
        voices::FilterResponse response = voices::FilterResponse::bell;
        double gainDb = 0.0, frequency = 1000.0, bandwidth = 1.0;
        double lastGainDb = 0.0, lastFrequency = -1.0, lastBandwidth = -1.0;
    };
    std::uint8_t eqSounding = 0;
    std::array<PlayedEqBand, 3> eqPlayed{};
    std::array<voices::SvfFilter, 3> eqBands;
    // Its level goes in ahead of its filters, so that they ring on when the sound has ended: the
    // voice then feeds them silence until they fall quiet.
    bool levelBeforeFilters = false, ringing = false;
    int ringWindowLeft = 0;
    float ringPeak = 0.0f;
    std::int64_t ringLeft = 0;                // samples before the ring is faded out regardless
    float ringGain = 1.0f, ringGainStep = 0.0f; // of the output, per sample, while it fades

public:
    // A region of a file Orvella did not write: the pedals that hold it (sustain_cc, sostenuto_cc) and
    // whether the sostenuto pedal caught its key. Read only on pedal and note-off events, so kept
    // apart from what a block reads.
    int sustainController = 64, sostenutoController = 66;
    bool sostenutoEnabled = false, sostenutoHeld = false;
    bool ownPedals = false;                          // the region's pedals are the ones above
    float sustainLow = 64.0f, sostenutoLow = 64.0f; // each pedal is down from its value up
};
} // namespace orvella::engine
