#include "Import/KontaktContainer.h"

#include "Import/FastLzDecoder.h"

#include <cstring>

namespace orvella::engine
{
namespace
{
constexpr std::uint32_t frameInnermost = 1;
constexpr std::uint32_t framePresetChunk = 109;
constexpr std::uint32_t frameSubtree = 115;

bool expectOne (KontaktByteReader& reader)
{
    std::uint32_t value = 0;
    return reader.readU32 (value) && value == 1;
}

/** A size field that counts its own 8 bytes; the reader over what follows it. */
bool readSizedBody (KontaktByteReader& reader, KontaktByteReader& body)
{
    std::uint64_t size = 0;
    return reader.readU64 (size) && size >= 8 && reader.subReader (size - 8, body);
}

struct DepthGuard
{
    DepthGuard (int& counterIn, int limit)
        : counter (counterIn)
        , ok (++counter <= limit)
    {
    }
    ~DepthGuard() { --counter; }

    int& counter;
    const bool ok;
};

bool readPresetChunkFrame (KontaktByteReader& data, KontaktContainerWalk& walk)
{
    if (walk.presetChunk.getSize() > 0)
        return true; // the first preset chunk wins

    std::uint32_t length = 0;
    KontaktByteReader bytes;
    if (!expectOne (data) || !data.skip (4) || !expectOne (data) || !data.readU32 (length) || !data.skip (4) ||
        !data.subReader (length, bytes))
        return false;

    walk.presetChunk.append (bytes.current(), bytes.remaining());
    return true;
}

bool readSubtreeFrame (KontaktByteReader& data, KontaktContainerWalk& walk)
{
    std::uint8_t flag = 0;
    if (!expectOne (data) || !data.readU8 (flag))
        return false;

    if (flag == 0)
    {
        auto item = data.rest();
        return walkContainerItem (item, walk);
    }

    std::uint32_t decompressedSize = 0, compressedSize = 0;
    KontaktByteReader compressed;
    if (!data.readU32 (decompressedSize) || decompressedSize == 0 || !data.readU32 (compressedSize) ||
        compressedSize == 0 || !data.subReader (compressedSize, compressed))
        return false;

    const DepthGuard depth (walk.compressedDepth, KontaktContainerLimits::maxCompressedDepth);
    if (!depth.ok || decompressedSize > KontaktContainerLimits::maxDecompressedBytes - walk.decompressedBytes)
        return false;

    juce::MemoryBlock inflated;
    if (!decodeFastLz (compressed.current(), compressed.remaining(), decompressedSize, inflated) ||
        inflated.getSize() != decompressedSize)
        return false;

    walk.decompressedBytes += decompressedSize;
    KontaktByteReader item (inflated.getData(), inflated.getSize());
    return walkContainerItem (item, walk);
}
} // namespace

bool readContainerFrame (KontaktByteReader& reader, KontaktContainerWalk& walk)
{
    const DepthGuard depth (walk.frameDepth, KontaktContainerLimits::maxFrameDepth);
    if (!depth.ok)
        return false;

    KontaktByteReader frame;
    std::uint32_t id = 0;
    if (!readSizedBody (reader, frame) || !frame.skip (4) || !frame.readU32 (id) || !expectOne (frame))
        return false;

    if (id == frameInnermost)
        return true;

    if (!readContainerFrame (frame, walk))
        return false;

    if (id == framePresetChunk)
        return readPresetChunkFrame (frame, walk);
    if (id == frameSubtree)
        return readSubtreeFrame (frame, walk);
    return true;
}

bool walkContainerItem (KontaktByteReader& reader, KontaktContainerWalk& walk)
{
    const DepthGuard depth (walk.itemDepth, KontaktContainerLimits::maxItemDepth);
    if (!depth.ok)
        return false;

    KontaktByteReader body;
    if (!readSizedBody (reader, body) || !expectOne (body) || body.remaining() < 4)
        return false;

    if (std::memcmp (body.current(), "hsin", 4) != 0)
        return false;

    std::uint32_t children = 0;
    if (!body.skip (4 + 24) || !readContainerFrame (body, walk) || !body.skip (4) || !body.readU32 (children) ||
        children > KontaktContainerLimits::maxChildren ||
        (size_t)children > body.remaining() / (12 + 8)) // each child: 12 bytes, then at least a size field
        return false;

    for (std::uint32_t i = 0; i < children; ++i)
        if (!body.skip (12) || !walkContainerItem (body, walk))
            return false;

    return true;
}

KontaktPresetChunkResult readKontaktContainerPresetChunk (const void* data, size_t size)
{
    KontaktPresetChunkResult result;
    KontaktContainerWalk walk;
    KontaktByteReader reader (data, size);

    if (walkContainerItem (reader, walk) && walk.presetChunk.getSize() > 0)
        result.bytes = std::move (walk.presetChunk);
    else
        result.error = kontakt_texts::noContainerPreset;

    return result;
}
} // namespace orvella::engine
