#pragma once

namespace orvella::engine
{
/** Marks the calling thread as rendering faster than real time for the scope's life. A read of a
    streamed sample on that thread that misses its page then waits for the streaming thread, up to
    the scope's budget in all, instead of reading silence; without a scope a read never waits.

    Made by an offline render around one block (the processor in a non-realtime host); a real-time
    audio thread never makes one. Scopes nest: the inner one holds until it ends. */
class NonRealtimeReadScope
{
public:
    explicit NonRealtimeReadScope (double budgetMs) noexcept;
    ~NonRealtimeReadScope();

    NonRealtimeReadScope (const NonRealtimeReadScope&) = delete;
    NonRealtimeReadScope& operator= (const NonRealtimeReadScope&) = delete;

    /** The calling thread's scope, or null. */
    static NonRealtimeReadScope* current() noexcept;

    /** False once the budget is spent; it stays spent for the rest of the scope. */
    bool hasTimeLeft() noexcept;
    /** A waiting read looks again at least this often, to ask again for a page a full ring
        refused and to keep to the budget. */
    static constexpr double longestPauseMs = 1.0;
    /** True when a wait ran out of budget. */
    bool hasTimedOut() const noexcept { return timedOut; }

private:
    double deadlineMs = 0.0;
    bool timedOut = false;
    NonRealtimeReadScope* outer = nullptr;
};
} // namespace orvella::engine
