#include "Samples/SampleLoaders.h"

#include "Library/RegularFileAccess.h"
#include "Samples/FlacSampleFormat.h"
#include "Samples/SampleFileAccess.h"
#include "Samples/StreamingSampleData.h"

#include <cstring>

namespace orvella::engine
{
namespace
{
/** An opened sample file: its reader, and the bytes of the file or package entry behind it. */
struct OpenedSample
{
    std::unique_ptr<juce::AudioFormatReader> reader;
    int channels = 0;
    int frames = 0;
    int64_t claimedFrames = 0; // a truncated file: what its header claims
};

/** The formats registerBasicFormats gives (WAV, AIFF, FLAC, Ogg Vorbis), FLAC read through libFLAC. */
void registerSampleFormats (juce::AudioFormatManager& formats)
{
    formats.registerFormat (new juce::WavAudioFormat(), true);
    formats.registerFormat (new juce::AiffAudioFormat(), false);
    formats.registerFormat (new FlacSampleFormat(), false);
    formats.registerFormat (new juce::OggVorbisAudioFormat(), false);
}

bool isPcmFormat (const juce::AudioFormatReader& reader)
{
    const auto name = reader.getFormatName();
    return name.startsWithIgnoreCase ("WAV") || name.startsWithIgnoreCase ("AIFF");
}

/** A header's frame count must fit the bytes of the file before anything is allocated for it. */
bool headerFitsSource (const juce::AudioFormatReader& reader, int64_t sourceBytes)
{
    if (sourceBytes <= 0 || reader.lengthInSamples < 0)
        return false;

    const auto length = (uint64_t)reader.lengthInSamples;
    if (isPcmFormat (reader))
    {
        const auto bytesPerFrame =
            (uint64_t)juce::jmax (1u, reader.numChannels) * juce::jmax (1u, reader.bitsPerSample / 8);
        return length <= (uint64_t)sourceBytes / bytesPerFrame;
    }

    // Compressed audio: even digital silence takes a few bytes per block of frames.
    constexpr uint64_t maxFramesPerByte = 4096;
    return length / maxFramesPerByte <= (uint64_t)sourceBytes;
}

uint32_t readLittle32 (const uint8_t* p) noexcept
{
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

uint32_t readBig32 (const uint8_t* p) noexcept
{
    return ((uint32_t)p[0] << 24) | ((uint32_t)p[1] << 16) | ((uint32_t)p[2] << 8) | (uint32_t)p[3];
}

/** Where the sample frames of a WAV (RIFF, RF64 or BW64) or AIFF file begin: the start of its "data" or
    "SSND" chunk's audio; -1 when the chunks do not lead there. Reads only the chunk headers. */
int64_t pcmDataOffset (juce::InputStream& in)
{
    const auto total = in.getTotalLength();
    uint8_t header[12] = {};
    if (!in.setPosition (0) || in.read (header, 12) != 12)
        return -1;

    const auto tag = [] (const uint8_t* p, const char* text) { return std::memcmp (p, text, 4) == 0; };
    const auto riff = (tag (header, "RIFF") || tag (header, "RF64") || tag (header, "BW64")) && tag (header + 8, "WAVE");
    const auto aiff = tag (header, "FORM") && (tag (header + 8, "AIFF") || tag (header + 8, "AIFC"));
    if (!riff && !aiff)
        return -1;

    int64_t position = 12;
    for (int chunk = 0; chunk < 256 && position + 8 <= total; ++chunk)
    {
        uint8_t head[16] = {};
        if (!in.setPosition (position) || in.read (head, 8) != 8)
            return -1;
        const auto size = (int64_t)(riff ? readLittle32 (head + 4) : readBig32 (head + 4));

        if (riff && tag (head, "data"))
            return position + 8;
        if (aiff && tag (head, "SSND"))
        {
            if (in.read (head + 8, 8) != 8)
                return -1;
            return position + 16 + (int64_t)readBig32 (head + 8);
        }
        position += 8 + size + (size & 1);
    }
    return -1;
}

/** A PCM file whose header claims more frames than it holds plays the frames it holds: the reader's length
    is cut to them (so nothing is allocated for what is not there). False when the frames could not be
    found, or fewer than two are there. */
bool cutToFramesPresent (juce::AudioFormatReader& reader, juce::InputStream& source, int64_t sourceBytes,
                         int64_t& claimedFrames)
{
    const auto offset = pcmDataOffset (source);
    const auto bytesPerFrame = (int64_t)juce::jmax (1u, reader.numChannels) * juce::jmax (1u, reader.bitsPerSample / 8);
    if (offset < 0 || offset >= sourceBytes)
        return false;

    const auto present = (sourceBytes - offset) / bytesPerFrame;
    if (present <= 1 || present >= reader.lengthInSamples)
        return false;

    claimedFrames = reader.lengthInSamples;
    reader.lengthInSamples = present;
    return true;
}

/** The reader of the first format that claims the file's extension and reads it, as
    AudioFormatManager::createReaderFor (File) picks one, over a stream that cannot block. */
juce::AudioFormatReader* createPlainFileReader (juce::AudioFormatManager& formats, const juce::File& file)
{
    for (int i = 0; i < formats.getNumKnownFormats(); ++i)
    {
        auto* format = formats.getKnownFormat (i);

        if (!format->canHandleFile (file))
            continue;

        auto stream = library::openRegularFile (file);

        if (stream == nullptr)
            return nullptr;

        if (auto* reader = format->createReaderFor (stream.release(), true))
            return reader;
    }

    return nullptr;
}

bool openSample (juce::AudioFormatManager& formats, const juce::File& file, OpenedSample& opened, juce::String& error)
{
    if (!sampleFileExists (file))
    {
        error = sample_load_errors::missingFile;
        return false;
    }

    int64_t sourceBytes = 0;
    if (isPackageSamplePath (file))
    {
        auto stream = openPackageSample (file);
        if (stream != nullptr)
        {
            sourceBytes = stream->getTotalLength();
            opened.reader.reset (formats.createReaderFor (std::move (stream)));
        }
    }
    else
    {
        sourceBytes = file.getSize();
        opened.reader.reset (createPlainFileReader (formats, file));
    }

    if (opened.reader == nullptr)
    {
        error = sample_load_errors::unsupported;
        return false;
    }

    if (opened.reader->lengthInSamples <= 1)
    {
        error = sample_load_errors::tooShort;
        return false;
    }

    if (!headerFitsSource (*opened.reader, sourceBytes))
    {
        // Other players play what a cut-off WAV or AIFF file holds; so does this one (with a warning).
        auto source = isPackageSamplePath (file) ? openPackageSample (file) : library::openRegularFile (file);
        if (!isPcmFormat (*opened.reader) || source == nullptr ||
            !cutToFramesPresent (*opened.reader, *source, sourceBytes, opened.claimedFrames))
        {
            error = sample_load_errors::sizeMismatch;
            return false;
        }
    }

    opened.channels = juce::jlimit (1, 2, (int)opened.reader->numChannels);
    opened.frames = (int)juce::jmin ((int64_t)opened.reader->lengthInSamples, maxSampleFrames);
    return true;
}

// A compressed file's decoder holds far more memory than a head of it, and most samples of an
// instrument never play past their heads: the decoder is opened again only for those that do.
StreamingSampleData::ReaderSource reopenerFor (const juce::File& file, const juce::AudioFormatReader& reader)
{
    return [file, length = reader.lengthInSamples, channels = reader.numChannels,
            rate = reader.sampleRate]() -> std::unique_ptr<juce::AudioFormatReader>
    {
        juce::AudioFormatManager formats;
        registerSampleFormats (formats);
        OpenedSample opened;
        juce::String error;

        if (!openSample (formats, file, opened, error) || opened.reader->lengthInSamples != length ||
            opened.reader->numChannels != channels || opened.reader->sampleRate != rate)
            return nullptr; // no longer the file whose head is in memory

        return std::move (opened.reader);
    };
}

bool allocateCleared (juce::AudioBuffer<float>& buffer, int channels, int frames, juce::String& error)
{
    try
    {
        buffer.setSize (channels, frames);
        buffer.clear();
        return true;
    }
    catch (const std::bad_alloc&)
    {
        error = sample_load_errors::outOfMemory;
        return false;
    }
}

bool readInto (juce::AudioFormatReader& reader, juce::AudioBuffer<float>& buffer, int frames)
{
    return frames <= 0 || reader.read (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), 0, frames);
}

/** Where a mapped reader's sample data begins in its file. */
struct MappedDataStart : juce::MemoryMappedAudioFormatReader
{
    static juce::int64 of (const juce::MemoryMappedAudioFormatReader& reader)
    {
        return reader.*(&MappedDataStart::dataChunkStart);
    }
};

/** The mapped decoder reads each value where it lies in the file, as the sample type: the data must start
    at a multiple of the type's size. */
bool dataAlignedForSamples (const juce::MemoryMappedAudioFormatReader& reader)
{
    const auto bytes = (juce::int64)reader.bitsPerSample / 8;
    return !(bytes == 2 || bytes == 4 || bytes == 8) || MappedDataStart::of (reader) % bytes == 0;
}

/** A plain WAV or AIFF file of at most two channels, mapped whole; null when it cannot be. Its own
    header parse stands in for the ordinary reader's, so a mapped WAV load opens the file only once. The
    mapping opens the descriptor's own path, never the file's name again, so it maps the regular file
    that was checked. A file whose data starts unaligned for its samples (sox writes float WAV data from
    byte 58) is read the ordinary way. */
std::unique_ptr<juce::MemoryMappedAudioFormatReader> mapWholeFile (juce::AudioFormatManager& formats,
                                                                   const juce::File& file)
{
    auto* format = formats.findFormatForFileExtension (file.getFileExtension());
    if (format == nullptr)
        return {};

    const library::RegularFileInputStream checked (file);
    const auto descriptorPath = checked.getDescriptorPath();
    if (descriptorPath == juce::File())
        return {};

    // JUCE's mapped AIFF reader copies a flag that its header parse leaves unset in a damaged file; the
    // ordinary reader refuses such a file, so it is asked first.
    if (dynamic_cast<juce::AiffAudioFormat*> (format) != nullptr)
    {
        const std::unique_ptr<juce::AudioFormatReader> plain (
            format->createReaderFor (new juce::FileInputStream (descriptorPath), true));
        if (plain == nullptr)
            return {};
    }

    std::unique_ptr<juce::MemoryMappedAudioFormatReader> mapped (format->createMemoryMappedReader (descriptorPath));
    if (mapped == nullptr || mapped->numChannels < 1 || mapped->numChannels > 2 || mapped->lengthInSamples <= 1 ||
        !dataAlignedForSamples (*mapped) || !headerFitsSource (*mapped, descriptorPath.getSize()))
        return {};

    const auto length = mapped->lengthInSamples;
    const auto range = length < 1 ? juce::Range<juce::int64>() : juce::Range<juce::int64> (0, length);
    if (!mapped->mapSectionOfFile (range) || mapped->getMappedSection() != range)
        return {};
    return mapped;
}
} // namespace

//==============================================================================
SampleFileLoop readSampleFileLoop (const juce::StringPairArray& metadata, int frames)
{
    SampleFileLoop loop;
    if (metadata.getValue ("NumSampleLoops", "0").getIntValue() <= 0)
        return loop;

    std::int64_t start = -1, end = -1;
    if (metadata.containsKey ("Loop0Start"))
    {
        // WAV: the end names the last frame of the loop.
        start = metadata.getValue ("Loop0Start", "-1").getLargeIntValue();
        end = metadata.getValue ("Loop0End", "-1").getLargeIntValue() + 1;
    }
    else if (metadata.getValue ("Loop0Type", "0").getIntValue() != 0)
    {
        // AIFF: the sustain loop names two markers, which stand between frames.
        const auto markerOffset = [&metadata] (const juce::String& identifier) -> std::int64_t
        {
            const auto count = metadata.getValue ("NumCuePoints", "0").getIntValue();
            for (int i = 0; i < juce::jmin (count, 1024); ++i)
                if (metadata.getValue ("Cue" + juce::String (i) + "Identifier", {}) == identifier)
                    return metadata.getValue ("Cue" + juce::String (i) + "Offset", "-1").getLargeIntValue();
            return -1;
        };
        start = markerOffset (metadata.getValue ("Loop0StartIdentifier", {}));
        end = markerOffset (metadata.getValue ("Loop0EndIdentifier", {}));
    }

    if (start >= 0 && end >= start + 2 && end <= frames)
    {
        loop.present = true;
        loop.start = start;
        loop.end = end;
    }
    return loop;
}

//==============================================================================
WholeSampleLoader::WholeSampleLoader()
{
    registerSampleFormats (formatManager);
}

std::shared_ptr<const SampleData> WholeSampleLoader::load (const juce::File& file, juce::String& error)
{
    OpenedSample opened;
    if (!openSample (formatManager, file, opened, error))
        return {};

    juce::AudioBuffer<float> audio;
    if (!allocateCleared (audio, opened.channels, opened.frames, error))
        return {};

    if (!readInto (*opened.reader, audio, opened.frames))
    {
        error = sample_load_errors::readFailed;
        return {};
    }

    auto sample = std::make_shared<SampleData> (file.getFullPathName(), std::move (audio), opened.reader->sampleRate);
    sample->claimedFrames = opened.claimedFrames;
    sample->fileLoop = readSampleFileLoop (opened.reader->metadataValues, opened.frames);
    return sample;
}

//==============================================================================
StreamedSampleLoader::StreamedSampleLoader (std::shared_ptr<SampleStreamingManager> manager)
    : streamingManager (std::move (manager))
{
    registerSampleFormats (formatManager);
}

std::shared_ptr<const SampleData> StreamedSampleLoader::load (const juce::File& file,
                                                              const SampleLoadingProfile& profile, juce::String& error)
{
    if (streamingManager == nullptr)
    {
        error = sample_load_errors::noStreamingManager;
        return {};
    }

    if (sampleFileExists (file) && !isPackageSamplePath (file))
    {
        if (auto mapped = mapWholeFile (formatManager, file))
        {
            try
            {
                const auto loop = readSampleFileLoop (mapped->metadataValues,
                                                      (int)juce::jmin ((int64_t)mapped->lengthInSamples, maxSampleFrames));
                auto sample = std::make_shared<MemoryMappedSampleData> (file.getFullPathName(), std::move (mapped),
                                                                        profile.preloadFrames, streamingManager);
                sample->fileLoop = loop;
                return sample;
            }
            catch (const std::bad_alloc&)
            {
                error = sample_load_errors::outOfMemory;
                return {};
            }
        }
    }

    // Everything else, and every failure, takes the ordinary reader.
    OpenedSample opened;
    if (!openSample (formatManager, file, opened, error))
        return {};

    const auto headFrames = juce::jlimit (0, opened.frames, profile.preloadFrames);
    juce::AudioBuffer<float> head;
    if (!allocateCleared (head, opened.channels, headFrames, error))
        return {};

    if (!readInto (*opened.reader, head, headFrames))
    {
        error = sample_load_errors::readFailed;
        return {};
    }

    const auto rate = opened.reader->sampleRate;
    const auto loop = readSampleFileLoop (opened.reader->metadataValues, opened.frames);
    try
    {
        auto reopen = isPcmFormat (*opened.reader) ? StreamingSampleData::ReaderSource()
                                                   : reopenerFor (file, *opened.reader);
        return makeStreamingSampleData (file.getFullPathName(), std::move (opened.reader), std::move (head), rate,
                                        opened.frames, opened.channels, streamingManager,
                                        StreamingSampleData::defaultPageFrames, loop, opened.claimedFrames,
                                        std::move (reopen));
    }
    catch (const std::bad_alloc&)
    {
        error = sample_load_errors::outOfMemory;
        return {};
    }
}
} // namespace orvella::engine
