#include "Samples/FlacSampleFormat.h"

#include <FLAC/stream_decoder.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

namespace orvella::engine
{
namespace
{
constexpr const char* flacFormatName = "FLAC file";

/** One FLAC stream, decoded a frame at a time into the left-justified 32-bit integers AudioFormatReader
    hands out. */
class FlacSampleReader : public juce::AudioFormatReader
{
public:
    explicit FlacSampleReader (juce::InputStream* source)
        : juce::AudioFormatReader (source, flacFormatName)
        , decoder (FLAC__stream_decoder_new())
    {
        if (decoder == nullptr ||
            FLAC__stream_decoder_init_stream (decoder, readCallback, seekCallback, tellCallback, lengthCallback,
                                              eofCallback, writeCallback, metadataCallback, errorCallback,
                                              this) != FLAC__STREAM_DECODER_INIT_STATUS_OK)
            return;

        if (!FLAC__stream_decoder_process_until_end_of_metadata (decoder) || !hasStreamInfo)
            return;

        // A stream that does not say its length is decoded once to count its frames.
        if (lengthInSamples == 0)
        {
            counting = true;
            FLAC__stream_decoder_process_until_end_of_stream (decoder);
            counting = false;
            const auto counted = countedSamples;
            if (!FLAC__stream_decoder_reset (decoder) || !FLAC__stream_decoder_process_until_end_of_metadata (decoder))
                return;
            lengthInSamples = counted;
        }

        nextSample = 0;
        readable = true;
    }

    ~FlacSampleReader() override
    {
        if (decoder != nullptr)
        {
            FLAC__stream_decoder_finish (decoder);
            FLAC__stream_decoder_delete (decoder);
        }
    }

    bool isReadable() const noexcept { return readable && lengthInSamples > 0; }

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override
    {
        while (numSamples > 0)
        {
            if (startSampleInFile >= reservoirStart && startSampleInFile < reservoirStart + reservoirLength)
            {
                const auto from = (int)(startSampleInFile - reservoirStart);
                const auto count = juce::jmin (numSamples, reservoirLength - from);
                for (int channel = 0; channel < numDestChannels; ++channel)
                    if (auto* dest = destChannels[channel])
                        std::copy_n (reservoir[(size_t)juce::jmin (channel, (int)numChannels - 1)].begin() + from,
                                     count, dest + startOffsetInDestBuffer);
                startSampleInFile += count;
                startOffsetInDestBuffer += count;
                numSamples -= count;
                continue;
            }

            if (!decodeFrameHolding (startSampleInFile))
                break;
        }

        // Past the end, or where the stream stopped decoding: silence.
        if (numSamples > 0)
            for (int channel = 0; channel < numDestChannels; ++channel)
                if (auto* dest = destChannels[channel])
                    std::fill_n (dest + startOffsetInDestBuffer, numSamples, 0);
        return true;
    }

private:
    /** Decodes the frame that holds the sample into the reservoir; false when none does. */
    bool decodeFrameHolding (juce::int64 sample)
    {
        if (!readable || sample < 0 || sample >= lengthInSamples)
            return false;

        reservoirLength = 0;
        if (sample != nextSample)
        {
            // The seek hands over the frame that holds the sample, from the sample on.
            if (!FLAC__stream_decoder_seek_absolute (decoder, (FLAC__uint64)sample))
            {
                if (FLAC__stream_decoder_get_state (decoder) == FLAC__STREAM_DECODER_SEEK_ERROR)
                    FLAC__stream_decoder_flush (decoder);
                nextSample = -1;
                return false;
            }
            return holds (sample);
        }

        // A damaged frame decodes to nothing; the decoder goes on with the next one it finds.
        for (int attempt = 0; attempt < maxSkippedFrames && reservoirLength == 0; ++attempt)
            if (!FLAC__stream_decoder_process_single (decoder) ||
                FLAC__stream_decoder_get_state (decoder) == FLAC__STREAM_DECODER_END_OF_STREAM)
                break;

        if (reservoirLength == 0)
        {
            nextSample = -1;
            return false;
        }

        // What the skipped frames held plays as silence.
        if (const auto gap = reservoirStart - sample; gap > 0)
        {
            if (gap > maxGap)
                return false;
            for (auto& channel : reservoir)
                channel.insert (channel.begin(), (size_t)gap, 0);
            reservoirStart = sample;
            reservoirLength += (int)gap;
        }
        return holds (sample);
    }

    bool holds (juce::int64 sample) const noexcept
    {
        return reservoirStart <= sample && sample < reservoirStart + reservoirLength;
    }

