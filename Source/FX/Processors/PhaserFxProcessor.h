#pragma once

#include "FX/Processors/FxDspUtilities.h"
#include "FX/Processors/FxProcessorBase.h"

namespace orvella::fx
{
/** Six-stage stereo phaser. The all-pass corner sweeps exponentially between "low" and "high" Hz
    ("depth" of that range, at "rate" Hz); "feedback" deepens the notches, and "width" offsets the
    right channel's sweep by up to half a cycle. */
class PhaserFxProcessor final : public FxProcessorBase
{
public:
    PhaserFxProcessor();

private:
    void prepareEffect() override;
    void resetEffect() override;
    void parametersChanged() override;
    void processStereo (float* left, float* right, int n) override;
    float coefficientAt (float sine, float low, float logSpan, float depth) const noexcept;
    void setWidthTurn (float width) noexcept;
    float sweepSine (int channel) const noexcept;

    static constexpr int numStages = 6;
    static constexpr int controlInterval = 32;

    dsp::QuadratureOscillator lfo;
    float widthCos = 1.0f, widthSin = 0.0f;
    juce::SmoothedValue<float> rate, depth, logLow, logHigh, feedback, width;
    float stageState[2][numStages] {};
    float lastOutput[2] {};
    float coefficient[2] {}, coefficientStep[2] {};
    float lowHertz = 20.0f, logRatio = 0.0f; // the sweep's low corner, and log (high / low)
    float feedbackNow = 0.0f, feedbackStep = 0.0f; // ramped per sample between control steps
    int controlCountdown = 0;
    bool cornersStale = true; // lowHertz and logRatio need setting from logLow and logHigh
    bool rateStale = true;
};
} // namespace orvella::fx
