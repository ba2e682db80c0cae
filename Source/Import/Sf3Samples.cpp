#include "Import/Sf3Samples.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include "Samples/SharedWhileHeld.h"

namespace orvella::engine
{
namespace
{
SharedWhileHeld<Pcm16Frames>& decodedStreams()
{
    static SharedWhileHeld<Pcm16Frames> streams;
    return streams;
}

std::shared_ptr<const Pcm16Frames> decode (const std::uint8_t* bytes, std::int64_t count, std::int64_t limit)
{
    juce::OggVorbisAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (
        format.createReaderFor (new juce::MemoryInputStream (bytes, (size_t)count, false), true));
    if (reader == nullptr || reader->numChannels < 1 || reader->lengthInSamples <= 0)
        return nullptr;

    // The stream's stated length bounds nothing by itself: no stream decodes to more than its limit.
    const auto frames = std::min<std::int64_t> (reader->lengthInSamples, limit);
    std::vector<std::int16_t> values;
    values.reserve ((size_t)frames);
    constexpr int block = 16384;
    juce::AudioBuffer<float> buffer ((int)reader->numChannels, block);
    for (std::int64_t done = 0; done < frames; done += block)
    {
        const auto n = (int)std::min<std::int64_t> (block, frames - done);
        if (!reader->read (&buffer, 0, n, done, true, false))
            return nullptr;
        // FluidSynth reads the stream as 16-bit values, full scale at 32767.
        const auto* in = buffer.getReadPointer (0);
        for (int i = 0; i < n; ++i)
            values.push_back ((std::int16_t)juce::jlimit (-32768, 32767, (int)std::lround (in[i] * 32767.0f)));
    }
    return Pcm16Frames::fromValues (std::move (values));
}
} // namespace

std::shared_ptr<const Pcm16Frames> decodeSf3Sample (const std::shared_ptr<const Pcm16Frames>& chunk,
                                                    std::int64_t startByte, std::int64_t endByte, std::int64_t limit)
{
    if (chunk == nullptr || startByte < 0 || endByte <= startByte || endByte > chunk->getNumBytes() || limit <= 0)
        return nullptr;

    const auto decodeStream = [&] { return decode (chunk->getBytes() + startByte, endByte - startByte, limit); };
    // Only a mapped file's streams are known again by name.
    if (chunk->getIdentity().isEmpty())
        return decodeStream();
    const auto key = chunk->getIdentity() + "|" + juce::String (startByte) + "|" + juce::String (endByte) + "|" +
                     juce::String (limit);
    return decodedStreams().get (key, decodeStream);
}
} // namespace orvella::engine
