#include "Import/Sf2Reader.h"

#include "Library/RegularFileAccess.h"

#include <algorithm>
#include <cstring>

namespace orvella::engine
{
namespace
{
constexpr size_t nameBytes = 20;

/** Positioned reads from the file; bytes past its end read as zero. */
class FileBytes
{
public:
    explicit FileBytes (juce::InputStream& streamIn)
        : stream (streamIn)
        , length (streamIn.getTotalLength())
    {
    }

    juce::int64 getLength() const noexcept { return length; }

    /** Fills dest with the bytes at position, zeros where the file ends; returns how many were in the file. */
    size_t readAt (juce::int64 position, void* dest, size_t count)
    {
        std::memset (dest, 0, count);

        if (position < 0 || position >= length || count == 0)
            return 0;

        const auto available = (size_t)std::min<juce::int64> ((juce::int64)count, length - position);

        if (!stream.setPosition (position))
            return 0;

        auto* out = static_cast<char*> (dest);
        size_t done = 0;

        while (done < available)
        {
            const auto piece = (int)std::min<size_t> (available - done, (size_t)1 << 30);
            const auto got = stream.read (out + done, piece);

            if (got <= 0)
                break;

            done += (size_t)got;
        }

        return done;
    }

private:
    juce::InputStream& stream;
    juce::int64 length = 0;
};

std::uint16_t u16 (const std::uint8_t* p) noexcept
{
    return (std::uint16_t) (p[0] | (p[1] << 8));
}
std::int16_t s16 (const std::uint8_t* p) noexcept
{
    return (std::int16_t)u16 (p);
}

std::uint32_t u32 (const std::uint8_t* p) noexcept
{
    return (std::uint32_t)p[0] | ((std::uint32_t)p[1] << 8) | ((std::uint32_t)p[2] << 16) | ((std::uint32_t)p[3] << 24);
}

/** Bytes up to the first zero, each one ISO 8859-1 character. */
juce::String latin1Text (const std::uint8_t* p, size_t count)
{
    juce::String text;
    text.preallocateBytes (count * 2);

    for (size_t i = 0; i < count && p[i] != 0; ++i)
        text += (juce::juce_wchar)p[i];

    return text;
}

juce::String readName (const std::uint8_t* p)
{
    return latin1Text (p, nameBytes).trim();
}

struct ChunkHeader
{
    juce::String id;
    std::uint32_t size = 0;
    juce::int64 dataStart = 0;

    juce::int64 next() const noexcept { return dataStart + (juce::int64)size + (juce::int64) (size & 1u); }
    juce::int64 end() const noexcept { return dataStart + (juce::int64)size; }
};

ChunkHeader readChunkHeader (FileBytes& bytes, juce::int64 position)
{
    std::uint8_t raw[8];
    const auto got = bytes.readAt (position, raw, sizeof (raw));

    ChunkHeader header;
    header.id = got >= 4 ? latin1Text (raw, 4) : juce::String();
    header.size = u32 (raw + 4);
    header.dataStart = position + 8;
    return header;
}

juce::String readFourCC (FileBytes& bytes, juce::int64 position)
{
    std::uint8_t raw[4];
    return bytes.readAt (position, raw, sizeof (raw)) == 4 ? latin1Text (raw, 4) : juce::String();
}

struct TableLayout
{
    const char* id;
    size_t recordSize;
    const juce::String* error;
};

class Sf2FileReader
{
public:
    Sf2FileReader (const juce::File& fileIn, FileBytes& bytesIn, Sf2ImportResult& resultIn, bool wantSamples)
        : file (fileIn)
        , bytes (bytesIn)
        , result (resultIn)
        , readSampleData (wantSamples)
    {
    }

    bool truncated = false;
    bool modulatorsMalformed = false;

    /** Walks the chunks of the RIFF body; false when an error ended reading. */
    bool read()
    {
        const auto riff = readChunkHeader (bytes, 0);

        if (riff.id != "RIFF" || readFourCC (bytes, riff.dataStart) != "sfbk")
        {
            result.error = sf2_texts::notSoundFont;
            return false;
        }

        return walk (riff.end(), riff.dataStart + 4,
                     [this] (const ChunkHeader& chunk)
                     {
                         if (chunk.id != "LIST")
                             return true;

                         const auto listType = readFourCC (bytes, chunk.dataStart);
                         return walk (chunk.end(), chunk.dataStart + 4,
                                      [this, &listType] (const ChunkHeader& sub)
                                      { return readSubChunk (listType, sub); });
                     });
    }

private:
    /** Visits the chunks from position up to containerEnd, moving by the stated sizes and stopping at the
        end of the file. */
    template <typename Visitor> bool walk (juce::int64 containerEnd, juce::int64 position, Visitor&& visit)
    {
        while (containerEnd >= position + 8)
        {
            if (position + 8 > bytes.getLength())
            {
                truncated = true;
                break;
            }

            const auto chunk = readChunkHeader (bytes, position);

            if (chunk.end() > bytes.getLength())
                truncated = true;

            if (!visit (chunk))
                return false;

            position = chunk.next();
        }

        return true;
    }

