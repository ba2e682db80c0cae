#include "UI/Editor/ExchangeCopyPool.h"

namespace orvella::ui
{
JUCE_IMPLEMENT_SINGLETON (ExchangeCopyPool)

ExchangeCopyPool::ExchangeCopyPool()
    : juce::Thread ("Pool")
{
}

ExchangeCopyPool::~ExchangeCopyPool()
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        jobs.clear();
    }
    signalThreadShouldExit();
    wake.signal();
    stopThread (-1); // the running copy finishes
    clearSingletonInstance();
}

void ExchangeCopyPool::add (std::function<void()> job)
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        jobs.push_back (std::move (job));
    }
    if (!isThreadRunning())
        startThread();
    wake.signal();
}

void ExchangeCopyPool::run()
{
    while (!threadShouldExit())
    {
        std::function<void()> job;
        {
            const std::lock_guard<std::mutex> guard (lock);
            if (!jobs.empty())
            {
                job = std::move (jobs.front());
                jobs.pop_front();
            }
        }

        if (job)
            job();
        else
            wake.wait (-1);
    }
}
} // namespace orvella::ui