    FLAC__StreamDecoderWriteStatus takeFrame (const FLAC__Frame& frame, const FLAC__int32* const* buffer)
    {
        const auto length = (int)frame.header.blocksize;
        if (counting)
        {
            countedSamples += length;
            return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
        }

        const auto frameChannels = (int)frame.header.channels;
        if (frameChannels < 1 || length < 1)
            return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;

        // Left-justified as JUCE's readers give integers; shifted as unsigned, which is defined for negative
        // values and for a damaged frame whose values do not fit the stream's bit depth.
        const auto shift = 32 - (int)bitsPerSample;
        reservoir.resize (numChannels);
        for (unsigned int channel = 0; channel < numChannels; ++channel)
        {
            const auto* source = buffer[juce::jmin ((int)channel, frameChannels - 1)];
            auto& out = reservoir[channel];
            out.resize ((size_t)length);
            for (int i = 0; i < length; ++i)
                out[(size_t)i] = (int)((std::uint32_t)source[i] << shift);
        }

        reservoirStart = frame.header.number_type == FLAC__FRAME_NUMBER_TYPE_SAMPLE_NUMBER
                             ? (juce::int64)frame.header.number.sample_number
                             : nextSample;
        reservoirLength = length;
        nextSample = reservoirStart + length;
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }

    void takeStreamInfo (const FLAC__StreamMetadata_StreamInfo& info)
    {
        // The format allows 4..32 bits and 1..8 channels; anything else is a damaged header.
        if (info.bits_per_sample < 4 || info.bits_per_sample > 32 || info.channels < 1 || info.channels > 8 ||
            info.sample_rate == 0)
            return;

        sampleRate = (double)info.sample_rate;
        numChannels = info.channels;
        bitsPerSample = info.bits_per_sample;
        lengthInSamples = (juce::int64)juce::jmin (info.total_samples, (FLAC__uint64)INT64_MAX);
        usesFloatingPointData = false;
        hasStreamInfo = true;
    }

    static FlacSampleReader& of (void* client) { return *static_cast<FlacSampleReader*> (client); }

    static FLAC__StreamDecoderReadStatus readCallback (const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes,
                                                       void* client)
    {
        const auto wanted = (int)juce::jmin (*bytes, (size_t)INT_MAX);
        const auto got = of (client).input->read (buffer, wanted);
        *bytes = got > 0 ? (size_t)got : 0;
        return *bytes > 0 ? FLAC__STREAM_DECODER_READ_STATUS_CONTINUE : FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
    }

    static FLAC__StreamDecoderSeekStatus seekCallback (const FLAC__StreamDecoder*, FLAC__uint64 offset, void* client)
    {
        return offset <= (FLAC__uint64)INT64_MAX && of (client).input->setPosition ((juce::int64)offset)
                   ? FLAC__STREAM_DECODER_SEEK_STATUS_OK
                   : FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;
    }

    static FLAC__StreamDecoderTellStatus tellCallback (const FLAC__StreamDecoder*, FLAC__uint64* offset, void* client)
    {
        *offset = (FLAC__uint64)juce::jmax ((juce::int64)0, of (client).input->getPosition());
        return FLAC__STREAM_DECODER_TELL_STATUS_OK;
    }

    static FLAC__StreamDecoderLengthStatus lengthCallback (const FLAC__StreamDecoder*, FLAC__uint64* length,
                                                           void* client)
    {
        const auto total = of (client).input->getTotalLength();
        if (total < 0)
            return FLAC__STREAM_DECODER_LENGTH_STATUS_UNSUPPORTED;
        *length = (FLAC__uint64)total;
        return FLAC__STREAM_DECODER_LENGTH_STATUS_OK;
    }

    static FLAC__bool eofCallback (const FLAC__StreamDecoder*, void* client)
    {
        return of (client).input->isExhausted();
    }

    static FLAC__StreamDecoderWriteStatus writeCallback (const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                         const FLAC__int32* const buffer[], void* client)
    {
        return of (client).takeFrame (*frame, buffer);
    }

    static void metadataCallback (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* client)
    {
        if (metadata->type == FLAC__METADATA_TYPE_STREAMINFO)
            of (client).takeStreamInfo (metadata->data.stream_info);
    }

    // A damaged frame is skipped by the decoder; its samples read as silence.
    static void errorCallback (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}

    static constexpr int maxSkippedFrames = 64;
    static constexpr juce::int64 maxGap = 1 << 22;

    FLAC__StreamDecoder* decoder = nullptr;
    bool hasStreamInfo = false, readable = false, counting = false;
    juce::int64 countedSamples = 0;
    std::vector<std::vector<int>> reservoir; // per channel, from reservoirStart
    juce::int64 reservoirStart = 0;
    int reservoirLength = 0;
    juce::int64 nextSample = 0; // the first sample of the frame the decoder hands over next; -1 unknown

    JUCE_DECLARE_NON_COPYABLE (FlacSampleReader)
};
} // namespace

FlacSampleFormat::FlacSampleFormat()
    : juce::AudioFormat (flacFormatName, ".flac")
{
}

juce::Array<int> FlacSampleFormat::getPossibleSampleRates()
{
    return { 8000, 11025, 12000, 16000, 22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000 };
}

juce::Array<int> FlacSampleFormat::getPossibleBitDepths()
{
    return { 16, 24 };
}

juce::AudioFormatReader* FlacSampleFormat::createReaderFor (juce::InputStream* source, bool deleteStreamIfOpeningFails)
{
    if (source == nullptr)
        return nullptr;

    auto reader = std::make_unique<FlacSampleReader> (source);
    if (reader->isReadable())
        return reader.release();

    if (!deleteStreamIfOpeningFails)
        reader->input = nullptr;
    return nullptr;
}
} // namespace orvella::engine