    bool readSubChunk (const juce::String& listType, const ChunkHeader& chunk)
    {
        if (listType == "INFO")
            return chunk.id != "ifil" || readVersion (chunk);

        if (listType == "sdta")
            return chunk.id != "smpl" || !readSampleData || readSamples (chunk);

        if (listType == "pdta")
            return readTable (chunk);

        return true;
    }

    bool readVersion (const ChunkHeader& chunk)
    {
        if (chunk.size < 4)
        {
            result.error = sf2_texts::versionMalformed;
            return false;
        }

        std::uint8_t raw[4];
        bytes.readAt (chunk.dataStart, raw, sizeof (raw));
        result.versionMajor = u16 (raw);
        result.versionMinor = u16 (raw + 2);
        return true;
    }

    bool readSamples (const ChunkHeader& chunk)
    {
        if ((chunk.size & 1u) != 0)
        {
            result.error = sf2_texts::sampleDataSize;
            return false;
        }

        // Checked before allocating: a size beyond the file's end never reserves memory.
        if (chunk.end() > bytes.getLength())
        {
            result.error = sf2_texts::sampleDataUnreadable;
            return false;
        }

        // Mapped, not read: only the frames a preset plays are ever brought in from the disk.
        result.sampleData.reset();

        if (chunk.size > 0)
        {
            result.sampleData = Pcm16Frames::mapFile (file, chunk.dataStart, chunk.size);

            if (result.sampleData == nullptr)
            {
                result.error = sf2_texts::sampleDataUnreadable;
                return false;
            }
        }

        return true;
    }

    bool readTable (const ChunkHeader& chunk)
    {
        static const TableLayout layouts[] = {
            { "phdr", 38, &sf2_texts::presetHeadersMalformed },
            { "pbag", 4, &sf2_texts::presetBagsMalformed },
            { "pgen", 4, &sf2_texts::presetGeneratorsMalformed },
            { "inst", 22, &sf2_texts::instrumentHeadersMalformed },
            { "ibag", 4, &sf2_texts::instrumentBagsMalformed },
            { "igen", 4, &sf2_texts::instrumentGeneratorsMalformed },
            { "shdr", 46, &sf2_texts::sampleHeadersMalformed },
        };

        const auto* layout = std::find_if (std::begin (layouts), std::end (layouts),
                                           [&chunk] (const TableLayout& s) { return chunk.id == s.id; });

        if (layout == std::end (layouts))
            return readModulators (chunk);

        if (chunk.size < layout->recordSize || chunk.size % layout->recordSize != 0)
        {
            result.error = *layout->error;
            return false;
        }

        // Only whole records that the file holds are read, so a stated size never drives the allocation.
        const auto stated = (juce::int64) (chunk.size / layout->recordSize);
        const auto inFile =
            std::max<juce::int64> (0, bytes.getLength() - chunk.dataStart) / (juce::int64)layout->recordSize;
        const auto count = (size_t)std::min (stated, inFile);

        if ((juce::int64)count < stated)
            truncated = true;

        std::vector<std::uint8_t> raw (count * layout->recordSize);

        if (count > 0)
            bytes.readAt (chunk.dataStart, raw.data(), raw.size());

        const auto id = chunk.id;

        for (size_t i = 0; i < count; ++i)
            appendRecord (id, raw.data() + i * layout->recordSize, i == 0 ? count : 0);

        return true;
    }

    /** The modulator tables: one that is malformed is left out, since the zones play without it. */
    bool readModulators (const ChunkHeader& chunk)
    {
        constexpr size_t recordSize = 10;

        if (chunk.id != "pmod" && chunk.id != "imod")
            return true;

        auto& table = chunk.id == "pmod" ? result.presetModulators : result.instrumentModulators;
        table.clear();

        if (chunk.size % recordSize != 0)
        {
            modulatorsMalformed = true;
            return true;
        }

        const auto stated = (juce::int64) (chunk.size / recordSize);
        const auto inFile = std::max<juce::int64> (0, bytes.getLength() - chunk.dataStart) / (juce::int64)recordSize;
        const auto count = (size_t)std::min (stated, inFile);

        if ((juce::int64)count < stated)
            truncated = true;

        std::vector<std::uint8_t> raw (count * recordSize);

        if (count > 0)
            bytes.readAt (chunk.dataStart, raw.data(), raw.size());

        table.reserve (count);

        for (size_t i = 0; i < count; ++i)
        {
            const auto* p = raw.data() + i * recordSize;
            table.push_back ({ u16 (p), u16 (p + 2), s16 (p + 4), u16 (p + 6), u16 (p + 8) });
        }

        return true;
    }

