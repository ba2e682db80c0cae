#include "FX/Processors/ReverbFxProcessor.h"

#include <cmath>

#if JUCE_USE_SSE_INTRINSICS
 #include <emmintrin.h>
#endif

namespace orvella::fx
{
namespace
{
// Mutually prime-ish lengths (ms at any rate) so that the modes of the lines do not pile up.
constexpr std::array<double, 8> lineMilliseconds { 31.13, 37.27, 41.91, 47.71, 53.33, 59.09, 66.91, 73.73 };
constexpr std::array<double, 4> diffuserMilliseconds { 4.771, 3.595, 2.733, 1.734 };
constexpr std::array<double, 8> lfoHertz { 0.31, 0.43, 0.53, 0.61, 0.73, 0.83, 0.97, 1.09 };
constexpr float inputGain = 0.35f;
constexpr float wetGain = 0.5f;

#if ! JUCE_USE_SSE_INTRINSICS
// In-place orthonormal 8-point Hadamard transform.
inline void hadamard8 (float* v) noexcept
{
    for (int span = 1; span < 8; span <<= 1)
        for (int i = 0; i < 8; i += span << 1)
            for (int j = i; j < i + span; ++j)
            {
                const auto a = v[j], b = v[j + span];
                v[j] = a + b;
                v[j + span] = a - b;
            }

    constexpr float scale = 0.35355339f; // 1 / sqrt (8)
    for (int i = 0; i < 8; ++i)
        v[i] *= scale;
}
#endif
} // namespace

ReverbFxProcessor::ReverbFxProcessor() : FxProcessorBase (EffectType::reverb) {}

void ReverbFxProcessor::prepareEffect()
{
    const auto rate = sampleRate;
    maximumModulation = (float) (0.0006 * rate);

    for (size_t i = 0; i < lines.size(); ++i)
    {
        auto& line = lines[i];
        line.baseDelay = (float) (lineMilliseconds[i] * 0.001 * rate);
        line.delay.prepare ((int) std::ceil (line.baseDelay + maximumModulation) + 4);
    }

    for (auto& channel : diffusers)
        for (size_t i = 0; i < channel.size(); ++i)
        {
            // The right channel's diffusers are a little longer, which decorrelates the two sides.
            const auto ms = diffuserMilliseconds[i] * (&channel == &diffusers[1] ? 1.071 : 1.0);
            channel[i].length = juce::jmax (1, (int) std::round (ms * 0.001 * rate));
            channel[i].delay.prepare (channel[i].length + 1);
        }

    // A chunk may not outrun the shortest diffuser or the shortest (modulated) line.
    const auto shortestLine = (int) (lineMilliseconds[0] * 0.001 * rate - maximumModulation) - 2;
    chunkLimit = juce::jlimit (1, maximumChunk, juce::jmin (diffusers[0][3].length, shortestLine));
    for (size_t i = 0; i < lines.size(); ++i)
        lines[i].lfo.setFrequency (lfoHertz[i] * chunkLimit, rate); // one step per chunk

    const auto maximumPreDelay = (int) std::ceil (0.5 * rate) + 4 + maximumChunk;
    preDelayLeft.prepare (maximumPreDelay);
    preDelayRight.prepare (maximumPreDelay);

    for (auto* smoothed : { &preDelaySamples, &decayTime, &damping, &diffusion, &modulationDepth, &mix })
        smoothed->reset (rate, smoothingSeconds);
    preDelaySamples.reset (rate, 0.5); // a slow glide keeps pre-delay moves from warbling
}

void ReverbFxProcessor::resetEffect()
{
    for (size_t i = 0; i < lines.size(); ++i)
    {
        lines[i].delay.clear();
        lines[i].filterState = 0.0f;
        lines[i].lfo.setPhase (juce::MathConstants<double>::twoPi * (double) i / (double) numLines);
    }

    for (auto& channel : diffusers)
        for (auto& d : channel)
            d.delay.clear();

    preDelayLeft.clear();
    preDelayRight.clear();

    for (auto* smoothed : { &preDelaySamples, &decayTime, &damping, &diffusion, &modulationDepth, &mix })
        smoothed->setCurrentAndTargetValue (smoothed->getTargetValue());

    updateLoopFilters (decayTime.getCurrentValue(), damping.getCurrentValue());
    lfoCountdown = 0;
}

void ReverbFxProcessor::parametersChanged()
{
    preDelaySamples.setTargetValue ((float) (parameter (0) * 0.001 * sampleRate));
    decayTime.setTargetValue (juce::jmax (0.05f, parameter (1)));
    damping.setTargetValue (juce::jlimit (0.0f, 1.0f, parameter (2)));
    diffusion.setTargetValue (juce::jlimit (0.0f, 1.0f, parameter (3)));
    modulationDepth.setTargetValue (juce::jlimit (0.0f, 1.0f, parameter (4)) * maximumModulation);
    mix.setTargetValue (juce::jlimit (0.0f, 1.0f, parameter (5) * 0.01f));
}

void ReverbFxProcessor::updateLoopFilters (float decaySeconds, float damp)
{
    // Loop gain g = 10^(-3 d / (T fs)) makes a line decay by 60 dB in T seconds; the high end decays
    // in T * (1 - 0.9 damp). A one-pole with those gains at DC and Nyquist holds both.
    const auto highDecay = decaySeconds * (1.0f - 0.9f * damp);
    for (auto& line : lines)
    {
        const auto samples = (double) line.baseDelay;
        const auto dcGain = std::pow (10.0, -3.0 * samples / ((double) decaySeconds * sampleRate));
        const auto highGain = std::pow (10.0, -3.0 * samples / ((double) highDecay * sampleRate));
        const auto feedback = (dcGain - highGain) / (dcGain + highGain);
        line.filterFeedback = (float) feedback;
        line.filterGain = (float) (dcGain * (1.0 - feedback));
    }
}

namespace
{
// One step of the network for a frame of eight line outputs: the loop filters, then the Hadamard
// mix written back in place. Returns the filter states for the next frame through `state`.
#if JUCE_USE_SSE_INTRINSICS
struct FrameVectors
{
    __m128 state[2], gain[2], feedback[2];
};

inline void networkFrame (FrameVectors& v, float* frame) noexcept
{
    const auto evenOdd = _mm_setr_ps (1.0f, -1.0f, 1.0f, -1.0f);
    const auto lowHigh = _mm_setr_ps (1.0f, 1.0f, -1.0f, -1.0f);
    const auto scale = _mm_set1_ps (0.35355339f); // 1 / sqrt (8)
    __m128 h[2];
    for (int k = 0; k < 2; ++k)
    {
        const auto x = _mm_loadu_ps (frame + 4 * k);
        v.state[k] = _mm_add_ps (_mm_mul_ps (v.gain[k], x), _mm_mul_ps (v.feedback[k], v.state[k]));
        auto y = v.state[k];
        y = _mm_add_ps (_mm_mul_ps (y, evenOdd), _mm_shuffle_ps (y, y, _MM_SHUFFLE (2, 3, 0, 1)));
        y = _mm_add_ps (_mm_mul_ps (y, lowHigh), _mm_shuffle_ps (y, y, _MM_SHUFFLE (1, 0, 3, 2)));
        h[k] = y;
    }
    _mm_storeu_ps (frame, _mm_mul_ps (_mm_add_ps (h[0], h[1]), scale));
    _mm_storeu_ps (frame + 4, _mm_mul_ps (_mm_sub_ps (h[0], h[1]), scale));
}
#endif
} // namespace

void ReverbFxProcessor::processStereo (float* left, float* right, int n)
{
    const auto reach = (int) maximumModulation + 2;
    for (auto& line : lines)
        line.delay.prefetch ((int) line.baseDelay - reach - n, (int) line.baseDelay + reach);
    const auto preDelayNow = (int) preDelaySamples.getCurrentValue();
    preDelayLeft.prefetch (preDelayNow - n, preDelayNow + 2);
    preDelayRight.prefetch (preDelayNow - n, preDelayNow + 2);

    // Every line is longer than a chunk, so within a chunk all line reads see samples written
    // before it: each stage runs as a plain loop over the chunk instead of sample by sample.
    for (int start = 0; start < n;)
    {
        // Loop gains step once per chunk while they glide: shorter chunks keep the steps small.
        const auto decaySmoothing = decayTime.isSmoothing() || damping.isSmoothing();
        if (lfoCountdown <= 0)
        {
            // The LFOs run below 2 Hz: a straight line across each chunk-long period traces them
            // exactly enough.
            lfoCountdown = chunkLimit;
            for (auto& line : lines)
            {
                line.lfo.normalise();
                line.lfoValue = line.lfo.getSin();
                line.lfo.advance();
                line.lfoSlope = (line.lfo.getSin() - line.lfoValue) / (float) chunkLimit;
            }
        }
        const auto chunk = juce::jmin (juce::jmin (n - start, lfoCountdown), decaySmoothing ? juce::jmin (chunkLimit, glidingChunk) : chunkLimit);
        const auto lfoPosition = (float) (chunkLimit - lfoCountdown);
        lfoCountdown -= chunk;
        float* io[2] = { left + start, right + start };

        const auto decay = decayTime.skip (chunk);
        const auto damp = damping.skip (chunk);
        if (decaySmoothing)
            updateLoopFilters (decay, damp);
        const auto diffusionGain = 0.72f * diffusion.skip (chunk);
        const auto modulation = modulationDepth.skip (chunk);

        float input[2][maximumChunk];
        if (preDelaySamples.isSmoothing())
        {
            for (int i = 0; i < chunk; ++i)
            {
                preDelayLeft.push (io[0][i]);
                preDelayRight.push (io[1][i]);
                const auto preDelay = preDelaySamples.getNextValue() + 1.0f;
                input[0][i] = preDelayLeft.readLinear (preDelay) * inputGain;
                input[1][i] = preDelayRight.readLinear (preDelay) * inputGain;
            }
        }
        else
        {
            // A settled pre-delay reads whole samples.
            const auto preDelay = (int) std::lround (preDelaySamples.getCurrentValue()) + 1;
            dsp::DelayLine* preDelayLines[2] = { &preDelayLeft, &preDelayRight };
            for (int c = 0; c < 2; ++c)
            {
                preDelayLines[c]->write (io[c], chunk);
                preDelayLines[c]->readIntegerBlock (chunk + preDelay - 1, input[c], chunk);
                for (int i = 0; i < chunk; ++i)
                    input[c][i] *= inputGain;
            }
        }

        for (int c = 0; c < 2; ++c)
            for (auto& d : diffusers[(size_t) c])
            {
                // Schroeder all-pass: flat magnitude, smeared phase.
                float delayed[maximumChunk], pushed[maximumChunk];
                d.delay.readIntegerBlock (d.length, delayed, chunk);
                for (int i = 0; i < chunk; ++i)
                {
                    const auto v = input[c][i] + diffusionGain * delayed[i];
                    pushed[i] = dsp::flushDenormal (v);
                    input[c][i] = delayed[i] - diffusionGain * v;
                }
                d.delay.write (pushed, chunk);
            }

        // Frame-major: the eight line outputs of one sample side by side.
        alignas (16) float frames[maximumChunk][numLines];
        for (int l = 0; l < numLines; ++l)
        {
            auto& line = lines[(size_t) l];
            const auto sinStart = line.lfoValue + line.lfoSlope * lfoPosition;
            const auto sinEnd = line.lfoValue + line.lfoSlope * (lfoPosition + (float) chunk);
            const auto delayStart = line.baseDelay + modulation * sinStart;
            const auto delayStep = (modulation * (sinEnd - sinStart) - (float) chunk) / (float) chunk;
            line.delay.readLinearRamp (delayStart, delayStep, &frames[0][l], chunk, numLines);
        }

        // Loop filters and the Hadamard mix, one frame at a time: the eight recursions are
        // independent, so they run side by side. The two output taps are rows of the same
        // Hadamard matrix (signs + - + - ... and + + - - ...), so they come out of the mix.
        float wet[2][maximumChunk];
        constexpr float tapScale = 2.8284271f; // sqrt (8): undoes the mix's normalisation
#if JUCE_USE_SSE_INTRINSICS
        FrameVectors vectors;
        for (int k = 0; k < 2; ++k)
        {
            float s[4], g[4], f[4];
            for (int j = 0; j < 4; ++j)
            {
                const auto& line = lines[(size_t) (4 * k + j)];
                s[j] = line.filterState;
                g[j] = line.filterGain;
                f[j] = line.filterFeedback;
            }
            vectors.state[k] = _mm_loadu_ps (s);
            vectors.gain[k] = _mm_loadu_ps (g);
            vectors.feedback[k] = _mm_loadu_ps (f);
        }
        for (int i = 0; i < chunk; ++i)
        {
            networkFrame (vectors, frames[i]);
            wet[0][i] = frames[i][1] * tapScale;
            wet[1][i] = frames[i][2] * tapScale;
        }
        float finalState[numLines];
        _mm_storeu_ps (finalState, vectors.state[0]);
        _mm_storeu_ps (finalState + 4, vectors.state[1]);
        for (int l = 0; l < numLines; ++l)
            lines[(size_t) l].filterState = dsp::flushDenormal (finalState[l]);
#else
        float state[numLines], gain[numLines], feedback[numLines];
        for (int l = 0; l < numLines; ++l)
        {
            state[l] = lines[(size_t) l].filterState;
            gain[l] = lines[(size_t) l].filterGain;
            feedback[l] = lines[(size_t) l].filterFeedback;
        }
        for (int i = 0; i < chunk; ++i)
        {
            auto* column = frames[i];
            for (int l = 0; l < numLines; ++l)
            {
                state[l] = gain[l] * column[l] + feedback[l] * state[l];
                column[l] = state[l];
            }
            hadamard8 (column);
            wet[0][i] = column[1] * tapScale;
            wet[1][i] = column[2] * tapScale;
        }
        for (int l = 0; l < numLines; ++l)
            lines[(size_t) l].filterState = dsp::flushDenormal (state[l]);
#endif

        // Back to one run per line, with the diffused input fed in.
        alignas (16) float pushed[numLines][maximumChunk];
        int transposed = 0;
#if JUCE_USE_SSE_INTRINSICS
        for (; transposed + 4 <= chunk; transposed += 4)
        {
            const auto i = transposed;
            const auto feedLeft = _mm_loadu_ps (input[0] + i), feedRight = _mm_loadu_ps (input[1] + i);
            for (int half = 0; half < 2; ++half)
            {
                auto r0 = _mm_load_ps (frames[i] + 4 * half), r1 = _mm_load_ps (frames[i + 1] + 4 * half);
                auto r2 = _mm_load_ps (frames[i + 2] + 4 * half), r3 = _mm_load_ps (frames[i + 3] + 4 * half);
                _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
                const __m128 rows[4] = { r0, r1, r2, r3 };
                for (int j = 0; j < 4; ++j)
                {
                    const auto feed = (j & 1) != 0 ? feedRight : feedLeft;
                    const auto row = half == 0 ? _mm_add_ps (rows[j], feed) : _mm_sub_ps (rows[j], feed);
                    _mm_storeu_ps (pushed[4 * half + j] + i, row);
                }
            }
        }
#endif
        for (int l = 0; l < numLines; ++l)
        {
            const auto* feed = input[l & 1];
            const auto sign = l < 4 ? 1.0f : -1.0f;
            for (int i = transposed; i < chunk; ++i)
                pushed[l][i] = frames[i][l] + sign * feed[i];
            lines[(size_t) l].delay.write (pushed[l], chunk);
        }

        if (mix.isSmoothing())
        {
            for (int i = 0; i < chunk; ++i)
            {
                const auto m = mix.getNextValue();
                io[0][i] = io[0][i] + m * (wet[0][i] * wetGain - io[0][i]);
                io[1][i] = io[1][i] + m * (wet[1][i] * wetGain - io[1][i]);
            }
        }
        else
        {
            const auto m = mix.getCurrentValue();
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < chunk; ++i)
                    io[c][i] = io[c][i] + m * (wet[c][i] * wetGain - io[c][i]);
        }

        start += chunk;
    }
}
} // namespace orvella::fx
