#include "FX/Processors/CompressorFxProcessor.h"

#include "FX/Processors/FxDspUtilities.h"

#include <cmath>

namespace orvella::fx
{
namespace
{
// The detector lets go quickly enough to follow the music but slowly enough that a steady low
// tone reads as its peak rather than rippling with each cycle.
constexpr double detectorReleaseSeconds = 0.06;
} // namespace

CompressorFxProcessor::CompressorFxProcessor() : FxProcessorBase (EffectType::compressor) {}

float CompressorFxProcessor::computeGainDb (float levelDb, float thresholdDb, float ratio) noexcept
{
    // Below the knee nothing, inside it a parabola, above it the straight line; written without
    // branches so that the audio loop over it vectorises.
    const auto over = levelDb - thresholdDb;
    const auto slope = 1.0f / (ratio > 1.0f ? ratio : 1.0f) - 1.0f;
    const auto intoKnee = over + 0.5f * kneeWidthDb;
    const auto x = intoKnee < 0.0f ? 0.0f : (intoKnee > kneeWidthDb ? kneeWidthDb : intoKnee);
    const auto beyondKnee = intoKnee - kneeWidthDb;
    return slope * (x * x / (2.0f * kneeWidthDb) + (beyondKnee > 0.0f ? beyondKnee : 0.0f));
}

void CompressorFxProcessor::prepareEffect()
{
    for (auto* smoothed : { &threshold, &ratio, &makeup, &mix })
        smoothed->reset (sampleRate, smoothingSeconds);
}

void CompressorFxProcessor::resetEffect()
{
    for (auto* smoothed : { &threshold, &ratio, &makeup, &mix })
        smoothed->setCurrentAndTargetValue (smoothed->getTargetValue());
    peakLevel = 0.0f;
    reductionDb = 0.0f;
    updateTimeConstants();
}

void CompressorFxProcessor::updateTimeConstants() noexcept
{
    const auto coefficientFor = [this] (double ms) {
        return (float) std::exp (-1.0 / (juce::jmax (0.01, ms) * 0.001 * sampleRate));
    };
    attackCoefficient = coefficientFor (parameter (2));
    releaseCoefficient = coefficientFor (parameter (3));
}

void CompressorFxProcessor::parametersChanged()
{
    threshold.setTargetValue (parameter (0));
    ratio.setTargetValue (juce::jmax (1.0f, parameter (1)));
    makeup.setTargetValue (parameter (4));
    mix.setTargetValue (juce::jlimit (0.0f, 1.0f, parameter (5) * 0.01f));
    updateTimeConstants();
}

void CompressorFxProcessor::processStereo (float* left, float* right, int n)
{
    constexpr float decibelsPerNeper = 8.6858896f; // 20 / ln 10
    constexpr int maximumChunk = 64;
    const auto detectorRelease = (float) std::exp (-1.0 / (detectorReleaseSeconds * sampleRate));

    for (int start = 0; start < n;)
    {
        const auto chunk = juce::jmin (n - start, maximumChunk);
        auto* l = left + start;
        auto* r = right + start;

        float levelDb[maximumChunk], thresholds[maximumChunk], ratios[maximumChunk], gains[maximumChunk], m[maximumChunk];
        for (int i = 0; i < chunk; ++i)
        {
            const auto peak = juce::jmax (std::abs (l[i]), std::abs (r[i]));
            peakLevel = std::isfinite (peak) ? juce::jmax (peak, peakLevel * detectorRelease) : peakLevel;
            levelDb[i] = peakLevel;
        }
        dsp::fastLogBlock (levelDb, 1.0e-6f, levelDb, chunk);
        for (int i = 0; i < chunk; ++i)
            levelDb[i] *= decibelsPerNeper;

        dsp::fillSmoothed (threshold, thresholds, chunk);
        dsp::fillSmoothed (ratio, ratios, chunk);
        for (int i = 0; i < chunk; ++i)
        {
            const auto targetDb = computeGainDb (levelDb[i], thresholds[i], ratios[i]);
            const auto coefficient = targetDb < reductionDb ? attackCoefficient : releaseCoefficient;
            reductionDb = targetDb + coefficient * (reductionDb - targetDb);
            gains[i] = reductionDb;
        }
        reductionDb = dsp::flushDenormal (reductionDb);

        dsp::fillSmoothed (makeup, m, chunk);
        for (int i = 0; i < chunk; ++i)
            gains[i] = (gains[i] + m[i]) * (1.0f / decibelsPerNeper);
        dsp::fastExpBlock (gains, gains, chunk);
        dsp::fillSmoothed (mix, m, chunk);
        for (int i = 0; i < chunk; ++i)
        {
            l[i] += m[i] * (l[i] * gains[i] - l[i]);
            r[i] += m[i] * (r[i] * gains[i] - r[i]);
        }

        start += chunk;
    }
}
} // namespace orvella::fx
