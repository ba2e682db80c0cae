#pragma once

#include "FX/Processors/FxDspUtilities.h"
#include "FX/Processors/FxProcessorBase.h"

namespace orvella::fx
{
/** Stereo chorus: each side reads a delay of "delay" ms swept by up to "depth" ms at "rate" Hz;
    the right side's sweep runs "phase" degrees ahead of the left. "warmth" takes that many dB off
    the high end of the chorused signal, "mix" is the wet share in percent. */
class ChorusFxProcessor final : public FxProcessorBase
{
public:
    ChorusFxProcessor();

private:
    void prepareEffect() override;
    void resetEffect() override;
    void parametersChanged() override;
    void processStereo (float* left, float* right, int n) override;

    static constexpr int controlInterval = 32;

    dsp::DelayLine lines[2];
    dsp::WarmthFilter warmthFilters[2];
    dsp::QuadratureOscillator lfo;
    juce::SmoothedValue<float> rate, depthSamples, delaySamples, phaseOffset, warmth, mix;
    float maximumDelaySamples = 1.0f;
    float offsetCos = 1.0f, offsetSin = 0.0f;
    int controlCountdown = 0;
    bool controlsStale = true; // the LFO rate, phase offset and warmth need setting up
};
} // namespace orvella::fx
