#pragma once

#include "Engine/Voices/VoiceDsp.h"
#include "Model/StandardSound.h"

#include <array>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orvella::engine::voices
{
/** Four lanes, for the filters that keep both states of both channels in one vector. */
#if defined(__GNUC__)
using Quad = float __attribute__ ((vector_size (16)));
#if defined(__clang__)
#define ORVELLA_SHUFFLE(a, b, i, j, k, l) __builtin_shufflevector (a, b, i, j, k, l)
#else
using QuadMask = int __attribute__ ((vector_size (16)));
#define ORVELLA_SHUFFLE(a, b, i, j, k, l) __builtin_shuffle (a, b, QuadMask{ i, j, k, l })
#endif
inline Quad swapHalves (Quad v) noexcept
{
    return ORVELLA_SHUFFLE (v, v, 2, 3, 0, 1);
}
/** Samples i and i + 1 of both channels, channel by channel: { left i, left i + 1, right i, right i + 1 }. */
inline Quad loadPair (const float* left, const float* right, int i) noexcept
{
#if defined(__SSE2__)
    return _mm_loadh_pi (_mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (left + i))),
                         reinterpret_cast<const __m64*> (right + i));
#else
    return Quad{ left[i], left[i + 1], right[i], right[i + 1] };
#endif
}
/** The inverse of loadPair. */
inline void storePair (float* left, float* right, int i, Quad y) noexcept
{
#if defined(__SSE2__)
    _mm_storel_pi (reinterpret_cast<__m64*> (left + i), y);
    _mm_storeh_pi (reinterpret_cast<__m64*> (right + i), y);
#else
    left[i] = y[0];
    left[i + 1] = y[1];
    right[i] = y[2];
    right[i + 1] = y[3];
#endif
}
/** The first and the second sample of a loadPair pair, both channels twice: { l, r, l, r }. */
inline Quad firstTwice (Quad a) noexcept
{
    return ORVELLA_SHUFFLE (a, a, 0, 2, 0, 2);
}
inline Quad secondTwice (Quad a) noexcept
{
    return ORVELLA_SHUFFLE (a, a, 1, 3, 1, 3);
}
/** { a0, b0, a1, b1 } and { a2, b2, a3, b3 }. */
inline Quad interleaveLow (Quad a, Quad b) noexcept
{
    return ORVELLA_SHUFFLE (a, b, 0, 4, 1, 5);
}
inline Quad interleaveHigh (Quad a, Quad b) noexcept
{
    return ORVELLA_SHUFFLE (a, b, 2, 6, 3, 7);
}
#undef ORVELLA_SHUFFLE
#else
struct Quad
{
    float v[4]{};
    Quad() = default;
    Quad (float a, float b, float c, float d) noexcept
        : v{ a, b, c, d }
    {
    }
    float operator[] (int i) const noexcept { return v[i]; }
    friend Quad operator+ (Quad a, Quad b) noexcept { return { a[0] + b[0], a[1] + b[1], a[2] + b[2], a[3] + b[3] }; }
    friend Quad operator- (Quad a, Quad b) noexcept { return { a[0] - b[0], a[1] - b[1], a[2] - b[2], a[3] - b[3] }; }
    friend Quad operator* (Quad a, Quad b) noexcept { return { a[0] * b[0], a[1] * b[1], a[2] * b[2], a[3] * b[3] }; }
    Quad& operator+= (Quad b) noexcept { return *this = *this + b; }
};
inline Quad swapHalves (Quad v) noexcept
{
    return { v[2], v[3], v[0], v[1] };
}
inline Quad loadPair (const float* left, const float* right, int i) noexcept
{
    return { left[i], left[i + 1], right[i], right[i + 1] };
}
inline void storePair (float* left, float* right, int i, Quad y) noexcept
{
    left[i] = y[0];
    left[i + 1] = y[1];
    right[i] = y[2];
    right[i + 1] = y[3];
}
inline Quad firstTwice (Quad a) noexcept
{
    return { a[0], a[2], a[0], a[2] };
}
inline Quad secondTwice (Quad a) noexcept
{
    return { a[1], a[3], a[1], a[3] };
}
inline Quad interleaveLow (Quad a, Quad b) noexcept
{
    return { a[0], b[0], a[1], b[1] };
}
inline Quad interleaveHigh (Quad a, Quad b) noexcept
{
    return { a[2], b[2], a[3], b[3] };
}
#endif
inline Quad splatQuad (float x) noexcept
{
    return Quad{ x, x, x, x };
}

