#pragma once

#include <juce_events/juce_events.h>

#include <deque>
#include <functional>
#include <mutex>

namespace orvella::ui
{
/** The one thread ("Pool") on which copies for the external editor are written, in the order queued. It is
    deleted when JUCE shuts down, before a plug-in module can be unloaded, and then waits for the copy that
    is running (queued ones are dropped), so no copy is cut off half-written and no code runs after unload. */
class ExchangeCopyPool : private juce::Thread, private juce::DeletedAtShutdown
{
public:
    ExchangeCopyPool();
    ~ExchangeCopyPool() override;

    void add (std::function<void()> job);

    JUCE_DECLARE_SINGLETON (ExchangeCopyPool, false)

private:
    void run() override;

    std::mutex lock;
    std::deque<std::function<void()>> jobs;
    juce::WaitableEvent wake;
};
} // namespace orvella::ui
