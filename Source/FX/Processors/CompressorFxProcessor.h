#pragma once

#include "FX/Processors/FxProcessorBase.h"

namespace orvella::fx
{
/** Feed-forward stereo-linked compressor with a 6 dB soft knee. The detector follows the peak
    level of both channels; above "threshold" the level rises 1 / "ratio" dB per dB, the gain
    reduction moves with "attack" and "release" (ms), "makeup" dB is added, and "mix" blends the
    compressed signal with the dry one (parallel compression). */
class CompressorFxProcessor final : public FxProcessorBase
{
public:
    CompressorFxProcessor();

    /** The static curve: gain change in dB for a detected level, without makeup. */
    static float computeGainDb (float levelDb, float thresholdDb, float ratio) noexcept;

    static constexpr float kneeWidthDb = 6.0f;

private:
    void prepareEffect() override;
    void resetEffect() override;
    void parametersChanged() override;
    void processStereo (float* left, float* right, int n) override;
    void updateTimeConstants() noexcept;

    juce::SmoothedValue<float> threshold, ratio, makeup, mix;
    float attackCoefficient = 0.0f, releaseCoefficient = 0.0f;
    float peakLevel = 0.0f;   // linear, detector
    float reductionDb = 0.0f; // smoothed gain reduction, <= 0
};
} // namespace orvella::fx
