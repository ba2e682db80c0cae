#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace orvella::test
{
/** Writes a zip of text entries (stored under the given names as they are, hostile ones included) and of
    files or links on disk, the way a .dslibrary is packed. */
inline bool writeDecentSamplerLibrary (const juce::File& target,
                                       const std::vector<std::pair<juce::String, juce::String>>& entries,
                                       const std::vector<std::pair<juce::String, juce::File>>& files = {})
{
    juce::ZipFile::Builder builder;
    for (const auto& [name, text] : entries)
        builder.addEntry (new juce::MemoryInputStream (text.toRawUTF8(), text.getNumBytesAsUTF8(), true), 0, name,
                          juce::Time::getCurrentTime());
    for (const auto& [name, file] : files)
        builder.addFile (file, 0, name);

    target.deleteFile();
    juce::FileOutputStream out (target);
    return out.openedOk() && builder.writeToStream (out, nullptr);
}

/** A zip written field by field, so that an entry may declare any size and several entries may share
    one stored stream: the shapes of crafted archives (zip bombs). */
struct CraftedZip
{
    struct Entry
    {
        juce::String name;
        std::string data; // as stored: raw deflate data when deflated
        bool deflated = false;
        juce::int64 declaredSize = -1; // -1: the size of the data
        int sharesDataOf = -1;         // the index of an earlier entry whose stored data this one points at
    };

    /** Raw deflate data of `count` zero bytes, compressed a block at a time. */
    static std::string deflatedZeros (size_t count)
    {
        juce::MemoryOutputStream packed;
        {
            juce::GZIPCompressorOutputStream zip (packed, 9, juce::GZIPCompressorOutputStream::windowBitsRaw);
            const std::vector<char> zeros (65536, 0);
            for (size_t done = 0; done < count; done += zeros.size())
                zip.write (zeros.data(), std::min (zeros.size(), count - done));
        }
        return std::string (static_cast<const char*> (packed.getData()), packed.getDataSize());
    }

    static void put16 (std::string& out, std::uint32_t v)
    {
        out += (char)(v & 0xff);
        out += (char)((v >> 8) & 0xff);
    }

    static void put32 (std::string& out, std::uint32_t v)
    {
        put16 (out, v & 0xffff);
        put16 (out, v >> 16);
    }

    static bool write (const juce::File& target, const std::vector<Entry>& entries)
    {
        std::string body, directory;
        std::vector<std::uint32_t> offsets;

        for (const auto& e : entries)
        {
            const auto name = e.name.toStdString();
            const auto declared = (std::uint32_t) (e.declaredSize < 0 ? (juce::int64)e.data.size() : e.declaredSize);
            const auto& stored = e.sharesDataOf >= 0 ? entries[(size_t)e.sharesDataOf].data : e.data;
            const auto method = (std::uint32_t) (e.deflated ? 8 : 0);

            std::uint32_t offset = 0;
            if (e.sharesDataOf >= 0)
            {
                offset = offsets[(size_t)e.sharesDataOf];
            }
            else
            {
                offset = (std::uint32_t)body.size();
                body += "PK\x03\x04";
                put16 (body, 20);
                put16 (body, 0);
                put16 (body, method);
                put32 (body, 0); // time and date
                put32 (body, 0); // CRC, not checked on reading
                put32 (body, (std::uint32_t)stored.size());
                put32 (body, declared);
                put16 (body, (std::uint32_t)name.size());
                put16 (body, 0);
                body += name + stored;
            }
            offsets.push_back (offset);

            directory += "PK\x01\x02";
            put16 (directory, 20);
            put16 (directory, 20);
            put16 (directory, 0);
            put16 (directory, method);
            put32 (directory, 0);
            put32 (directory, 0);
            put32 (directory, (std::uint32_t)stored.size());
            put32 (directory, declared);
            put16 (directory, (std::uint32_t)name.size());
            put32 (directory, 0); // extra and comment lengths
            put32 (directory, 0); // disk and internal attributes
            put32 (directory, 0); // external attributes
            put32 (directory, offset);
            directory += name;
        }

        std::string end = "PK\x05\x06";
        put32 (end, 0);
        put16 (end, (std::uint32_t)entries.size());
        put16 (end, (std::uint32_t)entries.size());
        put32 (end, (std::uint32_t)directory.size());
        put32 (end, (std::uint32_t)body.size());
        put16 (end, 0);

        const auto bytes = body + directory + end;
        return target.replaceWithData (bytes.data(), bytes.size());
    }
};

/** A preset whose groups are the given XML. */
inline juce::String decentSamplerPreset (const juce::String& groups)
{
    return "<?xml version=\"1.0\"?>\n<DecentSampler><ui/><groups>" + groups + "</groups><effects/></DecentSampler>";
}
} // namespace orvella::test
