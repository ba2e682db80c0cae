#include "Import/ExsReader.h"

#include "Import/ImportBytes.h"

namespace orvella::engine
{
namespace
{
constexpr std::uint64_t headerSize = 84;
constexpr std::uint64_t zoneDataSize = 96;
constexpr std::uint64_t referenceDataSize = 336;
constexpr std::uint64_t referenceWithFileNameSize = 676;

struct ExsChunks
{
    ImportBytes bytes;
    bool bigEndian = false;

    std::uint32_t dataSize (std::uint64_t chunk) const
    {
        // Only these bytes carry the size; the others hold flags.
        if (bigEndian)
            return bytes.u16be (chunk + 6);

        return (std::uint32_t)bytes.u8 (chunk + 4) + 256u * (std::uint32_t) (bytes.u8 (chunk + 5) & 0x7f);
    }

    int s32 (std::uint64_t at) const { return (int)(bigEndian ? bytes.u32be (at) : bytes.u32le (at)); }

    int key (std::uint64_t at) const { return juce::jmin (127, (int)bytes.u8 (at)); }
};

bool isExsSignature (const juce::String& signature)
{
    return signature == "TBOS" || signature == "JBOS" || signature == "SOBT" || signature == "SOBJ";
}

ExsZone readZone (const ExsChunks& c, std::uint64_t chunk)
{
    ExsZone zone;
    zone.name = c.bytes.utf8Text (chunk + 20, 64);

    const auto options = c.bytes.u8 (chunk + 84);
    zone.oneShot = (options & 1) != 0;
    zone.pitchTracking = (options & 2) == 0;
    zone.reverse = (options & 4) != 0;

    zone.rootKey = c.key (chunk + 85);
    zone.fineTune = (std::int8_t)c.bytes.u8 (chunk + 86);
    zone.pan = (std::int8_t)c.bytes.u8 (chunk + 87);
    zone.volume = (std::int8_t)c.bytes.u8 (chunk + 88);
    zone.lowKey = c.key (chunk + 90);
    zone.highKey = c.key (chunk + 91);
    zone.lowVelocity = c.key (chunk + 93);
    zone.highVelocity = c.key (chunk + 94);
    zone.sampleStart = c.s32 (chunk + 96);
    zone.sampleEnd = c.s32 (chunk + 100);
    zone.loopStart = c.s32 (chunk + 104);
    zone.loopEnd = c.s32 (chunk + 108);
    zone.loopOn = (c.bytes.u8 (chunk + 117) & 1) != 0;
    zone.sampleIndex = c.s32 (chunk + 176);
    return zone;
}

ExsSampleReference readReference (const ExsChunks& c, std::uint64_t chunk, std::uint32_t size)
{
    ExsSampleReference reference;
    reference.name = c.bytes.utf8Text (chunk + 20, 64);
    reference.folder = c.bytes.utf8Text (chunk + 164, 256);

    if (size >= referenceWithFileNameSize)
        reference.fileName = c.bytes.utf8Text (chunk + 420, 256);

    if (reference.fileName.isEmpty())
        reference.fileName = reference.name;

    return reference;
}
} // namespace

ExsInstrument readExsInstrument (const juce::File& file)
{
    ExsInstrument instrument;
    juce::MemoryBlock block;

    if (!loadWholeFile (file, block) || block.getSize() < headerSize)
    {
        instrument.error = exs_texts::unreadable;
        return instrument;
    }

    instrument.name = fileBaseName (file);

    ExsChunks c{ ImportBytes (block), false };
    c.bigEndian = c.bytes.u8 (16) == 'S';

    std::uint64_t offset = 0;

    while (c.bytes.has (offset, headerSize))
    {
        if (!isExsSignature (c.bytes.latin1Text (offset + 16, 4)))
        {
            instrument.error = exs_texts::invalidChunkHeader;
            return instrument;
        }

        const auto size = c.dataSize (offset);

        if (!c.bytes.has (offset + headerSize, size))
        {
            instrument.error = exs_texts::endsInsideChunk;
            return instrument;
        }

        const auto type = c.bytes.u8 (offset + 3);

        if (type == 0)
        {
            if (const auto name = c.bytes.utf8Text (offset + 20, 64); name.isNotEmpty())
                instrument.name = name;
        }
        else if (type == 1 && size >= zoneDataSize)
        {
            instrument.zones.push_back (readZone (c, offset));
        }
        else if (type == 3 && size >= referenceDataSize)
        {
            instrument.sampleReferences.push_back (readReference (c, offset, size));
        }

        offset += headerSize + size;
    }

    if (instrument.zones.empty())
        instrument.error = exs_texts::noZones;
    else if (instrument.sampleReferences.empty())
        instrument.error = exs_texts::noSampleReferences;

    return instrument;
}
} // namespace orvella::engine