/** Filter responses shared by both filter kinds; those after bandPass are the state-variable
    filter's only, for files Orvella did not write. */
enum class FilterResponse
{
    off,
    lowPass,
    highPass,
    bandPass,
    bandReject,
    peak,
    bell,
    lowShelf,
    highShelf
};

struct FilterMode
{
    FilterResponse response = FilterResponse::off;
    bool fourPoles = false;

    static FilterMode fromType (int type) noexcept
    {
        switch (type)
        {
            case 1:
                return { FilterResponse::lowPass, false };
            case 2:
                return { FilterResponse::lowPass, true };
            case 3:
                return { FilterResponse::highPass, false };
            case 4:
                return { FilterResponse::highPass, true };
            case 5:
                return { FilterResponse::bandPass, false };
            case 6:
                return { FilterResponse::bandPass, true };
            default:
                return {};
        }
    }
};

/** The cutoff a filter may use at a sample rate: 20 Hz up to 20 kHz, kept below Nyquist. */
inline double clampCutoff (double hz, double sampleRate) noexcept
{
    return std::clamp (finiteOr (hz, 20000.0), 20.0, std::min (20000.0, sampleRate * 0.45));
}

/** Topology-preserving (trapezoidal) state-variable filter on two channels, 2 or 4 poles (two
    cascaded sections, the resonance on the second). Each section runs in its equivalent
    state-space form, which keeps the recursion short; its coefficients are set once per control
    period and ramped per sample, so fast modulation neither zips nor blows up. Audio thread. */
class SvfFilter
{
public:
    void reset() noexcept { *this = SvfFilter(); }

    /** After reset: the resonance is the height of the peak in dB, as the SFZ format defines it, and
        shelves and bells take this gain. For files Orvella did not write. */
    void useFormatResonance (double gainDb) noexcept
    {
        formatResonance = true;
        gain = std::pow (10.0, std::clamp (finiteOr (gainDb, 0.0), -96.0, 96.0) / 40.0);
    }

    /** Sets the coefficients to reach at the end of the next n samples. */
    void setTarget (FilterMode newMode, double cutoffHz, double resonanceDb, double sampleRate, int n) noexcept
    {
        mode = newMode;
        if (mode.response == FilterResponse::off)
            return;
        auto g = (double)std::tan ((float)(pi * clampCutoff (cutoffHz, sampleRate) / sampleRate));
        // The damping follows the clamped resonance, which changes only when the resonance does (a
        // NaN never equals the last one).
        if (resonanceDb != lastResonanceIn)
        {
            lastResonanceIn = resonanceDb;
            const auto db = std::clamp (finiteOr (resonanceDb, 0.0), formatResonance ? StandardSound::lowestResonanceDb : 0.0, 40.0);
            if (db != lastResonanceDb)
            {
                lastResonanceDb = db;
                damping = formatResonance ? formatDamping (db) : 1.0 / (0.70710678 * std::pow (10.0, db / 40.0 * 1.7));
            }
        }
        if (formatResonance)
        {
            if (mode.response == FilterResponse::lowShelf)
                g /= std::sqrt (gain);
            else if (mode.response == FilterResponse::highShelf)
                g *= std::sqrt (gain);
        }
        moveTo (g, n);
    }

    /** An EQ band of a file Orvella did not write, two poles: a bell (RBJ's peaking EQ) or a shelf
        of a gain and a Q, reached at the end of the next n samples. */
    void setBand (FilterResponse response, double hz, double q, double gainDb, double sampleRate, int n) noexcept
    {
        mode = { response, false };
        gain = std::pow (10.0, std::clamp (finiteOr (gainDb, 0.0), -96.0, 96.0) / 40.0);
        auto g = (double)std::tan ((float)(pi * clampCutoff (hz, sampleRate) / sampleRate));
        const auto k = 1.0 / std::max (1.0e-3, finiteOr (q, 1.0));
        damping = response == FilterResponse::bell ? k / gain : k;
        lastResonanceIn = std::numeric_limits<double>::quiet_NaN(); // the damping is no resonance's
        if (response == FilterResponse::lowShelf)
            g /= std::sqrt (gain);
        else if (response == FilterResponse::highShelf)
            g *= std::sqrt (gain);
        moveTo (g, n);
    }

