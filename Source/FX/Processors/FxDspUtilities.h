#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#if JUCE_USE_SSE_INTRINSICS
 #include <xmmintrin.h>
 #include <emmintrin.h>
#endif

namespace orvella::fx::dsp
{
/** A power-of-two circular delay line read with fractional delays. Sized off the audio thread by
    prepare; write, read and clear are real-time safe. */
class DelayLine
{
public:
    void prepare (int maximumDelaySamples)
    {
        size_t size = 4;
        while (size < (size_t) maximumDelaySamples + 4)
            size <<= 1;
        buffer.assign (size, 0.0f);
        mask = size - 1;
        writePosition = 0;
    }

    void clear() noexcept { std::fill (buffer.begin(), buffer.end(), 0.0f); }

    void push (float sample) noexcept
    {
        buffer[writePosition] = sample;
        writePosition = (writePosition + 1) & mask;
    }

    /** Pushes n samples at once. */
    void write (const float* in, int n) noexcept
    {
        const auto size = mask + 1;
        const auto first = juce::jmin ((size_t) n, size - writePosition);
        std::copy (in, in + first, buffer.begin() + (std::ptrdiff_t) writePosition);
        std::copy (in + first, in + n, buffer.begin());
        writePosition = (writePosition + (size_t) n) & mask;
    }

    /** out[i] = readInteger (delay - i): what n reads would see with a push between each, as long
        as n <= delay (the reads then only see samples pushed before them). */
    void readIntegerBlock (int delay, float* out, int n) const noexcept
    {
        const auto size = mask + 1;
        const auto position = (writePosition - (size_t) delay) & mask;
        const auto first = juce::jmin ((size_t) n, size - position);
        std::copy (buffer.begin() + (std::ptrdiff_t) position, buffer.begin() + (std::ptrdiff_t) (position + first), out);
        std::copy (buffer.begin(), buffer.begin() + (std::ptrdiff_t) ((size_t) n - first), out + first);
    }

    /** The sample written `delay` pushes ago (1 = the last one). */
    float readInteger (int delay) const noexcept { return buffer[(writePosition - (size_t) delay) & mask]; }

    float readLinear (float delay) const noexcept
    {
        const auto whole = (int) delay;
        const auto fraction = delay - (float) whole;
        const auto a = readInteger (whole);
        const auto b = readInteger (whole + 1);
        return a + fraction * (b - a);
    }

    /** n linear reads whose delay moves from `delayStart` by `delayStep` per sample (delays
        relative to now, without pushes in between). The position runs in 32.32 fixed point, which
        spares a float-to-int conversion per sample. Output i goes to out[i * outStride]. */
    void readLinearRamp (float delayStart, float delayStep, float* out, int n, int outStride = 1) const noexcept
    {
        // The usual case, reads moving forwards over a short stretch: index that stretch directly,
        // relative to its first sample.
        const auto size = mask + 1;
        const auto begin = (double) writePosition + (double) size - (double) delayStart;
        const auto whole = (std::int64_t) begin;
        const auto first = (float) (begin - (double) whole);
        const auto advance = -delayStep;
        const auto span = (int) (first + (float) (n - 1) * advance) + 2;
        if (advance >= 0.0f && begin >= 0.0 && span <= maximumRampSpan)
        {
            const auto k = (size_t) whole & mask;
            float unwrapped[maximumRampSpan];
            const float* source = buffer.data() + k;
            if (k + (size_t) span > size)
            {
                const auto head = size - k;
                std::copy (buffer.begin() + (std::ptrdiff_t) k, buffer.end(), unwrapped);
                std::copy (buffer.begin(), buffer.begin() + (std::ptrdiff_t) ((size_t) span - head), unwrapped + head);
                source = unwrapped;
            }
            for (int i = 0; i < n; ++i)
            {
                const auto relative = first + (float) i * advance;
                const auto index = (int) relative;
                const auto t = relative - (float) index;
                const auto a = source[index];
                out[i * outStride] = a + t * (source[index + 1] - a);
            }
            return;
        }

        constexpr double unit = 4294967296.0;
        auto position = (std::uint64_t) (((double) writePosition + (double) size - (double) delayStart) * unit);
        const auto step = (std::int64_t) std::llround (-(double) delayStep * unit);
        for (int i = 0; i < n; ++i)
        {
            const auto k = (size_t) (position >> 32) & mask;
            const auto t = (float) (std::uint32_t) position * (1.0f / 4294967296.0f);
            const auto a = buffer[k];
            out[i * outStride] = a + t * (buffer[(k + 1) & mask] - a);
            position += (std::uint64_t) step;
        }
    }

