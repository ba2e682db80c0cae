#pragma once

#include <juce_core/juce_core.h>

namespace kelvane::load_timing
{
/** How long each stage of loading an instrument took, for the maker's VELDRA host only: there the
    events are kept in memory and written as JSON lines to "Logs/VELDRA" in the application-data
    folder; in any other process every call here does nothing. Any thread except the audio thread. */

/** Events beyond this many waiting to be written are only counted as dropped. */
inline constexpr int maxPendingEvents = 8192;

/** The clock that start times are taken from, in milliseconds. */
double nowMs() noexcept;

/** Queues {phase, start, duration from start to now, detail}. */
void record (const juce::String& phase, double startMs, const juce::String& detail = {});

/** Records a phase from its construction to the end of its scope, and sub-phases with mark(). */
class ScopedPhase
{
public:
    explicit ScopedPhase (juce::String phase, juce::String detail = {});
    ~ScopedPhase();

    /** Records a sub-phase from the last mark (or the start) to now, then restarts the mark. */
    void mark (const juce::String& name, const juce::String& detail = {});

private:
    juce::String phase, detail;
    double startMs, lastMarkMs;

    JUCE_DECLARE_NON_COPYABLE (ScopedPhase)
};

int getPendingEventCount();

/** Events refused because the queue was full or could not be written, since the process started. */
juce::uint64 getDroppedEventCount();

/** "Logs/VELDRA" in the product cache folder. */
juce::File getLogFolder();
juce::File getLogFile();

/** Appends the pending events to the log file (and, when events were dropped since the last
    flush, one line with their count). Returns false when the file could not be written; those
    events then count as dropped. Does nothing outside the host. */
bool flush();

/** Flushes the log about once a second on its own thread, and once more when destroyed. The
    audio processor owns one while it runs inside the host. */
class LogWriter : private juce::Thread
{
public:
    LogWriter();
    ~LogWriter() override;

private:
    void run() override;

    JUCE_DECLARE_NON_COPYABLE (LogWriter)
};

/** Forgets pending events and the dropped count. For tests. */
void resetForTesting();
} // namespace kelvane::load_timing
