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
    cornersStale = true;
    feedbackNow = feedback.getCurrentValue();
    feedbackStep = 0.0f;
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
    const auto corner = juce::jmin ((double) low * std::exp (position * std::log ((double) high / low)), sampleRate * 0.45);
    const auto t = std::tan (juce::MathConstants<double>::pi * corner / sampleRate);
    return (float) ((t - 1.0) / (t + 1.0));
}

void PhaserFxProcessor::processStereo (float* left, float* right, int n)
{
    for (int start = 0; start < n;)
    {
        if (controlCountdown <= 0)
        {
            controlCountdown = controlInterval;
            const auto r = rate.getNextValue();
            const auto d = depth.getNextValue();
            if (cornersStale || logLow.isSmoothing() || logHigh.isSmoothing())
            {
                lowHertz = std::exp (logLow.getNextValue());
                highHertz = std::exp (logHigh.getNextValue());
                cornersStale = false;
            }
            const auto fbStart = feedback.getCurrentValue();
            feedbackStep = (feedback.getNextValue() - fbStart) / (float) controlInterval;
            const auto w = width.getNextValue();
            const auto phase = lfo.advance (r * controlInterval / sampleRate);
            // Each block ramps the coefficient towards its value at the block's end.
            for (int c = 0; c < 2; ++c)
            {
                const auto target = coefficientAt (phase + 0.5 * w * c, lowHertz, highHertz, d);
                coefficientStep[c] = (target - coefficient[c]) / (float) controlInterval;
            }
        }

        const auto chunk = juce::jmin (n - start, controlCountdown);
        controlCountdown -= chunk;

        // Both channels side by side; the stage states are flushed of denormals once per chunk.
        float a[2] = { coefficient[0], coefficient[1] };
        float last[2] = { lastOutput[0], lastOutput[1] };
        float stateL[numStages], stateR[numStages];
        std::copy (std::begin (stageState[0]), std::end (stageState[0]), stateL);
        std::copy (std::begin (stageState[1]), std::end (stageState[1]), stateR);
        auto fb = feedbackNow;
        auto* l = left + start;
        auto* r = right + start;
        for (int i = 0; i < chunk; ++i)
        {
            fb += feedbackStep;
            a[0] += coefficientStep[0];
            a[1] += coefficientStep[1];
            const auto dryL = l[i], dryR = r[i];
            auto xl = dryL + fb * last[0];
            auto xr = dryR + fb * last[1];
            for (int k = 0; k < numStages; ++k)
            {
                const auto yl = a[0] * xl + stateL[k];
                const auto yr = a[1] * xr + stateR[k];
                stateL[k] = xl - a[0] * yl;
                stateR[k] = xr - a[1] * yr;
                xl = yl;
                xr = yr;
            }
            last[0] = xl;
            last[1] = xr;
            l[i] = 0.5f * (dryL + xl);
            r[i] = 0.5f * (dryR + xr);
        }
        feedbackNow = fb;
        coefficient[0] = a[0];
        coefficient[1] = a[1];
        lastOutput[0] = dsp::flushDenormal (last[0]);
        lastOutput[1] = dsp::flushDenormal (last[1]);
        for (int k = 0; k < numStages; ++k)
        {
            stageState[0][k] = dsp::flushDenormal (stateL[k]);
            stageState[1][k] = dsp::flushDenormal (stateR[k]);
        }

        start += chunk;
    }
}
} // namespace orvella::fx