    /** Keeps the current coefficients for the next period. */
    void hold() noexcept { ramping = false; }

    void process (float* left, float* right, int n) noexcept
    {
        if (mode.response == FilterResponse::off)
            return;
        if (mode.fourPoles)
            run<true> (left, right, n);
        else
            run<false> (left, right, n);
        for (auto& st : state)
            if (!isBounded (st.s))
                st = {};
    }

private:
    /** Designs the sections for the prewarped cutoff g, the damping and the gain, and ramps to them. */
    void moveTo (double g, int n) noexcept
    {
        // A two-pole filter never runs its outer section, nor designs it. Every coefficient of a
        // section is designed, so the sections start unset. The format's four poles are two equal
        // sections; Orvella's own put the resonance on the inner one alone.
        const auto outerTarget = [&]
        {
            Section section;
            design (section, g, formatResonance ? damping : 1.41421356, mode.response, gain);
            return Packed::of (section);
        };
        Section targetInner;
        design (targetInner, g, damping, mode.response, gain);
        if (!primed || n <= 0)
        {
            if (mode.fourPoles)
                outer = outerTarget();
            inner = Packed::of (targetInner);
            hold();
            primed = true;
            return;
        }
        const auto inv = 1.0f / (float)n;
        innerStep = Packed::of (targetInner).minus (inner).times (inv);
        innerMove = innerStep.times (4.0f);
        if (mode.fourPoles)
        {
            outerStep = outerTarget().minus (outer).times (inv);
            outerMove = outerStep.times (4.0f);
        }
        ramping = true;
    }

    static constexpr int coefficientCount = 9;

    // s1' = m11 s1 + m12 s2 + b1 x, s2' = m21 s1 + m22 s2 + b2 x, y = c1 s1 + c2 s2 + d x
    struct Section
    {
        float c[coefficientCount];
    };

    // Both states of both channels in one vector: s1 left, s1 right, s2 left, s2 right.
    struct State
    {
        Quad s = splatQuad (0.0f);
    };

    /** A section's coefficients laid out to match State: with swap = the halves exchanged,
        s' = own s + cross swap (s) + in x and y = the two halves of out s added, plus direct x. */
    struct Packed
    {
        Quad own, cross, in, out, direct;

        static Packed of (const Section& section) noexcept
        {
            const auto* c = section.c;
            return { Quad{ c[0], c[0], c[4], c[4] }, Quad{ c[1], c[1], c[3], c[3] }, Quad{ c[2], c[2], c[5], c[5] },
                     Quad{ c[6], c[6], c[7], c[7] }, splatQuad (c[8]) };
        }

        void moveBy (const Packed& step, float count) noexcept { add (step.times (count)); }

        Packed times (float count) const noexcept
        {
            const auto k = splatQuad (count);
            return { own * k, cross * k, in * k, out * k, direct * k };
        }

        void add (const Packed& change) noexcept
        {
            own += change.own;
            cross += change.cross;
            in += change.in;
            out += change.out;
            direct += change.direct;
        }

        Packed minus (const Packed& other) const noexcept
        {
            return { own - other.own, cross - other.cross, in - other.in, out - other.out, direct - other.direct };
        }
    };

    /** One section over a group of samples. Pairs of samples take the state two steps at once
        (through the squared matrix), which halves the recursion's dependency chain; the state in
        between is only needed for the first output. */
    struct Runner
    {
        Quad own, cross, in, out, direct, own2, cross2, in2;

        explicit Runner (const Packed& p) noexcept
            : own (p.own)
            , cross (p.cross)
            , in (p.in)
            , out (p.out)
            , direct (p.direct)
            , own2 (p.own * p.own + p.cross * swapHalves (p.cross))
            , cross2 (p.own * p.cross + p.cross * swapHalves (p.own))
            , in2 (p.own * p.in + p.cross * swapHalves (p.in))
        {
        }

        Quad output (Quad s, Quad x) const noexcept
        {
            const auto v = out * s;
            return (v + swapHalves (v)) + direct * x;
        }

        Quad step (Quad s, Quad x) const noexcept { return (own * s + in * x) + cross * swapHalves (s); }

