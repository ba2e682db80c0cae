#include "FX/FxSlotProcessor.h"

#include "FX/FxPreparationWorker.h"

#include <cmath>

namespace orvella::fx
{
int amplifierModelIndex (float parameterValue) noexcept
{
    if (! std::isfinite (parameterValue))
        return 0;
    return juce::jlimit (0, 5, (int) std::lround (juce::jlimit (-1.0e6f, 1.0e6f, parameterValue)));
}

FxSlotProcessor::AsyncState::AsyncState()
{
    for (auto& p : parameters)
        p.store (0.0f, std::memory_order_relaxed);
}

FxSlotProcessor::AsyncState::~AsyncState()
{
    delete pending.exchange (nullptr);
    delete retired.exchange (nullptr);
}

float FxSlotProcessor::AsyncState::writeParameters (const EffectParameterValues& values)
{
    const std::lock_guard<std::mutex> lock (writerLock);
    const auto previousFirst = parameters[0].load (std::memory_order_relaxed);
    const auto count = writerCount.load (std::memory_order_relaxed);
    writerCount.store (count + 1, std::memory_order_relaxed);
    std::atomic_thread_fence (std::memory_order_release);
    for (size_t i = 0; i < parameters.size(); ++i)
        parameters[i].store (values[i], std::memory_order_relaxed);
    writerCount.store (count + 2, std::memory_order_release);
    return previousFirst;
}

bool FxSlotProcessor::AsyncState::readParameters (EffectParameterValues& values, std::uint32_t& version) const noexcept
{
    const auto before = writerCount.load (std::memory_order_acquire);
    if ((before & 1u) != 0)
        return false;
    for (size_t i = 0; i < parameters.size(); ++i)
        values[i] = parameters[i].load (std::memory_order_relaxed);
    std::atomic_thread_fence (std::memory_order_acquire);
    if (writerCount.load (std::memory_order_relaxed) != before)
        return false;
    version = before;
    return true;
}

FxSlotProcessor::FxSlotProcessor (RackType rackType, int index)
    : rack (rackType), slotIndex (index), state (std::make_shared<AsyncState>())
{
    FxPreparationWorker::getInstance()->registerSlot (state);
}

FxSlotProcessor::~FxSlotProcessor()
{
    state->removed.store (true, std::memory_order_release);
    if (auto* worker = FxPreparationWorker::getInstanceWithoutCreating())
        worker->unregisterSlot (state.get());
    delete active;
}

void FxSlotProcessor::setEffectType (EffectType type)
{
    const auto previous = state->effectType.exchange ((int) type, std::memory_order_acq_rel);
    if (previous != (int) type)
        requestPreparation();
}

void FxSlotProcessor::setEnabled (bool shouldBeEnabled) noexcept
{
    state->enabled.store (shouldBeEnabled, std::memory_order_relaxed);
}

void FxSlotProcessor::setAmount (float amount) noexcept
{
    state->amount.store (std::isfinite (amount) ? juce::jlimit (0.0f, 1.0f, amount) : 0.0f, std::memory_order_relaxed);
}

void FxSlotProcessor::setParameters (const EffectParameterValues& values)
{
    const auto isAmplifier = state->effectType.load (std::memory_order_acquire) == (int) EffectType::amplifier;
    const auto previousModel = amplifierModelIndex (state->writeParameters (values));
    if (isAmplifier && amplifierModelIndex (values[0]) != previousModel)
        requestPreparation();
}

void FxSlotProcessor::applyState (const FxSlotState& slotState)
{
    setEffectType (effectTypeFromInt ((int) slotState.effectType));
    setEnabled (slotState.enabled);
    setAmount (slotState.amount);
    setParameters (slotState.parameters);
}

FxSlotState FxSlotProcessor::getState() const
{
    FxSlotState result;
    result.effectType = effectTypeFromInt (state->effectType.load (std::memory_order_acquire));
    result.enabled = state->enabled.load (std::memory_order_relaxed);
    result.amount = state->amount.load (std::memory_order_relaxed);
    const std::lock_guard<std::mutex> lock (state->writerLock); // no write can be half done
    for (size_t i = 0; i < result.parameters.size(); ++i)
        result.parameters[i] = state->parameters[i].load (std::memory_order_relaxed);
    return result;
}

void FxSlotProcessor::requestPreparation()
{
    state->configurationSequence.fetch_add (1, std::memory_order_acq_rel);
    FxPreparationWorker::getInstance()->notify();
}

void FxSlotProcessor::prepare (double sampleRate, int maximumBlockSize, int numChannels)
{
    state->sampleRate.store (sampleRate, std::memory_order_relaxed);
    state->maximumBlockSize.store (juce::jmax (1, maximumBlockSize), std::memory_order_relaxed);
    state->numChannels.store (juce::jlimit (1, 2, numChannels), std::memory_order_relaxed);
    requestPreparation();
}

bool FxSlotProcessor::isPrepared() const noexcept
{
    return state->preparedSequence.load (std::memory_order_acquire) == state->configurationSequence.load (std::memory_order_acquire);
}

void FxSlotProcessor::takePendingIfFadedOut() noexcept
{
    if (state->pending.load (std::memory_order_acquire) == nullptr)
        return;

    // Swap only in silence: a running effect first fades to dry (insert) or to nothing (send).
    const auto audible = active != nullptr && fade > 0.0f && (rack == RackType::send || active->processor != nullptr);
    if (audible || state->retired.load (std::memory_order_acquire) != nullptr)
        return;

    auto* next = state->pending.exchange (nullptr, std::memory_order_acq_rel);
    if (next == nullptr)
        return;

    state->retired.store (active, std::memory_order_release);
    active = next;
    needsReset = false;
    silentSamples = 0;
}

void FxSlotProcessor::applyNewParameters() noexcept
{
    if (active == nullptr || active->processor == nullptr)
        return;
    if (state->writerCount.load (std::memory_order_acquire) == active->parameterVersion)
        return;
    // Values written for a type this processor is not (a swap is on its way) are not for it.
    if (state->effectType.load (std::memory_order_acquire) != (int) active->type)
        return;

    EffectParameterValues values;
    std::uint32_t version = 0;
    if (state->readParameters (values, version))
    {
        active->processor->applyParameters (values);
        active->parameterVersion = version;
    }
}

void FxSlotProcessor::process (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    numSamples = juce::jmin (numSamples, buffer.getNumSamples() - startSample);
    if (numSamples <= 0 || startSample < 0 || buffer.getNumChannels() == 0)
        return;

    takePendingIfFadedOut();
    applyNewParameters();

    const auto amount = juce::jlimit (0.0f, 1.0f, state->amount.load (std::memory_order_relaxed));
    const auto chunkSize = active != nullptr && active->dry.getNumSamples() > 0 ? active->dry.getNumSamples() : numSamples;

    for (int done = 0; done < numSamples;)
    {
        const auto n = juce::jmin (chunkSize, numSamples - done);
        const auto a0 = lastAmount + (amount - lastAmount) * (float) done / (float) numSamples;
        const auto a1 = lastAmount + (amount - lastAmount) * (float) (done + n) / (float) numSamples;
        processChunk (buffer, startSample + done, n, a0, a1);
        done += n;
    }
    lastAmount = amount;
}

static bool isSilent (const juce::AudioBuffer<float>& buffer, int start, int n) noexcept
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        if (buffer.getMagnitude (c, start, n) >= FxSlotProcessor::silenceLevel)
            return false;
    return true;
}

