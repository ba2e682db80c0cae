#pragma once

#include "FX/Processors/FxDspUtilities.h"
#include "FX/Processors/FxProcessorBase.h"

#include <array>

namespace orvella::fx
{
/** Stereo reverb: pre-delay, input diffusion and an eight-line feedback delay network with a
    Hadamard mix. Each line's loop gain is set from "time" as RT60 (at low frequencies; "damp"
    shortens the decay of high frequencies), and "mod" slowly moves the line lengths so that long
    tails do not ring. Parameters: late_pre (ms), time (s), damp, diff, mod, mix (percent). */
class ReverbFxProcessor final : public FxProcessorBase
{
public:
    ReverbFxProcessor();

private:
    static constexpr int numLines = 8;
    static constexpr int numDiffusers = 4;
    static constexpr int maximumChunk = 64;
    static constexpr int glidingChunk = 32;

    void prepareEffect() override;
    void resetEffect() override;
    void parametersChanged() override;
    void processStereo (float* left, float* right, int n) override;
    void updateLoopFilters (float decaySeconds, float damping);

    struct Line
    {
        dsp::DelayLine delay;
        dsp::QuadratureOscillator lfo;
        float lfoValue = 0.0f, lfoSlope = 0.0f; // at the start of the LFO period, and per sample
        float baseDelay = 0.0f;
        float filterGain = 0.0f, filterFeedback = 0.0f, filterState = 0.0f;
    };

    struct Diffuser
    {
        dsp::DelayLine delay;
        int length = 1;
    };

    std::array<Line, numLines> lines;
    std::array<std::array<Diffuser, numDiffusers>, 2> diffusers;
    dsp::DelayLine preDelayLeft, preDelayRight;

    juce::SmoothedValue<float> preDelaySamples, decayTime, damping, diffusion, modulationDepth, mix;
    float maximumModulation = 0.0f;
    int chunkLimit = 1;
    int lfoCountdown = 0; // samples left in the LFOs' period
};
} // namespace orvella::fx
