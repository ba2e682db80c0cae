#include "Samples/Pcm16SampleData.h"

#include <sys/stat.h>

#include "Samples/SharedWhileHeld.h"

namespace orvella::engine
{
namespace
{
SharedWhileHeld<Pcm16Frames>& mappedParts()
{
    static SharedWhileHeld<Pcm16Frames> parts;
    return parts;
}

void copyRun (const Pcm16Run& run, int first, int count, float* dest) noexcept
{
    if (run.frames == nullptr)
    {
        std::fill (dest, dest + count, 0.0f);
        return;
    }
    const auto inRun = juce::jlimit (0, count, run.length - first);
    run.frames->copyToFloat (run.start + first, inRun, dest);
    std::fill (dest + inRun, dest + count, 0.0f);
}
} // namespace

Pcm16Frames::Pcm16Frames (std::unique_ptr<juce::MemoryMappedFile> map, const std::uint8_t* start, std::int64_t size,
                          juce::String id)
    : mapping (std::move (map))
    , bytes (start)
    , numBytes (size)
    , identity (std::move (id))
{
}

Pcm16Frames::Pcm16Frames (std::vector<std::int16_t> v)
    : values (std::move (v))
{
    if constexpr (juce::ByteOrder::isBigEndian())
        for (auto& value : values)
            value = (std::int16_t)juce::ByteOrder::swapIfBigEndian ((std::uint16_t)value);
    bytes = reinterpret_cast<const std::uint8_t*> (values.data());
    numBytes = (std::int64_t)values.size() * 2;
}

std::shared_ptr<const Pcm16Frames> Pcm16Frames::mapFile (const juce::File& file, std::int64_t offset, std::int64_t size)
{
    // The file as it is now: a file replaced under the same name is another one.
    struct stat status = {};
    if (offset < 0 || size <= 0 || ::stat (file.getFullPathName().toRawUTF8(), &status) != 0 ||
        offset + size > (std::int64_t)status.st_size)
        return nullptr;

    const auto key =
        file.getFullPathName() + "|" + juce::String ((juce::int64)status.st_ino) + "|" +
        juce::String ((juce::int64)status.st_size) + "|" + juce::String ((juce::int64)status.st_mtim.tv_sec) + "." +
        juce::String ((juce::int64)status.st_mtim.tv_nsec) + "|" + juce::String (offset) + "|" + juce::String (size);
    return mappedParts().get (key,
                              [&]() -> std::shared_ptr<const Pcm16Frames>
                              {
                                  auto map = std::make_unique<juce::MemoryMappedFile> (
                                      file, juce::Range<juce::int64> (offset, offset + size),
                                      juce::MemoryMappedFile::readOnly);
                                  const auto mapped = map->getRange();
                                  if (map->getData() == nullptr || mapped.getStart() > offset ||
                                      mapped.getEnd() < offset + size)
                                      return nullptr;
                                  const auto* start =
                                      static_cast<const std::uint8_t*> (map->getData()) + (offset - mapped.getStart());
                                  return std::make_shared<const Pcm16Frames> (std::move (map), start, size, key);
                              });
}

std::shared_ptr<const Pcm16Frames> Pcm16Frames::fromValues (std::vector<std::int16_t> v)
{
    return std::make_shared<const Pcm16Frames> (std::move (v));
}

void Pcm16Frames::copyToFloat (std::int64_t first, int count, float* dest) const noexcept
{
    for (int i = 0; i < count; ++i)
    {
        const auto index = first + i;
        dest[i] = index >= 0 && index < getNumFrames()
                      ? (float)(std::int16_t)juce::ByteOrder::littleEndianShort (bytes + 2 * index) * (1.0f / 32768.0f)
                      : 0.0f;
    }
}

juce::AudioBuffer<float> Pcm16Sample::toFloat() const
{
    juce::AudioBuffer<float> audio (channels(), length());
    copyRun (left, 0, length(), audio.getWritePointer (0));
    if (channels() > 1)
        copyRun (right, 0, length(), audio.getWritePointer (1));
    return audio;
}

Pcm16SampleData::Pcm16SampleData (juce::String p, Pcm16Sample pcm, std::shared_ptr<SampleStreamingManager> manager,
                                  int keptFrame)
    : PagedSampleData (std::move (p), pcm.sampleRate, pcm.length(), pcm.channels(), std::move (manager), pageSize,
                       prefetchPages, false)
    , sample (std::move (pcm))
{
    keepPage (0);
    if (keptFrame > 0 && keptFrame < frames)
    {
        keepPage (keptFrame / pageSize);
        keepPage (keptFrame / pageSize + 1);
    }
}

void Pcm16SampleData::keepPage (int page)
{
    if (page < 0 || page >= getNumPages() || hasPagePayload (page))
        return;
    const auto start = page * pageSize;
    // Made here, never entered into the page cache: never evicted.
    if (auto payload = decodePage (start, juce::jmin (frames - start, pageSize)))
        storePayload (page, std::move (payload), false);
}

int64_t Pcm16SampleData::getFixedBytes() const noexcept
{
    return (int64_t)sizeof (Pcm16SampleData);
}

std::shared_ptr<PagePayload> Pcm16SampleData::decodePage (int startFrame, int count)
{
    auto payload = makeEmptyPagePayload (channels, count);
    if (payload == nullptr)
        return {};
    copyRun (sample.left, startFrame, count, payload->audio.getWritePointer (0));
    if (channels > 1)
        copyRun (sample.right, startFrame, count, payload->audio.getWritePointer (1));
    return payload;
}

void Pcm16SampleData::loadPage (int page)
{
    loadRequestedPage (page, true);
}

bool isHeldOnlyInMemory (const SampleData& sample) noexcept
{
    return dynamic_cast<const ImportedSampleData*> (&sample) != nullptr ||
           dynamic_cast<const Pcm16SampleData*> (&sample) != nullptr;
}

const juce::AudioBuffer<float>& wholeAudioOf (const SampleData& sample, juce::AudioBuffer<float>& scratch)
{
    if (sample.audio.getNumChannels() > 0 && sample.audio.getNumSamples() >= sample.frames)
        return sample.audio;
    if (const auto* pcm = dynamic_cast<const Pcm16SampleData*> (&sample))
        scratch = pcm->getFrames().toFloat();
    else
        scratch.setSize (0, 0);
    return scratch;
}
} // namespace orvella::engine
