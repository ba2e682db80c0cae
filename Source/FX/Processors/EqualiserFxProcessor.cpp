#include "FX/Processors/EqualiserFxProcessor.h"

#include "FX/Processors/FxDspUtilities.h"

#include <cmath>

namespace orvella::fx
{
EqualiserFxProcessor::EqualiserFxProcessor() : FxProcessorBase (EffectType::equaliser) {}

void EqualiserFxProcessor::prepareEffect()
{
    for (auto& band : bands)
        for (auto* smoothed : { &band.logFrequency, &band.gainDb, &band.q })
            smoothed->reset (sampleRate / controlInterval, smoothingSeconds);
    outputGain.reset (sampleRate, smoothingSeconds);
}

void EqualiserFxProcessor::resetEffect()
{
    for (int b = 0; b < numEqBands; ++b)
    {
        auto& band = bands[(size_t) b];
        for (auto* smoothed : { &band.logFrequency, &band.gainDb, &band.q })
            smoothed->setCurrentAndTargetValue (smoothed->getTargetValue());
        for (auto& channel : band.state)
            channel[0] = channel[1] = 0.0;
        updateCoefficients (b);
    }
    outputGain.setCurrentAndTargetValue (outputGain.getTargetValue());
    controlCountdown = 0;
}

void EqualiserFxProcessor::parametersChanged()
{
    const auto settings = eqSettingsFromParameters (getParameters());
    for (size_t b = 0; b < bands.size(); ++b)
    {
        const auto& s = settings.bands[b];
        bands[b].logFrequency.setTargetValue (std::log (s.frequencyHz));
        bands[b].gainDb.setTargetValue (s.on ? s.gainDb : 0.0f);
        bands[b].q.setTargetValue (s.q);
    }
    outputGain.setTargetValue (dsp::decibelsToGain (settings.outputGainDb));
}

void EqualiserFxProcessor::updateCoefficients (int b)
{
    auto& band = bands[(size_t) b];
    const auto gain = band.gainDb.getCurrentValue();
    band.active = band.gainDb.isSmoothing() || std::abs (gain) > 1.0e-4f;
    if (! band.active)
        for (auto& channel : band.state)
            channel[0] = channel[1] = 0.0;
    else
        band.coefficients = makeEqBandCoefficients (b, sampleRate, std::exp (band.logFrequency.getCurrentValue()), band.q.getCurrentValue(), gain);
}

void EqualiserFxProcessor::processStereo (float* left, float* right, int n)
{
    float* channels[2] = { left, right };

    for (int start = 0; start < n;)
    {
        if (controlCountdown <= 0)
        {
            controlCountdown = controlInterval;
            for (int b = 0; b < numEqBands; ++b)
            {
                auto& band = bands[(size_t) b];
                const auto moving = band.logFrequency.isSmoothing() || band.gainDb.isSmoothing() || band.q.isSmoothing();
                if (moving)
                {
                    band.logFrequency.getNextValue();
                    band.gainDb.getNextValue();
                    band.q.getNextValue();
                    updateCoefficients (b);
                }
            }
        }

        bool moving = false;
        for (auto& band : bands)
            moving = moving || band.logFrequency.isSmoothing() || band.gainDb.isSmoothing() || band.q.isSmoothing();
        // Settled filters run over the rest of the block in one go.
        const auto chunk = moving ? juce::jmin (n - start, controlCountdown) : n - start;
        controlCountdown = moving ? controlCountdown - chunk : 0;

        for (auto& band : bands)
        {
            if (! band.active)
                continue;

            // Both channels in one pass: two independent recursions keep the pipeline busy.
            const auto& c = band.coefficients;
            auto* l = channels[0] + start;
            auto* r = channels[1] + start;
            auto l1 = band.state[0][0], l2 = band.state[0][1], r1 = band.state[1][0], r2 = band.state[1][1];
            for (int i = 0; i < chunk; ++i)
            {
                // Transposed direct form II.
                const auto xl = (double) l[i], xr = (double) r[i];
                const auto yl = c.b0 * xl + l1, yr = c.b0 * xr + r1;
                l1 = c.b1 * xl - c.a1 * yl + l2;
                r1 = c.b1 * xr - c.a1 * yr + r2;
                l2 = c.b2 * xl - c.a2 * yl;
                r2 = c.b2 * xr - c.a2 * yr;
                l[i] = (float) yl;
                r[i] = (float) yr;
            }
            const auto flush = [] (double v) { return std::abs (v) < 1.0e-30 ? 0.0 : v; };
            band.state[0][0] = flush (l1);
            band.state[0][1] = flush (l2);
            band.state[1][0] = flush (r1);
            band.state[1][1] = flush (r2);
        }

        if (outputGain.isSmoothing())
        {
            for (int i = start; i < start + chunk; ++i)
            {
                const auto g = outputGain.getNextValue();
                left[i] *= g;
                right[i] *= g;
            }
        }
        else if (outputGain.getCurrentValue() != 1.0f)
        {
            juce::FloatVectorOperations::multiply (left + start, outputGain.getCurrentValue(), chunk);
            juce::FloatVectorOperations::multiply (right + start, outputGain.getCurrentValue(), chunk);
        }

        start += chunk;
    }
}
} // namespace orvella::fx
