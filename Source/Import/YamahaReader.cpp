#include "Import/YamahaReader.h"

namespace orvella::engine
{
namespace
{
constexpr size_t keyBankSize = 64;
constexpr size_t keyBankChecksSize = 19;
constexpr std::uint32_t noSecondBlock = 0xffffffffu;
constexpr std::int64_t maximumFrame = 2147483647;

std::int64_t clampFrame (std::uint32_t value) noexcept
{
    return juce::jmin ((std::int64_t)value, maximumFrame);
}

juce::String entryName (ImportBytes entry)
{
    YamahaByteReader reader (entry);
    reader.skip (22);
    const auto first = readYamahaCString (reader);
    const auto second = readYamahaCString (reader);

    if (second.isNotEmpty())
        return second;

    return first.containsChar (':') ? first.fromFirstOccurrenceOf (":", false, false) : first;
}

struct Items
{
    std::vector<ImportBytes> metadata, audio;
    juce::StringArray names;
};

/** Reads every chunk from the reader's position; the item views point into the file's bytes. */
bool readChunks (YamahaByteReader& reader, Items& items, juce::String& error)
{
    while (reader.remaining() >= 12)
    {
        ImportBytes id;
        std::uint32_t count = 0;
        reader.block (4, id);
        reader.skip (4);
        reader.u32be (count);
        const auto chunkId = id.latin1Text (0, 4);

        // Each item takes at least its 8 header bytes, so a count larger than the file ends at its end.
        for (std::uint32_t i = 0; i < count; ++i)
        {
            ImportBytes itemId, data;
            std::uint32_t size = 0;

            if (!reader.block (4, itemId) || !reader.u32be (size) || !reader.block (size, data))
            {
                error = yamaha_texts::itemTruncated;
                return false;
            }

            const auto item = itemId.latin1Text (0, 4);

            if (chunkId == "DWFM" && item == "Data")
                items.metadata.push_back (data);
            else if (chunkId == "DWIM" && item == "Data")
                items.audio.push_back (data);
            else if (chunkId == "EWFM" && item == "Entr")
            {
                if (data.size() < 22)
                {
                    error = yamaha_texts::entryTruncated;
                    return false;
                }

                items.names.add (entryName (data));
            }
        }
    }

    return true;
}
} // namespace

bool YamahaByteReader::skip (std::uint64_t count) noexcept
{
    if (!bytes.has (position, count))
        return false;

    position += (size_t)count;
    return true;
}

ImportBytes YamahaByteReader::peek (std::uint64_t count) const noexcept
{
    return bytes.slice (position, juce::jmin<std::uint64_t> (count, remaining()));
}

bool YamahaByteReader::byte (std::uint8_t& out) noexcept
{
    if (!bytes.has (position, 1))
        return false;

    out = bytes.u8 (position++);
    return true;
}

bool YamahaByteReader::u16le (std::uint16_t& out) noexcept
{
    if (!bytes.has (position, 2))
        return false;

    out = bytes.u16le (position);
    position += 2;
    return true;
}

bool YamahaByteReader::u32le (std::uint32_t& out) noexcept
{
    if (!bytes.has (position, 4))
        return false;

    out = bytes.u32le (position);
    position += 4;
    return true;
}

bool YamahaByteReader::u32be (std::uint32_t& out) noexcept
{
    if (!bytes.has (position, 4))
        return false;

    out = bytes.u32be (position);
    position += 4;
    return true;
}

bool YamahaByteReader::block (std::uint64_t count, ImportBytes& out) noexcept
{
    if (!bytes.has (position, count))
        return false;

    out = bytes.slice (position, count);
    position += (size_t)count;
    return true;
}

juce::String readYamahaCString (YamahaByteReader& reader)
{
    const auto rest = reader.peek (reader.remaining());
    size_t length = 0;

    while (length < rest.size() && rest.u8 (length) != 0)
        ++length;

    reader.skip (juce::jmin (length + 1, rest.size()));
    return rest.latin1Text (0, length);
}

std::int64_t yamahaLoopStart (std::uint32_t coarse, std::uint8_t fine) noexcept
{
    return juce::jmin ((std::int64_t)coarse * 16 + fine, maximumFrame);
}

bool readYamahaKeyBank (YamahaByteReader& reader, YamahaKeyBank& keyBank, juce::String& error)
{
    const auto bank = reader.peek (keyBankSize);

    if (bank.size() < keyBankChecksSize)
    {
        error = yamaha_texts::keyBankTruncated;
        return false;
    }

    const auto encoding = bank.u8 (14);

    if (encoding == 4)
        error = yamaha_texts::compressed;
    else if (encoding != 0 && encoding != 5)
        error = yamaha_texts::unsupportedEncoding;
    else if (bank.u8 (16) != 0)
        error = yamaha_texts::encrypted;
    else if (bank.size() < keyBankSize)
        error = yamaha_texts::keyBankTruncated;

    if (error.isNotEmpty())
        return false;

    keyBank.lowKey = bank.u8 (0);
    keyBank.highKey = bank.u8 (1);
    keyBank.lowVelocity = bank.u8 (2);
    keyBank.highVelocity = bank.u8 (3);
    keyBank.level = bank.u8 (4);
    keyBank.pan = bank.u8 (5) & 0x7f;
    keyBank.keyTrackMode = bank.u8 (7);
    keyBank.rootKey = bank.u8 (8);
    keyBank.coarseTune = bank.u8 (9);
    keyBank.fineTune = bank.u8 (10);
    keyBank.channels = bank.u8 (11);
    keyBank.loopMode = bank.u8 (15);
    keyBank.sampleRate = bank.u32le (36);

    const auto start = bank.u32le (40);
    keyBank.sampleStart = start == 0xffffffffu ? 0 : clampFrame (start);
    keyBank.loopStart = yamahaLoopStart (bank.u32le (44), bank.u8 (18));
    keyBank.sampleEnd = clampFrame (bank.u32le (60));
    const auto loopEnd = bank.u32le (48);
    keyBank.loopEnd = loopEnd == 0xffffffffu ? keyBank.sampleEnd : clampFrame (loopEnd);

    reader.skip (keyBankSize);
    return true;
}

bool readYamahaWaveformAudio (ImportBytes audioItem, std::vector<juce::MemoryBlock>& blocks, juce::String& error)
{
    YamahaByteReader reader (audioItem);
    std::uint32_t count = 0;

    if (!reader.u32be (count))
    {
        error = yamaha_texts::audioTruncated;
        return false;
    }

    // Never reserved by the count: every block must be there before it is copied.
    for (std::uint32_t i = 0; i < count; ++i)
    {
        std::uint32_t size = 0;
        ImportBytes data;

        if (!reader.u32be (size) || !reader.block (size, data))
        {
            error = yamaha_texts::audioTruncated;
            return false;
        }

        blocks.emplace_back (data.begin(), data.size());
    }

    return true;
}

YamahaImportResult readYamahaWaveformMap (const juce::File& file)
{
    YamahaImportResult result;
    juce::MemoryBlock block;

    if (!loadWholeFile (file, block))
    {
        result.error = yamaha_texts::unreadable;
        return result;
    }

    const ImportBytes bytes (block);

    if (bytes.size() < 16 || bytes.latin1Text (0, 16) != "YAMAHA-YSFC" || bytes.size() < 32)
    {
        result.error = yamaha_texts::notYsfc;
        return result;
    }

    result.version = bytes.latin1Text (16, 16);

    if (!result.version.startsWith ("4.0.") && !result.version.startsWith ("5.0."))
    {
        result.error = yamaha_texts::versionPrefix + result.version + ".";
        return result;
    }

    const std::uint64_t catalogue = bytes.u32be (32);
    const std::uint64_t second = bytes.u32be (48);
    auto chunksStart = 64 + catalogue;

    if (bytes.size() < 64 || !bytes.has (0, chunksStart) ||
        (second != noSecondBlock && !bytes.has (chunksStart, second)))
    {
        result.error = yamaha_texts::headerTruncated;
        return result;
    }

    if (second != noSecondBlock)
        chunksStart += second;

    YamahaByteReader reader (bytes);
    reader.skip (chunksStart);
    Items items;

    if (!readChunks (reader, items, result.error))
        return result;

    if (items.metadata.empty() || items.metadata.size() != items.audio.size())
    {
        result.error = yamaha_texts::incompleteMap;
        return result;
    }

    for (size_t i = 0; i < items.metadata.size(); ++i)
    {
        YamahaWaveform waveform;
        waveform.name =
            (int)i < items.names.size() && items.names[(int)i].isNotEmpty() ? items.names[(int)i] : fileBaseName (file);

        if (items.metadata[i].size() < 4)
        {
            result.error = yamaha_texts::metadataTruncated;
            return result;
        }

        YamahaByteReader metadata (items.metadata[i]);
        std::uint16_t declared = 0;
        metadata.u16le (declared);
        metadata.skip (2);

        while (metadata.remaining() > 0)
        {
            YamahaKeyBank keyBank;

            if (!readYamahaKeyBank (metadata, keyBank, result.error))
                return result;

            waveform.keyBanks.push_back (keyBank);
        }

        if (waveform.keyBanks.size() != declared)
            result.warnings += yamaha_texts::keyBankCount;

        if (!readYamahaWaveformAudio (items.audio[i], waveform.audioBlocks, result.error))
            return result;

        result.waveforms.push_back (std::move (waveform));
    }

    return result;
}
} // namespace orvella::engine
