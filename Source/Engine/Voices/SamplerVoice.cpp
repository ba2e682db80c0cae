#include "Engine/Voices/SamplerVoice.h"

#include "Engine/Voices/SincInterpolation.h"
#include "Model/ModulationOpcodes.h"
#include "Model/PortamentoCurve.h"
#include "Model/StandardSoundOpcodes.h"
#include "Samples/SampleData.h"

#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The voice's work is built twice, with everything it calls inlined: for processors with AVX2, where
// the same operations take the shorter three-operand form and plain loops run eight wide, and for
// all others; the program picks one when it loads. No fused multiply-adds: both give the same samples.
// Not under a sanitizer: the loader runs the picker before the sanitizer's runtime is ready.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__linux__) \
    && !defined(__SANITIZE_THREAD__) && !defined(__SANITIZE_ADDRESS__)
#define ORVELLA_VOICE_RENDER __attribute__ ((flatten, target_clones ("avx2", "default")))
#else
#define ORVELLA_VOICE_RENDER
#endif

namespace orvella::engine
{
using namespace voices;

namespace
{
double dbToGain (double db) noexcept
{
    return fastExp2InRange (std::clamp (db, -144.0, 24.0) * 0.16609640474436813);
}

/** The samples of n that fit in room, at least none: room clamped to -1..n first, the short floor then
    gives the count std::floor would. Room for all n, the usual case, is a branch rather than a chain of
    conversions on every read's path (a clamp of references there kept its bounds on the stack). */
int samplesWithin (double room, int n) noexcept
{
    if (room >= (double)n)
        return n;
    return std::max (0, (int)floorOfSmall (room < -1.0 ? -1.0 : room));
}

double& envelopeField (GroupRuntimeSettings::Envelope& e, int field) noexcept
{
    double* fields[] = { &e.delay,    &e.attack, &e.attackShape, &e.hold,     &e.decay1,  &e.decay1Shape,
                         &e.sustain1, &e.decay2, &e.decay2Shape, &e.sustain2, &e.release, &e.releaseShape };
    return *fields[std::clamp (field, 0, 11)];
}

/** The ramp's multipliers 1, 2, .. of a control period, so that no sample converts its index. */
constexpr std::array<float, controlPeriod> rampSteps = []
{
    std::array<float, controlPeriod> steps{};
    for (int i = 0; i < controlPeriod; ++i)
        steps[(size_t)i] = (float)(i + 1);
    return steps;
}();

/** Both channels of out += in times its gain ramp, in one pass; n is at most a control period.
    Each gain is computed directly, so the compiler runs the loop as wide as the processor allows. */
void mixRamp (float* __restrict outLeft, float* __restrict outRight, const float* __restrict left,
              const float* __restrict right, float gainLeft, float stepLeft, float gainRight, float stepRight,
              int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const auto k = rampSteps[(size_t)i];
        outLeft[i] += left[i] * (gainLeft + stepLeft * k);
        outRight[i] += right[i] * (gainRight + stepRight * k);
    }
}

/** Both channels times their gain ramps, in place; n is at most a control period. */
void applyRamp (float* __restrict left, float* __restrict right, float gainLeft, float stepLeft, float gainRight,
                float stepRight, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const auto k = rampSteps[(size_t)i];
        left[i] *= gainLeft + stepLeft * k;
        right[i] *= gainRight + stepRight * k;
    }
}

// A filter's ring after its sound has ended: it ends once its output stays below -100 dB for a window
// longer than half a cycle at the lowest cutoff, or is faded out after two seconds.
constexpr float quietRing = 1.0e-5f;
constexpr int ringWindow = 1024;
constexpr double longestRing = 2.0, ringFade = 0.02;

/** Linear interpolation of both channels along a gliding position (pos moves by inc, inc by
    step, at every sample), four at a time, as the scalar code computes it: frame i = the position
    truncated, fraction = (float)(position - i). The positions are handed to the vector unit in
    registers: stored one by one and loaded in pairs they would stall the loads. L and R hold the
    frames from base on; positions must lie in base..2^31 - 2 and below the last frame of L and R.
    Returns how many it did; pos and inc move on as many. */
int interpolateGliding (const float* L, const float* R, int base, double& pos, double& inc, double step, float* l,
                        float* r, int count) noexcept
{
    int s = 0;
#if defined(__SSE2__)
    // Frame offsets as unsigned: they are never negative here, and need no sign extension. Two
    // floats are only 4-byte aligned: copied, not loaded through a double pointer.
    const auto pairAt = [base] (const float* data, unsigned i)
    {
        double pair;
        std::memcpy (&pair, data + (i - (unsigned)base), sizeof (pair));
        return _mm_castpd_ps (_mm_load_sd (&pair));
    };
    auto p = pos, v = inc;
    for (; s + 4 <= count; s += 4)
    {
        double at[4];
        for (auto& a : at)
        {
            a = p;
            p += v;
            v += step;
        }
        const auto p01 = _mm_set_pd (at[1], at[0]), p23 = _mm_set_pd (at[3], at[2]);
        const auto i01 = _mm_cvttpd_epi32 (p01), i23 = _mm_cvttpd_epi32 (p23);
        const auto t = _mm_movelh_ps (_mm_cvtpd_ps (_mm_sub_pd (p01, _mm_cvtepi32_pd (i01))),
                                      _mm_cvtpd_ps (_mm_sub_pd (p23, _mm_cvtepi32_pd (i23))));
        const auto i0 = (unsigned)_mm_cvtsi128_si32 (i01), i1 = (unsigned)_mm_cvtsi128_si32 (_mm_shuffle_epi32 (i01, 1));
        const auto i2 = (unsigned)_mm_cvtsi128_si32 (i23), i3 = (unsigned)_mm_cvtsi128_si32 (_mm_shuffle_epi32 (i23, 1));
        const auto lerp = [&] (const float* data, float* out)
        {
            // { d[i0], d[i1], d[i0 + 1], d[i1 + 1] } and the same for i2, i3.
            const auto lowPairs = _mm_unpacklo_ps (pairAt (data, i0), pairAt (data, i1));
            const auto highPairs = _mm_unpacklo_ps (pairAt (data, i2), pairAt (data, i3));
            const auto a = _mm_movelh_ps (lowPairs, highPairs);
            const auto b = _mm_movehl_ps (highPairs, lowPairs);
            _mm_storeu_ps (out + s, _mm_add_ps (a, _mm_mul_ps (_mm_sub_ps (b, a), t)));
        };
        lerp (L, l);
        lerp (R, r);
    }
    pos = p;
    inc = v;
#else
    juce::ignoreUnused (L, R, base, pos, inc, step, l, r, count);
#endif
    return s;
}

float catmullRom (float y0, float y1, float y2, float y3, float t) noexcept
{
    const auto a = -0.5f * y0 + 1.5f * y1 - 1.5f * y2 + 0.5f * y3;
    const auto b = y0 - 2.5f * y1 + 2.0f * y2 - 0.5f * y3;
    const auto c = 0.5f * (y2 - y0);
    return ((a * t + b) * t + c) * t + y1;
}
} // namespace

double SamplerVoice::sourceValue (ModulationSource id, const PerformanceState& perf) const noexcept
{
    const auto lfo = lfoOfSource (id);
    if (lfo >= 0)
        return lfoValue[(size_t)lfo];
    switch (toStored (id))
    {
        case toStored (ModulationSource::Velocity):
            return velocity / 127.0;
        case toStored (ModulationSource::ModWheel):
            return perf.controllers[1] / 127.0;
        case toStored (ModulationSource::KeyAmp):
        case toStored (ModulationSource::KeyFilter):
        case toStored (ModulationSource::KeyPitch):
            return (double)(note - keyRoots[(size_t)(toStored (id) - toStored (ModulationSource::KeyAmp))]);
        case toStored (ModulationSource::ChannelAftertouch):
            return perf.channelAftertouch / 127.0;
        case toStored (ModulationSource::PitchBend):
            return perf.pitchBend;
        case toStored (ModulationSource::Sustain):
            return perf.controllers[64] / 127.0;
        case toStored (ModulationSource::PolyAftertouch):
            return perf.polyAftertouch[(size_t)juce::jlimit (0, 127, note)] / 127.0;
        default:
            break;
    }
    const auto controller = toStored (id) - toStored (ModulationSource::Controller0);
    if (controller >= 0 && controller <= 127)
        return perf.controllers[(size_t)controller] / 127.0;
    return 0.0;
}

