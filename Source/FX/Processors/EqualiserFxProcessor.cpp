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
    if (band.active)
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

        const auto chunk = juce::jmin (n - start, controlCountdown);
        controlCountdown -= chunk;

        for (auto& band : bands)
        {
            if (! band.active)
                continue;

            const auto& c = band.coefficients;
            for (int ch = 0; ch < 2; ++ch)
            {
                auto* data = channels[ch] + start;
                auto s1 = band.state[ch][0], s2 = band.state[ch][1];
                for (int i = 0; i < chunk; ++i)
                {
                    // Transposed direct form II.
                    const auto x = (double) data[i];
                    const auto y = c.b0 * x + s1;
                    s1 = c.b1 * x - c.a1 * y + s2;
                    s2 = c.b2 * x - c.a2 * y;
                    data[i] = (float) y;
                }
                band.state[ch][0] = std::abs (s1) < 1.0e-30 ? 0.0 : s1;
                band.state[ch][1] = std::abs (s2) < 1.0e-30 ? 0.0 : s2;
            }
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
