#pragma once

#include "FX/FxProcessor.h"

namespace orvella::fx
{
/** Leaves the audio as it is. Holds a slot whose effect has no DSP of its own yet. */
class PassThroughFxProcessor final : public FxProcessor
{
public:
    void prepare (double, int, int) override {}
    void applyParameters (const EffectParameterValues&) override {}
    void reset() override {}
    void process (juce::AudioBuffer<float>&, int, int) override {}
};
} // namespace orvella::fx
