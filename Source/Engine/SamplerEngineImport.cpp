#include "Engine/SamplerEngine.h"

namespace orvella::engine
{
PreparedImport SamplerEngine::prepareImport (const ImportPreparer& preparer, const LoadProgressFunction& progress) const
{
    SampleLoadingProfile profile;
    {
        const std::lock_guard<std::mutex> lock (profileMutex);
        profile = loadProfile;
    }

    // A store of the import's own: the job thread never shares the engine's store.
    SampleStore jobStore;
    jobStore.setLoadingProfile (profile);
    return preparer (jobStore, progress);
}

void SamplerEngine::installPreparedImport (PreparedImport&& prepared)
{
    if (!prepared.success || prepared.instrument == nullptr || prepared.groupState == nullptr)
        return;

    const DocumentScope scope (*this);

    // A parked SFZ load would otherwise replace the import at the next quiet moment.
    pendingLoad.store (nullptr);

    document = std::move (prepared.document);
    useModeDefaults = prepared.useModeDefaults;
    fxState.reset();
    publishInstrument (std::move (prepared.instrument));
    publishGroupState (std::move (prepared.groupState));

    voicePool.stopAllQuickly();
    voicePool.resetPerformanceState();
    releaseRetiredObjects();
}

bool SamplerEngine::loadImport (const ImportPreparer& preparer, juce::String* nameOut, juce::String* error,
                                juce::String* warningsOut, LoadProgressFunction progress,
                                const ImportInstaller& install)
{
    for (auto* text : { nameOut, error, warningsOut })
        if (text != nullptr)
            text->clear();

    // "Ready" is reported once the instrument is installed.
    LoadProgressFunction forward;
    if (progress)
        forward = [&progress] (const LoadProgress& p)
        {
            if (p.fraction < 1.0)
                progress (p);
        };

    auto prepared = prepareImport (preparer, forward);

    if (nameOut != nullptr)
        *nameOut = prepared.name;
    if (warningsOut != nullptr)
        *warningsOut = prepared.warnings;
    if (error != nullptr)
        *error = prepared.error;

    if (!prepared.success)
        return false;

    if (install)
    {
        if (!install (std::move (prepared)))
            return false;
    }
    else
    {
        installPreparedImport (std::move (prepared));
    }

    if (progress)
        progress ({ 1.0, import_texts::ready });
    return true;
}
} // namespace orvella::engine