    /** Cubic (Catmull-Rom) read for modulated delays where linear reads would dull the sound. */
    float readCubic (float delay) const noexcept
    {
        const auto whole = (int) delay;
        const auto t = delay - (float) whole;
        const auto y0 = readInteger (whole - 1);
        const auto y1 = readInteger (whole);
        const auto y2 = readInteger (whole + 1);
        const auto y3 = readInteger (whole + 2);
        const auto c1 = 0.5f * (y2 - y0);
        const auto c2 = y0 - 2.5f * y1 + 2.0f * y2 - 0.5f * y3;
        const auto c3 = 0.5f * (y3 - y0) + 1.5f * (y1 - y2);
        return ((c3 * t + c2) * t + c1) * t + y1;
    }

    /** out[i] = readCubic (delays[i] + offset - i): n modulated reads as if a push came between
        each. With offset 0 they must only reach samples pushed before them (delays[i] - i >= 2);
        after pushing the n samples first, offset n gives what a read of delays[i] + 1 right after
        each push would have seen. */
    void readCubicBlock (const float* delays, float offset, float* out, int n) const noexcept
    {
        int i = 0;
#if JUCE_USE_SSE_INTRINSICS
        // Four reads at a time: each one's four taps are one load unless they wrap round.
        for (; i + 4 <= n; i += 4)
        {
            const auto d = _mm_sub_ps (_mm_add_ps (_mm_loadu_ps (delays + i), _mm_set1_ps (offset)),
                                       _mm_setr_ps ((float) i, (float) (i + 1), (float) (i + 2), (float) (i + 3)));
            const auto whole = _mm_cvttps_epi32 (d);
            const auto t = _mm_sub_ps (d, _mm_cvtepi32_ps (whole));
            alignas (16) std::int32_t w[4];
            _mm_store_si128 ((__m128i*) w, whole);
            __m128 taps[4]; // each: the samples whole + 2, whole + 1, whole, whole - 1 pushes ago
            for (int j = 0; j < 4; ++j)
            {
                const auto k = (writePosition - (size_t) w[j] - 2) & mask;
                taps[j] = k + 3 <= mask ? _mm_loadu_ps (buffer.data() + k)
                                        : _mm_setr_ps (buffer[k], buffer[(k + 1) & mask], buffer[(k + 2) & mask], buffer[(k + 3) & mask]);
            }
            _MM_TRANSPOSE4_PS (taps[0], taps[1], taps[2], taps[3]);
            const auto y3 = taps[0], y2 = taps[1], y1 = taps[2], y0 = taps[3];
            const auto half = _mm_set1_ps (0.5f);
            const auto c1 = _mm_mul_ps (half, _mm_sub_ps (y2, y0));
            const auto c2 = _mm_sub_ps (_mm_add_ps (_mm_sub_ps (y0, _mm_mul_ps (_mm_set1_ps (2.5f), y1)), _mm_mul_ps (_mm_set1_ps (2.0f), y2)),
                                        _mm_mul_ps (half, y3));
            const auto c3 = _mm_add_ps (_mm_mul_ps (half, _mm_sub_ps (y3, y0)), _mm_mul_ps (_mm_set1_ps (1.5f), _mm_sub_ps (y1, y2)));
            const auto result = _mm_add_ps (_mm_mul_ps (_mm_add_ps (_mm_mul_ps (_mm_add_ps (_mm_mul_ps (c3, t), c2), t), c1), t), y1);
            _mm_storeu_ps (out + i, result);
        }
#endif
        for (; i < n; ++i)
            out[i] = readCubic (delays[i] + offset - (float) i);
    }

    /** Asks the cache for the samples between `nearestDelay` and `farthestDelay` pushes ago. Long
        lines are read far behind the write position, where the data has long left the cache. */
    void prefetch (int nearestDelay, int farthestDelay) const noexcept
    {
        constexpr int floatsPerLine = 16;
        for (int d = farthestDelay; d >= nearestDelay - floatsPerLine; d -= floatsPerLine)
        {
            const auto* address = buffer.data() + ((writePosition - (size_t) d) & mask);
#if defined(__GNUC__) || defined(__clang__)
            __builtin_prefetch (address);
#elif JUCE_USE_SSE_INTRINSICS
            _mm_prefetch ((const char*) address, _MM_HINT_T0);
#else
            juce::ignoreUnused (address);
#endif
        }
    }