void SamplerVoice::start (const VoiceStartParameters& p, const PerformanceState& perf) noexcept
{
    active.store (false, std::memory_order_relaxed);
    if (p.region == nullptr || p.settings == nullptr || p.region->sample == nullptr)
        return;

    const auto& r = *p.region;
    const auto& s = *p.settings;
    const auto& g = p.global != nullptr ? *p.global : s;
    sample = r.sample.get();
    frames = sample->frames;
    if (r.playback.used && r.playback.endSet)
        frames = std::min<std::int64_t> (frames, r.playback.end + 1);
    if (frames <= 0)
        return;

    region = p.region;
    routingKey = p.routingKey;
    routingId = p.routingId;
    groupMatchIds = p.groupMatchIds;
    regionIndex = p.regionIndex;
    instrumentSlot = p.instrumentSlot;
    note = juce::jlimit (0, 127, p.note);
    velocity = juce::jlimit (0, 127, p.velocity);
    order = p.order;
    preview = p.preview;
    ignoresNoteOff = p.ignoresNoteOff;
    sustained = false;
    released = false;
    stopping = false;
    ringing = false;
    sustainPedalEnabled = s.sustainPedalEnabled;
    exclusiveGroup = s.exclusiveGroup;
    polyphony = juce::jlimit (1, 128, s.polyphony);
    for (size_t i = 0; i < sends.size(); ++i)
        sends[i] = juce::jlimit (0.0f, 1.0f, finiteOr (s.sends[i], 0.0f));
    keyRoots = s.keytrackRoots;

    const auto name = r.groupKey.toRawUTF8();
    std::strncpy (groupName.data(), name, groupName.size() - 1);
    groupName.back() = 0;

    outputRate = p.outputRate > 0.0 ? p.outputRate : 44100.0;
    rateRatio = sample->sampleRate / outputRate;

    // Envelopes and filters: the group's own when it overrides its regions.
    ampEnvelopeSeconds = s.ampEnvelopeOverride ? s.ampEnvelope : r.ampEnvelope;
    std::array<GroupRuntimeSettings::Filter, 2> filters = p.settingsFromEntry ? s.filters : r.filters;
    filterEnvelopeSeconds = (p.settingsFromEntry && s.filterEnvelopeOverride) ? s.filterEnvelopes : r.filterEnvelopes;
    pitchEnvelopeSeconds = s.pitchEnvelope;
    routes.build (s, filters);

    for (int i = 0; i < routes.envelopeCount; ++i)
    {
        const auto& er = routes.envelopeRoutes[(size_t)i];
        auto& e = er.envelope == 0   ? ampEnvelopeSeconds
                  : er.envelope == 3 ? pitchEnvelopeSeconds
                                     : filterEnvelopeSeconds[(size_t)er.envelope - 1];
        auto& field = envelopeField (e, er.field);
        const auto isLevel = er.field == 6 || er.field == 9;
        field = std::clamp (field + er.amount * sourceValue (er.source, perf), 0.0, isLevel ? 1.0 : 30.0);
    }

    ampEnvelope.start (ampEnvelopeSeconds, outputRate);
    pitchEnvelopeDepth = finiteOr (s.pitchEnvelopeDepthCents, 0.0);
    pitchEnvelope.start (pitchEnvelopeSeconds, outputRate);
    for (size_t i = 0; i < 2; ++i)
    {
        filterModes[i] = FilterMode::fromType (toStored (filters[i].type));
        baseCutoff[i] = finiteOr (filters[i].cutoff, 20000.0);
        baseResonance[i] = finiteOr (filters[i].resonance, 0.0);
        envelopeDepth[i] = std::clamp (finiteOr (filters[i].depth, 0.0), -12000.0, 12000.0);
        filterEnvelopes[i].start (filterEnvelopeSeconds[i], outputRate);
    }
    filter1.reset();
    filter2.reset();

    markRunningEnvelopes();

    for (size_t i = 0; i < lfos.size(); ++i)
    {
        const auto& l = s.lfos[i];
        lfoFrequency[i] = finiteOr (l.frequency, 5.0f);
        lfoValue[i] = 0.0f;
        const auto phase =
            l.freeRunning ? std::fmod ((double)perf.sampleClock * lfoFrequency[i] / outputRate, 1.0) : 0.0;
        lfos[i].start (toStored (l.waveform), l.bipolar, phase, l.delay, l.attack, outputRate,
                       p.seed + (std::uint32_t)i * 7919u);
    }

    // Pitch.
    keyCenter = r.keyCenter;
    pitchKeytrack = r.pitchKeytrack != CompiledRegion::noPitchKeytrack ? r.pitchKeytrack : s.pitchKeytrackCentsPerKey;
    auto transpose = r.transpose + s.transpose;
    auto tuneCents = r.tune + s.tuneCents;
    auto volumeDb = r.volume + s.volumeDb;
    auto pan = r.pan + s.pan;
    if (p.settingsFromEntry && p.global != nullptr)
    {
        transpose += g.transpose;
        tuneCents += g.tuneCents;
        volumeDb += g.volumeDb;
        pan += g.pan;
    }
    regionShiftSemitones =
        finiteOr (transpose + (tuneCents + (p.scale != nullptr ? p.scale->getNoteOffset (note) : 0.0)) / 100.0, 0.0);
    basePitchSemitones = (note - keyCenter) * pitchKeytrack / 100.0 + regionShiftSemitones;
    bendUp = std::clamp (finiteOr (g.bendUp, 2.0), 0.0, 12.0);
    bendDown = std::clamp (finiteOr (g.bendDown, 2.0), 0.0, 12.0);
    glideStart = glideOffset = finiteOr (p.glideFromSemitones, 0.0);
    glideLength = std::max (0.0, finiteOr (p.glideMs, 0.0)) * 0.001 * outputRate;
    glideElapsed = 0.0;
    glideCurve = p.glideCurve;
    if (glideLength <= 0.0)
        glideOffset = 0.0;

    // Level.
    baseGainDb = finiteOr (volumeDb, 0.0);
    basePan = std::clamp (finiteOr (pan, 0.0), -100.0, 100.0);
    velocityGain = routes.hasVelocityTrack ? velocityTrackGain (routes.velocityTrackPercent, velocity) : 1.0;
    crossfadeCount = 0;
    const auto follow = [this] (int controller, const ControllerCrossfade& zones) noexcept
    {
        if (controller >= 0 && controller < 128 && zones.hasZones())
            crossfades[(size_t)crossfadeCount++] = { controller, zones };
    };
    follow (r.ccController, r.crossfade);
    follow (s.ccNumber, s.crossfade);
    if (r.playback.used)
        follow (r.playback.crossfadeController, r.playback.crossfade);

    // Reader.
    auto offset = std::max<std::int64_t> (0, r.offset);
    if (p.startOffsetMs >= 0.0)
        offset = (std::int64_t) (p.startOffsetMs * 0.001 * sample->sampleRate);
    position = (double)std::min<std::int64_t> (offset, frames - 1);
    loopStart = std::clamp<std::int64_t> (r.loopStart, 0, frames);
    loopEnd = std::clamp<std::int64_t> (r.loopEnd, 0, frames);
    looping = r.loopEnabled && loopEnd - loopStart >= 2;
    wrapped = false;
    delayLeft = 0;
    loopsLeft = -1;
    releaseLeavesLoop = volumeFollowsCc7 = expressionFollowsCc11 = panFollowsCc10 = false;
    turning = reverse = backward = false;
    if (r.playback.used)
        startStandardPlayback (r.playback, p.seed);
    lastPrefetchBlock = -1;
    depthScales = { 1.0, 1.0, 1.0, 1.0, 1.0 };
    span = {};
    spanAge = 0;
    streamed = !(sample->isFullyResident() && sample->audio.getNumChannels() > 0 &&
                 sample->audio.getNumSamples() >= frames);
    if (streamed)
    {
        sample->prefetch ((int)position);
    }
    else
    {
        span.left = sample->audio.getReadPointer (0);
        span.right = sample->audio.getReadPointer (sample->audio.getNumChannels() > 1 ? 1 : 0);
        span.endFrame = sample->audio.getNumSamples();
    }

    periodLeft = 0;
    firstPeriod = true;
    lastLevelDb = lastPan = lastSemitones = 1.0e9;
    lastCutoff = lastResonance = { -1.0, -1.0 };
    increment = rateRatio;
    incrementStep = 0.0;
    gainLeft = gainRight = stepLeft = stepRight = 0.0f;

    standard = r.sound.used;
    if (standard)
        startStandard (p, perf);
    else
        standardFilterChain = sincReads = widthActive = standardBend = levelBeforeFilters = false;
    runningLfoCount = 0;
    for (size_t i = 0; i < lfos.size(); ++i)
        if (routes.lfoInUse[i])
            runningLfos[(size_t)runningLfoCount++] = (std::int8_t)i;

    active.store (true, std::memory_order_relaxed);
}

