#include "Samples/StreamingSampleData.h"

namespace orvella::engine
{
namespace
{
constexpr int64_t maxFrames = 2147483639;

int mappedChannels (const juce::AudioFormatReader* reader)
{
    return reader != nullptr ? juce::jlimit (1, 2, (int) reader->numChannels) : 1;
}

int mappedFrames (const juce::AudioFormatReader* reader)
{
    return reader != nullptr ? (int) juce::jlimit ((int64_t) 0, maxFrames, (int64_t) reader->lengthInSamples) : 0;
}

double mappedRate (const juce::AudioFormatReader* reader)
{
    return reader != nullptr ? reader->sampleRate : 44100.0;
}
} // namespace

//==============================================================================
StreamingSampleData::StreamingSampleData (juce::String p, std::unique_ptr<juce::AudioFormatReader> r,
                                          juce::AudioBuffer<float>&& h, double rate, int frameCount,
                                          int channelCount, std::shared_ptr<SampleStreamingManager> manager,
                                          int requestedPageFrames)
    : PagedSampleData (std::move (p), rate, frameCount, channelCount, std::move (manager),
                       requestedPageFrames > minimumPageFrames ? requestedPageFrames : minimumPageFrames,
                       prefetchPages, true),
      reader (std::move (r)),
      head (std::move (h))
{
    const auto headCount = head.getNumChannels() > 0 ? head.getNumSamples() : 0;
    for (int i = 0; i < getNumPages(); ++i)
    {
        auto& page = pageAt (i);
        if (headCount >= page.startFrame + pageFrames)
            page.state.store (SamplePage::ready);
    }
}

StreamingSampleData::~StreamingSampleData() = default;

int64_t StreamingSampleData::getFixedBytes() const noexcept
{
    return (int64_t) head.getNumChannels() * head.getNumSamples() * 4 + (int64_t) sizeof (StreamingSampleData);
}

std::shared_ptr<PagePayload> StreamingSampleData::decodePage (int startFrame, int count)
{
    auto payload = makeEmptyPagePayload (channels, count);
    if (payload == nullptr)
        return {};
    if (! reader->read (payload->audio.getArrayOfWritePointers(), channels, startFrame, count))
        return {};
    return payload;
}

void StreamingSampleData::loadPage (int page) { loadRequestedPage (page, reader != nullptr); }

std::shared_ptr<const SampleData> makeStreamingSampleData (juce::String path,
                                                           std::unique_ptr<juce::AudioFormatReader> reader,
                                                           juce::AudioBuffer<float>&& head, double sampleRate,
                                                           int frames, int channels,
                                                           std::shared_ptr<SampleStreamingManager> manager,
                                                           int pageFrames)
{
    auto sample = std::make_shared<StreamingSampleData> (std::move (path), std::move (reader), std::move (head),
                                                         sampleRate, frames, channels, std::move (manager),
                                                         pageFrames);
    sample->requestPage (0, true);
    return sample;
}

//==============================================================================
MemoryMappedSampleData::MemoryMappedSampleData (juce::String p, std::unique_ptr<juce::MemoryMappedAudioFormatReader> r,
                                                int preloadFrames, std::shared_ptr<SampleStreamingManager> manager)
    : PagedSampleData (std::move (p), mappedRate (r.get()), mappedFrames (r.get()), mappedChannels (r.get()),
                       std::move (manager), pageSize, prefetchPages, false),
      reader (std::move (r))
{
    fileBytes = juce::jmax ((int64_t) 0, (int64_t) juce::File (path).getSize());
    preloadPages (preloadFrames);
}

MemoryMappedSampleData::~MemoryMappedSampleData() = default;

void MemoryMappedSampleData::preloadPages (int preloadFrames)
{
    if (preloadFrames <= 0 || reader == nullptr || getNumPages() == 0)
        return;

    const auto last = juce::jmin ((preloadFrames - 1) / pageSize, getNumPages() - 1);
    for (int i = 0; i <= last; ++i)
    {
        const auto start = i * pageSize;
        auto payload = decodePage (start, juce::jmin (frames - start, pageSize));
        if (payload == nullptr)
            break;
        // Decoded at construction: never entered into the page cache, so never evicted.
        storePayload (i, std::move (payload), false);
    }
}

int64_t MemoryMappedSampleData::getFixedBytes() const noexcept
{
    return fileBytes + (int64_t) sizeof (MemoryMappedSampleData);
}

std::shared_ptr<PagePayload> MemoryMappedSampleData::decodePage (int startFrame, int count)
{
    if (count <= 0 || reader == nullptr)
        return {};

    auto payload = makeEmptyPagePayload (channels, count);
    if (payload == nullptr)
        return {};

    // The mapped reader gives one value per file channel, which is why this class takes at most two.
    float frame[2] = {};
    auto* left = payload->audio.getWritePointer (0);
    auto* right = channels > 1 ? payload->audio.getWritePointer (1) : nullptr;
    for (int i = 0; i < count; ++i)
    {
        reader->getSample (startFrame + i, frame);
        left[i] = frame[0];
        if (right != nullptr)
            right[i] = frame[1];
    }
    return payload;
}

void MemoryMappedSampleData::loadPage (int page) { loadRequestedPage (page, reader != nullptr); }
} // namespace orvella::engine
