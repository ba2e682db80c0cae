#include "Samples/PagedSampleData.h"

#include "Samples/NonRealtimeReads.h"

namespace orvella::engine
{
namespace
{
/** Holds a page's payload for the length of one read, so the release queue leaves it alone. */
struct PageReadGuard
{
    explicit PageReadGuard (const SamplePage& p) noexcept
        : page (p)
    {
        page.readers.fetch_add (1, std::memory_order_seq_cst);
        payload = page.payload.load (std::memory_order_seq_cst);
    }

    ~PageReadGuard() { page.readers.fetch_sub (1, std::memory_order_release); }

    PageReadGuard (const PageReadGuard&) = delete;
    PageReadGuard& operator= (const PageReadGuard&) = delete;

    const SamplePage& page;
    const PagePayload* payload = nullptr;
};

float readBuffer (const juce::AudioBuffer<float>& buffer, int channel, int index) noexcept
{
    const auto ch = juce::jlimit (0, buffer.getNumChannels() - 1, channel);
    return buffer.getReadPointer (ch)[index];
}

bool lowBitsClear (int value) noexcept
{
    return (value & 255) == 0;
}
} // namespace

std::shared_ptr<PagePayload> makePagePayload (int channels, int count)
{
    try
    {
        auto payload = std::make_shared<PagePayload>();
        payload->audio.setSize (channels, count);
        payload->frames = count;
        payload->bytes = (int64_t)count * channels * 4;
        return payload;
    }
    catch (const std::bad_alloc&)
    {
        return {};
    }
}

std::shared_ptr<PagePayload> makeEmptyPagePayload (int channels, int count)
{
    auto payload = makePagePayload (channels, count);
    if (payload != nullptr)
        payload->audio.clear();
    return payload;
}

PagedSampleData::PagedSampleData (juce::String p, double rate, int frameCount, int channelCount,
                                  std::shared_ptr<SampleStreamingManager> manager, int framesPerPage, int prefetchPages,
                                  bool demandFlag)
    : SampleData (std::move (p), rate, frameCount, channelCount)
    , streamingManager (std::move (manager))
    , pageFrames (juce::jmax (1, framesPerPage))
    , numPages ((int)(((int64_t)frames + pageFrames - 1) / pageFrames))
    , prefetchWindow (prefetchPages)
    , usesDemandFlag (demandFlag)
    , pages (new SamplePage[(size_t)juce::jmax (1, numPages)])
{
    for (int i = 0; i < numPages; ++i)
        pages[(size_t)i].startFrame = i * pageFrames;
}

PagedSampleData::~PagedSampleData()
{
    if (streamingManager == nullptr)
        return;

    streamingManager->removeClientEntries (this);
    streamingManager->forgetRetiredReaders (this);
    // A view handed out by getBlock may still hold a payload: the streaming thread frees it later.
    for (int i = 0; i < numPages; ++i)
        streamingManager->retirePayload (std::move (pages[(size_t)i].owner), this, nullptr);
}

int PagedSampleData::headFrames() const noexcept
{
    const auto* head = getHead();
    return head != nullptr && head->getNumChannels() > 0 ? head->getNumSamples() : 0;
}

WeakPageClient PagedSampleData::weakClient() const noexcept
{
    return WeakPageClient (const_cast<PagedSampleData*> (this)->weak_from_this());
}

int PagedSampleData::getPageState (int page) const noexcept
{
    return page >= 0 && page < numPages ? pageAt (page).state.load() : -1;
}

bool PagedSampleData::hasPagePayload (int page) const noexcept
{
    return page >= 0 && page < numPages && pageAt (page).payload.load() != nullptr;
}

void PagedSampleData::touchPage (int page) const noexcept
{
    auto& p = pageAt (page);
    if (streamingManager != nullptr)
        p.stamp.store (streamingManager->nextStamp(), std::memory_order_relaxed);
    else
        p.stamp.fetch_add (1, std::memory_order_relaxed);
}

bool PagedSampleData::requestPage (int page, bool background, int ahead) const noexcept
{
    if (page < 0 || page >= numPages || streamingManager == nullptr)
        return true;

    auto& p = pageAt (page);
    int expected = SamplePage::empty;
    const auto swapped = p.state.compare_exchange_strong (expected, SamplePage::requested);

    const auto undoSwap = [&p, swapped]
    {
        int was = SamplePage::requested;
        if (swapped)
            p.state.compare_exchange_strong (was, SamplePage::empty);
    };

    if (background && usesDemandFlag)
    {
        if (!swapped)
            return true;
        if (streamingManager->enqueueBackground (weakClient(), page))
            return true;
        undoSwap();
        return false;
    }

    if (!usesDemandFlag)
    {
        if (!swapped)
            return true;
        if (streamingManager->enqueueDemand (weakClient(), page, ahead))
            return true;
        undoSwap();
        return false;
    }

    if (!swapped && expected != SamplePage::requested)
        return true;

    // A page asked for again, nearer than before, is queued again ahead of pages read ahead of time.
    const auto wasQueued = p.demandQueued.exchange (true);
    const auto queuedAhead = p.queuedAhead.load (std::memory_order_relaxed);
    if (wasQueued && ahead >= queuedAhead)
        return true;
    p.queuedAhead.store (ahead, std::memory_order_relaxed);
    if (streamingManager->enqueueDemand (weakClient(), page, ahead))
        return true;

    if (wasQueued)
    {
        p.queuedAhead.store (queuedAhead, std::memory_order_relaxed);
        return true;
    }
    p.demandQueued.store (false);
    undoSwap();
    return false;
}

void PagedSampleData::prefetchAfter (int page) const noexcept
{
    const auto last = juce::jmin (page + prefetchWindow, numPages - 1);
    if (page >= last || pageAt (page).prefetchIssued.exchange (true))
        return;

    bool allQueued = true;
    for (int i = page + 1; i <= last; ++i)
        allQueued = requestPage (i, false, i - page) && allQueued;

    if (!allQueued)
        pageAt (page).prefetchIssued.store (false);
}

float PagedSampleData::getSample (int channel, int frame) const noexcept
{
    if (frame < 0 || frame >= frames || channels < 1)
        return 0.0f;

    const auto page = frame / pageFrames;
    if (frame < headFrames())
    {
        const auto value = readBuffer (*getHead(), channel, frame);
        if (lowBitsClear (frame))
            prefetchAfter (page);
        return value;
    }

    const auto& p = pageAt (page);
    const auto offset = frame - p.startFrame;
    const auto readReady = [&] (float& value)
    {
        if (p.state.load (std::memory_order_acquire) != SamplePage::ready)
            return false;
        PageReadGuard guard (p);
        if (guard.payload == nullptr || offset >= guard.payload->frames || guard.payload->audio.getNumChannels() < 1)
            return false;
        value = readBuffer (guard.payload->audio, channel, offset);
        if (lowBitsClear (offset))
        {
            touchPage (page);
            prefetchAfter (page);
        }
        return true;
    };

    float value = 0.0f;
    if (readReady (value))
        return value;

    requestPage (page, false);
    if (!usesDemandFlag && lowBitsClear (frame))
        prefetchAfter (page);
    if (waitForPageOffline (page) && readReady (value))
        return value;
    return 0.0f;
}

bool PagedSampleData::waitForPageOffline (int page) const noexcept
{
    auto* scope = NonRealtimeReadScope::current();
    if (scope == nullptr || streamingManager == nullptr)
        return false;

    const auto& p = pageAt (page);
    while (scope->hasTimeLeft())
    {
        const auto loadsSeen = streamingManager->getFinishedLoadCount();
        const auto state = p.state.load (std::memory_order_acquire);
        if (state == SamplePage::ready)
            return true;
        if (state == SamplePage::failed)
            return false;
        // Asked again each time: a full ring refuses a request, and the cache may have dropped the page.
        requestPage (page, false);
        streamingManager->waitForLoadAfter (loadsSeen, NonRealtimeReadScope::longestPauseMs);
    }
    return false;
}

template <size_t N>
void PagedSampleData::readFrames (const std::array<int, N>& at, std::array<float, N>& left,
                                  std::array<float, N>& right) const noexcept
{
    const auto first = at[0];
    const auto inside = [this] (int f) { return f >= 0 && f < frames; };

    const auto headCount = headFrames();
    bool allInHead = headCount > 0;
    for (auto f : at)
        allInHead = allInHead && f >= 0 && f < headCount;

    if (allInHead)
    {
        const auto& head = *getHead();
        for (size_t i = 0; i < N; ++i)
        {
            left[i] = readBuffer (head, 0, at[i]);
            right[i] = channels > 1 ? readBuffer (head, 1, at[i]) : left[i];
        }
        if (lowBitsClear (first))
            prefetchAfter (first / pageFrames);
        return;
    }

    if (inside (first))
    {
        const auto page = first / pageFrames;
        bool samePage = true;
        for (auto f : at)
            samePage = samePage && inside (f) && f / pageFrames == page;

        const auto& p = pageAt (page);
        if (samePage && p.state.load (std::memory_order_acquire) == SamplePage::ready)
        {
            PageReadGuard guard (p);
            const auto* payload = guard.payload;
            bool covered = payload != nullptr && payload->audio.getNumChannels() > 0;
            for (auto f : at)
                covered = covered && f - p.startFrame < payload->frames;

            if (covered)
            {
                for (size_t i = 0; i < N; ++i)
                {
                    const auto offset = at[i] - p.startFrame;
                    left[i] = readBuffer (payload->audio, 0, offset);
                    right[i] = channels > 1 ? readBuffer (payload->audio, 1, offset) : left[i];
                }
                if (lowBitsClear (first - p.startFrame))
                {
                    touchPage (page);
                    prefetchAfter (page);
                }
                return;
            }
        }
    }

    for (size_t i = 0; i < N; ++i)
    {
        left[i] = getSample (0, at[i]);
        right[i] = channels > 1 ? getSample (1, at[i]) : left[i];
    }
}

SampleFramePair PagedSampleData::readFramePair (const std::array<int, 2>& at) const noexcept
{
    SampleFramePair result;
    readFrames (at, result.left, result.right);
    return result;
}

SampleFrameQuad PagedSampleData::readFrameQuad (const std::array<int, 4>& at) const noexcept
{
    SampleFrameQuad result;
    readFrames (at, result.left, result.right);
    return result;
}

SampleBlockView PagedSampleData::getBlock (int frame) const noexcept
{
    SampleBlockView view;
    if (frame < 0 || frame >= frames)
        return view;

    const auto page = frame / pageFrames;
    if (frame < headFrames())
    {
        const auto& head = *getHead();
        view.left = head.getReadPointer (0);
        view.right = head.getReadPointer (head.getNumChannels() > 1 ? 1 : 0);
        view.endFrame = head.getNumSamples();
        prefetchAfter (page);
        return view;
    }

    const auto& p = pageAt (page);
    // A miss tells its page's frames, so that a reader asks again only once past them.
    view.startFrame = p.startFrame;
    view.endFrame = juce::jmin (frames, p.startFrame + pageFrames);
    if (p.state.load (std::memory_order_acquire) != SamplePage::ready)
    {
        requestPage (page, false);
        if (!waitForPageOffline (page))
            return view;
    }

    PageReadGuard guard (p);
    const auto* payload = guard.payload;
    if (payload == nullptr || payload->audio.getNumChannels() < 1 || payload->frames < 1)
        return view;

    // The owner or the release queue holds the payload too, so this copy is never the last one.
    view.keepAlive = payload->shared_from_this();
    view.left = payload->audio.getReadPointer (0);
    view.right = payload->audio.getReadPointer (payload->audio.getNumChannels() > 1 ? 1 : 0);
    view.startFrame = p.startFrame;
    view.endFrame = p.startFrame + (int)payload->frames;
    touchPage (page);
    prefetchAfter (page);
    return view;
}

float PagedSampleData::getInterpolatedSample (int channel, double position, int frameCount, bool looping, int loopStart,
                                              int loopEnd) const noexcept
{
    if (frameCount < 1 || channels < 1)
        return 0.0f;

    const auto i = (int)position;
    const auto first = wrapLoopFrame (i, i, frameCount, looping, loopStart, loopEnd);
    const auto second = wrapLoopFrame (i + 1, i, frameCount, looping, loopStart, loopEnd);
    const auto frac = (float)(position - (double)i);

    const auto headCount = headFrames();
    if (0 <= first && first <= second && second < headCount)
    {
        const auto s0 = readBuffer (*getHead(), channel, first);
        const auto s1 = readBuffer (*getHead(), channel, second);
        return (s1 - s0) * frac + s0;
    }

    if (first >= 0 && first < frames && second >= 0 && second < frames && first / pageFrames == second / pageFrames)
    {
        const auto page = first / pageFrames;
        const auto& p = pageAt (page);
        if (p.state.load (std::memory_order_acquire) == SamplePage::ready)
        {
            PageReadGuard guard (p);
            const auto* payload = guard.payload;
            const auto o0 = first - p.startFrame;
            const auto o1 = second - p.startFrame;
            if (payload != nullptr && payload->audio.getNumChannels() > 0 && o0 < payload->frames &&
                o1 < payload->frames)
            {
                const auto s0 = readBuffer (payload->audio, channel, o0);
                const auto s1 = readBuffer (payload->audio, channel, o1);
                if (lowBitsClear (o0))
                {
                    touchPage (page);
                    prefetchAfter (page);
                }
                return (s1 - s0) * frac + s0;
            }
        }
    }

    const auto s0 = getSample (channel, first);
    const auto s1 = getSample (channel, second);
    return (s1 - s0) * frac + s0;
}

void PagedSampleData::prefetch (int frame) const noexcept
{
    if (frame < 0 || frame >= frames)
        return;
    const auto page = frame / pageFrames;
    pageAt (page).prefetchIssued.store (false);
    requestPage (page, false);
    prefetchAfter (page);
}

int64_t PagedSampleData::getMemoryBytes() const noexcept
{
    auto total = getFixedBytes() + (int64_t)numPages * (8 + (int64_t)sizeof (SamplePage));
    for (int i = 0; i < numPages; ++i)
    {
        PageReadGuard guard (pageAt (i));
        if (guard.payload != nullptr)
            total += guard.payload->bytes + (int64_t)sizeof (PagePayload);
    }
    return total;
}

void PagedSampleData::storePayload (int page, std::shared_ptr<const PagePayload> payload, bool enterCache)
{
    auto& p = pageAt (page);
    const auto bytes = payload->bytes;
    p.owner = std::move (payload);
    p.payload.store (p.owner.get(), std::memory_order_seq_cst);
    touchPage (page);
    const auto stamp = p.stamp.load();
    p.state.store (SamplePage::ready, std::memory_order_release);
    p.demandQueued.store (false);

    if (enterCache && streamingManager != nullptr)
        streamingManager->addCachedPage (weakClient(), this, page, (uint64_t)bytes, stamp);
}

void PagedSampleData::loadRequestedPage (int page, bool hasSource)
{
    if (page < 0 || page >= numPages || !hasSource)
        return;

    auto& p = pageAt (page);
    if (p.state.load (std::memory_order_acquire) != SamplePage::requested)
        return;

    const auto count = juce::jmin (frames - p.startFrame, pageFrames);
    std::shared_ptr<PagePayload> payload;
    if (count > 0)
    {
        try
        {
            payload = decodePage (p.startFrame, count);
        }
        catch (...)
        {
            payload.reset();
        }
    }

    if (payload == nullptr)
    {
        touchPage (page);
        p.state.store (SamplePage::failed, std::memory_order_release);
        p.demandQueued.store (false);
    }
    else
    {
        storePayload (page, std::move (payload), true);
    }

    if (streamingManager != nullptr)
        streamingManager->noteLoadFinished();
}

void PagedSampleData::evictPage (int page)
{
    if (page < 0 || page >= numPages)
        return;

    auto& p = pageAt (page);
    if (p.state.load (std::memory_order_acquire) != SamplePage::ready)
        return;

    p.payload.store (nullptr, std::memory_order_seq_cst);
    if (streamingManager != nullptr)
        streamingManager->retirePayload (std::move (p.owner), this, &p.readers);
    p.owner.reset();

    for (int i = juce::jmax (0, page - prefetchWindow); i <= page; ++i)
        pageAt (i).prefetchIssued.store (false);
    p.demandQueued.store (false);
    p.state.store (SamplePage::empty, std::memory_order_release);
}

uint64_t PagedSampleData::pageStamp (int page) const
{
    return page >= 0 && page < numPages ? pageAt (page).stamp.load (std::memory_order_relaxed) : 0;
}
} // namespace orvella::engine