void SamplerVoice::startStandardPlayback (const StandardPlayback& playback, std::uint32_t seed) noexcept
{
    // Two draws from the voice's seed: the delay's and the offset's random parts.
    auto state = seed * 2654435761u + 1u;
    const auto draw = [&state]
    {
        state = state * 1664525u + 1013904223u;
        return (double)(state >> 8) / (double)(1u << 24);
    };
    delayLeft = (std::int64_t)std::llround ((playback.delay + playback.delayRandom * draw()) * outputRate);
    if (playback.offsetRandom > 0)
        position = std::min ((double)(frames - 1), position + std::floor (draw() * (double)(playback.offsetRandom + 1)));

    // count: the whole sample from its start, that many times.
    if (playback.count > 0)
    {
        loopStart = std::min<std::int64_t> ((std::int64_t)position, frames - 2);
        loopEnd = frames;
        looping = playback.count > 1 && loopEnd - loopStart >= 2;
        loopsLeft = playback.count - 1;
    }

    releaseLeavesLoop = playback.loopMode == StandardLoopMode::Sustain;
    loopType = playback.loopType;
    reverse = backward = playback.reverse;
    turning = reverse || (looping && loopType != StandardLoopType::Forward);
    if (reverse)
    {
        // From the end back to the start, once: the offset counts from the end.
        position = (double)(frames - 1) - position;
        looping = false;
    }
    volumeFollowsCc7 = playback.volumeFollowsCc7;
    expressionFollowsCc11 = playback.expressionFollowsCc11;
    panFollowsCc10 = playback.panFollowsCc10;
}

double SamplerVoice::standardControllerGain (const PerformanceState& perf) const noexcept
{
    // The format's volume and expression follow the concave curve, the square of the value.
    auto gain = 1.0;
    if (volumeFollowsCc7)
        gain *= (double)perf.controllerFractions[7] * perf.controllerFractions[7];
    if (expressionFollowsCc11)
        gain *= (double)perf.controllerFractions[11] * perf.controllerFractions[11];
    return gain;
}

void SamplerVoice::release() noexcept
{
    if (!isActive() || released)
        return;
    // A region released before its delay is over never sounds.
    if (delayLeft > 0)
    {
        finish();
        return;
    }
    if (releaseLeavesLoop)
    {
        // On to the sample's end from where it is, forwards.
        looping = false;
        backward = backward && reverse;
    }
    released = true;
    sustained = false;
    ampEnvelope.release();
    pitchEnvelope.release();
    for (auto& e : filterEnvelopes)
        e.release();
    if (standard)
        for (int i = 0; i < flexEnvelopeCount; ++i)
            flexEnvelopes[(size_t)i].release();
}

void SamplerVoice::stopQuickly (double seconds) noexcept
{
    if (!isActive())
        return;
    if (delayLeft > 0)
    {
        finish();
        return;
    }
    if (ringing)
    {
        ringGainStep = -(float)(1.0 / std::max (1.0, seconds * outputRate));
        stopping = true;
        return;
    }
    stopping = true;
    released = true;
    sustained = false;
    ampEnvelope.release (seconds, true);
    pitchEnvelope.release (seconds, true);
    for (auto& e : filterEnvelopes)
        e.release (seconds, true);
}

void SamplerVoice::kill() noexcept
{
    finish();
}

void SamplerVoice::finish() noexcept
{
    active.store (false, std::memory_order_relaxed);
    released = stopping = sustained = ringing = false;
    // The page cache or its release queue holds the page too: this is never its last reference.
    span = {};
}

void SamplerVoice::glideTo (int newNote, int newVelocity, double glideMs, float curve, bool takeVelocity) noexcept
{
    const auto currentOffset = glideOffset;
    note = juce::jlimit (0, 127, newNote);
    const auto oldBase = basePitchSemitones;
    basePitchSemitones = (note - keyCenter) * pitchKeytrack / 100.0 + regionShiftSemitones;
    glideStart = glideOffset = oldBase + currentOffset - basePitchSemitones;
    glideLength = std::max (0.0, glideMs) * 0.001 * outputRate;
    glideElapsed = 0.0;
    glideCurve = curve;
    if (glideLength <= 0.0)
        glideOffset = 0.0;
    if (takeVelocity)
    {
        velocity = juce::jlimit (0, 127, newVelocity);
        velocityGain = standard                 ? standardVelocityGain()
                       : routes.hasVelocityTrack ? velocityTrackGain (routes.velocityTrackPercent, velocity)
                                                 : 1.0;
    }
}

void SamplerVoice::updateControl (const PerformanceState& perf) noexcept
{
    constexpr int n = controlPeriod;

    // Sums of the routes, in their destinations' units, each route adding in its slot.
    // Cleared four at a time: an initializer of the whole array compiles to a string store, which is
    // slow to start.
    alignas (32) std::array<double, (RouteSum::count + 3) / 4 * 4> sums;
    for (size_t i = 0; i < sums.size(); i += 4)
        sums[i] = sums[i + 1] = sums[i + 2] = sums[i + 3] = 0.0;
    for (int i = 0; i < routes.count; ++i)
    {
        const auto& route = routes.routes[(size_t)i];
        const auto value = route.lfo >= 0 ? (double)lfoValue[(size_t)route.lfo] : sourceValue (route.source, perf);
        auto x = value * route.amount;
        if (route.scaledBy >= 0)
            x *= depthScales[(size_t)route.scaledBy];
        if (route.timesLfo3)
            x *= lfoValue[2];
        sums[(size_t)route.sum] += x;
    }
    auto& volumeDb = sums[RouteSum::volumeDb];
    auto& panUnits = sums[RouteSum::pan];
    auto& pitchCents = sums[RouteSum::pitchCents];
    const auto pitchEnvCents = sums[RouteSum::pitchEnvelopeCents], lfo3PitchCents = sums[RouteSum::lfo3PitchCents];
    auto* cutoffCents = sums.data() + RouteSum::cutoffCents;
    auto* resonanceDb = sums.data() + RouteSum::resonanceDb;
    const auto* filterEnvCents = sums.data() + RouteSum::filterEnvelopeCents;
    auto* rateHz = sums.data() + RouteSum::lfoRateHz;
    const auto* depthController = sums.data() + RouteSum::lfoDepthFromController;
    const auto* depthLfo = sums.data() + RouteSum::lfoDepthFromLfo;

    // The format's own routes of a file Orvella did not write, with the previous period's LFO and
    // envelope values as the matrix routes take them.
    std::array<double, 2> flexBefore{ 1.0, 1.0 };
    if (standard)
    {
        for (int i = 0; i < flexEnvelopeCount; ++i)
            flexBefore[(size_t)i] = flexEnvelopes[(size_t)i].getValue();
        std::array<double, 9> eqChange{};
        if (standardRouteCount > 0)
            applyStandardRoutes (perf, volumeDb, panUnits, pitchCents, cutoffCents, resonanceDb, rateHz,
                                 eqChange.data());
        for (int i = 0; i < flexEnvelopeCount; ++i)
            flexEnvelopes[(size_t)i].advance (n);
        if (eqSounding != 0)
            updateEqualiser (eqChange.data());
    }

    if (routes.lfoDepthRouted)
    {
        for (size_t i = 0; i < lfos.size(); ++i)
        {
            // A controller on LFO 3's depth adds its own pitch amount instead of scaling the LFO.
            const auto byController = routes.lfoDepthByController[i] && i != 2;
            depthScales[i] = (byController ? depthController[i] : 1.0) + depthLfo[i];
        }
    }
    for (int k = 0; k < runningLfoCount; ++k)
    {
        const auto i = (size_t)runningLfos[(size_t)k];
        lfoValue[i] = lfos[i].advance (lfoFrequency[i] + rateHz[i], n);
    }

    // Level, then pitch, then the filters' coefficients: the reads that follow wait on the pitch,
    // the filters (a tangent, a division) only after the reads, so the processor overlaps the long
    // filter design with the reads. The same results in any order; this one measured fastest.
    // Level.
    auto crossfade = 1.0f;
    for (int i = 0; i < crossfadeCount; ++i)
    {
        const auto c = (size_t)crossfades[(size_t)i].controller;
        crossfade *= crossfadeGain (crossfades[(size_t)i].zones,
                                    standard ? perf.controllerFractions[c] * 127.0f : (float)perf.controllers[c]);
    }
    auto startLevel = ampEnvelope.getValue();
    auto endLevel = ampEnvelope.advance (n);
    if (amplitudeFlex >= 0)
    {
        startLevel *= flexBefore[(size_t)amplitudeFlex];
        endLevel *= flexEnvelopes[(size_t)amplitudeFlex].getValue();
    }
    const auto db = finiteOr (baseGainDb + volumeDb, -144.0);
    if (db != lastLevelDb)
    {
        lastLevelDb = db;
        lastLevel = dbToGain (db);
    }
    // CC10 pan with no opcode of the file's own: bipolar, 64 the centre as MIDI has it.
    if (panFollowsCc10)
    {
        const auto value = perf.controllerFractions[10] * 127.0 - 64.0;
        panUnits += value / (value < 0.0 ? 64.0 : 63.0) * 100.0;
    }
    const auto pan = std::clamp (finiteOr (basePan + panUnits, 0.0), -100.0, 100.0);
    if (pan != lastPan)
    {
        lastPan = pan;
        const auto angle = (pan + 100.0) / 200.0 * (pi * 0.5);
        lastPanLeft = std::cos (angle) * 1.41421356237;
        lastPanRight = std::sin (angle) * 1.41421356237;
    }
    auto level = lastLevel * velocityGain * crossfade * (standard ? amplitudeFactor : 1.0);
    if (volumeFollowsCc7 || expressionFollowsCc11)
        level *= standardControllerGain (perf);
    const auto left = (float)(level * lastPanLeft);
    const auto right = (float)(level * lastPanRight);
    if (firstPeriod)
    {
        gainLeft = left * (float)startLevel;
        gainRight = right * (float)startLevel;
    }
    stepLeft = (left * (float)endLevel - gainLeft) / n;
    stepRight = (right * (float)endLevel - gainRight) / n;

    // Pitch.
    if (glideLength > 0.0 && glideElapsed < glideLength)
    {
        glideElapsed = std::min (glideLength, glideElapsed + n);
        glideOffset = glideStart * (1.0 - orvella::shapeCurve ((float)(glideElapsed / glideLength), glideCurve));
    }
    else
    {
        glideOffset = 0.0;
    }
    const auto pitchEnv = pitchEnvelopeUsed ? pitchEnvelope.advance (n) : 0.0;
    auto bend = perf.pitchBend >= 0.0 ? perf.pitchBend * bendUp : perf.pitchBend * bendDown;
    if (standardBend && bendStepCents > 1.0)
        bend = std::round (bend * 100.0 / bendStepCents) * bendStepCents / 100.0;
    auto semitones = basePitchSemitones + glideOffset + bend +
                     ((pitchEnvelopeDepth + pitchEnvCents) * pitchEnv + pitchCents + lfo3PitchCents) / 100.0;
    semitones = std::clamp (finiteOr (semitones, 0.0), -96.0, 72.0);
    if (semitones != lastSemitones)
    {
        lastSemitones = semitones;
        lastIncrement = std::min (64.0, std::exp2 (semitones / 12.0) * rateRatio);
    }
    const auto target = lastIncrement;
    if (firstPeriod)
    {
        increment = target;
        incrementStep = 0.0;
    }
    else
    {
        incrementStep = (target - increment) / n;
    }

    // Filters.
    for (size_t f = 0; f < 2; ++f)
    {
        if (filterModes[f].response == FilterResponse::off)
            continue;
        const auto env = filterEnvelopeUsed[f] ? filterEnvelopes[f].advance (n) : 0.0;
        const auto cents = (envelopeDepth[f] + filterEnvCents[f]) * env + cutoffCents[f];
        const auto cutoff =
            baseCutoff[f] * fastExp2InRange (std::clamp (finiteOr (cents, 0.0), -20000.0, 20000.0) / 1200.0);
        const auto resonance = baseResonance[f] + resonanceDb[f];
        if (!firstPeriod && cutoff == lastCutoff[f] && resonance == lastResonance[f])
        {
            if (standardFilterChain)
                standardFilters[f].hold();
            else if (f == 0)
                filter1.hold();
            continue;
        }
        lastCutoff[f] = cutoff;
        lastResonance[f] = resonance;
        if (standardFilterChain) // modulation takes the resonance no lower than 0 dB or the file's own
            standardFilters[f].setTarget (cutoff, std::max (resonance, std::min (0.0, baseResonance[f])), outputRate,
                                          firstPeriod ? 0 : n);
        else if (f == 0)
            filter1.setTarget (filterModes[0], cutoff, resonance, outputRate, firstPeriod ? 0 : n);
        else
            filter2.setTarget (filterModes[1], cutoff, resonance, outputRate, firstPeriod ? 0 : n);
    }

    if (streamed)
    {
        // What lies ahead outside the span may not be in memory yet.
        const auto ahead =
            std::max<std::int64_t> (0, (std::int64_t) (position + (backward ? -8.0 : 8.0) * increment * n));
        if (ahead / 1024 != lastPrefetchBlock && !spanHas (ahead))
        {
            lastPrefetchBlock = ahead / 1024;
            sample->prefetch ((int)std::min<std::int64_t> (ahead, frames - 1));
        }
        // Asked for again now and then, so that the page cache sees its page in use.
        if (++spanAge >= 64)
        {
            spanAge = 0;
            span.endFrame = span.startFrame;
        }
    }

    firstPeriod = false;
    periodLeft = n;
}

