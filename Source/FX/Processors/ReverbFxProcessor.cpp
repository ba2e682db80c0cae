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
constexpr float wetGain = 0.3f;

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
        line.lfo.setFrequency (lfoHertz[i], rate);
    }

    for (auto& channel : diffusers)
        for (size_t i = 0; i < channel.size(); ++i)
        {
            // The right channel's diffusers are a little longer, which decorrelates the two sides.
            const auto ms = diffuserMilliseconds[i] * (&channel == &diffusers[1] ? 1.071 : 1.0);
            channel[i].length = juce::jmax (1, (int) std::round (ms * 0.001 * rate));
            channel[i].delay.prepare (channel[i].length + 1);
        }

    const auto maximumPreDelay = (int) std::ceil (0.5 * rate) + 4;
    preDelayLeft.prepare (maximumPreDelay);
    preDelayRight.prepare (maximumPreDelay);

    for (auto* smoothed : { &preDelaySamples, &decayTime, &damping, &diffusion, &modulationDepth, &mix })
        smoothed->reset (rate, smoothingSeconds);
    preDelaySamples.reset (rate, 0.2); // a slower glide keeps pre-delay moves from warbling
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
    controlCountdown = 0;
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
    float diffusionGain = 0.0f;
    float modulation = modulationDepth.getCurrentValue();

    for (int s = 0; s < n; ++s)
    {
        if (--controlCountdown <= 0)
        {
            controlCountdown = controlInterval;
            const auto decay = decayTime.skip (controlInterval);
            const auto damp = damping.skip (controlInterval);
            updateLoopFilters (decay, damp);
            diffusionGain = 0.72f * diffusion.skip (controlInterval);
            modulation = modulationDepth.skip (controlInterval);
            for (auto& line : lines)
                line.lfo.normalise();
        }
        else
        {
            diffusionGain = 0.72f * diffusion.getCurrentValue();
        }

        const auto dryLeft = left[s], dryRight = right[s];

        preDelayLeft.push (dryLeft);
        preDelayRight.push (dryRight);
        const auto preDelay = juce::jmax (1.0f, preDelaySamples.getNextValue());
        float input[2] = { preDelayLeft.readLinear (preDelay), preDelayRight.readLinear (preDelay) };

        for (int c = 0; c < 2; ++c)
            for (auto& d : diffusers[(size_t) c])
            {
                // Schroeder all-pass: flat magnitude, smeared phase.
                const auto delayed = d.delay.readInteger (d.length);
                const auto v = input[c] + diffusionGain * delayed;
                d.delay.push (dsp::flushDenormal (v));
                input[c] = delayed - diffusionGain * v;
            }

        float values[numLines];
        float wet[2] = { 0.0f, 0.0f };
        for (int i = 0; i < numLines; ++i)
        {
            auto& line = lines[(size_t) i];
            const auto read = line.delay.readLinear (line.baseDelay + modulation * line.lfo.getSin());
            line.lfo.advance();
            line.filterState = dsp::flushDenormal (line.filterGain * read + line.filterFeedback * line.filterState);
            values[i] = line.filterState;
            wet[0] += outputSigns[0][i] * values[i];
            wet[1] += outputSigns[1][i] * values[i];
        }

        hadamard8 (values);

        const auto inLeft = input[0] * inputGain, inRight = input[1] * inputGain;
        for (int i = 0; i < numLines; ++i)
            lines[(size_t) i].delay.push (values[i] + ((i & 1) == 0 ? inLeft : inRight) * (i < 4 ? 1.0f : -1.0f));

        const auto m = mix.getNextValue();
        left[s] = dryLeft + m * (wet[0] * wetGain - dryLeft);
        right[s] = dryRight + m * (wet[1] * wetGain - dryRight);
    }
}
} // namespace orvella::fx
