#include "UI/Editor/OrvellaAudioProcessorEditor.h"

#include "Import/ImportServicesFactory.h"
#include "Library/LibraryScan.h"
#include "UI/Editor/InstrumentFileKinds.h"

#include <system_error>

namespace orvella::ui
{
// One background job at a time: an SFZ open (prepared on the editor's job thread, switched in by the audio
// thread) or an import (run by the processor, which installs it even when this editor has gone).

void OrvellaAudioProcessorEditor::setJobThreadStarter (JobThreadStarter starter)
{
    jobThreadStarter = std::move (starter);
}

bool OrvellaAudioProcessorEditor::isJobRunning() const noexcept
{
    return jobRunning.load() || audioProcessor.isImportJobRunning();
}

double OrvellaAudioProcessorEditor::getJobProgress() const
{
    return audioProcessor.isImportJobRunning() ? audioProcessor.getImportJobProgress().fraction : jobProgress.load();
}

bool OrvellaAudioProcessorEditor::claimJob()
{
    if (audioProcessor.isImportJobRunning() || jobRunning.exchange (true))
        return false;

    // The last job has posted its result (its completion released the claim), so this join is short.
    if (jobThread.joinable())
        jobThread.join();
    jobProgress.store (0.0);
    return true;
}

void OrvellaAudioProcessorEditor::beginJobDisplay (const juce::String& stage)
{
    if (mainView != nullptr)
        mainView->beginLoadProgress (stage);
}

bool OrvellaAudioProcessorEditor::startJobThread (std::function<void()> body)
{
    try
    {
        jobThread = jobThreadStarter ? jobThreadStarter (std::move (body)) : std::thread (std::move (body));
        return true;
    }
    catch (const std::system_error& failure)
    {
        // Without this the claim would stay set and refuse every later open.
        jobRunning.store (false);
        jobProgress.store (0.0);
        showJobStartFailure (ImportJobRunner::couldNotStart + juce::String (failure.what()));
        return false;
    }
}

void OrvellaAudioProcessorEditor::showJobStartFailure (const juce::String& message)
{
    if (mainView != nullptr)
        mainView->clearLoadProgress();
    if (confirmDialog != nullptr)
        confirmDialog->showMessage (couldNotStartLoadingTitle, message, "OK");
}

engine::LoadProgressFunction OrvellaAudioProcessorEditor::makeJobProgress()
{
    return [this] (const engine::LoadProgress& progress)
    { jobProgress.store (juce::jlimit (0.0, 1.0, progress.fraction)); };
}

void OrvellaAudioProcessorEditor::loadSfzFile (const juce::File& file, InstrumentPlaybackMode mode)
{
    loadSfzFileWithSampleFolder (file, mode, {});
}

void OrvellaAudioProcessorEditor::loadSfzFileWithSampleFolder (const juce::File& file, InstrumentPlaybackMode mode,
                                                               const juce::File& sampleFolder)
{
    // A located folder reloads the instrument in the mode it already has.
    const auto withFolder = sampleFolder != juce::File() && sampleFolder.isDirectory();
    if (!withFolder)
        if (const auto declared = detectLibraryPatchMode (file.getFullPathName()))
            mode = *declared;

    if (!claimJob())
        return;
    beginJobDisplay (file.getFileNameWithoutExtension());
    reloadKeepsChanges = withFolder;

    const auto documentText = withFolder ? audioProcessor.getStateDocumentText() : juce::String();
    const auto folder = withFolder ? sampleFolder : juce::File();
    const juce::Component::SafePointer<OrvellaAudioProcessorEditor> safe (this);
    const auto path = file.getFullPathName();
    auto progress = makeJobProgress();

    startJobThread (
        [this, safe, path, mode, folder, documentText, progress]
        {
            juce::String error, warnings;
            const auto prepared = audioProcessor.prepareSfzFileForDeferredActivation (
                juce::File (path), mode, &error, &warnings, progress, folder, documentText);

            juce::MessageManager::callAsync (
                [safe, path, mode, prepared, error, warnings]
                {
                    if (auto* editor = safe.getComponent())
                        editor->handleSfzJobResult (path, mode, prepared, error, warnings);
                });
        });
}

void OrvellaAudioProcessorEditor::handleSfzJobResult (const juce::String& sfzPath, InstrumentPlaybackMode mode,
                                                      bool prepared, const juce::String& error,
                                                      const juce::String& warnings)
{
    if (!prepared || audioProcessor.takeActivatedInstrument())
    {
        handleSfzLoadFinished (sfzPath, mode, prepared, error, warnings);
        return;
    }

    // Switched in by the audio thread once no note sounds; the poll completes it.
    pendingActivation = PendingSfzActivation{ sfzPath, mode, warnings };
    jobProgress.store (1.0);
    if (mainView != nullptr)
        mainView->setLoadProgress (1.0, audioProcessor.getHeldNoteCount() > 0 || audioProcessor.isSustainHeld());
}

void OrvellaAudioProcessorEditor::startImportJob (const juce::String& label, const juce::String& sourcePath,
                                                  engine::SamplerEngine::ImportPreparer preparer)
{
    if (isJobRunning())
        return;

    // The header fills the name of the instrument being imported, not the one it replaces.
    const auto name = library_scan::patchNameFromPath (sourcePath);
    beginJobDisplay (name);

    juce::String startError;
    if (!audioProcessor.startImportJob (label, sourcePath, name, std::move (preparer), jobThreadStarter, &startError) &&
        startError.isNotEmpty())
        showJobStartFailure (startError);
}

void OrvellaAudioProcessorEditor::listenToImportJobs()
{
    const juce::Component::SafePointer<OrvellaAudioProcessorEditor> safe (this);
    audioProcessor.setImportJobListener (
        this,
        [safe] (const ImportJobRunner::Outcome& outcome)
        {
            if (auto* editor = safe.getComponent())
                editor->handleImportFinished (outcome.sourcePath, outcome.label, outcome.instrumentName,
                                              outcome.success, outcome.error, outcome.warnings);
        });

    // A window opened while an import runs shows it as the one that started it did.
    if (audioProcessor.isImportJobRunning())
        beginJobDisplay (audioProcessor.getImportJobDisplayName());
}

void OrvellaAudioProcessorEditor::loadSf2Preset (const juce::File& file, int presetIndex)
{
    startImportJob ("SF2", file.getFullPathName(), engine::makeSf2ImportPreparer (file, presetIndex));
}

void OrvellaAudioProcessorEditor::loadExsInstrument (const juce::File& file)
{
    startImportJob ("EXS", file.getFullPathName(), engine::makeExsImportPreparer (file));
}

void OrvellaAudioProcessorEditor::loadKmpFiles (const juce::Array<juce::File>& files)
{
    startImportJob ("KMP", files.isEmpty() ? juce::String() : files.getFirst().getFullPathName(),
                    engine::makeKmpImportPreparer (files));
}

void OrvellaAudioProcessorEditor::loadDecentSamplerPreset (const juce::File& file)
{
    startImportJob ("Decent Sampler", file.getFullPathName(), engine::makeDecentSamplerImportPreparer (file));
}

void OrvellaAudioProcessorEditor::loadKontaktInstrument (const juce::File& file)
{
    startImportJob ("Kontakt", file.getFullPathName(), engine::makeKontaktImportPreparer (file));
}

void OrvellaAudioProcessorEditor::loadYamahaInstrument (const juce::File& file)
{
    startImportJob ("Yamaha", file.getFullPathName(), engine::makeYamahaImportPreparer (file));
}

void OrvellaAudioProcessorEditor::handleImportFinished (const juce::String& sourcePath, const juce::String& label,
                                                        const juce::String& instrumentName, bool success,
                                                        const juce::String& error, const juce::String& warnings)
{
    jobProgress.store (success ? 1.0 : 0.0);
    if (mainView != nullptr)
        mainView->clearLoadProgress();

    if (success)
    {
        auto name = instrumentName.trim();
        if (name.isEmpty())
            name = library_scan::patchNameFromPath (sourcePath);

        const auto snapshot = audioProcessor.getCurrentGroupState();
        const auto mode = snapshot != nullptr && snapshot->mode == InstrumentPlaybackMode::Drums
                              ? InstrumentPlaybackMode::Drums
                              : InstrumentPlaybackMode::Tone;
        audioProcessor.getEngine().setPlaybackMode (mode);

        // The imported instrument has no SFZ file of its own yet.
        currentSfzPath.clear();
        currentSfzIsForeign = false;

        if (mainView != nullptr)
        {
            mainView->resetInstrumentState (mode, name, false);
            mainView->setCurrentSfzPath ({});
            mainView->setInstrumentStructure (audioProcessor.getInstrumentStructure());
            if (audioProcessor.getEngine().getDocument().dialect == sfz::SfzDialect::Standard)
            {
                // An import in the format's own opcodes (a SoundFont) plays as its file says, as an
                // opened file does: the mode's defaults would make its drums one-shots.
                if (const auto content = readInstrumentView (audioProcessor))
                    showInstrumentSettings (*content, mode, audioProcessor.getGroupNames(), snapshot.get());
                if (snapshot != nullptr)
                    audioProcessor.getEngine().setGroupPlaybackState (
                        std::make_shared<engine::GroupPlaybackState> (*snapshot));
            }
            else
            {
                // The mode's defaults reach the engine for every group or drum note the import left unset.
                mainView->applyModeDefaultsAndPublish();
            }
        }
        markInstrumentSaved();
    }
    else if (confirmDialog != nullptr)
    {
        confirmDialog->showMessage (label + " Import", error.isNotEmpty() ? error : "Could not import " + label, "OK");
    }

    if (warnings.isNotEmpty())
    {
        juce::Logger::writeToLog (warnings);
        if (success && confirmDialog != nullptr)
            confirmDialog->showMessage ("Import Warning", warnings.trim(), "OK");
    }
}
} // namespace orvella::ui