template <bool cubic, bool paged> int SamplerVoice::readFrames (float* l, float* r, int n) noexcept
{
    // Frames come from the span, run by run. In memory the span is the whole sample; a streamed
    // sample's run ends at its span's end, where the span moves on to the next.
    const auto last = frames - 1;
    int s = 0;
    if constexpr (!cubic)
    {
        // Samples whose two frames lie inside the data and before the loop end need no checks.
        const auto limit = (double)(looping ? loopEnd - 1 : last) - 1.0;
        const auto fastest = std::max (increment, increment + incrementStep * n);
        const auto safe = fastest > 0.0 ? samplesWithin ((limit - position) / fastest, n) : std::max (0, n);
        if (incrementStep == 0.0)
        {
            // Steady pitch: a 32.32 fixed-point cursor keeps the loop free of float dependencies.
            constexpr double scale = 4294967296.0;
            const auto whole = (std::int64_t)position;
            auto cursor = ((std::uint64_t)whole << 32) + (std::uint64_t) ((position - (double)whole) * scale);
            const auto step = (std::uint64_t) (increment * scale);
            while (s < safe)
            {
                const auto first = (std::int64_t) (cursor >> 32);
                auto run = safe - s;
                if constexpr (paged)
                {
                    spanTo (first);
                    run = spanHas (first) ? run : 0;
                    // Up to the sample whose second frame is the span's last; the division only
                    // where the run reaches it.
                    const auto end = (std::uint64_t) (span.endFrame - 1) << 32;
                    if (run > 0 && span.endFrame <= last && cursor + (std::uint64_t) (run - 1) * step >= end)
                        run = cursor >= end ? 0 : (int)((end - cursor + step - 1) / step);
                }
                if (run > 0)
                {
                    const auto* L = span.left;
                    const auto* R = span.right;
                    const auto base = paged ? (std::uint64_t)span.startFrame << 32 : 0;
                    auto at = cursor - base;
                    for (const auto stop = s + run; s < stop; ++s)
                    {
                        const auto i = (std::int64_t) (at >> 32);
                        const auto t = (float)(std::uint32_t)at * (float)(1.0 / scale);
                        l[s] = L[i] + (L[i + 1] - L[i]) * t;
                        r[s] = R[i] + (R[i + 1] - R[i]) * t;
                        at += step;
                    }
                    cursor = at + base;
                }
                else
                {
                    const auto t = (float)(std::uint32_t)cursor * (float)(1.0 / scale);
                    const auto a0 = frameAt<paged> (0, first), b0 = frameAt<paged> (1, first);
                    l[s] = a0 + (frameAt<paged> (0, first + 1) - a0) * t;
                    r[s] = b0 + (frameAt<paged> (1, first + 1) - b0) * t;
                    cursor += step;
                    ++s;
                }
            }
            position = (double)(cursor >> 32) + (double)(std::uint32_t)cursor / scale;
        }
        else
        {
            // A gliding pitch: the positions run one after the other, the reads need not.
            auto pos = position, inc = increment;
            const auto count = std::min (safe, controlPeriod);
            while (s < count)
            {
                const auto first = (std::int64_t)pos;
                auto run = count - s;
                if constexpr (paged)
                {
                    spanTo (first);
                    run = spanHas (first) ? run : 0;
                    if (run > 0 && span.endFrame <= last)
                        run = samplesWithin (((double)span.endFrame - 2.0 - pos) / fastest, run);
                }
                if (run > 0)
                {
                    const auto* L = span.left;
                    const auto* R = span.right;
                    const auto base = paged ? span.startFrame : 0;
                    const auto stop = s + run;
                    if (limit < 2147483646.0)
                    {
                        // A whole period, the usual case, with its length known to the compiler.
                        s += run == controlPeriod
                                 ? interpolateGliding (L, R, base, pos, inc, incrementStep, l, r, controlPeriod)
                                 : interpolateGliding (L, R, base, pos, inc, incrementStep, l + s, r + s, run);
                    }
                    for (; s < stop; ++s)
                    {
                        const auto i = (std::int64_t)pos;
                        const auto t = (float)(pos - (double)i);
                        const auto k = i - base;
                        l[s] = L[k] + (L[k + 1] - L[k]) * t;
                        r[s] = R[k] + (R[k + 1] - R[k]) * t;
                        pos += inc;
                        inc += incrementStep;
                    }
                }
                else
                {
                    const auto t = (float)(pos - (double)first);
                    const auto a0 = frameAt<paged> (0, first), b0 = frameAt<paged> (1, first);
                    l[s] = a0 + (frameAt<paged> (0, first + 1) - a0) * t;
                    r[s] = b0 + (frameAt<paged> (1, first + 1) - b0) * t;
                    pos += inc;
                    inc += incrementStep;
                    ++s;
                }
            }
            position = pos;
            increment = inc;
        }
    }
    for (; s < n; ++s)
    {
        if (!looping && position >= (double)frames)
            return s;
        const auto i = (std::int64_t)position;
        const auto t = (float)(position - (double)i);
        if constexpr (paged)
            spanTo (i);
        if constexpr (!cubic)
        {
            auto j = i + 1;
            if (looping && j >= loopEnd)
                j -= (loopEnd - loopStart);
            const auto a0 = frameAt<paged> (0, i), b0 = frameAt<paged> (1, i);
            const auto a1 = j <= last ? frameAt<paged> (0, j) : 0.0f;
            const auto b1 = j <= last ? frameAt<paged> (1, j) : 0.0f;
            l[s] = a0 + (a1 - a0) * t;
            r[s] = b0 + (b1 - b0) * t;
        }
        else
        {
            const auto loopTouched = looping && (i + 2 >= loopEnd || (wrapped && i - 1 < loopStart));
            if (!loopTouched && i >= 1 && i + 2 <= last && (!paged || (spanHas (i - 1) && i + 2 < span.endFrame)))
            {
                // All four frames in the span, none past a loop's seam.
                const auto offset = i - 1 - (paged ? span.startFrame : 0);
                const auto* L = span.left + offset;
                const auto* R = span.right + offset;
                l[s] = catmullRom (L[0], L[1], L[2], L[3], t);
                r[s] = catmullRom (R[0], R[1], R[2], R[3], t);
            }
            else
            {
                std::int64_t idx[4] = { i - 1, i, i + 1, i + 2 };
                float a[4], b[4];
                for (int k = 0; k < 4; ++k)
                {
                    auto j = idx[k];
                    if (looping)
                    {
                        if (j >= loopEnd)
                            j -= (loopEnd - loopStart);
                        else if (j < loopStart && wrapped)
                            j += (loopEnd - loopStart);
                    }
                    const auto ok = j >= 0 && j <= last;
                    a[k] = ok ? frameAt<paged> (0, j) : 0.0f;
                    b[k] = ok ? frameAt<paged> (1, j) : 0.0f;
                }
                l[s] = catmullRom (a[0], a[1], a[2], a[3], t);
                r[s] = catmullRom (b[0], b[1], b[2], b[3], t);
            }
        }
        position += increment;
        increment += incrementStep;
        if (looping && position >= (double)loopEnd)
        {
            const auto length = (double)(loopEnd - loopStart);
            position -= length * std::floor ((position - (double)loopStart) / length);
            wrapped = true;
            if (loopsLeft > 0 && --loopsLeft == 0)
                looping = false;
        }
    }
    return n;
}

