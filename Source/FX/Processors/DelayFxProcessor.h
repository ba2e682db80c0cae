#pragma once

#include "FX/Processors/FxDspUtilities.h"
#include "FX/Processors/FxProcessorBase.h"

namespace orvella::fx
{
/** Stereo echo, free of tempo. The left side repeats after "time" ms, the right after "time" +
    "difference" ms; each repeat is "feedback" percent of the one before (held below runaway),
    loses "warmth" dB of its high end, and "mod_amt" gives the delay time a slow tape-like wow.
    Time moves glide, so they bend the pitch of the repeats instead of clicking. */
class DelayFxProcessor final : public FxProcessorBase
{
public:
    DelayFxProcessor();

private:
    void prepareEffect() override;
    void resetEffect() override;
    void parametersChanged() override;
    void processStereo (float* left, float* right, int n) override;

    static constexpr int controlInterval = 32;
    static constexpr float maximumFeedback = 0.95f;

    dsp::DelayLine lines[2];
    dsp::WarmthFilter warmthFilters[2];
    dsp::QuadratureOscillator wow;
    juce::SmoothedValue<float> delaySamples[2], feedback, warmth, modulation, mix;
    float maximumDelaySamples = 1.0f;
    float warmthFilterDb = 1.0f; // the high gain the warmth filters are set up for
    float wowValue[2] {}, wowSlope[2] {}; // each side's wow at the control period's start, and per sample
    int controlCountdown = 0;
};
} // namespace orvella::fx
