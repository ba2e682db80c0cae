#include "Import/YamahaSampleExtraction.h"

#include <array>

namespace orvella::engine
{
namespace
{
constexpr std::uint64_t largestDataSize = 0xffffffffull - 36;

void putU16 (std::uint8_t* p, std::uint32_t v)
{
    p[0] = (std::uint8_t)v;
    p[1] = (std::uint8_t) (v >> 8);
}

void putU32 (std::uint8_t* p, std::uint32_t v)
{
    putU16 (p, v);
    putU16 (p + 2, v >> 16);
}

std::array<std::uint8_t, 44> wavHeader (std::uint32_t dataSize, std::uint32_t channels, std::uint32_t sampleRate)
{
    std::array<std::uint8_t, 44> h{};
    std::memcpy (h.data(), "RIFF", 4);
    putU32 (h.data() + 4, dataSize + 36);
    std::memcpy (h.data() + 8, "WAVEfmt ", 8);
    putU32 (h.data() + 16, 16);
    putU16 (h.data() + 20, 1);
    putU16 (h.data() + 22, channels);
    putU32 (h.data() + 24, sampleRate);
    putU32 (h.data() + 28, sampleRate * channels * 2); // wraps for absurd rates, as the field would
    putU16 (h.data() + 32, channels * 2);
    putU16 (h.data() + 34, 16);
    std::memcpy (h.data() + 36, "data", 4);
    putU32 (h.data() + 40, dataSize);
    return h;
}

bool writeInterleaved (juce::OutputStream& out, const std::uint8_t* left, const std::uint8_t* right, size_t frames)
{
    std::array<std::uint8_t, 8192> buffer;
    size_t done = 0;

    while (done < frames)
    {
        const auto count = juce::jmin (frames - done, buffer.size() / 4);

        for (size_t i = 0; i < count; ++i)
        {
            const auto at = 2 * (done + i);
            buffer[4 * i] = left[at];
            buffer[4 * i + 1] = left[at + 1];
            buffer[4 * i + 2] = right[at];
            buffer[4 * i + 3] = right[at + 1];
        }

        if (!out.write (buffer.data(), 4 * count))
            return false;

        done += count;
    }

    return true;
}
} // namespace

juce::String sanitizeYamahaSampleName (const juce::String& name)
{
    auto result = name;

    for (auto c : juce::String ("\\/:*?\"<>|"))
        result = result.replaceCharacter (c, '_');

    return result.trim();
}

juce::File yamahaSampleFolder (const juce::File& libraryFile)
{
    return juce::File (libraryFile.getParentDirectory().getFullPathName().trimCharactersAtEnd ("/") + "/" +
                       libraryFile.getFileNameWithoutExtension() + " Samples");
}

std::optional<std::uint32_t> yamahaWavDataSize (std::uint64_t firstSize, std::optional<std::uint64_t> secondSize)
{
    if (firstSize < 2 || (secondSize && *secondSize != firstSize))
        return std::nullopt;

    const auto size = (firstSize & ~1ull) * (secondSize ? 2 : 1);

    // The RIFF size field holds the data size + 36 in 32 bits.
    if (size > largestDataSize)
        return std::nullopt;

    return (std::uint32_t)size;
}

bool writeYamahaSampleWav (const juce::File& target, const juce::MemoryBlock& first, const juce::MemoryBlock* second,
                           std::uint32_t sampleRate, juce::String& error)
{
    const auto dataSize = yamahaWavDataSize (
        first.getSize(), second != nullptr ? std::optional<std::uint64_t> (second->getSize()) : std::nullopt);

    if (!dataSize)
    {
        error = yamaha_texts::invalidChannelData;
        return false;
    }

    // A file output stream appends to what is there; a link in its place is replaced, not followed.
    if ((target.exists() || target.isSymbolicLink()) && !target.deleteFile())
    {
        error = yamaha_texts::cannotCreate + target.getFileName();
        return false;
    }

    // Unbuffered, so that every failed write shows in the stream's status at once: no flush is needed,
    // and a flush would sync each of the thousands of files a large library holds to the disk.
    juce::FileOutputStream out (target, 0);

    if (!out.openedOk())
    {
        error = yamaha_texts::cannotCreate + target.getFileName();
        return false;
    }

    const auto channels = second != nullptr ? 2u : 1u;
    const auto header = wavHeader (*dataSize, channels, sampleRate);
    const auto* left = static_cast<const std::uint8_t*> (first.getData());
    auto written = out.write (header.data(), header.size());

    if (second == nullptr)
        written = written && out.write (left, *dataSize);
    else
        written = written &&
                  writeInterleaved (out, left, static_cast<const std::uint8_t*> (second->getData()), *dataSize / 4);

    if (!written || out.getStatus().failed())
    {
        target.deleteFile();
        error = yamaha_texts::cannotWrite + target.getFileName();
        return false;
    }

    return true;
}

namespace
{
// The longest file name the file systems we write to take, in bytes.
constexpr int maxFileNameBytes = 255;

/** The name cut, whole characters only, so that it and the suffix fit one file name; the suffix (the
    waveform's and key bank's numbers) keeps cut names apart. */
juce::String fittedFileName (const juce::String& name, const juce::String& suffix)
{
    const auto room = maxFileNameBytes - (int)suffix.getNumBytesAsUTF8();
    auto cut = name;
    while (cut.isNotEmpty() && (int)cut.getNumBytesAsUTF8() > room)
        cut = cut.dropLastCharacters (juce::jmax (1, ((int)cut.getNumBytesAsUTF8() - room) / 4));
    return cut + suffix;
}
} // namespace

YamahaSampleRecord extractYamahaSamples (const juce::File& libraryFile, const YamahaWaveform& waveform, int index)
{
    YamahaSampleRecord record;
    const auto folder = yamahaSampleFolder (libraryFile);

    if (!folder.exists() && !folder.createDirectory())
    {
        record.error = yamaha_texts::folderFailed;
        return record;
    }

    const auto baseName = sanitizeYamahaSampleName (waveform.name);
    size_t block = 0;

    for (size_t k = 0; k < waveform.keyBanks.size(); ++k)
    {
        const auto& keyBank = waveform.keyBanks[k];

        if (block >= waveform.audioBlocks.size())
        {
            record.error = yamaha_texts::missingChannel;
            return record;
        }

        const auto* second = keyBank.channels == 2 && block + 1 < waveform.audioBlocks.size()
                                 ? &waveform.audioBlocks[block + 1]
                                 : nullptr;
        const auto fileName =
            fittedFileName (baseName, "_" + juce::String (index + 1) + "_" + juce::String ((int)k + 1) + ".wav");

        // Sanitised names hold no separator, and the name is joined by hand: juce::File would read a leading
        // "~" as the home folder.
        const juce::File target (folder.getFullPathName() + "/" + fileName);

        if (target.getParentDirectory() != folder)
        {
            record.error = yamaha_texts::cannotCreate + fileName;
            return record;
        }

        if (!writeYamahaSampleWav (target, waveform.audioBlocks[block], second, keyBank.sampleRate, record.error))
            return record;

        record.samplePaths.add (target.getFullPathName());
        block += second != nullptr ? 2 : 1;
    }

    return record;
}
} // namespace orvella::engine
