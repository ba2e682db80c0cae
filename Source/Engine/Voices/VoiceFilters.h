#pragma once

#include "Engine/Voices/VoiceDsp.h"

namespace orvella::engine::voices
{
/** Filter responses shared by both filter kinds. */
enum class FilterResponse
{
    off,
    lowPass,
    highPass,
    bandPass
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

    /** Sets the coefficients to reach at the end of the next n samples. */
    void setTarget (FilterMode newMode, double cutoffHz, double resonanceDb, double sampleRate, int n) noexcept
    {
        mode = newMode;
        if (mode.response == FilterResponse::off)
            return;
        const auto g = (double)std::tan ((float)(pi * clampCutoff (cutoffHz, sampleRate) / sampleRate));
        const auto db = std::clamp (finiteOr (resonanceDb, 0.0), 0.0, 40.0);
        if (db != lastResonanceDb)
        {
            lastResonanceDb = db;
            damping = 1.0 / (0.70710678 * std::pow (10.0, db / 40.0 * 1.7));
        }
        Section targetOuter = outer, targetInner;
        if (mode.fourPoles)
            design (targetOuter, g, 1.41421356, mode.response);
        design (targetInner, g, damping, mode.response);
        if (!primed || n <= 0)
        {
            outer = targetOuter;
            inner = targetInner;
            hold();
            primed = true;
            return;
        }
        const auto inv = 1.0f / (float)n;
        for (int i = 0; i < coefficientCount; ++i)
        {
            outerStep.c[i] = (targetOuter.c[i] - outer.c[i]) * inv;
            innerStep.c[i] = (targetInner.c[i] - inner.c[i]) * inv;
        }
    }

    /** Keeps the current coefficients for the next period. */
    void hold() noexcept
    {
        outerStep = {};
        innerStep = {};
    }

    void process (float* left, float* right, int n) noexcept
    {
        if (mode.response == FilterResponse::off)
            return;
        if (mode.fourPoles)
            run<true> (left, right, n);
        else
            run<false> (left, right, n);
        for (auto& st : state)
            for (const auto v : { leftOf (st.s1), rightOf (st.s1), leftOf (st.s2), rightOf (st.s2) })
                if (!std::isfinite (v) || std::abs (v) > 1.0e4f)
                {
                    st = {};
                    break;
                }
    }

private:
    static constexpr int coefficientCount = 9;

    // s1' = m11 s1 + m12 s2 + b1 x, s2' = m21 s1 + m22 s2 + b2 x, y = c1 s1 + c2 s2 + d x
    struct Section
    {
        float c[coefficientCount]{};
    };

    struct State
    {
        StereoPair s1 = splat (0.0f), s2 = splat (0.0f);
    };

    static void design (Section& section, double g, double k, FilterResponse response) noexcept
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
            case FilterResponse::off:
                break;
        }
        const double values[coefficientCount] = { 2.0 * a1 - 1.0, -2.0 * a2, 2.0 * a2, 2.0 * a2, 1.0 - 2.0 * a3,
                                                  2.0 * a3,       c1,        c2,       d };
        for (int i = 0; i < coefficientCount; ++i)
            section.c[i] = (float)values[i];
    }

    static StereoPair tick (State& st, const StereoPair* c, StereoPair x) noexcept
    {
        const auto s1 = st.s1, s2 = st.s2;
        st.s1 = c[0] * s1 + c[1] * s2 + c[2] * x;
        st.s2 = c[3] * s1 + c[4] * s2 + c[5] * x;
        return c[6] * s1 + c[7] * s2 + c[8] * x;
    }

    template <bool fourPoles> void run (float* left, float* right, int n) noexcept
    {
        auto o = outer, in = inner;
        const auto os = outerStep, is = innerStep;
        auto first = state[0], second = state[1];
        StereoPair co[coefficientCount], ci[coefficientCount];
        // The ramp moves every four samples: fine enough to be smooth, cheap enough to run always.
        for (int start = 0; start < n; start += 4)
        {
            const auto count = std::min (4, n - start);
            for (int c = 0; c < coefficientCount; ++c)
            {
                in.c[c] += is.c[c] * (float)count;
                ci[c] = splat (in.c[c]);
                if constexpr (fourPoles)
                {
                    o.c[c] += os.c[c] * (float)count;
                    co[c] = splat (o.c[c]);
                }
            }
            for (int i = start; i < start + count; ++i)
            {
                auto x = makePair (left[i], right[i]);
                if constexpr (fourPoles)
                    x = tick (first, co, x);
                const auto y = tick (second, ci, x);
                left[i] = leftOf (y);
                right[i] = rightOf (y);
            }
        }
        outer = o;
        inner = in;
        state[0] = first;
        state[1] = second;
    }

    FilterMode mode;
    double lastResonanceDb = -1.0, damping = 1.41421356;
    Section outer, inner, outerStep, innerStep;
    State state[2];
    bool primed = false;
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
} // namespace orvella::engine::voices
