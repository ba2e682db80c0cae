#include "Import/KorgReader.h"

#include "Import/ImportBytes.h"

namespace orvella::engine
{
namespace
{
constexpr size_t regionRecordSize = 18;
constexpr std::uint32_t maximumFrames = 2147483647u;

const KorgChunk* findChunk (const std::vector<KorgChunk>& chunks, const char* identifier)
{
    for (const auto& chunk : chunks)
        if (chunk.identifier == identifier)
            return &chunk;

    return nullptr;
}

ImportBytes bytesOf (const KorgChunk& chunk)
{
    return ImportBytes (chunk.data.data(), chunk.data.size());
}

/** The file's chunks and the first chunk of each of the two identifiers; false with the error set when the
    file cannot be read, or either chunk is missing or shorter than its minimum (`unsupported` after the name). */
struct ChunkPair
{
    std::vector<KorgChunk> chunks;
    const KorgChunk* first = nullptr;
    const KorgChunk* second = nullptr;

    bool read (const juce::File& file, const char* firstId, size_t firstMinimum, const char* secondId,
               size_t secondMinimum, const juce::String& unsupported, juce::String& error)
    {
        if (!readKorgChunks (file, chunks, error))
            return false;

        first = findChunk (chunks, firstId);
        second = findChunk (chunks, secondId);

        if (first == nullptr || second == nullptr || first->data.size() < firstMinimum ||
            second->data.size() < secondMinimum)
        {
            error = korgFileName (file) + unsupported;
            return false;
        }

        return true;
    }
};

bool isLeftOut (const juce::String& ksfName)
{
    return ksfName.equalsIgnoreCase ("SKIPPEDSAMPL") || ksfName.startsWithIgnoreCase ("INTERNAL");
}
} // namespace

juce::String korgFileName (const juce::File& file)
{
    return file.getFullPathName().replaceCharacter ('\\', '/').fromLastOccurrenceOf ("/", false, false);
}

bool readKorgChunks (const juce::File& file, std::vector<KorgChunk>& chunks, juce::String& error)
{
    chunks.clear();
    juce::MemoryBlock block;

    if (!loadWholeFile (file, block))
    {
        error = korg_texts::couldNotRead + korgFileName (file);
        return false;
    }

    const ImportBytes bytes (block);
    std::uint64_t offset = 0;

    while (bytes.has (offset, 8))
    {
        const auto size = bytes.u32be (offset + 4);

        if (!bytes.has (offset + 8, size))
        {
            error = korgFileName (file) + korg_texts::truncatedChunk;
            return false;
        }

        KorgChunk chunk;
        chunk.identifier = bytes.utf8Text (offset, 4);
        chunk.data.assign (bytes.begin() + offset + 8, bytes.begin() + offset + 8 + size);
        chunks.push_back (std::move (chunk));
        offset += 8 + (std::uint64_t)size;
    }

    if (chunks.empty())
    {
        error = korgFileName (file) + korg_texts::noChunks;
        return false;
    }

    return true;
}

KmpImportResult readKmpMultisample (const juce::File& kmpFile)
{
    KmpImportResult result;
    ChunkPair pair;

    if (!pair.read (kmpFile, "MSP1", 18, "RLP1", 0, korg_texts::notKmp, result.error))
        return result;

    const auto name = korgFileName (kmpFile);
    const auto* msp = pair.first;
    const auto* rlp = pair.second;
    const auto header = bytesOf (*msp);
    result.name = header.utf8Text (0, 16);
    result.secondStartAllowed = (header.u8 (17) & 1) == 0;

    const auto count = (size_t)header.u8 (16);

    if (count == 0 || rlp->data.size() < regionRecordSize * count)
    {
        result.error = name + korg_texts::invalidRegionList;
        return result;
    }

    const auto records = bytesOf (*rlp);
    int runningLow = 0;

    for (size_t i = 0; i < count; ++i)
    {
        const auto at = i * regionRecordSize;
        const auto rootByte = records.u8 (at);
        const auto topKey = juce::jmin (127, (int)records.u8 (at + 1));

        KmpRegion region;
        region.rootKey = rootByte & 0x7f;
        region.keyTracking = (rootByte & 0x80) == 0;
        region.lowKey = runningLow;
        region.highKey = topKey >= runningLow ? topKey : runningLow;
        region.tune = (std::int8_t)records.u8 (at + 2);
        region.level = (std::int8_t)records.u8 (at + 3);
        region.pan = juce::jmin (100, (int)records.u8 (at + 4) - 64);
        region.ksfFileName = records.utf8Text (at + 6, 12);

        // A left-out sample still takes its span of keys.
        runningLow = region.highKey + 1;

        if (!isLeftOut (region.ksfFileName))
            result.regions.push_back (region);
    }

    if (result.regions.empty())
        result.error = name + korg_texts::noKsfSamples;

    return result;
}

KsfSampleRecord readKsfSample (const juce::File& ksfFile)
{
    KsfSampleRecord record;
    ChunkPair pair;

    if (!pair.read (ksfFile, "SMP1", 32, "SMD1", 12, korg_texts::notKsf, record.error))
        return record;

    const auto name = korgFileName (ksfFile);
    const auto* smp = pair.first;
    const auto* smd = pair.second;
    const auto info = bytesOf (*smp);
    const auto data = bytesOf (*smd);
    const auto rate = data.u32be (0);
    const auto attributes = data.u8 (4);
    const auto channels = data.u8 (6);
    const auto bits = data.u8 (7);
    const auto frames = data.u32be (8);
    const auto bytesPerSample = (std::uint64_t)bits / 8;

    if ((attributes & 0x10) != 0 || channels != 1 || (bits != 8 && bits != 16) || frames < 2 ||
        frames > maximumFrames || rate == 0 || !data.has (12, (std::uint64_t)frames * bytesPerSample))
    {
        record.error = name + korg_texts::unsupportedEncoding;
        return record;
    }

    record.name = info.utf8Text (0, 16);
    record.sampleRate = (double)rate;
    const auto start = info.u24be (17);
    record.start = (start & 0x800000u) != 0 ? 0 : (int)start;
    record.secondStart = (int)info.u32be (20);
    record.loopStart = (int)info.u32be (24);
    record.loopEnd = (int)info.u32be (28);
    record.loops = record.loopStart < record.loopEnd && (attributes & 0x80) == 0;
    record.secondStartAllowed = (attributes & 0x20) == 0;

    // Checked above: the frames are all in the chunk, so the buffer is never larger than the file asks for.
    record.audio.setSize (1, (int)frames);
    auto* out = record.audio.getWritePointer (0);
    const auto* in = data.begin() + 12;

    if (bits == 16)
        for (std::uint32_t i = 0; i < frames; ++i)
            out[i] = (float)(std::int16_t) ((in[2 * i] << 8) | in[2 * i + 1]) / 32768.0f;
    else
        for (std::uint32_t i = 0; i < frames; ++i)
            out[i] = (float)(std::int8_t)in[i] / 128.0f;

    return record;
}
} // namespace orvella::engine