        /** The outputs of two samples, both laid out channel by channel as loadPair gives them;
            s moves on two samples. Both outputs are summed in one vector, as output would sum each,
            and come out in the input's layout. */
        Quad pair (Quad& s, Quad both) const noexcept
        {
            const auto x0 = firstTwice (both), x1 = secondTwice (both);
            const auto mid = step (s, x0);
            const auto v0 = out * s, v1 = out * mid;
            s = (own2 * s + (in2 * x0 + in * x1)) + cross2 * swapHalves (s);
            return (interleaveLow (v0, v1) + interleaveHigh (v0, v1)) + direct * both;
        }
    };

    /** 1 / Q of the format's resonance. The pass and reject types take Q as the gain at the cutoff
        (0 dB: Q = 1); the peaks, shelves and bells the height of their peak, which a two-pole
        response reaches at Q / sqrt (1 - 1 / 4 Q^2). */
    double formatDamping (double db) const noexcept
    {
        auto p = std::pow (10.0, db / 20.0);
        switch (mode.response)
        {
            case FilterResponse::lowPass:
            case FilterResponse::highPass:
            case FilterResponse::bandPass:
            case FilterResponse::bandReject:
                return 1.0 / p;
            case FilterResponse::off:
            case FilterResponse::peak:
            case FilterResponse::bell:
            case FilterResponse::lowShelf:
            case FilterResponse::highShelf:
                break;
        }
        p = std::max (p, 1.0);
        const auto q = std::sqrt ((p * p + p * std::sqrt (std::max (0.0, p * p - 1.0))) * 0.5);
        return mode.response == FilterResponse::bell ? 1.0 / (q * gain) : 1.0 / q;
    }

    /** The outputs as mixes of the band-pass (v1 = a1 s1 + a2 (x - s2)) and low-pass
        (v2 = a2 s1 + (1 - a3) s2 + a3 x) signals and the input; a = the gain's square root. */
    static void design (Section& section, double g, double k, FilterResponse response, double a = 1.0) noexcept
    {
        const auto a1 = 1.0 / (1.0 + g * (g + k));
        const auto a2 = g * a1;
        const auto a3 = g * a2;
        double c1 = 0.0, c2 = 0.0, d = 1.0;
        switch (response)
        {
            case FilterResponse::lowPass:
                c1 = a2;
                c2 = 1.0 - a3;
                d = a3;
                break;
            case FilterResponse::highPass:
                c1 = -k * a1 - a2;
                c2 = k * a2 - 1.0 + a3;
                d = 1.0 - k * a2 - a3;
                break;
            case FilterResponse::bandPass:
                c1 = k * a1;
                c2 = -k * a2;
                d = k * a2;
                break;
            case FilterResponse::bandReject: // x - k v1
                c1 = -k * a1;
                c2 = k * a2;
                d = 1.0 - k * a2;
                break;
            case FilterResponse::peak: // low-pass minus high-pass: 2 v2 + k v1 - x
                c1 = 2.0 * a2 + k * a1;
                c2 = 2.0 * (1.0 - a3) - k * a2;
                d = 2.0 * a3 + k * a2 - 1.0;
                break;
            case FilterResponse::bell: // x + k (a^2 - 1) v1
            {
                const auto m = k * (a * a - 1.0);
                c1 = m * a1;
                c2 = -m * a2;
                d = 1.0 + m * a2;
                break;
            }
            case FilterResponse::lowShelf: // x + k (a - 1) v1 + (a^2 - 1) v2
            {
                const auto m1 = k * (a - 1.0), m2 = a * a - 1.0;
                c1 = m1 * a1 + m2 * a2;
                c2 = -m1 * a2 + m2 * (1.0 - a3);
                d = 1.0 + m1 * a2 + m2 * a3;
                break;
            }
            case FilterResponse::highShelf: // a^2 x + k a (1 - a) v1 + (1 - a^2) v2
            {
                const auto m0 = a * a, m1 = k * a * (1.0 - a), m2 = 1.0 - a * a;
                c1 = m1 * a1 + m2 * a2;
                c2 = -m1 * a2 + m2 * (1.0 - a3);
                d = m0 + m1 * a2 + m2 * a3;
                break;
            }
            case FilterResponse::off:
                break;
        }
        const double values[coefficientCount] = { 2.0 * a1 - 1.0, -2.0 * a2, 2.0 * a2, 2.0 * a2, 1.0 - 2.0 * a3,
                                                  2.0 * a3,       c1,        c2,       d };
        for (int i = 0; i < coefficientCount; ++i)
            section.c[i] = (float)values[i];
    }

