#include "FX/FxRackProcessor.h"

namespace orvella::fx
{
FxRackProcessor::FxRackProcessor (RackType rackType) : type (rackType)
{
    for (int i = 0; i < numSlotsPerRack; ++i)
        slots[(size_t) i] = std::make_unique<FxSlotProcessor> (rackType, i);
}

FxSlotProcessor& FxRackProcessor::getSlot (int slotIndex) noexcept
{
    jassert (isValidSlot (slotIndex));
    return *slots[(size_t) juce::jlimit (0, numSlotsPerRack - 1, slotIndex)];
}

const FxSlotProcessor& FxRackProcessor::getSlot (int slotIndex) const noexcept
{
    jassert (isValidSlot (slotIndex));
    return *slots[(size_t) juce::jlimit (0, numSlotsPerRack - 1, slotIndex)];
}

void FxRackProcessor::setSlotEffectType (int slotIndex, EffectType effectType)
{
    if (! isValidSlot (slotIndex))
        return;
    slots[(size_t) slotIndex]->setEffectType (effectType);
    noteChange();
}

void FxRackProcessor::setSlotEnabled (int slotIndex, bool enabled)
{
    if (! isValidSlot (slotIndex))
        return;
    slots[(size_t) slotIndex]->setEnabled (enabled);
    noteChange();
}

void FxRackProcessor::setSlotAmount (int slotIndex, float amount)
{
    if (! isValidSlot (slotIndex))
        return;
    slots[(size_t) slotIndex]->setAmount (amount);
    noteChange();
}

void FxRackProcessor::setSlotParameters (int slotIndex, const float* values)
{
    if (! isValidSlot (slotIndex) || values == nullptr)
        return;
    EffectParameterValues copy;
    std::copy (values, values + numEffectParameters, copy.begin());
    slots[(size_t) slotIndex]->setParameters (copy);
    noteChange();
}

void FxRackProcessor::applyRackState (const FxState::Rack& rack)
{
    for (int i = 0; i < numSlotsPerRack; ++i)
        slots[(size_t) i]->applyState (rack[(size_t) i]);
    noteChange();
}

FxState::Rack FxRackProcessor::getRackState() const
{
    FxState::Rack rack;
    for (int i = 0; i < numSlotsPerRack; ++i)
        rack[(size_t) i] = slots[(size_t) i]->getState();
    return rack;
}

void FxRackProcessor::resetToDefault()
{
    applyRackState (FxState::Rack {});
}

void FxRackProcessor::requestPreparation()
{
    for (auto& slot : slots)
        slot->requestPreparation();
}

void FxRackProcessor::prepare (double sampleRate, int maximumBlockSize, int numChannels)
{
    for (auto& slot : slots)
        slot->prepare (sampleRate, maximumBlockSize, numChannels);
}

bool FxRackProcessor::isPrepared() const noexcept
{
    for (auto& slot : slots)
        if (! slot->isPrepared())
            return false;
    return true;
}

void FxRackProcessor::process (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    if (type == RackType::send)
        return;
    for (auto& slot : slots)
        slot->process (buffer, startSample, numSamples);
}

void FxRackProcessor::processBus (int slotIndex, juce::AudioBuffer<float>& bus, int startSample, int numSamples) noexcept
{
    if (type == RackType::send && isValidSlot (slotIndex))
        slots[(size_t) slotIndex]->process (bus, startSample, numSamples);
}
} // namespace orvella::fx
