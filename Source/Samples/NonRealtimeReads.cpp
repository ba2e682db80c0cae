#include "Samples/NonRealtimeReads.h"

#include <juce_core/juce_core.h>

namespace orvella::engine
{
namespace
{
thread_local NonRealtimeReadScope* currentScope = nullptr;
}

NonRealtimeReadScope::NonRealtimeReadScope (double budgetMs) noexcept
    : deadlineMs (juce::Time::getMillisecondCounterHiRes() + juce::jmax (0.0, budgetMs))
    , outer (currentScope)
{
    currentScope = this;
}

NonRealtimeReadScope::~NonRealtimeReadScope()
{
    currentScope = outer;
}

NonRealtimeReadScope* NonRealtimeReadScope::current() noexcept
{
    return currentScope;
}

bool NonRealtimeReadScope::hasTimeLeft() noexcept
{
    if (!timedOut && juce::Time::getMillisecondCounterHiRes() >= deadlineMs)
        timedOut = true;
    return !timedOut;
}
} // namespace orvella::engine
