#include "FX/Processors/ReverbFxProcessor.h"

#include <cmath>

namespace orvella::fx
{
namespace
{
// Mutually prime-ish lengths (ms at any rate) so that the modes of the lines do not pile up.
constexpr std::array<double, 8> lineMilliseconds { 31.13, 37.27, 41.91, 47.71, 53.33, 59.09, 66.91, 73.73 };
constexpr std::array<double, 4> diffuserMilliseconds { 4.771, 3.595, 2.733, 1.734 };
constexpr std::array<double, 8> lfoHertz { 0.31, 0.43, 0.53, 0.61, 0.73, 0.83, 0.97, 1.09 };
constexpr float outputSigns[2][8] = { { 1, -1, 1, -1, 1, -1, 1, -1 }, { 1, 1, -1, -1, 1, 1, -1, -1 } };
constexpr float inputGain = 0.35f;
constexpr float wetGain = 0.5f;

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
        line.lfoIncrement = lfoHertz[i] / rate;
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

    const auto maximumPreDelay = (int) std::ceil (0.5 * rate) + 4;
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
        lines[i].lfo.reset ((double) i / (double) numLines);
    }

    for (auto& channel : diffusers)
        for (auto& d : channel)
            d.delay.clear();

    preDelayLeft.clear();
    preDelayRight.clear();

    for (auto* smoothed : { &preDelaySamples, &decayTime, &damping, &diffusion, &modulationDepth, &mix })
        smoothed->setCurrentAndTargetValue (smoothed->getTargetValue());

    updateLoopFilters (decayTime.getCurrentValue(), damping.getCurrentValue());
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

void ReverbFxProcessor::processStereo (float* left, float* right, int n)
{
    // Every line is longer than a chunk, so within a chunk all line reads see samples written
    // before it: each stage runs as a plain loop over the chunk instead of sample by sample.
    for (int start = 0; start < n;)
    {
        const auto chunk = juce::jmin (n - start, chunkLimit);
        float* io[2] = { left + start, right + start };

        const auto decaySmoothing = decayTime.isSmoothing() || damping.isSmoothing();
        const auto decay = decayTime.skip (chunk);
        const auto damp = damping.skip (chunk);
        if (decaySmoothing)
            updateLoopFilters (decay, damp);
        const auto diffusionGain = 0.72f * diffusion.skip (chunk);
        const auto modulation = modulationDepth.skip (chunk);

        float input[2][maximumChunk];
        for (int i = 0; i < chunk; ++i)
        {
            preDelayLeft.push (io[0][i]);
            preDelayRight.push (io[1][i]);
            const auto preDelay = preDelaySamples.getNextValue() + 1.0f;
            input[0][i] = preDelayLeft.readLinear (preDelay) * inputGain;
            input[1][i] = preDelayRight.readLinear (preDelay) * inputGain;
        }

        for (int c = 0; c < 2; ++c)
            for (auto& d : diffusers[(size_t) c])
            {
                // Schroeder all-pass: flat magnitude, smeared phase.
                float delayed[maximumChunk];
                for (int i = 0; i < chunk; ++i)
                    delayed[i] = d.delay.readInteger (d.length - i);
                for (int i = 0; i < chunk; ++i)
                {
                    const auto v = input[c][i] + diffusionGain * delayed[i];
                    d.delay.push (dsp::flushDenormal (v));
                    input[c][i] = delayed[i] - diffusionGain * v;
                }
            }

        float values[numLines][maximumChunk];
        float wet[2][maximumChunk];
        for (int l = 0; l < numLines; ++l)
        {
            auto& line = lines[(size_t) l];
            auto* v = values[l];
            // The LFOs run below 2 Hz: a straight line between chunk ends traces them exactly enough.
            const auto sinStart = (float) std::sin (juce::MathConstants<double>::twoPi * line.lfo.getPhase());
            const auto sinEnd = (float) std::sin (juce::MathConstants<double>::twoPi * line.lfo.advance (line.lfoIncrement * chunk));
            const auto delayStart = line.baseDelay + modulation * sinStart;
            const auto delayStep = (modulation * (sinEnd - sinStart) - (float) chunk) / (float) chunk;
            line.delay.readLinearRamp (delayStart, delayStep, v, chunk);
        }

        // Loop filters, output taps and the mix across the eight lines, one sample at a time: the
        // eight recursions are independent, so they run side by side.
        float state[numLines], gain[numLines], feedback[numLines];
        for (int l = 0; l < numLines; ++l)
        {
            state[l] = lines[(size_t) l].filterState;
            gain[l] = lines[(size_t) l].filterGain;
            feedback[l] = lines[(size_t) l].filterFeedback;
        }

        for (int i = 0; i < chunk; ++i)
        {
            float column[numLines];
            float sumLeft = 0.0f, sumRight = 0.0f;
            for (int l = 0; l < numLines; ++l)
            {
                state[l] = gain[l] * values[l][i] + feedback[l] * state[l];
                column[l] = state[l];
                sumLeft += outputSigns[0][l] * state[l];
                sumRight += outputSigns[1][l] * state[l];
            }
            wet[0][i] = sumLeft;
            wet[1][i] = sumRight;
            hadamard8 (column);
            for (int l = 0; l < numLines; ++l)
                values[l][i] = column[l];
        }

        for (int l = 0; l < numLines; ++l)
            lines[(size_t) l].filterState = dsp::flushDenormal (state[l]);

        for (int l = 0; l < numLines; ++l)
        {
            const auto* feed = input[l & 1];
            const auto sign = l < 4 ? 1.0f : -1.0f;
            for (int i = 0; i < chunk; ++i)
                lines[(size_t) l].delay.push (values[l][i] + sign * feed[i]);
        }

        for (int i = 0; i < chunk; ++i)
        {
            const auto m = mix.getNextValue();
            io[0][i] = io[0][i] + m * (wet[0][i] * wetGain - io[0][i]);
            io[1][i] = io[1][i] + m * (wet[1][i] * wetGain - io[1][i]);
        }

        start += chunk;
    }
}
} // namespace orvella::fx
