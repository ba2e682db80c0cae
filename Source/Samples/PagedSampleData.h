#pragma once

#include "Samples/SampleData.h"
#include "Samples/SampleStreamingManager.h"

#include <atomic>
#include <memory>

namespace orvella::engine
{
/** One page of a paged sample. The record never moves while its sample lives.

    payload is the page's audio as readers see it; owner keeps it alive and is touched only by the
    streaming thread and under the page-cache lock. readers counts reads in progress, so the
    release queue knows when a dropped payload can be freed. */
struct SamplePage
{
    enum State : int
    {
        empty = 0,
        requested = 1,
        ready = 2,
        failed = 3
    };

    int startFrame = 0;
    std::atomic<const PagePayload*> payload{ nullptr };
    std::shared_ptr<const PagePayload> owner;
    std::atomic<uint64_t> stamp{ 0 };
    std::atomic<int> state{ empty };
    std::atomic<bool> prefetchIssued{ false };
    std::atomic<bool> demandQueued{ false };
    std::atomic<int> queuedAhead{ 0 }; // of the request in the demand ring, while demandQueued
    mutable std::atomic<int> readers{ 0 };
};

/** The page machinery shared by the streamed and the memory-mapped sample.

    Reads run on the audio thread (and any other thread) while the streaming thread loads pages
    and the page cache evicts them. A read that misses returns 0 and asks for its page once; on a
    thread inside a NonRealtimeReadScope it waits for the page first. */
class PagedSampleData : public SampleData,
                        public StreamingSamplePageClient,
                        public std::enable_shared_from_this<PagedSampleData>
{
public:
    ~PagedSampleData() override;

    float getSample (int channel, int frame) const noexcept override;
    SampleFramePair readFramePair (const std::array<int, 2>& frames) const noexcept override;
    SampleFrameQuad readFrameQuad (const std::array<int, 4>& frames) const noexcept override;
    SampleBlockView getBlock (int frame) const noexcept override;
    float getInterpolatedSample (int channel, double position, int frameCount, bool looping, int loopStart,
                                 int loopEnd) const noexcept override;
    void prefetch (int frame) const noexcept override;
    bool isFullyResident() const noexcept override { return false; }
    int64_t getMemoryBytes() const noexcept override;

    void evictPage (int page) override;
    uint64_t pageStamp (int page) const override;

    int getPageFrames() const noexcept { return pageFrames; }
    int getNumPages() const noexcept { return numPages; }
    int getPageState (int page) const noexcept;
    bool hasPagePayload (int page) const noexcept;
    const std::shared_ptr<SampleStreamingManager>& getStreamingManager() const noexcept { return streamingManager; }

    /** Asks for a page, which lies ahead pages past the one its reader is in; false when a ring
        refused the request. */
    bool requestPage (int page, bool background, int ahead = 0) const noexcept;

protected:
    PagedSampleData (juce::String path, double sampleRate, int frames, int channels,
                     std::shared_ptr<SampleStreamingManager> manager, int pageFrames, int prefetchPages,
                     bool usesDemandFlag);

    /** Inside a NonRealtimeReadScope: waits (within its budget) until the page is ready; true when it is.
        Without a scope it returns false at once. */
    bool waitForPageOffline (int page) const noexcept;

    /** The head: frames held for the sample's whole life, read before any page (may be null). */
    virtual const juce::AudioBuffer<float>* getHead() const noexcept { return nullptr; }
    /** Bytes of the subclass itself and what it holds besides pages. */
    virtual int64_t getFixedBytes() const noexcept = 0;

    /** Decodes count frames starting at startFrame, on the streaming thread; null on failure. */
    virtual std::shared_ptr<PagePayload> decodePage (int startFrame, int count) = 0;

    /** Puts a decoded payload into a page and marks it ready. */
    void storePayload (int page, std::shared_ptr<const PagePayload> payload, bool enterCache);
    void touchPage (int page) const noexcept;
    void prefetchAfter (int page) const noexcept;
    void loadRequestedPage (int page, bool hasSource);
    WeakPageClient weakClient() const noexcept;

    SamplePage& pageAt (int index) const noexcept { return pages[(size_t)index]; }

    std::shared_ptr<SampleStreamingManager> streamingManager;
    const int pageFrames;
    const int numPages;
    const int prefetchWindow;
    const bool usesDemandFlag;

private:
    template <size_t N>
    void readFrames (const std::array<int, N>& at, std::array<float, N>& left,
                     std::array<float, N>& right) const noexcept;

    int headFrames() const noexcept;

    std::unique_ptr<SamplePage[]> pages;
};

/** A page payload of count frames of channels, its audio not yet written; null when memory runs out. */
std::shared_ptr<PagePayload> makePagePayload (int channels, int count);
/** The same, cleared. */
std::shared_ptr<PagePayload> makeEmptyPagePayload (int channels, int count);
} // namespace orvella::engine