    int getCapacity() const noexcept { return (int) buffer.size() - 4; }


private:
    static constexpr int maximumRampSpan = 256;

    std::vector<float> buffer { 0.0f, 0.0f, 0.0f, 0.0f };
    size_t mask = 3;
    size_t writePosition = 0;
};

/** A sine oscillator by rotation: two multiplies per sample, renormalised once per block. */
class QuadratureOscillator
{
public:
    void setFrequency (double hz, double sampleRate) noexcept
    {
        const auto w = juce::MathConstants<double>::twoPi * hz / sampleRate;
        cosStep = (float) std::cos (w);
        sinStep = (float) std::sin (w);
    }

    void setPhase (double radians) noexcept
    {
        cosValue = (float) std::cos (radians);
        sinValue = (float) std::sin (radians);
    }

    float getSin() const noexcept { return sinValue; }
    float getCos() const noexcept { return cosValue; }

    void advance() noexcept
    {
        const auto c = cosValue * cosStep - sinValue * sinStep;
        sinValue = sinValue * cosStep + cosValue * sinStep;
        cosValue = c;
    }

    void normalise() noexcept
    {
        const auto magnitude = std::sqrt (cosValue * cosValue + sinValue * sinValue);
        if (magnitude > 0.0f)
        {
            cosValue /= magnitude;
            sinValue /= magnitude;
        }
        else
        {
            cosValue = 1.0f;
        }
    }

private:
    float cosValue = 1.0f, sinValue = 0.0f, cosStep = 1.0f, sinStep = 0.0f;
};

/** A phase accumulator for LFOs whose rate changes smoothly; phase in 0..1. */
class Phasor
{
public:
    void reset (double startPhase = 0.0) noexcept { phase = startPhase - std::floor (startPhase); }

    double advance (double increment) noexcept
    {
        phase += increment;
        phase -= std::floor (phase);
        return phase;
    }

    double getPhase() const noexcept { return phase; }

private:
    double phase = 0.0;
};

/** A high-frequency shelf built from a one-pole low-pass: unity at DC, `highGain` well above
    `corner`. Used where "warmth" takes the edge off repeats. */
class WarmthFilter
{
public:
    void setup (double sampleRate, double corner, float highGainValue) noexcept
    {
        coefficient = (float) std::exp (-juce::MathConstants<double>::twoPi * corner / sampleRate);
        highGain = highGainValue;
    }

    void reset() noexcept { state = 0.0f; }

