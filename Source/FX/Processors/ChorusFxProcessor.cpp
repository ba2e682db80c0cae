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
        line.prepare ((int) std::ceil (maximumDelaySamples) + 8 + controlInterval);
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
    controlsStale = true;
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

    const auto nearest = juce::jmin (delaySamples.getCurrentValue(), delaySamples.getTargetValue()) - (float) n;
    const auto farthest = juce::jmax (delaySamples.getCurrentValue(), delaySamples.getTargetValue())
                          + juce::jmax (depthSamples.getCurrentValue(), depthSamples.getTargetValue());
    for (auto& line : lines)
        line.prefetch ((int) nearest - 2, juce::jmin ((int) maximumDelaySamples, (int) farthest + 2));

    for (int start = 0; start < n;)
    {
        if (controlCountdown <= 0)
        {
            controlCountdown = controlInterval;
            lfo.normalise();
            // Settled controls keep the coefficients they last set.
            const auto rateMoving = rate.isSmoothing(), phaseMoving = phaseOffset.isSmoothing(), warmthMoving = warmth.isSmoothing();
            const auto hz = rate.skip (controlInterval);
            const auto offset = phaseOffset.skip (controlInterval);
            const auto highGainDb = -warmth.skip (controlInterval);
            if (controlsStale || rateMoving)
                lfo.setFrequency (hz, sampleRate);
            if (controlsStale || phaseMoving)
            {
                const auto offsetRadians = juce::MathConstants<double>::twoPi * offset;
                offsetCos = (float) std::cos (offsetRadians);
                offsetSin = (float) std::sin (offsetRadians);
            }
            if (controlsStale || warmthMoving)
                for (auto& filter : warmthFilters)
                    filter.setup (sampleRate, warmthCornerHertz, dsp::decibelsToGain (highGainDb));
            controlsStale = false;
        }

        const auto chunk = juce::jmin (n - start, controlCountdown);
        controlCountdown -= chunk;

        float sweeps[2][controlInterval], depth[controlInterval], base[controlInterval], m[controlInterval];
        for (int i = 0; i < chunk; ++i)
        {
            // The right sweep is the left one turned by the phase offset.
            sweeps[0][i] = lfo.getSin();
            sweeps[1][i] = lfo.getSin() * offsetCos + lfo.getCos() * offsetSin;
            lfo.advance();
        }
        dsp::fillSmoothed (depthSamples, depth, chunk);
        dsp::fillSmoothed (delaySamples, base, chunk);
        dsp::fillSmoothed (mix, m, chunk);

        float wet[2][controlInterval];
        for (int c = 0; c < 2; ++c)
        {
            float delays[controlInterval];
            lines[c].write (channels[c] + start, chunk);
            for (int i = 0; i < chunk; ++i)
                delays[i] = juce::jlimit (2.0f, maximumDelaySamples, base[i] + depth[i] * 0.5f * (1.0f + sweeps[c][i]));
            lines[c].readCubicBlock (delays, (float) chunk, wet[c], chunk);
        }

        // Both filters in one loop, so that their recursions overlap.
        auto* l = left + start;
        auto* r = right + start;
        for (int i = 0; i < chunk; ++i)
        {
            l[i] += m[i] * (warmthFilters[0].process (wet[0][i]) - l[i]);
            r[i] += m[i] * (warmthFilters[1].process (wet[1][i]) - r[i]);
        }

        start += chunk;
    }
}

} // namespace orvella::fx