ORVELLA_VOICE_RENDER void SamplerVoice::render (float* outLeft, float* outRight, int n, const PerformanceState& perf,
                                                 int interpolationMode) noexcept
{
    if (delayLeft > 0)
    {
        const auto wait = (int)std::min<std::int64_t> (n, delayLeft);
        delayLeft -= wait;
        outLeft += wait;
        outRight += wait;
        n -= wait;
    }

    float left[controlPeriod], right[controlPeriod];
    while (n > 0 && isActive())
    {
        if (periodLeft <= 0)
            updateControl (perf);

        const auto chunk = std::min (n, periodLeft);
        auto produced = chunk;
        if (ringing)
        {
            std::fill (left, left + chunk, 0.0f);
            std::fill (right, right + chunk, 0.0f);
        }
        else
        {
            const auto cubic = interpolationMode == 1;
            produced = turning   ? (cubic ? readTurning<true> (left, right, chunk)
                                          : readTurning<false> (left, right, chunk))
                       : cubic && sincReads ? readSinc (left, right, chunk)
                       : streamed ? (cubic ? readFrames<true, true> (left, right, chunk)
                                           : readFrames<false, true> (left, right, chunk))
                                  : (cubic ? readFrames<true, false> (left, right, chunk)
                                           : readFrames<false, false> (left, right, chunk));
            for (int i = produced; i < chunk; ++i)
                left[i] = right[i] = 0.0f;

            if (widthActive)
            {
                const auto cross = std::sqrt (1.0f - widthShare * widthShare);
                for (int i = 0; i < chunk; ++i)
                {
                    const auto l = left[i], r = right[i];
                    left[i] = widthShare * l + cross * r;
                    right[i] = cross * l + widthShare * r;
                }
            }
        }

        auto ringsOn = true;
        if (levelBeforeFilters)
        {
            if (!ringing)
            {
                applyRamp (left, right, gainLeft, stepLeft, gainRight, stepRight, chunk);
                gainLeft += stepLeft * (float)chunk;
                gainRight += stepRight * (float)chunk;
            }
            ringsOn = mixThroughStandardFilters (outLeft, outRight, left, right, chunk);
        }
        else
        {
            if (standardFilterChain)
            {
                standardFilters[0].process (left, right, chunk);
                standardFilters[1].process (left, right, chunk);
            }
            else if (chunk == controlPeriod)
            {
                // A whole period, the usual case, with its length known to the compiler.
                filter1.process (left, right, controlPeriod);
                filter2.process (left, right, controlPeriod);
            }
            else
            {
                filter1.process (left, right, chunk);
                filter2.process (left, right, chunk);
            }

            if (chunk == controlPeriod)
            {
                mixRamp (outLeft, outRight, left, right, gainLeft, stepLeft, gainRight, stepRight, controlPeriod);
                gainLeft += stepLeft * (float)controlPeriod;
                gainRight += stepRight * (float)controlPeriod;
            }
            else
            {
                mixRamp (outLeft, outRight, left, right, gainLeft, stepLeft, gainRight, stepRight, chunk);
                gainLeft += stepLeft * (float)chunk;
                gainRight += stepRight * (float)chunk;
            }
        }
        periodLeft -= chunk;
        outLeft += chunk;
        outRight += chunk;
        n -= chunk;

        if (ringing)
        {
            if (!ringsOn)
                finish();
            continue;
        }
        const auto envelopeDone =
            ampEnvelope.isDone() || (amplitudeFlex >= 0 && flexEnvelopes[(size_t)amplitudeFlex].isDone());
        if (produced < chunk || (envelopeDone && periodLeft <= 0))
        {
            // Filters ring on after the sound has ended, unless it was cut short (stolen, choked).
            if (levelBeforeFilters && !stopping)
                startRing();
            else
                finish();
        }
    }
}

void SamplerVoice::startRing() noexcept
{
    ringing = true;
    ringLeft = (std::int64_t)(longestRing * outputRate);
    ringWindowLeft = ringWindow;
    ringPeak = 0.0f;
    ringGain = 1.0f;
    ringGainStep = 0.0f;
}

namespace
{
using StandardTarget = StandardSound::Target;
using StandardStage = StandardSound::StageChange::Stage;

double& stageOf (StandardSound::Envelope& e, StandardStage stage) noexcept
{
    switch (stage)
    {
        case StandardStage::delay: return e.delay;
        case StandardStage::start: return e.start;
        case StandardStage::attack: return e.attack;
        case StandardStage::hold: return e.hold;
        case StandardStage::decay: return e.decay;
        case StandardStage::sustain: return e.sustain;
        case StandardStage::release: return e.release;
        case StandardStage::depth: break;
    }
    return e.depth;
}

/** The LFO slot of a standard LFO: the SFZ 1 amplitude, filter and pitch LFOs take slots 1 to 3 as
    in the model, the numbered ones slots 4 and 5; -1 when none is left. */
int lfoSlotOf (const StandardSound::Modulation& m, int lfo) noexcept
{
    if (lfo < 0)
        return -1;
    if (lfo < m.firstNumberedLfo)
    {
        for (int kind = 0; kind < 3; ++kind)
            if (m.lfoOfKind[(size_t)kind] == lfo)
                return kind;
        return -1;
    }
    const auto slot = 3 + (lfo - m.firstNumberedLfo);
    return slot < 5 ? slot : -1;
}

bool isSfz1LfoRoute (const GroupRuntimeSettings::ModulationRoute& r) noexcept
{
    const auto lfo = lfoOfSource (r.source);
    return (lfo >= 0 && lfo < 3) || (lfoOfDepthDestination (r.destination) >= 0 && lfoOfDepthDestination (r.destination) < 3) ||
           (lfoOfRateDestination (r.destination) >= 0 && lfoOfRateDestination (r.destination) < 3);
}

/** The model's filter modes as the format's kinds, for a record the regions do not hold their own. */
StandardSound::FilterKind kindOfModelType (FilterType type) noexcept
{
    switch (type)
    {
        case FilterType::LowPass2: return StandardSound::FilterKind::lowPass2;
        case FilterType::LowPass4: return StandardSound::FilterKind::lowPass4;
        case FilterType::HighPass2: return StandardSound::FilterKind::highPass2;
        case FilterType::HighPass4: return StandardSound::FilterKind::highPass4;
        case FilterType::BandPass2:
        case FilterType::BandPass4: return StandardSound::FilterKind::bandPass2;
        case FilterType::Off: break;
    }
    return StandardSound::FilterKind::none;
}
} // namespace

