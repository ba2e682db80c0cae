#include "Plugin/OutputStage.h"

#include <cmath>

namespace orvella::output_stage
{
TrimGains trimGains (float volumeDb, float pan) noexcept
{
    const auto volume = std::isfinite (volumeDb) ? juce::jlimit (minimumVolumeDb, maximumVolumeDb, volumeDb) : 0.0f;
    const auto balance = std::isfinite (pan) ? juce::jlimit (-maximumPan, maximumPan, pan) / maximumPan : 0.0f;
    const auto gain = juce::Decibels::decibelsToGain (volume, minimumVolumeDb);
    return { gain * (balance > 0.0f ? 1.0f - balance : 1.0f), gain * (balance < 0.0f ? 1.0f + balance : 1.0f) };
}

void applyTrim (juce::AudioBuffer<float>& buffer, TrimGains previous, TrimGains current) noexcept
{
    const auto numSamples = buffer.getNumSamples();
    if (buffer.getNumChannels() == 1)
    {
        buffer.applyGainRamp (0, 0, numSamples, 0.5f * (previous.left + previous.right),
                              0.5f * (current.left + current.right));
        return;
    }

    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        const auto from = c == 0 ? previous.left : previous.right;
        const auto to = c == 0 ? current.left : current.right;
        if (from == to)
        {
            if (to != 1.0f)
                buffer.applyGain (c, 0, numSamples, to);
        }
        else
        {
            buffer.applyGainRamp (c, 0, numSamples, from, to);
        }
    }
}

void clampSamples (juce::AudioBuffer<float>& buffer) noexcept
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        auto* samples = buffer.getWritePointer (c);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto s = samples[i];
            samples[i] = std::isfinite (s) ? juce::jlimit (-sampleLimit, sampleLimit, s) : 0.0f;
        }
    }
}

float meterLevel (float previousDb, float blockPeak, int numSamples, double sampleRate) noexcept
{
    const auto peakDb = juce::Decibels::gainToDecibels (std::abs (blockPeak), meterFloorDb);
    const auto seconds = sampleRate > 0.0 ? (float)(numSamples / sampleRate) : 0.0f;
    const auto fallen = (std::isfinite (previousDb) ? previousDb : meterFloorDb) - meterFallDbPerSecond * seconds;
    return juce::jmax (meterFloorDb, peakDb, fallen);
}
} // namespace orvella::output_stage

namespace orvella
{
void InstrumentSwitchFade::prepare (double sampleRate) noexcept
{
    fadeLength = juce::jmax (1, juce::roundToInt (sampleRate * 0.01));
    phase = Phase::idle;
    position = 0;
}
} // namespace orvella
