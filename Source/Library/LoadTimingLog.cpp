#include "Library/LoadTimingLog.h"

#include "Library/SettingsFolders.h"

#include <nlohmann/json.hpp>

#include <mutex>
#include <vector>

#include <unistd.h>

namespace kelvane::load_timing
{
namespace
{
const char* const logsFolderName = "Logs";
const char* const hostFolderName = "VELDRA";
const char* const logFileName = "Orvella-load-timing.jsonl";
const char* const previousLogFileName = "Orvella-load-timing.1.jsonl";

// A log left to grow for months would fill the user's disk; keep one older file beside it.
constexpr juce::int64 maxLogFileBytes = 16 * 1024 * 1024;
constexpr int writerIntervalMs = 1000;

struct Event
{
    juce::String phase;
    double startMs = 0.0;
    double durationMs = 0.0;
    juce::String detail;
    juce::int64 wallClockMs = 0;
};

struct Queue
{
    std::mutex lock;
    std::vector<Event> pending;         // guarded by lock
    juce::uint64 droppedTotal = 0;      // guarded by lock
    juce::uint64 droppedSinceFlush = 0; // guarded by lock
};

Queue& getQueue()
{
    static Queue queue;
    return queue;
}

// Serialises writers so that lines of two flushes never interleave.
std::mutex& getFileLock()
{
    static std::mutex lock;
    return lock;
}

bool isActive()
{
    return orvella::library_settings::isRunningInVeldraHost();
}

std::string toIsoTime (juce::int64 wallClockMs)
{
    return juce::Time (wallClockMs).toISO8601 (true).toStdString();
}

std::string toJsonLine (const nlohmann::json& object)
{
    // Replace rather than throw on text that is not valid UTF-8.
    return object.dump (-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

std::string formatEvent (const Event& event, int processId)
{
    return toJsonLine ({ { "time", toIsoTime (event.wallClockMs) },
                         { "pid", processId },
                         { "phase", event.phase.toStdString() },
                         { "start_ms", event.startMs },
                         { "duration_ms", event.durationMs },
                         { "detail", event.detail.toStdString() } });
}

std::string formatDropped (juce::uint64 count, int processId)
{
    return toJsonLine (
        { { "time", toIsoTime (juce::Time::currentTimeMillis()) }, { "pid", processId }, { "dropped", count } });
}

int getProcessId()
{
    return (int)::getpid();
}

bool appendToLog (const std::string& text)
{
    const auto file = getLogFile();

    if (!file.getParentDirectory().createDirectory())
        return false;

    if (file.getSize() > maxLogFileBytes)
        file.moveFileTo (file.getSiblingFile (previousLogFileName));

    juce::FileOutputStream out (file); // appends

    if (!out.openedOk())
        return false;

    const auto before = out.getPosition();

    if (!out.write (text.data(), text.size()))
        return false;

    out.flush();

    // A short write reports no error of its own; another process appending only adds to the size.
    return out.getStatus().wasOk() && file.getSize() >= before + (juce::int64)text.size();
}
} // namespace

double nowMs() noexcept
{
    return juce::Time::getMillisecondCounterHiRes();
}

void record (const juce::String& phase, double startMs, const juce::String& detail)
{
    if (!isActive())
        return;

    Event event{ phase, startMs, nowMs() - startMs, detail, juce::Time::currentTimeMillis() };

    auto& queue = getQueue();
    const std::lock_guard<std::mutex> lock (queue.lock);

    if ((int)queue.pending.size() >= maxPendingEvents)
    {
        ++queue.droppedTotal;
        ++queue.droppedSinceFlush;
        return;
    }

    queue.pending.push_back (std::move (event));
}

ScopedPhase::ScopedPhase (juce::String phaseName, juce::String phaseDetail)
    : phase (std::move (phaseName))
    , detail (std::move (phaseDetail))
    , startMs (nowMs())
    , lastMarkMs (startMs)
{
}

ScopedPhase::~ScopedPhase()
{
    record (phase, startMs, detail);
}

void ScopedPhase::mark (const juce::String& name, const juce::String& markDetail)
{
    record (name, lastMarkMs, markDetail);
    lastMarkMs = nowMs();
}

int getPendingEventCount()
{
    auto& queue = getQueue();
    const std::lock_guard<std::mutex> lock (queue.lock);
    return (int)queue.pending.size();
}

juce::uint64 getDroppedEventCount()
{
    auto& queue = getQueue();
    const std::lock_guard<std::mutex> lock (queue.lock);
    return queue.droppedTotal;
}

juce::File getLogFolder()
{
    // A log is no setting: it goes with the caches, not into the configuration folder.
    return orvella::library_settings::getProductCacheFolder()
        .getChildFile (logsFolderName)
        .getChildFile (hostFolderName);
}

juce::File getLogFile()
{
    return getLogFolder().getChildFile (logFileName);
}

bool flush()
{
    if (!isActive())
        return true;

    const std::lock_guard<std::mutex> fileLock (getFileLock());
    auto& queue = getQueue();
    std::vector<Event> events;
    juce::uint64 dropped = 0;

    {
        const std::lock_guard<std::mutex> lock (queue.lock);
        events.swap (queue.pending);
        std::swap (dropped, queue.droppedSinceFlush);
    }

    if (events.empty() && dropped == 0)
        return true;

    const int processId = getProcessId();
    std::string text;

    for (const auto& event : events)
        text += formatEvent (event, processId);

    if (dropped > 0)
        text += formatDropped (dropped, processId);

    if (appendToLog (text))
        return true;

    const std::lock_guard<std::mutex> lock (queue.lock);
    queue.droppedTotal += events.size();
    queue.droppedSinceFlush += dropped + events.size();
    return false;
}

LogWriter::LogWriter()
    : juce::Thread ("Load timing log")
{
    startThread (juce::Thread::Priority::background);
}

LogWriter::~LogWriter()
{
    stopThread (4000);
    flush();
}

void LogWriter::run()
{
    while (!threadShouldExit())
    {
        wait (writerIntervalMs);
        flush();
    }
}

void resetForTesting()
{
    auto& queue = getQueue();
    const std::lock_guard<std::mutex> lock (queue.lock);
    queue.pending.clear();
    queue.droppedTotal = 0;
    queue.droppedSinceFlush = 0;
}
} // namespace kelvane::load_timing