    static void appendBag (std::vector<Sf2Bag>& table, const std::uint8_t* p)
    {
        table.push_back ({ u16 (p), u16 (p + 2) });
    }

    static void appendGenerator (std::vector<Sf2Generator>& table, const std::uint8_t* p)
    {
        table.push_back ({ u16 (p), s16 (p + 2), p[2], p[3] });
    }

    template <typename Record> static void reserveMore (std::vector<Record>& table, size_t more)
    {
        if (more > 0)
            table.reserve (table.size() + more);
    }

    void appendRecord (const juce::String& id, const std::uint8_t* p, size_t reserve)
    {
        if (id == "phdr")
        {
            reserveMore (result.presetHeaders, reserve);
            result.presetHeaders.push_back ({ readName (p), s16 (p + 20), s16 (p + 22), u16 (p + 24) });
        }
        else if (id == "pbag")
        {
            reserveMore (result.presetBags, reserve);
            appendBag (result.presetBags, p);
        }
        else if (id == "pgen")
        {
            reserveMore (result.presetGenerators, reserve);
            appendGenerator (result.presetGenerators, p);
        }
        else if (id == "inst")
        {
            reserveMore (result.instrumentHeaders, reserve);
            result.instrumentHeaders.push_back ({ readName (p), u16 (p + 20) });
        }
        else if (id == "ibag")
        {
            reserveMore (result.instrumentBags, reserve);
            appendBag (result.instrumentBags, p);
        }
        else if (id == "igen")
        {
            reserveMore (result.instrumentGenerators, reserve);
            appendGenerator (result.instrumentGenerators, p);
        }
        else if (id == "shdr")
        {
            reserveMore (result.sampleHeaders, reserve);
            Sf2SampleHeader header;
            header.name = readName (p);
            header.start = u32 (p + 20);
            header.end = u32 (p + 24);
            header.loopStart = u32 (p + 28);
            header.loopEnd = u32 (p + 32);
            header.sampleRate = u32 (p + 36);
            header.recordedKey = p[40];
            header.pitchCorrection = (std::int8_t)p[41];
            header.sampleLink = u16 (p + 42);
            header.sampleType = u16 (p + 44);
            result.sampleHeaders.push_back (std::move (header));
        }
    }

    const juce::File file;
    FileBytes& bytes;
    Sf2ImportResult& result;
    bool readSampleData = false;
};

juce::String completenessError (const Sf2ImportResult& result, bool readSampleData)
{
    if (readSampleData && (result.sampleData == nullptr || result.sampleData->getNumFrames() == 0))
        return sf2_texts::noSampleData;

    if (result.presetHeaders.size() < 2 || result.presetBags.empty() || result.presetGenerators.empty())
        return sf2_texts::presetTablesIncomplete;

    if (result.instrumentHeaders.size() < 2 || result.instrumentBags.empty() || result.instrumentGenerators.empty())
        return sf2_texts::instrumentTablesIncomplete;

    if (result.sampleHeaders.size() < 2)
        return sf2_texts::sampleTableIncomplete;

    return {};
}
} // namespace

Sf2ImportResult readSf2File (const juce::File& file, bool readSampleData)
{
    Sf2ImportResult result;
    result.sourcePath = file.getFullPathName();

    if (!library::isRegularFile (file))
    {
        result.error = sf2_texts::fileMissing;
        return result;
    }

    library::RegularFileInputStream stream (file);

    if (!stream.openedOk())
    {
        result.error = sf2_texts::cannotOpen;
        return result;
    }

    FileBytes bytes (stream);
    Sf2FileReader reader (file, bytes, result, readSampleData);

    if (!reader.read())
        return result;

    result.error = completenessError (result, readSampleData);

    if (result.error.isNotEmpty())
        return result;

    if (result.versionMajor != 2)
        result.warnings << sf2_texts::versionWarning;

    if (reader.modulatorsMalformed)
        result.warnings << sf2_texts::modulatorsMalformedWarning;

    if (reader.truncated)
        result.warnings << sf2_texts::truncatedWarning;

    return result;
}
} // namespace orvella::engine