void SamplerVoice::markRunningEnvelopes() noexcept
{
    pitchEnvelopeUsed = std::abs (pitchEnvelopeDepth) > 0.0;
    filterEnvelopeUsed = { std::abs (envelopeDepth[0]) > 0.0, std::abs (envelopeDepth[1]) > 0.0 };
    for (int i = 0; i < routes.count; ++i)
    {
        const auto& route = routes.routes[(size_t)i];
        if (route.target == Target::pitchEnvelopeCents)
            pitchEnvelopeUsed = true;
        else if (route.target == Target::filterEnvelopeCents)
            filterEnvelopeUsed[(size_t)juce::jlimit (0, 1, route.index)] = true;
    }
}

double SamplerVoice::standardVelocityGain() const noexcept
{
    const auto& sound = region->sound;
    const auto ownTrack = (sound.shared & StandardSound::sharesVelocityTrack) == 0;
    const auto percent = (ownTrack ? sound.velocityTrack : (routes.hasVelocityTrack ? routes.velocityTrackPercent : 0.0)) +
                         velocityTrackShift;

    // The format's curve, (v / 127)^2, unless the file draws its own: straight lines between its
    // points, from 0 at velocity 0 to 1 at 127 where it sets none.
    double curve;
    const auto& points = sound.velocityCurve;
    if (points.empty())
    {
        const auto v = velocity / 127.0;
        curve = v * v;
    }
    else
    {
        int lowVelocity = 0, highVelocity = 127;
        double low = 0.0, high = 1.0;
        for (const auto& point : points)
        {
            if (point.velocity <= velocity && point.velocity >= lowVelocity)
                lowVelocity = point.velocity, low = point.amplitude;
            if (point.velocity >= velocity && point.velocity <= highVelocity)
                highVelocity = point.velocity, high = point.amplitude;
        }
        curve = highVelocity > lowVelocity ? low + (high - low) * (velocity - lowVelocity) / (highVelocity - lowVelocity)
                                           : low;
    }

    const auto t = std::clamp (percent / 100.0, -1.0, 1.0);
    const auto tracked = t >= 0.0 ? 1.0 - t * (1.0 - curve) : 1.0 + t * curve;
    const auto keytrack = sound.ampKeytrackDb * (note - sound.ampKeycenter) - releaseDecayDb;
    return std::max (0.0, tracked) * (keytrack != 0.0 ? dbToGain (keytrack) : 1.0);
}

void SamplerVoice::startStandard (const VoiceStartParameters& p, const PerformanceState& perf) noexcept
{
    const auto& r = *p.region;
    const auto& s = *p.settings;
    const auto& sound = r.sound;
    const auto* m = sound.modulation.get();
    const auto v = velocity / 127.0;
    const auto fromRecord = p.settingsFromEntry;
    const auto ownLfos = !fromRecord || (sound.shared & StandardSound::sharesLfos) == 0;
    const auto ownPitch = !fromRecord || (sound.shared & StandardSound::sharesPitchEnvelope) == 0;
    releaseDecayDb = sound.rtDecayDb * std::max (0.0, p.heldSeconds);
    const auto recordFilters = fromRecord && s.filterEnvelopeOverride;

    // The extended controllers a note fixes when it starts; the random ones draw from the voice's seed.
    auto state = p.seed * 747796405u + 2891336453u;
    const auto draw = [&state]
    {
        state = state * 1664525u + 1013904223u;
        return (float)(state >> 8) / (float)(1u << 24);
    };
    noteOnControllers = { (float)v, 0.0f, note / 127.0f, 0.0f, draw(), 2.0f * draw() - 1.0f, perf.alternate };

    // Routes: the record's, less the LFOs the region plays itself.
    const auto filters = recordFilters ? s.filters : r.filters;
    if (ownLfos)
    {
        auto without = s;
        for (auto* matrix : { &without.ampMatrix, &without.filter1Matrix, &without.filter2Matrix, &without.pitchMatrix })
            for (auto& route : *matrix)
                if (isSfz1LfoRoute (route))
                    route = {};
        routes.build (without, filters);
    }
    else
        routes.build (s, filters);

    // Envelopes: the record's where it holds them, else the region's; moved by velocity and controllers.
    auto amp = s.ampEnvelopeOverride ? s.ampEnvelope : r.ampEnvelope;
    auto filterSeconds = recordFilters ? s.filterEnvelopes : r.filterEnvelopes;
    auto pitch = ownPitch ? (m != nullptr ? m->pitchEnvelope : GroupRuntimeSettings::Envelope()) : s.pitchEnvelope;
    auto pitchDepth = ownPitch ? (m != nullptr ? m->pitchEnvelopeDepth : 0.0) : s.pitchEnvelopeDepthCents;
    auto depths = std::array<double, 2>{ filters[0].depth, filters[1].depth };
    std::array<double, 3> starts{ sound.ampStart, m != nullptr ? m->envelopesAsWritten[1].start : 0.0,
                                  m != nullptr ? m->envelopesAsWritten[2].start : 0.0 };
    if (m != nullptr && !m->stageChanges.empty())
    {
        auto written = m->envelopesAsWritten;
        std::array<bool, 3> moved{};
        for (const auto& change : m->stageChanges)
        {
            auto& e = written[(size_t)juce::jlimit (0, 2, (int)change.envelope)];
            const auto* curve = change.curve >= 0 ? &m->curves[(size_t)change.curve] : nullptr;
            stageOf (e, change.stage) +=
                change.amount * (change.controller < 0 ? v : standardControllerValue (change.controller, curve, perf));
            moved[(size_t)juce::jlimit (0, 2, (int)change.envelope)] = true;
        }
        if (moved[0])
        {
            amp = sfz::playedEnvelope (written[0], sfz::decaysExponentially (0));
            starts[0] = written[0].start;
        }
        if (moved[1])
        {
            filterSeconds[0] = sfz::playedEnvelope (written[1], sfz::decaysExponentially (1));
            depths[0] = written[1].depth;
            starts[1] = written[1].start;
        }
        if (moved[2])
        {
            pitch = sfz::playedEnvelope (written[2], sfz::decaysExponentially (2));
            pitchDepth = written[2].depth;
            starts[2] = written[2].start;
        }
    }
    for (int i = 0; i < routes.envelopeCount; ++i)
    {
        const auto& er = routes.envelopeRoutes[(size_t)i];
        auto& e = er.envelope == 0 ? amp : er.envelope == 3 ? pitch : filterSeconds[(size_t)er.envelope - 1];
        auto& field = envelopeField (e, er.field);
        const auto isLevel = er.field == 6 || er.field == 9;
        field = std::clamp (field + er.amount * sourceValue (er.source, perf), 0.0, isLevel ? 1.0 : 30.0);
    }

    // A numbered envelope may be the amplitude envelope: the usual one then only holds the voice open.
    flexEnvelopeCount = 0;
    amplitudeFlex = -1;
    if (m != nullptr)
    {
        flexEnvelopeCount = std::min ((int)m->envelopes.size(), (int)flexEnvelopes.size());
        for (int i = 0; i < flexEnvelopeCount; ++i)
            flexEnvelopes[(size_t)i].start (m->envelopes[(size_t)i], outputRate);
        if (m->amplitudeEnvelope >= 0 && m->amplitudeEnvelope < flexEnvelopeCount)
        {
            amplitudeFlex = m->amplitudeEnvelope;
            amp = {};
            amp.release = 60.0;
            amp.releaseShape = 0.0;
            starts[0] = 1.0;
        }
    }

    ampEnvelopeSeconds = amp;
    ampEnvelope.start (amp, outputRate, starts[0]);
    pitchEnvelopeSeconds = pitch;
    pitchEnvelopeDepth = finiteOr (pitchDepth, 0.0);
    pitchEnvelope.start (pitch, outputRate, starts[2]);

    // Filters of the format's kinds, tracking the key and the velocity.
    standardFilterChain = true;
    for (size_t i = 0; i < 2; ++i)
    {
        auto kind = sound.filterKinds[i];
        auto cutoff = r.filters[i].cutoff, resonance = r.filters[i].resonance;
        if (recordFilters)
        {
            // The record's cutoff and resonance; the region's own type where the record plays its kind.
            cutoff = s.filters[i].cutoff;
            resonance = s.filters[i].resonance;
            if (kind == StandardSound::FilterKind::none || sfz::modelFilterTypeOf (kind) != s.filters[i].type)
                kind = kindOfModelType (s.filters[i].type);
        }
        standardFilters[i].reset (kind, sound.filterGainDb[i]);
        filterModes[i] = standardFilters[i].isOn() ? FilterMode{ FilterResponse::lowPass, false } : FilterMode{};
        const auto tracking = sound.filterKeytrack[i] * (note - sound.filterKeycenter[i]) + sound.filterVeltrack[i] * v;
        baseCutoff[i] = finiteOr (cutoff, 20000.0) * (tracking != 0.0 ? fastExp2 (tracking / 1200.0) : 1.0);
        baseResonance[i] = finiteOr (resonance, 0.0);
        envelopeDepth[i] = std::clamp (finiteOr (depths[i], 0.0), -12000.0, 12000.0);
        filterEnvelopeSeconds[i] = filterSeconds[i];
        filterEnvelopes[i].start (filterSeconds[i], outputRate, i == 0 ? starts[1] : 0.0);
    }
    // The EQ bands that can change the sound, moved by velocity.
    eqSounding = 0;
    if (const auto* eq = sound.equaliser.get())
    {
        eqSounding = eq->sounding;
        for (size_t b = 0; b < eqPlayed.size(); ++b)
        {
            const auto& written = eq->bands[b];
            auto& band = eqPlayed[b];
            band.response = written.shape == StandardSound::EqBand::Shape::lowShelf    ? FilterResponse::lowShelf
                            : written.shape == StandardSound::EqBand::Shape::highShelf ? FilterResponse::highShelf
                                                                                      : FilterResponse::bell;
            band.gainDb = written.gainDb + written.velocityToGainDb * v;
            band.frequency = written.frequency + written.velocityToFrequency * v;
            band.bandwidth = written.bandwidth;
            eqBands[b].reset();
        }
    }
    levelBeforeFilters = standardFilters[0].isOn() || standardFilters[1].isOn() || eqSounding != 0;
    markRunningEnvelopes();

    // The region's LFOs and routes.
    standardRouteCount = 0;
    velocityTrackShift = 0.0;
    widthRouted = false;
    if (m != nullptr)
    {
        for (int lfo = 0; lfo < (int)m->lfos.size(); ++lfo)
        {
            const auto slot = lfoSlotOf (*m, lfo);
            if (slot < 0 || (lfo < m->firstNumberedLfo && !ownLfos))
                continue;
            const auto& l = m->lfos[(size_t)lfo];
            lfoFrequency[(size_t)slot] = l.frequency;
            lfoValue[(size_t)slot] = 0.0f;
            lfos[(size_t)slot].start (toStored (l.waveform), true, l.phase, l.delay, l.fade, outputRate,
                                      p.seed + (std::uint32_t)slot * 7919u);
            routes.lfoInUse[(size_t)slot] = true;
        }
        applyStandardStartRoutes (*m, perf);
        for (const auto& route : m->routes)
        {
            if (standardRouteCount >= (int)standardRoutes.size())
                break;
            if (StandardSound::readAtStart (route.target))
                continue;
            const auto sfz1 = route.target == StandardTarget::lfoFrequency ? route.index < m->firstNumberedLfo
                                                                            : (route.lfo >= 0 && route.lfo < m->firstNumberedLfo);
            if (sfz1 && !ownLfos)
                continue;
            StandardRoute played;
            played.controller = route.controller;
            played.curve = route.curve >= 0 ? &m->curves[(size_t)route.curve] : nullptr;
            played.lfo = (std::int8_t)lfoSlotOf (*m, route.lfo);
            played.envelope = route.envelope;
            played.target = route.target;
            played.index = route.index;
            played.amount = route.amount;
            if ((route.lfo >= 0 && played.lfo < 0) || route.envelope >= flexEnvelopeCount)
                continue;
            if (route.target == StandardTarget::lfoFrequency)
            {
                played.index = (std::int8_t)lfoSlotOf (*m, route.index);
                if (played.index < 0)
                    continue;
            }
            widthRouted = widthRouted || played.target == StandardTarget::width;
            standardRoutes[(size_t)standardRouteCount++] = played;
        }
    }

    // Level, stereo image and pitch.
    standardAmplitude = sound.amplitude;
    amplitudeFactor = standardAmplitude >= 0.0 ? standardAmplitude : 1.0;
    velocityGain = standardVelocityGain();
    const auto stereo = sample->channels > 1;
    stereoSource = stereo;
    standardWidth = sound.width;
    setStandardWidth (sound.width);
    widthActive = stereo && (sound.width != 100.0 || widthRouted);
    if (stereo && sound.position != 0.0)
        basePan = std::clamp (basePan + sound.position, -100.0, 100.0);

    if (sound.pitchVeltrack != 0.0)
    {
        regionShiftSemitones += sound.pitchVeltrack * v / 100.0;
        basePitchSemitones = (note - keyCenter) * pitchKeytrack / 100.0 + regionShiftSemitones;
    }
    standardBend = sound.bendSet;
    if (standardBend)
    {
        bendUp = std::clamp (sound.bendUp / 100.0, -96.0, 96.0);
        bendDown = std::clamp (-sound.bendDown / 100.0, -96.0, 96.0);
        bendStepCents = sound.bendStep;
    }
    sincReads = true;
}

