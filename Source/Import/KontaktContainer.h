#pragma once

#include "Import/KontaktByteReader.h"

#include <juce_core/juce_core.h>

namespace orvella::engine
{
/** How deep a container may nest before the walk gives up, so a hostile file cannot exhaust the
    stack or expand without end. */
struct KontaktContainerLimits
{
    static constexpr int maxItemDepth = 64;      // items inside items
    static constexpr int maxFrameDepth = 512;    // frames inside frames, over all items of the path
    static constexpr int maxCompressedDepth = 8; // compressed subtrees inside compressed subtrees
    static constexpr std::uint32_t maxChildren = 4096;
    static constexpr size_t maxDecompressedBytes = (size_t)256 << 20; // all subtrees of one walk together
};

/** One walk over a container: the first preset chunk found and what the limits have used so far. */
struct KontaktContainerWalk
{
    juce::MemoryBlock presetChunk;
    int itemDepth = 0;
    int frameDepth = 0;
    int compressedDepth = 0;
    size_t decompressedBytes = 0;
};

/** Walks one item from the reader's position; false when it or anything inside it is malformed. */
bool walkContainerItem (KontaktByteReader& reader, KontaktContainerWalk& walk);
/** Reads one frame with its inner frames from the reader's position. */
bool readContainerFrame (KontaktByteReader& reader, KontaktContainerWalk& walk);

struct KontaktPresetChunkResult
{
    juce::MemoryBlock bytes;
    juce::String error; // empty on success
};

/** The bytes of the first non-empty preset chunk of the container that starts the file. */
KontaktPresetChunkResult readKontaktContainerPresetChunk (const void* data, size_t size);

namespace kontakt_texts
{
inline const juce::String noContainerPreset = "This NKI does not contain a readable Kontakt 4.2.2+ preset sample map.";
}
} // namespace orvella::engine