    float process (float x) noexcept
    {
        state = x + coefficient * (state - x);
        return state + highGain * (x - state);
    }

private:
    float coefficient = 0.0f, highGain = 1.0f, state = 0.0f;
};

/** Audio thread: the next n values of a linearly smoothed value, a constant once it has settled. */
inline void fillSmoothed (juce::SmoothedValue<float>& value, float* out, int n) noexcept
{
    if (! value.isSmoothing())
    {
        std::fill (out, out + n, value.getCurrentValue());
        return;
    }
    for (int i = 0; i < n; ++i)
        out[i] = value.getNextValue();
}

/** Flushes values that would decay into denormals. */
inline float flushDenormal (float x) noexcept { return std::abs (x) < 1.0e-20f ? 0.0f : x; }

/** Natural logarithm of a positive normal float, to about 1e-7 relative, branch-free so that loops
    over it vectorise. */
inline float fastLog (float x) noexcept
{
    constexpr std::int32_t halfRoot2 = 0x3f3504f3; // sqrt (0.5)
    std::int32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    const auto shifted = bits - halfRoot2;
    const auto exponent = (float) (shifted >> 23);
    const auto mantissaBits = (shifted & 0x007fffff) + halfRoot2; // mantissa in [sqrt 0.5, sqrt 2)
    float m;
    std::memcpy (&m, &mantissaBits, sizeof (m));
    // log m = 2 atanh ((m - 1) / (m + 1)), |s| < 0.172
    const auto s = (m - 1.0f) / (m + 1.0f);
    const auto s2 = s * s;
    const auto series = 1.0f + s2 * (1.0f / 3.0f + s2 * (1.0f / 5.0f + s2 * (1.0f / 7.0f + s2 * (1.0f / 9.0f))));
    return exponent * 0.69314718f + 2.0f * s * series;
}

/** e^x to about 1e-7 relative, branch-free; results are held within 2^-126 .. 2^126. */
inline float fastExp (float x) noexcept
{
    const auto unclamped = x * 1.44269504f;
    const auto y = unclamped < -126.0f ? -126.0f : (unclamped > 126.0f ? 126.0f : unclamped);
    const auto biased = (std::int32_t) (y + 127.5f); // positive, so truncation rounds to nearest
    const auto f = (y - (float) (biased - 127)) * 0.69314718f; // |f| <= ln 2 / 2
    const auto p = 1.0f + f * (1.0f + f * (1.0f / 2.0f + f * (1.0f / 6.0f + f * (1.0f / 24.0f + f * (1.0f / 120.0f + f * (1.0f / 720.0f + f * (1.0f / 5040.0f)))))));
    const auto scaleBits = biased << 23;
    float scale;
    std::memcpy (&scale, &scaleBits, sizeof (scale));
    return p * scale;
}

/** out[i] = fastLog (max (in[i], floor)) over a run; in and out may be the same. */
inline void fastLogBlock (const float* in, float floor, float* out, int n) noexcept
{
    int i = 0;
#if JUCE_USE_SSE_INTRINSICS
    const auto halfRoot2 = _mm_set1_epi32 (0x3f3504f3);
    const auto one = _mm_set1_ps (1.0f);
    for (; i + 4 <= n; i += 4)
    {
        const auto x = _mm_max_ps (_mm_loadu_ps (in + i), _mm_set1_ps (floor));
        const auto shifted = _mm_sub_epi32 (_mm_castps_si128 (x), halfRoot2);
        const auto exponent = _mm_cvtepi32_ps (_mm_srai_epi32 (shifted, 23));
        const auto m = _mm_castsi128_ps (_mm_add_epi32 (_mm_and_si128 (shifted, _mm_set1_epi32 (0x007fffff)), halfRoot2));
        const auto t = _mm_div_ps (_mm_sub_ps (m, one), _mm_add_ps (m, one));
        const auto t2 = _mm_mul_ps (t, t);
        auto series = _mm_add_ps (_mm_set1_ps (1.0f / 7.0f), _mm_mul_ps (t2, _mm_set1_ps (1.0f / 9.0f)));
        series = _mm_add_ps (_mm_set1_ps (1.0f / 5.0f), _mm_mul_ps (t2, series));
        series = _mm_add_ps (_mm_set1_ps (1.0f / 3.0f), _mm_mul_ps (t2, series));
        series = _mm_add_ps (one, _mm_mul_ps (t2, series));
        const auto result = _mm_add_ps (_mm_mul_ps (exponent, _mm_set1_ps (0.69314718f)), _mm_mul_ps (_mm_mul_ps (_mm_set1_ps (2.0f), t), series));
        _mm_storeu_ps (out + i, result);
    }
#endif
    for (; i < n; ++i)
        out[i] = fastLog (in[i] > floor ? in[i] : floor);
}

/** out[i] = fastExp (in[i]) over a run; in and out may be the same. */
inline void fastExpBlock (const float* in, float* out, int n) noexcept
{
    int i = 0;
#if JUCE_USE_SSE_INTRINSICS
    for (; i + 4 <= n; i += 4)
    {
        const auto y = _mm_min_ps (_mm_max_ps (_mm_mul_ps (_mm_loadu_ps (in + i), _mm_set1_ps (1.44269504f)), _mm_set1_ps (-126.0f)),
                                   _mm_set1_ps (126.0f));
        const auto biased = _mm_cvttps_epi32 (_mm_add_ps (y, _mm_set1_ps (127.5f)));
        const auto f = _mm_mul_ps (_mm_sub_ps (y, _mm_cvtepi32_ps (_mm_sub_epi32 (biased, _mm_set1_epi32 (127)))), _mm_set1_ps (0.69314718f));
        auto p = _mm_add_ps (_mm_set1_ps (1.0f / 720.0f), _mm_mul_ps (f, _mm_set1_ps (1.0f / 5040.0f)));
        for (const auto c : { 1.0f / 120.0f, 1.0f / 24.0f, 1.0f / 6.0f, 1.0f / 2.0f, 1.0f, 1.0f })
            p = _mm_add_ps (_mm_set1_ps (c), _mm_mul_ps (f, p));
        _mm_storeu_ps (out + i, _mm_mul_ps (p, _mm_castsi128_ps (_mm_slli_epi32 (biased, 23))));
    }
#endif
    for (; i < n; ++i)
        out[i] = fastExp (in[i]);
}

inline float decibelsToGain (float db) noexcept { return std::pow (10.0f, db * 0.05f); }
} // namespace orvella::fx::dsp
