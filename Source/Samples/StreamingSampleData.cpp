#include "Samples/StreamingSampleData.h"

#include <sys/mman.h>

namespace orvella::engine
{
namespace
{
constexpr int64_t maxFrames = 2147483639;

int mappedChannels (const juce::AudioFormatReader* reader)
{
    return reader != nullptr ? juce::jlimit (1, 2, (int)reader->numChannels) : 1;
}

int mappedFrames (const juce::AudioFormatReader* reader)
{
    return reader != nullptr ? (int)juce::jlimit ((int64_t)0, maxFrames, (int64_t)reader->lengthInSamples) : 0;
}

double mappedRate (const juce::AudioFormatReader* reader)
{
    return reader != nullptr ? reader->sampleRate : 44100.0;
}

/** Reaches the file mapping that a mapped reader keeps to itself. */
struct MappedFileOf : juce::MemoryMappedAudioFormatReader
{
    static const juce::MemoryMappedFile* get (const juce::MemoryMappedAudioFormatReader& reader)
    {
        return (reader.*(&MappedFileOf::map)).get();
    }
};

/** Takes the mapped file's pages out of this process's resident set once a page is decoded: they
    stay in the system's page cache, and the decoded payload is what the page cache budget counts. */
void releaseMappedPages (const juce::MemoryMappedAudioFormatReader& reader)
{
    if (const auto* map = MappedFileOf::get (reader); map != nullptr && map->getData() != nullptr && map->getSize() > 0)
        madvise (map->getData(), map->getSize(), MADV_DONTNEED);
}

/** A page's frames read from the file into a new payload; empty when the read fails. The frames
    the head holds are copied from it instead, so a page that starts inside the head decodes only
    what follows it. */
std::shared_ptr<PagePayload> readPagePayload (juce::AudioFormatReader* reader, int channels, int startFrame, int count,
                                              const juce::AudioBuffer<float>* head = nullptr)
{
    if (count <= 0 || reader == nullptr)
        return {};

    // Every frame is written below, so the payload need not be cleared first.
    auto payload = makePagePayload (channels, count);
    if (payload == nullptr)
        return {};

    // Loaders give at most two channels; the head is left alone for any other count.
    const auto headFrames = head != nullptr && head->getNumChannels() > 0 && channels <= 2 ? head->getNumSamples() : 0;
    const auto copied = juce::jlimit (0, count, headFrames - startFrame);
    std::array<float*, 2> rest{};
    for (int c = 0; c < channels && copied > 0; ++c)
    {
        payload->audio.copyFrom (c, 0, *head, juce::jmin (c, head->getNumChannels() - 1), startFrame, copied);
        rest[(size_t)c] = payload->audio.getWritePointer (c) + copied;
    }

    auto* const* destination = copied > 0 ? rest.data() : payload->audio.getArrayOfWritePointers();
    if (copied < count && !reader->read (destination, channels, startFrame + copied, count - copied))
        return {};
    return payload;
}
} // namespace

//==============================================================================
StreamingSampleData::StreamingSampleData (juce::String p, std::unique_ptr<juce::AudioFormatReader> r,
                                          juce::AudioBuffer<float>&& h, double rate, int frameCount, int channelCount,
                                          std::shared_ptr<SampleStreamingManager> manager, int requestedPageFrames,
                                          ReaderSource reopenIn)
    : PagedSampleData (std::move (p), rate, frameCount, channelCount, std::move (manager),
                       requestedPageFrames > minimumPageFrames ? requestedPageFrames : minimumPageFrames, prefetchPages,
                       true)
    , reader (std::move (r))
    , reopen (std::move (reopenIn))
    , head (std::move (h))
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
    return (int64_t)head.getNumChannels() * head.getNumSamples() * 4 + (int64_t)sizeof (StreamingSampleData);
}

std::shared_ptr<PagePayload> StreamingSampleData::decodePage (int startFrame, int count)
{
    if (reader == nullptr && reopen != nullptr)
        reader = reopen();

    return readPagePayload (reader.get(), channels, startFrame, count, &head);
}

void StreamingSampleData::loadPage (int page)
{
    loadRequestedPage (page, reader != nullptr || reopen != nullptr);
}

std::shared_ptr<const SampleData>
makeStreamingSampleData (juce::String path, std::unique_ptr<juce::AudioFormatReader> reader,
                         juce::AudioBuffer<float>&& head, double sampleRate, int frames, int channels,
                         std::shared_ptr<SampleStreamingManager> manager, int pageFrames,
                         const SampleFileLoop& fileLoop, int64_t claimedFrames,
                         StreamingSampleData::ReaderSource reopen)
{
    if (reopen != nullptr)
        reader.reset();

    auto sample = std::make_shared<StreamingSampleData> (std::move (path), std::move (reader), std::move (head),
                                                         sampleRate, frames, channels, std::move (manager), pageFrames,
                                                         std::move (reopen));
    sample->fileLoop = fileLoop;
    sample->claimedFrames = claimedFrames;
    // A load decodes the head only: a voice asks for the pages after it when its note starts.
    return sample;
}

//==============================================================================
MemoryMappedSampleData::MemoryMappedSampleData (juce::String p, std::unique_ptr<juce::MemoryMappedAudioFormatReader> r,
                                                int preloadFrames, std::shared_ptr<SampleStreamingManager> manager)
    : PagedSampleData (std::move (p), mappedRate (r.get()), mappedFrames (r.get()), mappedChannels (r.get()),
                       std::move (manager), pageSize, prefetchPages, false)
    , reader (std::move (r))
{
    fileBytes = juce::jmax ((int64_t)0, (int64_t)juce::File (path).getSize());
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
    releaseMappedPages (*reader);
}

int64_t MemoryMappedSampleData::getFixedBytes() const noexcept
{
    return fileBytes + (int64_t)sizeof (MemoryMappedSampleData);
}

std::shared_ptr<PagePayload> MemoryMappedSampleData::decodePage (int startFrame, int count)
{
    // At most two file channels, so the payload takes every channel the file has.
    return readPagePayload (reader.get(), channels, startFrame, count);
}

void MemoryMappedSampleData::loadPage (int page)
{
    loadRequestedPage (page, reader != nullptr);
    if (reader != nullptr)
        releaseMappedPages (*reader);
}
} // namespace orvella::engine
