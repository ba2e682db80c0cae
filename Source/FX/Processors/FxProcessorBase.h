#pragma once

#include "FX/FxProcessor.h"

#include <vector>

namespace orvella::fx
{
/** What every effect shares: the clamped parameter values, the format it was prepared for and
    the stereo frame the DSP works on (a mono buffer is run as a stereo pair whose right half is
    thrown away). Subclasses implement prepareEffect, resetEffect, parametersChanged and
    processStereo. */
class FxProcessorBase : public FxProcessor
{
public:
    explicit FxProcessorBase (EffectType type);

    void prepare (double sampleRate, int maximumBlockSize, int numChannels) final;
    void applyParameters (const EffectParameterValues& values) final;
    void reset() final;
    void process (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) final;

    EffectType getType() const noexcept { return type; }
    const EffectParameterValues& getParameters() const noexcept { return parameters; }

protected:
    /** Off the audio thread; allocate every buffer here. */
    virtual void prepareEffect() = 0;
    /** Audio thread: clear tails; smoothed values jump to their targets. */
    virtual void resetEffect() = 0;
    /** Audio thread: the clamped values changed; set the smoothing targets. */
    virtual void parametersChanged() = 0;
    /** Audio thread: processes n frames in place. */
    virtual void processStereo (float* left, float* right, int n) = 0;

    float parameter (int index) const noexcept { return parameters[(size_t) index]; }

    /** Smoothing time of ordinary controls; long enough that no move clicks. */
    static constexpr double smoothingSeconds = 0.05;

    double sampleRate = 48000.0;
    int maximumBlockSize = 512;

private:
    const EffectType type;
    EffectParameterValues parameters {};
    std::vector<float> monoScratch;
    bool prepared = false;
};
} // namespace orvella::fx
