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
    const auto over = levelDb - thresholdDb;
    const auto slope = 1.0f / juce::jmax (1.0f, ratio) - 1.0f;
    if (2.0f * over <= -kneeWidthDb)
        return 0.0f;
    if (2.0f * over >= kneeWidthDb)
        return slope * over;
    const auto x = over + 0.5f * kneeWidthDb;
    return slope * x * x / (2.0f * kneeWidthDb);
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
    const auto detectorRelease = (float) std::exp (-1.0 / (detectorReleaseSeconds * sampleRate));

    for (int s = 0; s < n; ++s)
    {
        const auto dryLeft = left[s], dryRight = right[s];
        const auto peak = juce::jmax (std::abs (dryLeft), std::abs (dryRight));
        peakLevel = std::isfinite (peak) ? juce::jmax (peak, peakLevel * detectorRelease) : peakLevel;

        constexpr float decibelsPerNeper = 8.6858896f; // 20 / ln 10
        const auto levelDb = decibelsPerNeper * std::log (juce::jmax (peakLevel, 1.0e-6f));
        const auto targetDb = computeGainDb (levelDb, threshold.getNextValue(), ratio.getNextValue());
        const auto coefficient = targetDb < reductionDb ? attackCoefficient : releaseCoefficient;
        reductionDb = dsp::flushDenormal (targetDb + coefficient * (reductionDb - targetDb));

        const auto gain = std::exp ((reductionDb + makeup.getNextValue()) * (1.0f / decibelsPerNeper));
        const auto m = mix.getNextValue();
        left[s] = dryLeft + m * (dryLeft * gain - dryLeft);
        right[s] = dryRight + m * (dryRight * gain - dryRight);
    }
}
} // namespace orvella::fx