void SamplerVoice::updateEqualiser (const double* change) noexcept
{
    for (size_t b = 0; b < eqPlayed.size(); ++b)
    {
        if ((eqSounding & (1 << b)) == 0)
            continue;
        auto& band = eqPlayed[b];
        const auto gainDb = std::clamp (finiteOr (band.gainDb + change[b * 3], 0.0), -96.0, 24.0);
        const auto hz = finiteOr (band.frequency + change[b * 3 + 1], 1000.0);
        const auto octaves = std::clamp (finiteOr (band.bandwidth + change[b * 3 + 2], 1.0), 0.001, 4.0);
        if (!firstPeriod && gainDb == band.lastGainDb && hz == band.lastFrequency && octaves == band.lastBandwidth)
        {
            eqBands[b].hold();
            continue;
        }
        band.lastGainDb = gainDb;
        band.lastFrequency = hz;
        band.lastBandwidth = octaves;
        // The bandwidth in octaves between the points at half the gain in dB.
        const auto q = 1.0 / (2.0 * std::sinh (0.5 * 0.69314718055994531 * octaves));
        eqBands[b].setBand (band.response, hz, q, gainDb, outputRate, firstPeriod ? 0 : controlPeriod);
    }
}

bool SamplerVoice::mixThroughStandardFilters (float* outLeft, float* outRight, float* left, float* right, int n) noexcept
{
    standardFilters[0].process (left, right, n);
    standardFilters[1].process (left, right, n);
    if (eqSounding != 0)
        for (size_t b = 0; b < eqBands.size(); ++b)
            if ((eqSounding & (1 << b)) != 0)
                eqBands[b].process (left, right, n);
    if (!ringing)
    {
        mixRamp (outLeft, outRight, left, right, 1.0f, 0.0f, 1.0f, 0.0f, n);
        return true;
    }

    if (ringLeft <= 0 && ringGainStep == 0.0f)
        ringGainStep = -(float)(1.0 / (ringFade * outputRate));
    ringLeft -= n;
    const auto step = ringGainStep;
    const auto end = std::max (0.0f, ringGain + step * (float)n);
    mixRamp (outLeft, outRight, left, right, ringGain, (end - ringGain) / (float)n, ringGain,
             (end - ringGain) / (float)n, n);
    ringGain = end;
    for (int i = 0; i < n; ++i)
        ringPeak = std::max ({ ringPeak, std::abs (left[i]), std::abs (right[i]) });
    ringWindowLeft -= n;
    if (ringWindowLeft <= 0)
    {
        if (ringPeak < quietRing)
            return false;
        ringPeak = 0.0f;
        ringWindowLeft = ringWindow;
    }
    return ringGain > 0.0f;
}

void SamplerVoice::applyStandardRoutes (const PerformanceState& perf, double& volumeDb, double& panUnits,
                                        double& pitchCents, double* cutoffCents, double* resonanceDb,
                                        double* rateHz, double* eq) noexcept
{
    double amplitudeShare = 0.0, amplitudeScale = 1.0, envelopeAmplitude = 1.0, widthShift = 0.0;
    for (int i = 0; i < standardRouteCount; ++i)
    {
        const auto& route = standardRoutes[(size_t)i];
        double x = route.amount;
        if (route.controller >= 0)
        {
            const auto value = standardControllerValue (route.controller, route.curve, perf);
            // A controller alone on the amplitude scales it: its percent of full at the top.
            if (route.target == StandardTarget::amplitude && route.lfo < 0 && route.envelope < 0)
            {
                amplitudeScale *= x * 0.01 * value;
                continue;
            }
            x *= value;
        }
        if (route.lfo >= 0)
            x *= lfoValue[(size_t)route.lfo];
        if (route.envelope >= 0)
        {
            const auto envelope = flexEnvelopes[(size_t)route.envelope].getValue();
            if (route.target == StandardTarget::amplitude)
            {
                // An envelope on the amplitude multiplies it, fully at 100 %.
                const auto share = x / 100.0;
                envelopeAmplitude *= std::max (0.0, 1.0 - share + share * envelope);
                continue;
            }
            x *= envelope;
        }
        switch (route.target)
        {
            case StandardTarget::volumeDb: volumeDb += x; break;
            case StandardTarget::amplitude: amplitudeShare += x / 100.0; break;
            case StandardTarget::pan: panUnits += x; break;
            case StandardTarget::pitchCents: pitchCents += x; break;
            case StandardTarget::cutoffCents: cutoffCents[juce::jlimit (0, 1, (int)route.index)] += x; break;
            case StandardTarget::resonanceDb: resonanceDb[juce::jlimit (0, 1, (int)route.index)] += x; break;
            case StandardTarget::lfoFrequency: rateHz[juce::jlimit (0, 4, (int)route.index)] += x; break;
            case StandardTarget::width: widthShift += x; break;
            case StandardTarget::position:
                if (stereoSource)
                    panUnits += x;
                break;
            case StandardTarget::velocityTrack:
            case StandardTarget::delaySeconds:
            case StandardTarget::offsetFrames: break; // read at the start
            case StandardTarget::eqGainDb: eq[juce::jlimit (0, 2, (int)route.index) * 3] += x; break;
            case StandardTarget::eqFrequency: eq[juce::jlimit (0, 2, (int)route.index) * 3 + 1] += x; break;
            case StandardTarget::eqBandwidth: eq[juce::jlimit (0, 2, (int)route.index) * 3 + 2] += x; break;
        }
    }
    amplitudeFactor = (standardAmplitude >= 0.0 ? std::max (0.0, standardAmplitude + amplitudeShare) : 1.0) *
                      amplitudeScale * envelopeAmplitude;
    if (widthRouted)
        setStandardWidth (standardWidth + widthShift);
}