void FxSlotProcessor::runEffect (FxProcessor& effect, juce::AudioBuffer<float>& buffer, int start, int n) noexcept
{
    // An effect fed silence whose output has stayed silent for longer than any effect remembers
    // (the longest delay) has nothing left to say: it sleeps until sound comes in again.
    const auto inputSilent = isSilent (buffer, start, n);
    const auto sleepAfter = (std::int64_t) (sleepSeconds * (active != nullptr && active->sampleRate > 0.0 ? active->sampleRate : 48000.0));
    if (inputSilent && silentSamples >= sleepAfter)
        return;

    effect.process (buffer, start, n);
    silentSamples = inputSilent && isSilent (buffer, start, n) ? silentSamples + n : 0;
}

void FxSlotProcessor::processChunk (juce::AudioBuffer<float>& buffer, int start, int n, float amountStart, float amountEnd) noexcept
{
    auto* effect = active != nullptr ? active->processor.get() : nullptr;
    const auto swapWaiting = state->pending.load (std::memory_order_acquire) != nullptr;
    const auto channels = juce::jmin (2, buffer.getNumChannels());
    const auto rate = active != nullptr && active->sampleRate > 0.0 ? active->sampleRate : 48000.0;
    const auto step = (float) (1.0 / (fadeSeconds * rate));

    if (rack == RackType::send)
    {
        if (effect != nullptr)
            runEffect (*effect, buffer, start, n);

        const auto target = swapWaiting ? 0.0f : 1.0f;
        if (fade == target && amountStart == amountEnd)
        {
            buffer.applyGain (start, n, fade * amountStart);
            return;
        }

        const auto allChannels = buffer.getNumChannels();
        for (int i = 0; i < n; ++i)
        {
            fade = fade < target ? juce::jmin (target, fade + step) : juce::jmax (target, fade - step);
            const auto gain = fade * (amountStart + (amountEnd - amountStart) * (float) i / (float) n);
            for (int c = 0; c < allChannels; ++c)
                buffer.getWritePointer (c, start)[i] *= gain;
        }
        return;
    }

    if (effect == nullptr)
        return;

    const auto target = state->enabled.load (std::memory_order_relaxed) && ! swapWaiting ? 1.0f : 0.0f;
    if (fade == 0.0f && target == 0.0f)
    {
        if (needsReset)
        {
            effect->reset(); // a switched-off effect comes back without its old tail
            needsReset = false;
            silentSamples = 0;
        }
        return;
    }

    needsReset = true;
    if (fade == 1.0f && target == 1.0f)
    {
        runEffect (*effect, buffer, start, n);
        return;
    }

    for (int c = 0; c < channels; ++c)
        active->dry.copyFrom (c, 0, buffer, c, start, n);
    runEffect (*effect, buffer, start, n);

    float* wet[2] = { buffer.getWritePointer (0, start), buffer.getWritePointer (channels - 1, start) };
    const float* dry[2] = { active->dry.getReadPointer (0), active->dry.getReadPointer (channels - 1) };
    for (int i = 0; i < n; ++i)
    {
        fade = fade < target ? juce::jmin (target, fade + step) : juce::jmax (target, fade - step);
        for (int c = 0; c < channels; ++c)
            wet[c][i] = dry[c][i] + fade * (wet[c][i] - dry[c][i]);
    }
}
} // namespace orvella::fx
