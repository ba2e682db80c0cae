#include "UI/Editor/OrvellaAudioProcessorEditor.h"

#include "Library/LibrarySettingsOperations.h"
#include "UI/Common/DisplayRefreshRate.h"
#include "Plugin/SettingsStore.h"

namespace orvella::ui
{
namespace
{
constexpr std::uint32_t resizeSaveDelayMs = 500;
constexpr std::uint32_t librarySettingsIntervalMs = 1000;
constexpr int midiActivityPolls = 4;
// The poll runs at 30 Hz while anything moves and slows down once nothing has for a while: an untouched
// window then wakes the machine a few times a second instead of thirty.
constexpr int fastPollMs = 33;
constexpr int idlePollMs = 250;
constexpr std::uint32_t idleAfterMs = 2000;
} // namespace

void OrvellaAudioProcessorEditor::InputWatch::mouseMove (const juce::MouseEvent&) { editor.wakePoll(); }
void OrvellaAudioProcessorEditor::InputWatch::mouseDown (const juce::MouseEvent&) { editor.wakePoll(); }
void OrvellaAudioProcessorEditor::InputWatch::mouseDrag (const juce::MouseEvent&) { editor.wakePoll(); }
void OrvellaAudioProcessorEditor::InputWatch::mouseUp (const juce::MouseEvent&) { editor.wakePoll(); }
void OrvellaAudioProcessorEditor::InputWatch::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&)
{
    editor.wakePoll();
}
void OrvellaAudioProcessorEditor::InputWatch::globalFocusChanged (juce::Component*) { editor.wakePoll(); }

void OrvellaAudioProcessorEditor::wakePoll()
{
    lastMotionAt = pollTime();
    if (getTimerInterval() != fastPollMs)
        startTimer (fastPollMs);
}

void OrvellaAudioProcessorEditor::setPollPace (bool moved)
{
    const auto now = pollTime();
    if (moved)
        lastMotionAt = now;
    const auto interval = now - lastMotionAt >= idleAfterMs ? idlePollMs : fastPollMs;
    if (getTimerInterval() != interval)
        startTimer (interval);
}

bool OrvellaAudioProcessorEditor::isPollIdle() const noexcept
{
    return getTimerInterval() == idlePollMs;
}

void OrvellaAudioProcessorEditor::setPollClock (std::function<std::uint32_t()> clock)
{
    pollClock = std::move (clock);
    lastAudioBlockSeenAt = pollTime();
    lastMotionAt = lastAudioBlockSeenAt;
}

std::uint32_t OrvellaAudioProcessorEditor::pollTime() const
{
    return pollClock ? pollClock() : juce::Time::getMillisecondCounter();
}

void OrvellaAudioProcessorEditor::timerCallback()
{
    if (mainView != nullptr)
        mainView->setCurrentSfzPath (audioProcessor.getSfzPath());

    restoreStandaloneAudioSettings();
    quitIfTerminationRequested();
    fillInUnreportedRefreshRates();

    const auto showing = isShowing();
    auto moved = showing != wasShowing;
    if (showing && !wasShowing)
        missingSampleCheckPending = true;
    wasShowing = showing;
    const auto revision = audioProcessor.getInstrumentRevision();
    moved = moved || revision != lastInstrumentRevision;

    if (showing)
    {
        if (revision != lastInstrumentRevision)
        {
            lastInstrumentRevision = revision;
            refreshInstrumentView();
            missingSampleCheckPending = true;
            if (mainView != nullptr)
                mainView->setOutputTrim (audioProcessor.getOutputTrimVolumeDb(), audioProcessor.getOutputTrimPan());
        }

        if (missingSampleCheckPending && !isJobRunning() && confirmDialog != nullptr && !confirmDialog->isVisible())
        {
            missingSampleCheckPending = false;
            const auto structure = audioProcessor.getInstrumentStructure();
            const auto missing = std::any_of (structure.regions.begin(), structure.regions.end(),
                                              [] (const RegionEditState& region) { return region.sampleMissing; });
            if (missing && revision != missingSamplesAskedRevision)
                promptForMissingSamples (audioProcessor.getSfzPath(), structure.kind);
        }
    }

    pollDeferredActivation();
    if (showing)
        pollUnsavedChanges();

    const auto now = pollTime();
    if (interfaceSizeSavePending && !runningInVeldraHost && now - lastResizeTime >= resizeSaveDelayMs)
    {
        saveInterfaceSizePercent (percentForWidth (getWidth(), runningInVeldraHost));
        interfaceSizeSavePending = false;
    }

    if (audioProcessor.takeMidiActivity())
        midiActivityHold = midiActivityPolls;
    else if (midiActivityHold > 0)
        --midiActivityHold;

    if (mainView != nullptr && pollMainView (showing))
        moved = true;

    moved = moved || midiActivityHold > 0 || missingSampleCheckPending || changeCheckPending ||
            interfaceSizeSavePending || pendingActivation.has_value() || isJobRunning() ||
            audioProcessor.isImportJobRunning();
    setPollPace (moved);
}

