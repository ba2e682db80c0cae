#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

namespace orvella::engine
{
/** Decodes one FastLZ block (levels 1 and 2; the level is in the top three bits of the first byte).

    Fails on any other level, on a literal run or match bytes that run past the input, on a match that
    reaches before the start of the output, and as soon as the output would pass `maxOutputSize`. The
    output grows with what is written (from 64 bytes, doubling), never to a size read from the input. */
bool decodeFastLz (const std::uint8_t* input, size_t inputSize, size_t maxOutputSize, juce::MemoryBlock& output);
} // namespace orvella::engine