    static Quad load (const float* left, const float* right, int i) noexcept
    {
        return Quad{ left[i], right[i], left[i], right[i] };
    }

    /** Samples from..to with fixed coefficients; pairs start at even offsets from the group start. */
    template <bool fourPoles>
    static void runFixed (const Runner& ro, const Runner& ri, Quad& first, Quad& second, float* left, float* right,
                          int from, int to) noexcept
    {
        int i = from;
        for (; i + 1 < to; i += 2)
        {
            auto both = loadPair (left, right, i);
            if constexpr (fourPoles)
                both = ro.pair (first, both);
            storePair (left, right, i, ri.pair (second, both));
        }
        if (i < to)
        {
            auto x = load (left, right, i);
            if constexpr (fourPoles)
            {
                const auto y = ro.output (first, x);
                first = ro.step (first, x);
                x = Quad{ y[0], y[1], y[0], y[1] };
            }
            const auto y = ri.output (second, x);
            second = ri.step (second, x);
            left[i] = y[0];
            right[i] = y[1];
        }
    }

    template <bool fourPoles> void run (float* left, float* right, int n) noexcept
    {
        // Locals, so that the compiler keeps them in registers across the sample stores.
        auto first = state[0].s, second = state[1].s;
        auto o = outer, in = inner;
        if (!ramping)
        {
            // Held coefficients: one set serves every group.
            runFixed<fourPoles> (Runner (o), Runner (in), first, second, left, right, 0, n);
        }
        else
        {
            // The ramp moves every four samples: fine enough to be smooth, cheap enough to run always.
            const auto outerBy = outerMove, innerBy = innerMove;
            int start = 0;
            for (; start + 4 <= n; start += 4)
            {
                in.add (innerBy);
                if constexpr (fourPoles)
                    o.add (outerBy);
                runFixed<fourPoles> (Runner (o), Runner (in), first, second, left, right, start, start + 4);
            }
            if (start < n)
            {
                in.moveBy (innerStep, (float)(n - start));
                if constexpr (fourPoles)
                    o.moveBy (outerStep, (float)(n - start));
                runFixed<fourPoles> (Runner (o), Runner (in), first, second, left, right, start, n);
            }
            if constexpr (fourPoles)
                outer = o;
            inner = in;
        }
        state[0].s = first;
        state[1].s = second;
    }

    /** False when a lane is not finite or has run far beyond any signal level. */
    static bool isBounded (Quad s) noexcept
    {
#if defined(__SSE2__)
        const auto magnitude = _mm_andnot_ps (_mm_set1_ps (-0.0f), s);
        return _mm_movemask_ps (_mm_cmple_ps (magnitude, _mm_set1_ps (1.0e4f))) == 0xf;
#else
        for (int lane = 0; lane < 4; ++lane)
            if (!(std::abs (s[lane]) <= 1.0e4f))
                return false;
        return true;
#endif
    }

    // The inner section's first, since a two-pole filter never reads the outer one.
    FilterMode mode;
    bool primed = false, ramping = false;
    bool formatResonance = false;
    double lastResonanceIn = std::numeric_limits<double>::quiet_NaN(), lastResonanceDb = -1.0, damping = 1.41421356;
    double gain = 1.0; // square root of the shelf or bell gain
    State state[2];
    Packed inner{}, innerStep{}, innerMove{}, outer{}, outerStep{}, outerMove{};
};

/** Zero-delay-feedback four-stage ladder on two channels. 4 poles take the last stage, 2 poles
    the second; high- and band-pass mix the stage outputs. The feedback stays below
    self-oscillation and a soft limiter in the loop keeps it bounded. Audio thread. */
class LadderFilter
{
public:
    void reset() noexcept { *this = LadderFilter(); }