void OrvellaAudioProcessorEditor::pollDeferredActivation()
{
    const auto now = pollTime();
    const auto blocks = audioProcessor.getProcessedBlockCount();
    if (blocks != lastSeenAudioBlock)
    {
        lastSeenAudioBlock = blocks;
        lastAudioBlockSeenAt = now;
    }

    if (!pendingActivation.has_value())
        return;

    // Without a running audio device (or with a host that stopped processing) the audio thread never
    // switches: the prepared instrument is switched in here once no block has run for a while.
    auto switched = audioProcessor.takeActivatedInstrument();
    if (!switched && now - lastAudioBlockSeenAt >= audioSilenceFallbackMs)
        switched = audioProcessor.activateParkedInstrumentNow();
    if (!switched)
        return;

    auto activation = std::move (*pendingActivation);
    pendingActivation.reset();
    handleSfzLoadFinished (activation.sfzPath, activation.mode, true, {}, activation.warnings);
}

bool OrvellaAudioProcessorEditor::pollMainView (bool showing)
{
    auto& view = *mainView;
    auto moved = false;
    if (showing)
    {
        if (auto* pool = engine::SharedSamplePool::getInstance())
            view.setSampleCacheEnabled (pool->isIdleCacheEnabled());
        view.setMidiActivity (midiActivityHold > 0);
        view.setPerformanceMeters (audioProcessor.getCpuLoad(), audioProcessor.getOutputLevelLeft(),
                                   audioProcessor.getOutputLevelRight());
        moved = !view.areMetersAtRest();
    }

    const auto notes = audioProcessor.takeNoteEvents();
    if (!notes.empty())
    {
        moved = true;
        const auto modifiers = juce::ModifierKeys::getCurrentModifiersRealtime();
        for (const auto& event : notes)
            view.selectFromMidiNote (event.note, event.isNoteOn, showing, modifiers);
    }

    for (const auto& address : audioProcessor.takeProgramChanges())
    {
        moved = true;
        if (address.isValid())
            view.getLibrary().handleProgramChange (address);
    }

    // Only the last volume and the last pan of a poll count: a fast controller sweep moves them once.
    std::optional<int> volume, pan;
    for (const auto& event : audioProcessor.takeControllerEvents())
    {
        moved = true;
        if (event.controller == 7)
            volume = event.value;
        else if (event.controller == 10)
            pan = event.value;
    }
    if (volume.has_value())
        view.handleMidiController (7, *volume);
    if (pan.has_value())
        view.handleMidiController (10, *pan);

    const auto played = audioProcessor.takeEngineEvents();
    moved = moved || !played.empty();
    if (showing && !played.empty())
        view.selectFromPlayedNotes (played);

    if (showing && audioProcessor.isImportJobRunning())
    {
        const auto progress = audioProcessor.getImportJobProgress();
        view.setLoadProgress (progress.fraction, false);
        view.setLoadStage (progress.stage);
    }
    else if (showing && jobRunning.load())
    {
        const auto waiting =
            pendingActivation.has_value() && (audioProcessor.getHeldNoteCount() > 0 || audioProcessor.isSustainHeld());
        view.setLoadProgress (jobProgress.load(), waiting);
    }

    const auto now = pollTime();
    if (showing && now - lastLibrarySettingsPoll >= librarySettingsIntervalMs)
    {
        lastLibrarySettingsPoll = now;
        const auto fresh = library_settings::readLibrarySettings (settings::sectionStore());
        const auto& current = view.getLibrary().getLibrarySettings();
        if (!fresh.path.getFullPathName().equalsIgnoreCase (current.path.getFullPathName()) ||
            !fresh.factoryPath.getFullPathName().equalsIgnoreCase (current.factoryPath.getFullPathName()))
        {
            view.getLibrary().setLibrarySettings (fresh);
            audioProcessor.applySampleLoadingSettings();
        }
    }

    if (showing && confirmDialog != nullptr)
        runStartupSequenceStep();
    // The start-up steps wait on a thread or a dialog; a dialog waits on the user, whose input wakes the poll.
    const auto dialogShown = confirmDialog != nullptr && confirmDialog->isVisible();
    const auto startingUp = startupSequenceState != StartupSequenceState::Idle &&
                            startupSequenceState != StartupSequenceState::Done && !dialogShown;
    return moved || startingUp || libraryDownloadInProgress;
}
} // namespace orvella::ui
