#pragma once

#include <cstdint>

namespace orvella
{
/** Tone: settings and group racks belong to group names. Drums: they belong to MIDI notes,
    routed under "note:" followed by the note number. The numbers are stored. */
enum class InstrumentPlaybackMode : std::int32_t
{
    Tone = 0,
    Drums = 1
};

namespace engine
{
using orvella::InstrumentPlaybackMode;
}
} // namespace orvella