    /** Coefficients hold for one control period; the stage outputs smooth the step. */
    void setTarget (FilterMode newMode, double cutoffHz, double resonanceDb, double sampleRate, int) noexcept
    {
        mode = newMode;
        if (mode.response == FilterResponse::off)
            return;

        // One-pole stages y = G u + (1 - G) z in the trapezoidal form, with the feedback loop
        // solved in closed form. The whole filter is linear in its four states, so it is run as
        // z' = A z + b x, y = c z + d x: the recursion is then one matrix step per sample.
        const auto t = (double)std::tan ((float)(pi * clampCutoff (cutoffHz, sampleRate) / sampleRate));
        const auto G = t / (1.0 + t);
        const auto a = 1.0 - G;
        const auto k = 3.8 * std::clamp (finiteOr (resonanceDb, 0.0), 0.0, 40.0) / 40.0;
        const double p[4] = { G, G * G, G * G * G, G * G * G * G };
        const double carry[4] = { a, G * a, G * G * a, G * G * G * a };
        const auto solve = 1.0 / (1.0 + k * p[3]);
        const auto gainIn = (1.0 + 0.5 * k) * solve;
        const auto feedback = k * solve;

        // K[i][j]: the share of state j in stage i's output before the loop input is added.
        double K[4][4]{};
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j <= i; ++j)
                K[i][j] = carry[i - j];
        const auto* last = K[3];

        // Output weights of the loop input and the four stages.
        double wu = 0.0, w[4]{};
        const auto four = mode.fourPoles;
        switch (mode.response)
        {
            case FilterResponse::lowPass:
                (four ? w[3] : w[1]) = 1.0;
                break;
            case FilterResponse::highPass:
                wu = 1.0;
                if (four)
                {
                    w[0] = -4.0;
                    w[1] = 6.0;
                    w[2] = -4.0;
                    w[3] = 1.0;
                }
                else
                {
                    w[0] = -2.0;
                    w[1] = 1.0;
                }
                break;
            case FilterResponse::bandPass:
                if (four)
                {
                    w[1] = 4.0;
                    w[2] = -8.0;
                    w[3] = 4.0;
                }
                else
                {
                    w[0] = 2.0;
                    w[1] = -2.0;
                }
                break;
            case FilterResponse::off:
            case FilterResponse::bandReject: // the state-variable filter's own: never the ladder's
            case FilterResponse::peak:
            case FilterResponse::bell:
            case FilterResponse::lowShelf:
            case FilterResponse::highShelf:
                break;
        }

        double d = wu * gainIn;
        double c[4]{};
        for (int j = 0; j < 4; ++j)
            c[j] = -wu * feedback * last[j];
        for (int i = 0; i < 4; ++i)
        {
            b[i] = (float)(2.0 * p[i] * gainIn);
            d += w[i] * p[i] * gainIn;
            for (int j = 0; j < 4; ++j)
            {
                const auto stage = K[i][j] - p[i] * feedback * last[j];
                A[i][j] = (float)(2.0 * stage - (i == j ? 1.0 : 0.0));
                c[j] += w[i] * stage;
            }
        }
        for (int j = 0; j < 4; ++j)
            out[j] = (float)c[j];
        direct = (float)d;
    }

    void process (float* left, float* right, int n) noexcept
    {
        if (mode.response == FilterResponse::off)
            return;
        StereoPair m[4][4], bs[4], cs[4];
        for (int i = 0; i < 4; ++i)
        {
            for (int j = 0; j < 4; ++j)
                m[i][j] = splat (A[i][j]);
            bs[i] = splat (b[i]);
            cs[i] = splat (out[i]);
        }
        const auto ds = splat (direct);
        auto z0 = state[0], z1 = state[1], z2 = state[2], z3 = state[3];
        for (int i = 0; i < n; ++i)
        {
            const auto x = makePair (left[i], right[i]);
            const auto y = (cs[0] * z0 + cs[1] * z1) + (cs[2] * z2 + cs[3] * z3) + ds * x;
            const auto n0 = (m[0][0] * z0 + m[0][1] * z1) + (m[0][2] * z2 + m[0][3] * z3) + bs[0] * x;
            const auto n1 = (m[1][0] * z0 + m[1][1] * z1) + (m[1][2] * z2 + m[1][3] * z3) + bs[1] * x;
            const auto n2 = (m[2][0] * z0 + m[2][1] * z1) + (m[2][2] * z2 + m[2][3] * z3) + bs[2] * x;
            const auto n3 = (m[3][0] * z0 + m[3][1] * z1) + (m[3][2] * z2 + m[3][3] * z3) + bs[3] * x;
            z0 = n0;
            z1 = n1;
            z2 = n2;
            z3 = n3;
            left[i] = leftOf (y);
            right[i] = rightOf (y);
        }
        state[0] = z0;
        state[1] = z1;
        state[2] = z2;
        state[3] = z3;
        for (auto& v : state)
            if (!std::isfinite (leftOf (v)) || !std::isfinite (rightOf (v)) || std::abs (leftOf (v)) > 1.0e4f ||
                std::abs (rightOf (v)) > 1.0e4f)
            {
                for (auto& z : state)
                    z = splat (0.0f);
                break;
            }
    }

