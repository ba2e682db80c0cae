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
    lfo.setPhase (0.0);
    controlCountdown = 0;
    cornersStale = true;
    rateStale = true;
    feedbackNow = feedback.getCurrentValue();
    feedbackStep = 0.0f;
    setWidthTurn (width.getCurrentValue());
    for (int c = 0; c < 2; ++c)
    {
        coefficient[c] = coefficientAt (sweepSine (c), std::exp (logLow.getCurrentValue()), logHigh.getCurrentValue() - logLow.getCurrentValue(),
                                        depth.getCurrentValue());
        coefficientStep[c] = 0.0f;
    }
}

void PhaserFxProcessor::setWidthTurn (float w) noexcept
{
    // The right sweep runs half a cycle times the width ahead of the left.
    widthCos = (float) std::cos (juce::MathConstants<double>::pi * w);
    widthSin = (float) std::sin (juce::MathConstants<double>::pi * w);
}

float PhaserFxProcessor::sweepSine (int channel) const noexcept
{
    return channel == 0 ? lfo.getSin() : lfo.getSin() * widthCos + lfo.getCos() * widthSin;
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

float PhaserFxProcessor::coefficientAt (float sine, float low, float logSpan, float sweepDepth) const noexcept
{
    const auto position = 0.5 + 0.5 * sweepDepth * sine;
    const auto corner = juce::jmin ((double) low * std::exp (position * logSpan), sampleRate * 0.45);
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
            // Settled controls keep what they last set up.
            const auto rateMoving = rate.isSmoothing();
            const auto r = rate.getNextValue();
            if (rateStale || rateMoving)
            {
                lfo.setFrequency (r * controlInterval, sampleRate); // one step per control period
                rateStale = false;
            }
            const auto d = depth.getNextValue();
            if (cornersStale || logLow.isSmoothing() || logHigh.isSmoothing())
            {
                const auto lowLog = logLow.getNextValue();
                logRatio = logHigh.getNextValue() - lowLog;
                lowHertz = std::exp (lowLog);
                cornersStale = false;
            }
            const auto fbStart = feedback.getCurrentValue();
            feedbackStep = (feedback.getNextValue() - fbStart) / (float) controlInterval;
            if (width.isSmoothing())
                setWidthTurn (width.getNextValue());
            lfo.advance();
            lfo.normalise();
            // Each block ramps the coefficient towards its value at the block's end.
            for (int c = 0; c < 2; ++c)
            {
                const auto target = coefficientAt (sweepSine (c), lowHertz, logRatio, d);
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
