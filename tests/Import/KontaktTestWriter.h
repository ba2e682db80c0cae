#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace orvella::test
{
/** Builds Kontakt container files and preset chunk trees in memory, field by field as the readers take
    them, with a FastLZ encoder that writes literal runs only (matches are written by hand in the tests). */
struct KontaktTestWriter
{
    using Bytes = std::vector<std::uint8_t>;

    struct Out
    {
        Bytes bytes;

        Out& u8 (std::uint32_t v)
        {
            bytes.push_back ((std::uint8_t)v);
            return *this;
        }
        Out& u16 (std::uint32_t v) { return u8 (v).u8 (v >> 8); }
        Out& u32 (std::uint32_t v) { return u16 (v).u16 (v >> 16); }
        Out& u64 (std::uint64_t v) { return u32 ((std::uint32_t)v).u32 ((std::uint32_t) (v >> 32)); }
        Out& f32 (float f)
        {
            std::uint32_t v = 0;
            std::memcpy (&v, &f, 4);
            return u32 (v);
        }
        Out& zeros (size_t n)
        {
            bytes.insert (bytes.end(), n, 0);
            return *this;
        }
        Out& raw (const Bytes& b)
        {
            bytes.insert (bytes.end(), b.begin(), b.end());
            return *this;
        }
        Out& text (const std::string& s)
        {
            bytes.insert (bytes.end(), s.begin(), s.end());
            return *this;
        }
        /** A count of UTF-16 units, then the units. */
        Out& utf16 (const juce::String& s)
        {
            std::vector<std::uint16_t> units;
            const auto utf16 = s.toUTF16();
            for (auto* u = utf16.getAddress(); *u != 0; ++u)
                units.push_back ((std::uint16_t)*u);
            u32 ((std::uint32_t)units.size());
            for (auto u : units)
                u16 (u);
            return *this;
        }
    };

    // ---- FastLZ ----

    /** The data as literal runs of up to 32 bytes; the first byte carries the level (1 or 2). */
    static Bytes fastLzLiterals (const Bytes& data, int level = 1)
    {
        Bytes out;
        for (size_t at = 0; at < data.size(); at += 32)
        {
            const auto count = std::min ((size_t)32, data.size() - at);
            auto control = (std::uint8_t) (count - 1);
            if (at == 0)
                control |= (std::uint8_t) ((level - 1) << 5);
            out.push_back (control);
            out.insert (out.end(), data.begin() + (long)at, data.begin() + (long)(at + count));
        }
        return out;
    }

    // ---- containers ----

    /** A frame: its size, 4 bytes, the id, the 1, the inner frame (none for id 1), then its own data. */
    static Bytes frame (std::uint32_t id, const Bytes& inner, const Bytes& own)
    {
        Out o;
        o.u64 (8 + 4 + 4 + 4 + inner.size() + own.size()).zeros (4).u32 (id).u32 (1).raw (inner).raw (own);
        return o.bytes;
    }
    static Bytes innermost() { return frame (1, {}, {}); }

    static Bytes presetFrame (const Bytes& preset)
    {
        Out own;
        own.u32 (1).zeros (4).u32 (1).u32 ((std::uint32_t)preset.size()).zeros (4).raw (preset);
        return frame (109, innermost(), own.bytes);
    }

    /** A subtree frame holding an item, plain or FastLZ-compressed (declared size may be given wrong). */
    static Bytes subtreeFrame (const Bytes& item, bool compressed, int level = 1, long sizeError = 0)
    {
        Out own;
        own.u32 (1);
        if (!compressed)
            own.u8 (0).raw (item);
        else
        {
            const auto packed = fastLzLiterals (item, level);
            own.u8 (1)
                .u32 ((std::uint32_t) ((long)item.size() + sizeError))
                .u32 ((std::uint32_t)packed.size())
                .raw (packed);
        }
        return frame (115, innermost(), own.bytes);
    }

    /** An item: size, 1, "hsin", 24 bytes, its frame, 4 bytes, the child count, each child after 12 bytes. */
    static Bytes item (const Bytes& frameBytes, const std::vector<Bytes>& children = {}, std::uint32_t one = 1,
                       const std::string& magic = "hsin")
    {
        Out body;
        body.u32 (one).text (magic).zeros (24).raw (frameBytes).zeros (4).u32 ((std::uint32_t)children.size());
        for (const auto& child : children)
            body.zeros (12).raw (child);
        Out o;
        o.u64 (8 + body.bytes.size()).raw (body.bytes);
        return o.bytes;
    }

    // ---- preset chunks ----

    static Bytes chunk (std::uint16_t id, const Bytes& data)
    {
        Out o;
        o.u16 (id).u32 ((std::uint32_t)data.size()).raw (data);
        return o.bytes;
    }

    /** A structured record: flag 1, version, an empty skipped block, its data, its children's chunks. */
    static Bytes record (std::uint16_t version, const Bytes& data, const std::vector<Bytes>& children = {})
    {
        Bytes kids;
        for (const auto& c : children)
            kids.insert (kids.end(), c.begin(), c.end());
        Out o;
        o.u8 (1)
            .u16 (version)
            .u32 (0)
            .u32 ((std::uint32_t)data.size())
            .raw (data)
            .u32 ((std::uint32_t)kids.size())
            .raw (kids);
        return o.bytes;
    }

    static Bytes groupList (const std::vector<Bytes>& records)
    {
        Out o;
        o.u32 ((std::uint32_t)records.size());
        for (const auto& r : records)
            o.raw (r);
        return chunk (51, o.bytes);
    }

    static Bytes zoneList (const std::vector<std::pair<std::uint32_t, Bytes>>& numberedRecords)
    {
        Out o;
        o.u32 ((std::uint32_t)numberedRecords.size());
        for (const auto& [number, r] : numberedRecords)
            o.u32 (number).raw (r);
        return chunk (52, o.bytes);
    }

    static Bytes groupData (const juce::String& name, float gain = 1.0f, float pan = 0.0f, float ratio = 1.0f)
    {
        Out o;
        o.utf16 (name).f32 (gain).f32 (pan).f32 (ratio);
        return o.bytes;
    }

    struct Zone
    {
        std::uint32_t start = 0, endDistance = 0, endPosition = 0, sampleIndex = 0;
        std::uint16_t lowVelocity = 0, highVelocity = 127, lowKey = 0, highKey = 127, rootKey = 60;
        float gain = 1.0f, pan = 0.0f, ratio = 1.0f;
    };

    static Bytes zoneData (const Zone& z, std::uint16_t version)
    {
        Out o;
        o.u32 (z.start).u32 (z.endDistance).zeros (4).u16 (z.lowVelocity).u16 (z.highVelocity).u16 (z.lowKey);
        o.u16 (z.highKey).zeros (8).u16 (z.rootKey).f32 (z.gain).f32 (z.pan).f32 (z.ratio);
        if (version >= 154)
            o.zeros (6);
        o.u32 (z.sampleIndex).zeros (8 + 1).u32 (z.endPosition);
        return o.bytes;
    }

    struct Loop
    {
        std::uint32_t start = 0, length = 0, count = 0;
        std::uint16_t marker = 96;
    };

    static Bytes loopArray (std::uint16_t mask, const std::vector<Loop>& loops)
    {
        Out o;
        o.u16 (mask);
        for (const auto& l : loops)
            o.u16 (l.marker).zeros (4).u32 (l.start).u32 (l.length).u32 (l.count).zeros (9 + 1);
        return chunk (57, o.bytes);
    }

    /** An encoded path of one file-name segment (type 4), after folder segments (type 2). */
    static Bytes encodedPath (const juce::StringArray& folders, const juce::String& file)
    {
        Out o;
        o.u32 ((std::uint32_t)folders.size() + 1);
        for (const auto& f : folders)
            o.u8 (2).utf16 (f);
        o.u8 (4).utf16 (file);
        return o.bytes;
    }

    /** A list of id 61: no other files, then the sample files. */
    static Bytes fileList (const std::vector<Bytes>& paths)
    {
        Out o;
        o.u32 (0).u32 ((std::uint32_t)paths.size());
        for (const auto& p : paths)
            o.raw (p);
        return chunk (61, o.bytes);
    }

    static Bytes program (const juce::String& name, const std::vector<Bytes>& children)
    {
        Out data;
        data.utf16 (name).zeros (8);
        return chunk (40, record (1, data.bytes, children));
    }

    /** A whole file: one item whose frame stack ends in the preset chunk frame. */
    static Bytes containerFile (const Bytes& preset) { return item (presetFrame (preset)); }

    static Bytes concat (const std::vector<Bytes>& parts)
    {
        Bytes out;
        for (const auto& p : parts)
            out.insert (out.end(), p.begin(), p.end());
        return out;
    }

    /** A legacy instrument file: a short header, then its map's XML text as one zlib stream. */
    static juce::File writeLegacyInstrument (const juce::File& file, const void* xml, size_t xmlBytes)
    {
        juce::MemoryOutputStream out;
        out.write ("NKI0", 4);
        {
            juce::GZIPCompressorOutputStream zip (out);
            zip.write (xml, xmlBytes);
        }
        file.replaceWithData (out.getData(), out.getDataSize());
        return file;
    }
};
} // namespace orvella::test