private:
    FilterMode mode;
    float A[4][4]{}, b[4]{}, out[4]{}, direct = 1.0f;
    StereoPair state[4]{ splat (0.0f), splat (0.0f), splat (0.0f), splat (0.0f) };
};
/** Trapezoidal one-pole filters on two channels: low-pass, high-pass, their cascade as a band-pass,
    the input minus that as a band reject, and the all-pass. Coefficients hold for a control period.
    Audio thread. */
class OnePoleFilter
{
public:
    enum class Response
    {
        lowPass,
        highPass,
        bandPass,
        bandReject,
        allPass
    };

    void reset (Response newResponse) noexcept
    {
        *this = OnePoleFilter();
        response = newResponse;
    }

    void setTarget (double cutoffHz, double sampleRate) noexcept
    {
        const auto g = std::tan (pi * clampCutoff (cutoffHz, sampleRate) / sampleRate);
        share = (float)(g / (1.0 + g));
    }

    void process (float* left, float* right, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
        {
            left[i] = step (left[i], 0);
            right[i] = step (right[i], 1);
        }
        for (auto& s : state)
            if (!std::isfinite (s) || std::abs (s) > 1.0e4f)
                s = 0.0f;
    }

private:
    float lowPass (float x, float& s) const noexcept
    {
        const auto v = (x - s) * share;
        const auto y = v + s;
        s = y + v;
        return y;
    }

    float step (float x, int channel) noexcept
    {
        auto& first = state[(size_t)channel];
        switch (response)
        {
            case Response::lowPass:
                return lowPass (x, first);
            case Response::highPass:
                return x - lowPass (x, first);
            case Response::allPass:
            {
                const auto low = lowPass (x, first);
                return low - (x - low);
            }
            case Response::bandPass:
            case Response::bandReject:
            {
                const auto high = x - lowPass (x, first);
                const auto band = lowPass (high, state[(size_t)channel + 2]);
                return response == Response::bandPass ? band : x - band;
            }
        }
        return x;
    }

    Response response = Response::lowPass;
    float share = 0.0f;
    std::array<float, 4> state{};
};

/** The format's pink filter: -3 dB an octave from about 20 Hz up, unity below. Six first-order
    shelves two octaves apart, each a pole and a zero an octave above it, keep within 0.2 dB of the
    slope up to 5 kHz; their poles and zeros are matched to the sample rate, so that the corners
    above Nyquist still count (at 48 kHz the top octave ends about 1 dB high). The cutoff plays no
    part. Audio thread. */
class PinkFilter
{
public:
    void reset() noexcept { *this = PinkFilter(); }

    /** Designs the sections for a sample rate; nothing when it is the last one. */
    void prepare (double sampleRate) noexcept
    {
        if (sampleRate == rate || !(sampleRate > 0.0))
            return;
        rate = sampleRate;
        double overall = 1.0;
        for (int i = 0; i < sections; ++i)
        {
            const auto corner = firstPoleHz * std::pow (4.0, i);
            const auto p = std::exp (-2.0 * pi * corner / sampleRate), z = std::exp (-4.0 * pi * corner / sampleRate);
            pole[i] = (float)p;
            zero[i] = (float)z;
            overall *= (1.0 - p) / (1.0 - z); // unity at DC
        }
        scale = (float)overall;
    }

