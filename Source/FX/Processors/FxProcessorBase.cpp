#include "FX/Processors/FxProcessorBase.h"

#include "FX/EffectParameters.h"

#include <cmath>

namespace orvella::fx
{
FxProcessorBase::FxProcessorBase (EffectType effectType)
    : type (effectType), parameters (getDefaultEffectParameters (effectType))
{
}

void FxProcessorBase::prepare (double newSampleRate, int newMaximumBlockSize, int)
{
    sampleRate = (std::isfinite (newSampleRate) && newSampleRate >= 8000.0) ? juce::jmin (newSampleRate, 768000.0) : 48000.0;
    maximumBlockSize = juce::jlimit (16, 1 << 16, newMaximumBlockSize);
    monoScratch.assign ((size_t) maximumBlockSize, 0.0f);
    prepareEffect();
    prepared = true;
    parametersChanged();
    resetEffect();
}

void FxProcessorBase::applyParameters (const EffectParameterValues& values)
{
    const auto descriptors = getEffectParameterDescriptors (type);
    bool changed = false;

    for (int i = 0; i < juce::jmin (descriptors.size, numEffectParameters); ++i)
    {
        const auto value = values[(size_t) i];
        if (! std::isfinite (value))
            continue;

        const auto& descriptor = descriptors[i];
        const auto clamped = juce::jlimit (descriptor.minimum, descriptor.maximum, value);
        if (clamped != parameters[(size_t) i])
        {
            parameters[(size_t) i] = clamped;
            changed = true;
        }
    }

    if (changed && prepared)
        parametersChanged();
}

void FxProcessorBase::reset()
{
    if (prepared)
        resetEffect();
}

void FxProcessorBase::process (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    const auto available = buffer.getNumSamples() - startSample;
    numSamples = juce::jmin (numSamples, available);
    if (! prepared || startSample < 0 || numSamples <= 0 || buffer.getNumChannels() < 1)
        return;

    auto* left = buffer.getWritePointer (0, startSample);

    if (buffer.getNumChannels() >= 2)
    {
        processStereo (left, buffer.getWritePointer (1, startSample), numSamples);
        return;
    }

    // Mono: the right input mirrors the left and its output is discarded.
    for (int done = 0; done < numSamples;)
    {
        const auto chunk = juce::jmin (numSamples - done, (int) monoScratch.size());
        std::copy (left + done, left + done + chunk, monoScratch.begin());
        processStereo (left + done, monoScratch.data(), chunk);
        done += chunk;
    }
}
} // namespace orvella::fx
