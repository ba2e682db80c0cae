#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>
#include <vector>

namespace orvella::test
{
/** Builds small EXS instruments in memory, in either byte order. Chunks are written in the order added;
    sizes below the reader's minimums and raw bytes make malformed files. */
struct ExsTestWriter
{
    struct Zone
    {
        std::string name = "Zone";
        std::uint8_t options = 0; // bit 0 one-shot, bit 1 no pitch tracking, bit 2 reverse
        std::uint8_t rootKey = 60;
        std::int8_t fineTune = 0, pan = 0, volume = 0;
        std::uint8_t lowKey = 0, highKey = 127, lowVelocity = 1, highVelocity = 127;
        std::int32_t sampleStart = 0, sampleEnd = 0, loopStart = 0, loopEnd = 0;
        std::uint8_t loopOptions = 0; // bit 0 loop on
        std::int32_t sampleIndex = 0;
        int dataSize = 96;
    };

    struct Reference
    {
        std::string name = "Sample";
        std::string folder;
        std::string fileName;
        int dataSize = 676;
    };

    explicit ExsTestWriter (bool bigEndianIn = false)
        : bigEndian (bigEndianIn)
    {
    }

    void addInstrument (const std::string& name, int dataSize = 0) { chunks.push_back (chunk (0, name, dataSize)); }

    void addZone (const Zone& z)
    {
        auto c = chunk (1, z.name, z.dataSize);
        put8 (c, 84, z.options);
        put8 (c, 85, z.rootKey);
        put8 (c, 86, (std::uint8_t)z.fineTune);
        put8 (c, 87, (std::uint8_t)z.pan);
        put8 (c, 88, (std::uint8_t)z.volume);
        put8 (c, 90, z.lowKey);
        put8 (c, 91, z.highKey);
        put8 (c, 93, z.lowVelocity);
        put8 (c, 94, z.highVelocity);
        put32 (c, 96, z.sampleStart);
        put32 (c, 100, z.sampleEnd);
        put32 (c, 104, z.loopStart);
        put32 (c, 108, z.loopEnd);
        put8 (c, 117, z.loopOptions);
        put32 (c, 176, z.sampleIndex);
        chunks.push_back (c);
    }

    void addReference (const Reference& r)
    {
        auto c = chunk (3, r.name, r.dataSize);
        putText (c, 164, r.folder, 256);
        putText (c, 420, r.fileName, 256);
        chunks.push_back (c);
    }

    /** A chunk of another type, passed over by the reader. */
    void addOther (int type, int dataSize) { chunks.push_back (chunk (type, "Other", dataSize)); }

    std::string build() const
    {
        std::string out;
        for (const auto& c : chunks)
            out += c;
        return out + trailing;
    }

    juce::File writeTo (const juce::File& file) const
    {
        const auto bytes = build();
        file.getParentDirectory().createDirectory();
        file.replaceWithData (bytes.data(), bytes.size());
        return file;
    }

    bool bigEndian = false;
    bool topBitInSizeByte = false; // little-endian files: sets the ignored top bit of byte 5
    std::vector<std::string> chunks;
    std::string trailing;

private:
    std::string chunk (int type, const std::string& name, int dataSize) const
    {
        std::string c ((size_t)(84 + dataSize), '\0');
        c[3] = (char)type;
        if (bigEndian)
        {
            c[6] = (char)((dataSize >> 8) & 0xff);
            c[7] = (char)(dataSize & 0xff);
            // Bytes 4 and 5 are not part of the size in this order.
            c[4] = (char)0x7f;
        }
        else
        {
            c[4] = (char)(dataSize & 0xff);
            c[5] = (char)(((dataSize >> 8) & 0x7f) | (topBitInSizeByte ? 0x80 : 0));
            c[6] = (char)0x55; // not part of the size in this order
        }
        c.replace (16, 4, bigEndian ? "SOBT" : "TBOS");
        putText (c, 20, name, 64);
        return c;
    }

    static void put8 (std::string& c, size_t at, std::uint8_t v)
    {
        if (at < c.size())
            c[at] = (char)v;
    }

    void put32 (std::string& c, size_t at, std::int32_t value) const
    {
        const auto v = (std::uint32_t)value;
        for (size_t i = 0; i < 4; ++i)
            put8 (c, at + i, (std::uint8_t) (bigEndian ? v >> (24 - 8 * i) : v >> (8 * i)));
    }

    static void putText (std::string& c, size_t at, const std::string& text, size_t width)
    {
        for (size_t i = 0; i < text.size() && i < width; ++i)
            put8 (c, at + i, (std::uint8_t)text[i]);
    }
};
} // namespace orvella::test