    void process (float* left, float* right, int n) noexcept
    {
        StereoPair p[sections], z[sections];
        for (int i = 0; i < sections; ++i)
            p[i] = splat (pole[i]), z[i] = splat (zero[i]);
        const auto k = splat (scale);
        for (int s = 0; s < n; ++s)
        {
            auto x = makePair (left[s], right[s]) * k;
            for (int i = 0; i < sections; ++i)
            {
                const auto y = x - z[i] * input[i] + p[i] * output[i];
                input[i] = x;
                output[i] = y;
                x = y;
            }
            left[s] = leftOf (x);
            right[s] = rightOf (x);
        }
        if (!std::isfinite (leftOf (output[sections - 1])) || !std::isfinite (rightOf (output[sections - 1])))
            for (int i = 0; i < sections; ++i)
                input[i] = output[i] = splat (0.0f);
    }

private:
    static constexpr int sections = 6;
    static constexpr double firstPoleHz = 28.0;
    double rate = 0.0;
    float pole[sections]{}, zero[sections]{}, scale = 1.0f;
    StereoPair input[sections]{}, output[sections]{};
};

/** A filter of a file Orvella did not write, of any type the format names that these filters can
    play: the state-variable filter for the two- and four-pole types (the format's four poles are two
    equal two-pole sections), peaks, shelves and bells (with the format's resonance and gain), a third
    equal section after it for six poles, the one-pole filters and the pink filter. Audio thread. */
class StandardFilter
{
public:
    using Kind = StandardSound::FilterKind;

    void reset (Kind newKind, double gainDb) noexcept
    {
        kind = newKind;
        svf.reset();
        svf.useFormatResonance (gainDb);
        extra.reset();
        extra.useFormatResonance (0.0);
        mode = {};
        sixPoles = onePole = pinkTilt = false;
        switch (kind)
        {
            case Kind::lowPass2: mode = { FilterResponse::lowPass, false }; break;
            case Kind::lowPass4: mode = { FilterResponse::lowPass, true }; break;
            case Kind::lowPass6: mode = { FilterResponse::lowPass, true }, sixPoles = true; break;
            case Kind::highPass2: mode = { FilterResponse::highPass, false }; break;
            case Kind::highPass4: mode = { FilterResponse::highPass, true }; break;
            case Kind::highPass6: mode = { FilterResponse::highPass, true }, sixPoles = true; break;
            case Kind::bandPass2: mode = { FilterResponse::bandPass, false }; break;
            case Kind::bandReject2: mode = { FilterResponse::bandReject, false }; break;
            case Kind::peak2: mode = { FilterResponse::peak, false }; break;
            case Kind::parametric: mode = { FilterResponse::bell, false }; break;
            case Kind::lowShelf: mode = { FilterResponse::lowShelf, false }; break;
            case Kind::highShelf: mode = { FilterResponse::highShelf, false }; break;
            case Kind::lowPass1: onePole = true, first.reset (OnePoleFilter::Response::lowPass); break;
            case Kind::highPass1: onePole = true, first.reset (OnePoleFilter::Response::highPass); break;
            case Kind::bandPass1: onePole = true, first.reset (OnePoleFilter::Response::bandPass); break;
            case Kind::bandReject1: onePole = true, first.reset (OnePoleFilter::Response::bandReject); break;
            case Kind::allPass1: onePole = true, first.reset (OnePoleFilter::Response::allPass); break;
            case Kind::pink: pinkTilt = true, pink.reset(); break;
            case Kind::none: break;
        }
    }

    bool isOn() const noexcept { return kind != Kind::none; }

    void setTarget (double cutoffHz, double resonanceDb, double sampleRate, int n) noexcept
    {
        if (onePole)
        {
            first.setTarget (cutoffHz, sampleRate);
            return;
        }
        if (pinkTilt)
        {
            pink.prepare (sampleRate);
            return;
        }
        svf.setTarget (mode, cutoffHz, resonanceDb, sampleRate, n);
        if (sixPoles)
            extra.setTarget ({ mode.response, false }, cutoffHz, resonanceDb, sampleRate, n);
    }

    void hold() noexcept
    {
        svf.hold();
        extra.hold();
    }

    void process (float* left, float* right, int n) noexcept
    {
        if (onePole)
            first.process (left, right, n);
        else if (pinkTilt)
            pink.process (left, right, n);
        else if (mode.response != FilterResponse::off)
        {
            svf.process (left, right, n);
            if (sixPoles)
                extra.process (left, right, n);
        }
    }

private:
    Kind kind = Kind::none;
    FilterMode mode;
    bool sixPoles = false, onePole = false, pinkTilt = false;
    SvfFilter svf, extra;
    OnePoleFilter first;
    PinkFilter pink;
};
} // namespace orvella::engine::voices
