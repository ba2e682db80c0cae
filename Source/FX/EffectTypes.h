#pragma once

#include <array>
#include <cstddef>

namespace orvella::fx
{
/** The effect of a rack slot; the numbers are stored in SFZ files and plug-in states. */
enum class EffectType : int
{
    none = 0,
    reverb = 1,
    delay = 2,
    equaliser = 3,
    phaser = 4,
    chorus = 5,
    compressor = 6,
    amplifier = 7
};

constexpr int numEffectTypes = 8;

/** The effect type of a stored number; numbers outside 0..7 give none. */
constexpr EffectType effectTypeFromInt (int value) noexcept
{
    return value >= 0 && value < numEffectTypes ? static_cast<EffectType> (value) : EffectType::none;
}

/** The three racks, in their stored order; written "send", "group", "master". */
enum class RackType : int
{
    send = 0,
    group = 1,
    master = 2
};

constexpr int numRackTypes = 3;

/** The rack of a stored number; numbers outside 0..2 give the Send rack. */
constexpr RackType rackTypeFromInt (int value) noexcept
{
    return value >= 0 && value < numRackTypes ? static_cast<RackType> (value) : RackType::send;
}
constexpr int numSlotsPerRack = 4;

/** Every slot carries this many parameter values, the effect's own first and 0 for the rest. */
constexpr int numEffectParameters = 25;
using EffectParameterValues = std::array<float, numEffectParameters>;
} // namespace orvella::fx
