#pragma once

#include "Model/LoadProgress.h"
#include "Model/PreparedImport.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace orvella
{
/** Runs one import of another sampler's format at a time on a thread of its own, for the processor
    that owns it: the job prepares the instrument, its completion (posted to the message thread)
    installs it, whether or not an editor is open, and then tells the listener (the editor, when
    there is one). Closing the editor therefore neither waits for an import nor loses it.

    Threads: start, setListener and the completion run on the message thread; the job thread only
    prepares and writes the progress (the fraction atomically, the stage text under stageLock). The
    destructor drops a completion still in the message queue and waits for the job thread. */
class ImportJobRunner
{
public:
    struct Outcome
    {
        juce::String label;      // the format's label, "SF2", "EXS" ...
        juce::String sourcePath; // the imported file (the first file for Korg)
        juce::String instrumentName;
        bool success = false; // prepared and installed
        juce::String error;
        juce::String warnings;
    };

    using Prepare = std::function<engine::PreparedImport (const engine::LoadProgressFunction&)>;
    using Install = std::function<bool (engine::PreparedImport&&)>;
    using Listener = std::function<void (const Outcome&)>;
    /** Makes the job's thread; tests hold a job back with one of their own. */
    using ThreadStarter = std::function<std::thread (std::function<void()>)>;

    static inline const juce::String couldNotStart = "The loading thread could not be started: ";

    explicit ImportJobRunner (Install install);
    ~ImportJobRunner();

    /** Starts a job unless one runs (false, no error). `displayName` is what the editor shows while it
        loads. A thread that cannot be started leaves nothing running and sets startError. */
    bool start (const juce::String& label, const juce::String& sourcePath, const juce::String& displayName,
                Prepare prepare, const ThreadStarter& starter, juce::String* startError = nullptr);

    /** True from start until the completion has installed the import (or reported its failure). */
    bool isRunning() const noexcept { return running.load (std::memory_order_acquire); }
    /** Any thread: the running job's last report. */
    engine::LoadProgress getProgress() const;
    juce::String getDisplayName() const;

    /** One listener at a time, named by its owner: a window opened before the last one has gone takes over,
        and the old one's clearListener then leaves the new one alone. */
    void setListener (const void* owner, Listener);
    void clearListener (const void* owner);

    /** Drops a completion still waiting and waits for the job thread; later completions are dropped too. */
    void stop();

private:
    void report (const engine::LoadProgress&);
    void finish (engine::PreparedImport&& prepared, const juce::String& label, const juce::String& sourcePath);

    Install install;
    Listener listener;
    const void* listenerOwner = nullptr;
    std::thread thread;
    std::atomic<bool> running{ false };
    std::atomic<double> fraction{ 0.0 };
    mutable std::mutex stageLock;
    juce::String stage, displayName; // under stageLock
    // Held by this object only; a posted completion keeps a weak reference and does nothing once it has gone.
    std::shared_ptr<ImportJobRunner*> alive = std::make_shared<ImportJobRunner*> (this);
};
} // namespace orvella
