#include "Plugin/ImportJobRunner.h"

#include <juce_events/juce_events.h>

#include <system_error>

namespace orvella
{
ImportJobRunner::ImportJobRunner (Install installer)
    : install (std::move (installer))
{
}

ImportJobRunner::~ImportJobRunner()
{
    stop();
}

void ImportJobRunner::stop()
{
    alive.reset();
    if (thread.joinable())
        thread.join();
    running.store (false, std::memory_order_release);
}

bool ImportJobRunner::start (const juce::String& label, const juce::String& sourcePath, const juce::String& name,
                             Prepare prepare, const ThreadStarter& starter, juce::String* startError)
{
    if (startError != nullptr)
        startError->clear();
    if (alive == nullptr || running.exchange (true, std::memory_order_acq_rel))
        return false;

    // The last job has posted its completion (which released the flag), so this join is short.
    if (thread.joinable())
        thread.join();

    fraction.store (0.0);
    {
        const std::lock_guard<std::mutex> lock (stageLock);
        stage.clear();
        displayName = name;
    }

    std::weak_ptr<ImportJobRunner*> weak = alive;
    auto body = [this, weak, label, sourcePath, prepare = std::move (prepare)]
    {
        // "Ready" is reported once the instrument is installed, not when it is prepared.
        auto prepared = std::make_shared<engine::PreparedImport> (prepare (
            [this] (const engine::LoadProgress& progress)
            {
                if (progress.fraction < 1.0)
                    report (progress);
            }));

        juce::MessageManager::callAsync (
            [weak, prepared, label, sourcePath]
            {
                if (const auto self = weak.lock())
                    (*self)->finish (std::move (*prepared), label, sourcePath);
            });
    };

    try
    {
        thread = starter ? starter (std::move (body)) : std::thread (std::move (body));
        return true;
    }
    catch (const std::system_error& failure)
    {
        running.store (false, std::memory_order_release);
        if (startError != nullptr)
            *startError = couldNotStart + juce::String (failure.what());
        return false;
    }
}

void ImportJobRunner::report (const engine::LoadProgress& progress)
{
    fraction.store (juce::jlimit (0.0, 1.0, progress.fraction));
    const std::lock_guard<std::mutex> lock (stageLock);
    stage = progress.stage;
}

engine::LoadProgress ImportJobRunner::getProgress() const
{
    engine::LoadProgress progress;
    progress.fraction = fraction.load();
    const std::lock_guard<std::mutex> lock (stageLock);
    progress.stage = stage;
    return progress;
}

juce::String ImportJobRunner::getDisplayName() const
{
    const std::lock_guard<std::mutex> lock (stageLock);
    return displayName;
}

void ImportJobRunner::setListener (const void* owner, Listener newListener)
{
    listenerOwner = owner;
    listener = std::move (newListener);
}

void ImportJobRunner::clearListener (const void* owner)
{
    if (owner != listenerOwner)
        return;
    listenerOwner = nullptr;
    listener = {};
}

void ImportJobRunner::finish (engine::PreparedImport&& prepared, const juce::String& label,
                              const juce::String& sourcePath)
{
    Outcome outcome{ label, sourcePath, prepared.name, false, prepared.error, prepared.warnings };
    outcome.success = prepared.success && install && install (std::move (prepared));
    if (outcome.success)
        report ({ 1.0, engine::import_texts::ready });
    running.store (false, std::memory_order_release);

    // A copy: the listener may replace itself.
    if (const auto tell = listener)
        tell (outcome);
}
} // namespace orvella
