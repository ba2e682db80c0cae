#include "FX/FxState.h"

#include "FX/EffectParameters.h"

#include <cassert>
#include <cstring>

namespace orvella::fx
{
namespace
{
// The preset reverb's fixed values, as the stored single-precision numbers.
constexpr float defaultReverbAmount = 0.2f;
constexpr float defaultReverbPreDelayMs = 49.999996185302734f;
constexpr float defaultReverbDiffusion = 0.5f;
constexpr float defaultReverbMix = 100.0f;

size_t clampSlotIndex (int slotIndex) noexcept
{
    assert (slotIndex >= 0 && slotIndex < numSlotsPerRack);
    return (size_t) (slotIndex < 0 ? 0 : (slotIndex >= numSlotsPerRack ? numSlotsPerRack - 1 : slotIndex));
}
} // namespace

bool FxSlotState::operator== (const FxSlotState& other) const noexcept
{
    // Bitwise for the floats, so that a copied state always compares equal (NaN included).
    return effectType == other.effectType && enabled == other.enabled
           && std::memcmp (&amount, &other.amount, sizeof (amount)) == 0
           && std::memcmp (parameters.data(), other.parameters.data(), sizeof (float) * parameters.size()) == 0;
}

void FxState::reset() noexcept
{
    for (auto& rack : racks)
        rack.fill (FxSlotState {});
}

void FxState::setDefaultReverb (float time, float damping, float modulation) noexcept
{
    reset();

    auto& slot = getSlot (RackType::send, 0);
    slot.effectType = EffectType::reverb;
    slot.enabled = true;
    slot.amount = defaultReverbAmount;
    slot.parameters = getDefaultEffectParameters (EffectType::reverb);
    slot.parameters[0] = defaultReverbPreDelayMs;
    slot.parameters[1] = time;
    slot.parameters[2] = damping;
    slot.parameters[3] = defaultReverbDiffusion;
    slot.parameters[4] = modulation;
    slot.parameters[5] = defaultReverbMix;
}

FxSlotState& FxState::getSlot (RackType rack, int slotIndex) noexcept
{
    return racks[(size_t) rackTypeFromInt ((int) rack)][clampSlotIndex (slotIndex)];
}

const FxSlotState& FxState::getSlot (RackType rack, int slotIndex) const noexcept
{
    return racks[(size_t) rackTypeFromInt ((int) rack)][clampSlotIndex (slotIndex)];
}
} // namespace orvella::fx
