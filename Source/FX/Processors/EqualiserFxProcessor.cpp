#include "FX/Processors/EqualiserFxProcessor.h"

#include "FX/Processors/FxDspUtilities.h"

#include <cmath>

#if JUCE_USE_SSE_INTRINSICS
 #include <emmintrin.h>
#endif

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

        // Sample by sample through every active band: the bands' recursions then overlap instead
        // of each waiting on its own feedback.
        BiquadCoefficients c[numEqBands];
        double state[numEqBands][4];
        int numActive = 0;
        for (auto& band : bands)
            if (band.active)
            {
                c[numActive] = band.coefficients;
                state[numActive][0] = band.state[0][0];
                state[numActive][1] = band.state[0][1];
                state[numActive][2] = band.state[1][0];
                state[numActive][3] = band.state[1][1];
                ++numActive;
            }

        if (numActive > 0)
        {
            auto* l = channels[0] + start;
            auto* r = channels[1] + start;
#if JUCE_USE_SSE_INTRINSICS
            // Left and right side by side in one register: the same filter on two signals.
            __m128d z0[numEqBands], z1[numEqBands], b0[numEqBands], b1[numEqBands], b2[numEqBands], a1[numEqBands], a2[numEqBands];
            for (int k = 0; k < numActive; ++k)
            {
                z0[k] = _mm_setr_pd (state[k][0], state[k][2]);
                z1[k] = _mm_setr_pd (state[k][1], state[k][3]);
                b0[k] = _mm_set1_pd (c[k].b0);
                b1[k] = _mm_set1_pd (c[k].b1);
                b2[k] = _mm_set1_pd (c[k].b2);
                a1[k] = _mm_set1_pd (c[k].a1);
                a2[k] = _mm_set1_pd (c[k].a2);
            }
            for (int i = 0; i < chunk; ++i)
            {
                auto x = _mm_setr_pd ((double) l[i], (double) r[i]);
                for (int k = 0; k < numActive; ++k)
                {
                    // Transposed direct form II.
                    const auto y = _mm_add_pd (_mm_mul_pd (b0[k], x), z0[k]);
                    z0[k] = _mm_add_pd (_mm_sub_pd (_mm_mul_pd (b1[k], x), _mm_mul_pd (a1[k], y)), z1[k]);
                    z1[k] = _mm_sub_pd (_mm_mul_pd (b2[k], x), _mm_mul_pd (a2[k], y));
                    x = y;
                }
                l[i] = (float) _mm_cvtsd_f64 (x);
                r[i] = (float) _mm_cvtsd_f64 (_mm_unpackhi_pd (x, x));
            }
            for (int k = 0; k < numActive; ++k)
            {
                _mm_storel_pd (&state[k][0], z0[k]);
                _mm_storeh_pd (&state[k][2], z0[k]);
                _mm_storel_pd (&state[k][1], z1[k]);
                _mm_storeh_pd (&state[k][3], z1[k]);
            }
#else
            for (int i = 0; i < chunk; ++i)
            {
                auto xl = (double) l[i], xr = (double) r[i];
                for (int k = 0; k < numActive; ++k)
                {
                    // Transposed direct form II.
                    auto* z = state[k];
                    const auto yl = c[k].b0 * xl + z[0], yr = c[k].b0 * xr + z[2];
                    z[0] = c[k].b1 * xl - c[k].a1 * yl + z[1];
                    z[2] = c[k].b1 * xr - c[k].a1 * yr + z[3];
                    z[1] = c[k].b2 * xl - c[k].a2 * yl;
                    z[3] = c[k].b2 * xr - c[k].a2 * yr;
                    xl = yl;
                    xr = yr;
                }
                l[i] = (float) xl;
                r[i] = (float) xr;
            }
#endif

            const auto flush = [] (double v) { return std::abs (v) < 1.0e-30 ? 0.0 : v; };
            int k = 0;
            for (auto& band : bands)
                if (band.active)
                {
                    band.state[0][0] = flush (state[k][0]);
                    band.state[0][1] = flush (state[k][1]);
                    band.state[1][0] = flush (state[k][2]);
                    band.state[1][1] = flush (state[k][3]);
                    ++k;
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
