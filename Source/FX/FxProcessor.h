#pragma once

#include "FX/EffectTypes.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace orvella::fx
{
/** One effect's DSP. Built and prepared off the audio thread (the preparation worker), then
    handed to the audio thread, which alone calls applyParameters, reset and process. */
class FxProcessor
{
public:
    virtual ~FxProcessor() = default;

    /** Off the audio thread; may allocate. */
    virtual void prepare (double sampleRate, int maximumBlockSize, int numChannels) = 0;

    /** Audio thread. Values in the effect's descriptor order, clamped to the descriptors' ranges;
        non-finite values are ignored. Changes are smoothed inside process. */
    virtual void applyParameters (const EffectParameterValues& values) = 0;

    /** Audio thread. Clears tails and smoothing state. */
    virtual void reset() = 0;

    /** Audio thread. Processes the first two channels of the range in place (mono: one). */
    virtual void process (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) = 0;
};
} // namespace orvella::fx
