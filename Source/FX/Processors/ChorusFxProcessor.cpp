#include "FX/Processors/ChorusFxProcessor.h"

#include "FX/EffectParameters.h"

#include <cmath>

namespace orvella::fx
{
namespace
{
constexpr double warmthCornerHertz = 3000.0;
}

ChorusFxProcessor::ChorusFxProcessor() : FxProcessorBase (EffectType::chorus) {}

void ChorusFxProcessor::prepareEffect()
{
    const auto descriptors = getEffectParameterDescriptors (EffectType::chorus);
    maximumDelaySamples = (float) ((descriptors[1].maximum + descriptors[2].maximum) * 0.001 * sampleRate) + 4.0f;
    for (auto& line : lines)
        line.prepare ((int) std::ceil (maximumDelaySamples) + 8);
    for (auto* smoothed : { &rate, &depthSamples, &delaySamples, &phaseOffset, &warmth, &mix })
        smoothed->reset (sampleRate, smoothingSeconds);
    delaySamples.reset (sampleRate, 0.2);
}

void ChorusFxProcessor::resetEffect()
{
    for (auto& line : lines)
        line.clear();
    for (auto& filter : warmthFilters)
        filter.reset();
    lfo.setFrequency (rate.getTargetValue(), sampleRate);
    lfo.setPhase (0.0);
    for (auto* smoothed : { &rate, &depthSamples, &delaySamples, &phaseOffset, &warmth, &mix })
        smoothed->setCurrentAndTargetValue (smoothed->getTargetValue());
    controlCountdown = 0;
}

void ChorusFxProcessor::parametersChanged()
{
    const auto msToSamples = (float) (0.001 * sampleRate);
    rate.setTargetValue (parameter (0));
    depthSamples.setTargetValue (parameter (1) * msToSamples);
    delaySamples.setTargetValue (parameter (2) * msToSamples);
    phaseOffset.setTargetValue (parameter (3) / 360.0f);
    warmth.setTargetValue (juce::jmax (0.0f, parameter (4)));
    mix.setTargetValue (juce::jlimit (0.0f, 1.0f, parameter (5) * 0.01f));
}

void ChorusFxProcessor::processStereo (float* left, float* right, int n)
{
    float* channels[2] = { left, right };

    for (int s = 0; s < n; ++s)
    {
        if (--controlCountdown <= 0)
        {
            controlCountdown = controlInterval;
            lfo.normalise();
            lfo.setFrequency (rate.skip (controlInterval), sampleRate);
            const auto offsetRadians = juce::MathConstants<double>::twoPi * phaseOffset.skip (controlInterval);
            offsetCos = (float) std::cos (offsetRadians);
            offsetSin = (float) std::sin (offsetRadians);
            const auto highGain = dsp::decibelsToGain (-warmth.skip (controlInterval));
            for (auto& filter : warmthFilters)
                filter.setup (sampleRate, warmthCornerHertz, highGain);
        }

        // The right sweep is the left one turned by the phase offset.
        const float sweeps[2] = { lfo.getSin(), lfo.getSin() * offsetCos + lfo.getCos() * offsetSin };
        lfo.advance();
        const auto depth = depthSamples.getNextValue();
        const auto base = delaySamples.getNextValue();
        const auto m = mix.getNextValue();

        for (int c = 0; c < 2; ++c)
        {
            const auto dry = channels[c][s];
            lines[c].push (dry);
            const auto delay = juce::jlimit (2.0f, maximumDelaySamples, base + depth * 0.5f * (1.0f + sweeps[c]));
            const auto wet = warmthFilters[c].process (lines[c].readCubic (delay + 1.0f));
            channels[c][s] = dry + m * (wet - dry);
        }
    }
}

} // namespace orvella::fx
