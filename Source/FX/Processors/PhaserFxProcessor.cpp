#include "FX/Processors/PhaserFxProcessor.h"

#include <cmath>

namespace orvella::fx
{
PhaserFxProcessor::PhaserFxProcessor() : FxProcessorBase (EffectType::phaser) {}

void PhaserFxProcessor::prepareEffect()
{
    for (auto* smoothed : { &rate, &depth, &logLow, &logHigh, &feedback, &width })
        smoothed->reset (sampleRate / controlInterval, smoothingSeconds);
}

void PhaserFxProcessor::resetEffect()
{
    for (auto* smoothed : { &rate, &depth, &logLow, &logHigh, &feedback, &width })
        smoothed->setCurrentAndTargetValue (smoothed->getTargetValue());
    for (auto& channel : stageState)
        std::fill (std::begin (channel), std::end (channel), 0.0f);
    lastOutput[0] = lastOutput[1] = 0.0f;
    lfo.reset();
    controlCountdown = 0;
    for (int c = 0; c < 2; ++c)
    {
        coefficient[c] = coefficientAt (lfo.getPhase() + 0.5 * width.getCurrentValue() * c, std::exp (logLow.getCurrentValue()),
                                        std::exp (logHigh.getCurrentValue()), depth.getCurrentValue());
        coefficientStep[c] = 0.0f;
    }
}

void PhaserFxProcessor::parametersChanged()
{
    const auto low = parameter (2), high = parameter (3);
    rate.setTargetValue (parameter (0));
    depth.setTargetValue (juce::jlimit (0.0f, 1.0f, parameter (1)));
    logLow.setTargetValue (std::log (juce::jmax (1.0f, juce::jmin (low, high))));
    logHigh.setTargetValue (std::log (juce::jmax (1.0f, juce::jmax (low, high))));
    feedback.setTargetValue (juce::jlimit (-0.95f, 0.95f, parameter (4)));
    width.setTargetValue (juce::jlimit (0.0f, 1.0f, parameter (5)));
}

float PhaserFxProcessor::coefficientAt (double phase, float low, float high, float sweepDepth) const noexcept
{
    const auto position = 0.5 + 0.5 * sweepDepth * std::sin (juce::MathConstants<double>::twoPi * phase);
    const auto corner = juce::jmin ((double) low * std::pow ((double) high / low, position), sampleRate * 0.45);
    const auto t = std::tan (juce::MathConstants<double>::pi * corner / sampleRate);
    return (float) ((t - 1.0) / (t + 1.0));
}

void PhaserFxProcessor::processStereo (float* left, float* right, int n)
{
    float* channels[2] = { left, right };

    for (int s = 0; s < n; ++s)
    {
        if (--controlCountdown <= 0)
        {
            controlCountdown = controlInterval;
            const auto r = rate.getNextValue();
            const auto d = depth.getNextValue();
            const auto low = std::exp (logLow.getNextValue());
            const auto high = std::exp (logHigh.getNextValue());
            feedback.getNextValue();
            const auto w = width.getNextValue();
            const auto phase = lfo.advance (r * controlInterval / sampleRate);
            // Each block ramps the coefficient towards its value at the block's end.
            for (int c = 0; c < 2; ++c)
            {
                const auto target = coefficientAt (phase + 0.5 * w * c, low, high, d);
                coefficientStep[c] = (target - coefficient[c]) / (float) controlInterval;
            }
        }

        const auto fb = feedback.getCurrentValue();
        for (int c = 0; c < 2; ++c)
        {
            coefficient[c] += coefficientStep[c];
            const auto a = coefficient[c];
            const auto dry = channels[c][s];
            auto x = dry + fb * lastOutput[c];
            auto* state = stageState[c];
            for (int k = 0; k < numStages; ++k)
            {
                const auto y = a * x + state[k];
                state[k] = dsp::flushDenormal (x - a * y);
                x = y;
            }
            lastOutput[c] = x;
            channels[c][s] = 0.5f * (dry + x);
        }
    }
}
} // namespace orvella::fx
