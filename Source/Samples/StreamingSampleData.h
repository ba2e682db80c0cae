#pragma once

#include "Samples/PagedSampleData.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>

namespace orvella::engine
{
/** A sample read in pages through an ordinary audio format reader (any format, plain files and
    package entries). The head, the first frames, stays in memory for the sample's whole life;
    the rest arrives page by page from the streaming thread, which alone uses the reader. */
class StreamingSampleData : public PagedSampleData
{
public:
    static constexpr int defaultPageFrames = 32768;
    static constexpr int minimumPageFrames = 4096;
    static constexpr int prefetchPages = 8;

    /** Opens the sample's reader again; null when the file no longer opens as it did. */
    using ReaderSource = std::function<std::unique_ptr<juce::AudioFormatReader>()>;

    /** With a reopen source the reader may be null: it is opened on the streaming thread when the
        first page after the head is needed. */
    StreamingSampleData (juce::String path, std::unique_ptr<juce::AudioFormatReader> reader,
                         juce::AudioBuffer<float>&& head, double sampleRate, int frames, int channels,
                         std::shared_ptr<SampleStreamingManager> manager, int pageFrames, ReaderSource reopen = {});
    ~StreamingSampleData() override;

    void loadPage (int page) override;

protected:
    const juce::AudioBuffer<float>* getHead() const noexcept override { return &head; }
    int64_t getFixedBytes() const noexcept override;
    std::shared_ptr<PagePayload> decodePage (int startFrame, int count) override;

private:
    std::unique_ptr<juce::AudioFormatReader> reader;
    ReaderSource reopen;
    juce::AudioBuffer<float> head;
};

/** Builds a streamed sample and asks for its first page on the background ring. fileLoop and claimedFrames:
    see SampleData. Given a reopen source, the reader is let go once the head is read and opened again
    when a note first needs the rest. */
std::shared_ptr<const SampleData> makeStreamingSampleData (juce::String path,
                                                           std::unique_ptr<juce::AudioFormatReader> reader,
                                                           juce::AudioBuffer<float>&& head, double sampleRate,
                                                           int frames, int channels,
                                                           std::shared_ptr<SampleStreamingManager> manager,
                                                           int pageFrames = StreamingSampleData::defaultPageFrames,
                                                           const SampleFileLoop& fileLoop = {},
                                                           int64_t claimedFrames = 0,
                                                           StreamingSampleData::ReaderSource reopen = {});

/** A sample decoded in 4096-frame pages straight from a memory-mapped WAV or AIFF file of at most
    two channels. Its first pages are decoded at construction and never evicted. */
class MemoryMappedSampleData : public PagedSampleData
{
public:
    static constexpr int pageSize = 4096;
    static constexpr int prefetchPages = 32;

    MemoryMappedSampleData (juce::String path, std::unique_ptr<juce::MemoryMappedAudioFormatReader> reader,
                            int preloadFrames, std::shared_ptr<SampleStreamingManager> manager);
    ~MemoryMappedSampleData() override;

    void loadPage (int page) override;

protected:
    int64_t getFixedBytes() const noexcept override;
    std::shared_ptr<PagePayload> decodePage (int startFrame, int count) override;

private:
    void preloadPages (int preloadFrames);

    std::unique_ptr<juce::MemoryMappedAudioFormatReader> reader;
    int64_t fileBytes = 0;
};
} // namespace orvella::engine
