#include "FX/Processors/PhaserFxProcessor.h"

#include <cmath>

#if JUCE_USE_SSE_INTRINSICS
 #include <xmmintrin.h>
#endif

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
        int i = 0;
#if JUCE_USE_SSE_INTRINSICS
        {
            // The six stages in closed form, y_k = a^k x + (what the states contribute), both
            // channels side by side: the feedback then waits on two operations per sample instead
            // of running through every stage in turn.
            __m128 z[numStages];
            for (int k = 0; k < numStages; ++k)
                z[k] = _mm_setr_ps (stateL[k], stateR[k], 0.0f, 0.0f);
            auto av = _mm_setr_ps (a[0], a[1], 0.0f, 0.0f);
            const auto stepv = _mm_setr_ps (coefficientStep[0], coefficientStep[1], 0.0f, 0.0f);
            auto lastv = _mm_setr_ps (last[0], last[1], 0.0f, 0.0f);
            const auto half = _mm_set1_ps (0.5f);
            for (; i < chunk; ++i)
            {
                fb += feedbackStep;
                av = _mm_add_ps (av, stepv);
                const auto a1 = av, a2 = _mm_mul_ps (a1, a1), a3 = _mm_mul_ps (a2, a1), a4 = _mm_mul_ps (a2, a2);
                const auto a5 = _mm_mul_ps (a4, a1), a6 = _mm_mul_ps (a3, a3);
                const auto q2 = _mm_add_ps (_mm_mul_ps (a1, z[0]), z[1]);
                const auto q3 = _mm_add_ps (_mm_mul_ps (a2, z[0]), _mm_add_ps (_mm_mul_ps (a1, z[1]), z[2]));
                const auto q4 = _mm_add_ps (_mm_add_ps (_mm_mul_ps (a3, z[0]), _mm_mul_ps (a2, z[1])), _mm_add_ps (_mm_mul_ps (a1, z[2]), z[3]));
                const auto q5 = _mm_add_ps (_mm_add_ps (_mm_add_ps (_mm_mul_ps (a4, z[0]), _mm_mul_ps (a3, z[1])),
                                                        _mm_add_ps (_mm_mul_ps (a2, z[2]), _mm_mul_ps (a1, z[3]))), z[4]);
                const auto q6 = _mm_add_ps (_mm_add_ps (_mm_add_ps (_mm_mul_ps (a5, z[0]), _mm_mul_ps (a4, z[1])),
                                                        _mm_add_ps (_mm_mul_ps (a3, z[2]), _mm_mul_ps (a2, z[3]))),
                                            _mm_add_ps (_mm_mul_ps (a1, z[4]), z[5]));
                const auto dry = _mm_setr_ps (l[i], r[i], 0.0f, 0.0f);
                const auto x = _mm_add_ps (dry, _mm_mul_ps (_mm_set1_ps (fb), lastv));
                const __m128 y[numStages] = { _mm_add_ps (_mm_mul_ps (a1, x), z[0]), _mm_add_ps (_mm_mul_ps (a2, x), q2),
                                              _mm_add_ps (_mm_mul_ps (a3, x), q3), _mm_add_ps (_mm_mul_ps (a4, x), q4),
                                              _mm_add_ps (_mm_mul_ps (a5, x), q5), _mm_add_ps (_mm_mul_ps (a6, x), q6) };
                z[0] = _mm_sub_ps (x, _mm_mul_ps (a1, y[0]));
                for (int k = 1; k < numStages; ++k)
                    z[k] = _mm_sub_ps (y[k - 1], _mm_mul_ps (a1, y[k]));
                lastv = y[numStages - 1];
                const auto out = _mm_mul_ps (half, _mm_add_ps (dry, lastv));
                l[i] = _mm_cvtss_f32 (out);
                r[i] = _mm_cvtss_f32 (_mm_shuffle_ps (out, out, _MM_SHUFFLE (1, 1, 1, 1)));
            }
            alignas (16) float lanes[4];
            for (int k = 0; k < numStages; ++k)
            {
                _mm_store_ps (lanes, z[k]);
                stateL[k] = lanes[0];
                stateR[k] = lanes[1];
            }
            _mm_store_ps (lanes, av);
            a[0] = lanes[0];
            a[1] = lanes[1];
            _mm_store_ps (lanes, lastv);
            last[0] = lanes[0];
            last[1] = lanes[1];
        }
#endif
        for (; i < chunk; ++i)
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
