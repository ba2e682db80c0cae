#pragma once

#include "Samples/Pcm16SampleData.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>

namespace orvella::engine
{
/** A SoundFont 3 sample: an Ogg Vorbis stream inside the sample chunk, which the sample header marks
    with this bit of its type and names by its bytes [start, end) in the chunk. */
constexpr std::uint16_t sf3VorbisSampleType = 0x10;

/** Decodes one Ogg Vorbis stream of a sample chunk to 16-bit frames, as FluidSynth decodes it (the
    stream's first channel, at most `limit` frames). While anything holds the result, the same stream of
    the same chunk is decoded once. Null when the bytes are not a stream it can read. Any thread. */
std::shared_ptr<const Pcm16Frames> decodeSf3Sample (const std::shared_ptr<const Pcm16Frames>& chunk,
                                                    std::int64_t startByte, std::int64_t endByte, std::int64_t limit);
} // namespace orvella::engine
