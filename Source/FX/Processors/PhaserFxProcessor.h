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
    float coefficientAt (double phase, float low, float high, float depth) const noexcept;

    static constexpr int numStages = 6;
    static constexpr int controlInterval = 16;

    dsp::Phasor lfo;
    juce::SmoothedValue<float> rate, depth, logLow, logHigh, feedback, width;
    float stageState[2][numStages] {};
    float lastOutput[2] {};
    float coefficient[2] {}, coefficientStep[2] {};
    int controlCountdown = 0;
};
} // namespace orvella::fx