void SamplerVoice::setStandardWidth (double width) noexcept
{
    // The format's width turns the stereo image at equal power: 100 keeps the channels, 0 folds them
    // into the middle at -3 dB each, -100 swaps them.
    widthShare = (float)std::sin ((std::clamp (width, -100.0, 100.0) / 100.0 + 1.0) * juce::MathConstants<double>::pi / 4.0);
}

double SamplerVoice::standardControllerValue (int controller, const ControllerCurve* curve,
                                              const PerformanceState& perf) const noexcept
{
    double value = 0.0;
    auto bipolar = false;
    if (controller >= 0 && controller < 128)
        value = perf.controllerFractions[(size_t)controller];
    else
        switch (controller)
        {
            case 128: value = perf.pitchBend, bipolar = true; break;
            case 129: value = perf.channelAftertouch / 127.0; break;
            case 130: value = perf.polyAftertouch[(size_t)juce::jlimit (0, 127, note)] / 127.0; break;
            case 132: value = perf.noteOffVelocity; break;
            case 134: value = perf.keysHeld; break;
            case 136: value = noteOnControllers[5], bipolar = true; break;
            case 131:
            case 133:
            case 135:
            case 137: value = noteOnControllers[(size_t)(controller - 131)]; break;
            default: break;
        }
    if (curve == nullptr)
        return value;
    // A curve spans the controller's scale; a bipolar one's middle is its centre.
    return curve->at (bipolar ? 0.5 * (value + 1.0) : value);
}

void SamplerVoice::applyStandardStartRoutes (const StandardSound::Modulation& m, const PerformanceState& perf) noexcept
{
    double track = 0.0, delaySeconds = 0.0, offsetFrames = 0.0;
    for (const auto& route : m.routes)
    {
        if (!StandardSound::readAtStart (route.target) || route.controller < 0)
            continue;
        const auto* curve = route.curve >= 0 ? &m.curves[(size_t)route.curve] : nullptr;
        const auto x = route.amount * standardControllerValue (route.controller, curve, perf);
        if (route.target == StandardTarget::velocityTrack)
            track += x;
        else if (route.target == StandardTarget::delaySeconds)
            delaySeconds += x;
        else
            offsetFrames += x;
    }
    velocityTrackShift = finiteOr (track, 0.0);
    if (delaySeconds != 0.0 && std::isfinite (delaySeconds))
        delayLeft = std::max<std::int64_t> (0, delayLeft + (std::int64_t)std::llround (std::clamp (delaySeconds, -100.0, 100.0) * outputRate));
    if (offsetFrames != 0.0 && std::isfinite (offsetFrames))
    {
        position = std::clamp (position + std::floor (offsetFrames), 0.0, (double)(frames - 1));
        if (streamed)
            sample->prefetch ((int)position);
    }
}

int SamplerVoice::readSinc (float* l, float* r, int n) noexcept
{
    const auto& table = sincTable();
    constexpr int taps = SincTable::taps, before = SincTable::before;
    const auto length = loopEnd - loopStart;
    const auto last = frames - 1;
    const auto mono = sample->channels < 2;
    const auto frameOf = [this, last, length] (std::int64_t j) -> std::int64_t
    {
        if (looping)
        {
            if (j >= loopEnd)
                j -= length;
            else if (j < loopStart && wrapped)
                j += length;
        }
        return j >= 0 && j <= last ? j : -1;
    };
    float a[taps], b[taps];
    for (int s = 0; s < n; ++s)
    {
        if (!looping && position >= (double)frames)
            return s;
        const auto i = (std::int64_t)position;
        const auto t = (float)(position - (double)i);
        const auto first = i - before;
        spanTo (i);
        const auto inside = first >= 0 && first + taps - 1 <= last &&
                            !(looping && (first + taps - 1 >= loopEnd || (wrapped && first < loopStart))) &&
                            spanHas (first) && first + taps - 1 < span.endFrame;
        if (inside)
        {
            const auto offset = first - span.startFrame;
            l[s] = table.read (span.left + offset, t);
            r[s] = mono ? l[s] : table.read (span.right + offset, t);
        }
        else
        {
            for (int k = 0; k < taps; ++k)
            {
                const auto f = frameOf (first + k);
                a[k] = f >= 0 ? frameAt<true> (0, f) : 0.0f;
                b[k] = f >= 0 ? frameAt<true> (1, f) : 0.0f;
            }
            l[s] = table.read (a, t);
            r[s] = table.read (b, t);
        }
        position += increment;
        increment += incrementStep;
        if (looping && position >= (double)loopEnd)
        {
            position -= (double)length * std::floor ((position - (double)loopStart) / (double)length);
            wrapped = true;
            if (loopsLeft > 0 && --loopsLeft == 0)
                looping = false;
        }
    }
    return n;
}

void SamplerVoice::stepTurning() noexcept
{
    position += backward ? -increment : increment;
    increment += incrementStep;
    if (looping)
    {
        const auto first = (double)loopStart, lastFrame = (double)(loopEnd - 1);
        const auto length = (double)(loopEnd - loopStart);
        // A few turns at most for any pitch a voice plays; the bound only keeps a wild one finite.
        for (int turns = 0; turns < 64; ++turns)
        {
            if (!backward && position > lastFrame)
            {
                // Both kinds turn at the loop's last frame; a backward loop then keeps going backwards.
                position = 2.0 * lastFrame - position;
                backward = true;
                wrapped = true;
            }
            else if (backward && position < first)
            {
                if (loopType == StandardLoopType::Backward)
                    position += length;
                else
                {
                    position = 2.0 * first - position;
                    backward = false;
                }
            }
            else
                break;
            if (loopsLeft > 0 && --loopsLeft == 0)
            {
                looping = false;
                break;
            }
        }
        position = std::clamp (position, 0.0, (double)(frames - 1));
    }
    // Out of the loop (its count done, or released) the sample plays on to its end.
    if (!looping && !reverse)
        backward = false;
}

template <bool sinc> int SamplerVoice::readTurning (float* l, float* r, int n) noexcept
{
    constexpr int taps = sinc ? SincTable::taps : 2, before = sinc ? SincTable::before : 0;
    const auto last = frames - 1;
    const auto alternate = loopType == StandardLoopType::Alternate;
    // The frame heard at j: a forward or backward loop repeats, a loop forward and back mirrors.
    const auto frameOf = [this, last, alternate] (std::int64_t j) -> std::int64_t
    {
        if (looping)
        {
            if (alternate)
            {
                if (j > loopEnd - 1)
                    j = std::max (loopStart, 2 * (loopEnd - 1) - j);
                else if (j < loopStart && wrapped)
                    j = std::min (loopEnd - 1, 2 * loopStart - j);
            }
            else if (j >= loopEnd)
                j -= loopEnd - loopStart;
            else if (j < loopStart && wrapped)
                j += loopEnd - loopStart;
        }
        return j >= 0 && j <= last ? j : -1;
    };
    float a[SincTable::taps], b[SincTable::taps];
    for (int s = 0; s < n; ++s)
    {
        if (backward ? position < 0.0 : (!looping && position >= (double)frames))
            return s;
        const auto i = (std::int64_t)position;
        const auto t = (float)(position - (double)i);
        spanTo (i);
        for (int k = 0; k < taps; ++k)
        {
            const auto f = frameOf (i - before + k);
            a[k] = f >= 0 ? frameAt<true> (0, f) : 0.0f;
            b[k] = f >= 0 ? frameAt<true> (1, f) : 0.0f;
        }
        if constexpr (sinc)
        {
            const auto& table = sincTable();
            l[s] = table.read (a, t);
            r[s] = table.read (b, t);
        }
        else
        {
            l[s] = a[0] + (a[1] - a[0]) * t;
            r[s] = b[0] + (b[1] - b[0]) * t;
        }
        stepTurning();
    }
    return n;
}
} // namespace orvella::engine
