#pragma once

#include "Samples/PagedSampleData.h"

#include <juce_core/juce_core.h>

namespace orvella::test
{
/** Asks for a page until the streaming thread has decoded it; false after the time-out. */
inline bool waitForPage (const orvella::engine::PagedSampleData& sample, int page, int timeoutMs = 5000)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;
    while (juce::Time::getMillisecondCounter() < deadline)
    {
        const auto state = sample.getPageState (page);
        if (state == orvella::engine::SamplePage::ready || state == orvella::engine::SamplePage::failed)
            return state == orvella::engine::SamplePage::ready;
        sample.requestPage (page, false);
        juce::Thread::sleep (1);
    }
    return false;
}

inline bool waitForAllPages (const orvella::engine::PagedSampleData& sample)
{
    for (int page = 0; page < sample.getNumPages(); ++page)
        if (!waitForPage (sample, page))
            return false;
    return true;
}
} // namespace orvella::test
