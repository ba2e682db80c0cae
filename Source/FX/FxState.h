#pragma once

#include "FX/EffectTypes.h"

#include <type_traits>

namespace orvella::fx
{
/** The stored settings of one rack slot. A default slot is empty (no effect), enabled, with
    amount 0 and every parameter 0. Parameters are in the effect's descriptor order. */
struct FxSlotState
{
    EffectType effectType = EffectType::none;
    bool enabled = true;
    float amount = 0.0f; // 0..1; the Send rack's return level
    EffectParameterValues parameters {};

    bool operator== (const FxSlotState& other) const noexcept;
    bool operator!= (const FxSlotState& other) const noexcept { return ! operator== (other); }
};

/** The settings of the Send, Group and Master racks, four slots each. A plain value: the
    engine keeps one for the instrument and one per group or drum note, and copies them whole. */
struct FxState
{
    using Rack = std::array<FxSlotState, numSlotsPerRack>;

    /** Indexed by RackType: Send, Group, Master. */
    std::array<Rack, numRackTypes> racks {};

    /** Every slot of the three racks back to the default slot. */
    void reset() noexcept;

    /** Resets, then puts an enabled reverb with amount 0.2 into the first Send slot, its
        parameters the reverb defaults with the given time, damping and modulation. */
    void setDefaultReverb (float time, float damping, float modulation) noexcept;

    Rack& getRack (RackType rack) noexcept { return racks[(std::size_t) rackTypeFromInt ((int) rack)]; }
    const Rack& getRack (RackType rack) const noexcept { return racks[(std::size_t) rackTypeFromInt ((int) rack)]; }

    /** Slot 0..3 of a rack; out-of-range indices are a programming error (asserted, clamped). */
    FxSlotState& getSlot (RackType rack, int slotIndex) noexcept;
    const FxSlotState& getSlot (RackType rack, int slotIndex) const noexcept;

    bool operator== (const FxState& other) const noexcept { return racks == other.racks; }
    bool operator!= (const FxState& other) const noexcept { return racks != other.racks; }
};
// Copied whole between threads and stored per group; it must stay a plain value.
static_assert (std::is_trivially_copyable_v<FxState>);
} // namespace orvella::fx
