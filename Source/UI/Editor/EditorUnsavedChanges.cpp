#include "UI/Editor/OrvellaAudioProcessorEditor.h"

namespace orvella::ui
{
// Unsaved changes: marked in the header, and asked about before anything replaces or closes the instrument.

namespace UnsavedTexts
{
constexpr const char* title = "Save Changes?";
constexpr const char* message = "The instrument has changes that are not saved.\n\nSave them first?";
constexpr const char* save = "Save";
constexpr const char* discard = "Don't Save";
} // namespace UnsavedTexts

namespace
{
/** What a save would write, with the racks and the mode, as one number. A group's rack that holds no effect
    is one the group never had: looking at a group makes one. */
std::int64_t fingerprintOf (OrvellaAudioProcessor& processor)
{
    if (processor.getCurrentInstrument() == nullptr)
        return 0;

    auto& host = processor.getFxRackHost();
    auto groupRacks = host.getGroupFxStates();
    for (auto it = groupRacks.begin(); it != groupRacks.end();)
    {
        bool empty = true;
        for (const auto& rack : it->second.racks)
            for (const auto& slot : rack)
                empty = empty && slot.effectType == fx::EffectType::none;
        it = empty ? groupRacks.erase (it) : std::next (it);
    }
    return processor.getEngine().getStateDocumentText (host.getRackStates(), groupRacks).hashCode64();
}
} // namespace

bool OrvellaAudioProcessorEditor::hasUnsavedChanges()
{
    if (audioProcessor.getReplacementCount() != seenReplacement)
        return false; // replaced behind the editor's back: nothing of the user's is in it yet
    return unsavedCarried || fingerprintOf (audioProcessor) != savedFingerprint;
}

void OrvellaAudioProcessorEditor::markInstrumentSaved()
{
    savedFingerprint = fingerprintOf (audioProcessor);
    seenReplacement = audioProcessor.getReplacementCount();
    unsavedCarried = false;
    changeCheckPending = false;
    watchedInstrument = audioProcessor.getCurrentInstrument().get();
    watchedState = audioProcessor.getCurrentGroupState().get();
    watchedRackChanges = audioProcessor.getFxRackHost().getRackStatesChangeCount();
    if (mainView != nullptr)
        mainView->getProjectNameHeader().setChangedMark (false);
}

void OrvellaAudioProcessorEditor::confirmDiscardChanges (std::function<void()> then)
{
    if (confirmDialog == nullptr || quittingWithoutQuestions || !hasUnsavedChanges())
    {
        then();
        return;
    }

    const juce::Component::SafePointer<OrvellaAudioProcessorEditor> safe (this);
    confirmDialog->showChoice (
        UnsavedTexts::title, UnsavedTexts::message, UnsavedTexts::save, UnsavedTexts::discard, "Cancel",
        [safe, then]
        {
            if (auto* editor = safe.getComponent())
            {
                editor->afterSave = then;
                editor->startSave();
            }
        },
        then);
}

void OrvellaAudioProcessorEditor::pollUnsavedChanges()
{
    // Another instrument came in without the editor's own open (a host restored its state): it is as saved.
    if (audioProcessor.getReplacementCount() != seenReplacement && !isJobRunning())
    {
        markInstrumentSaved();
        return;
    }

    // An edit publishes a new instrument or settings snapshot, or changes a rack: only then is the text made.
    const auto* instrumentNow = audioProcessor.getCurrentInstrument().get();
    const auto* stateNow = audioProcessor.getCurrentGroupState().get();
    // The racks' change count, not a copy of their states: this runs on every poll.
    const auto rackChanges = audioProcessor.getFxRackHost().getRackStatesChangeCount();
    if (instrumentNow != watchedInstrument || stateNow != watchedState || rackChanges != watchedRackChanges)
    {
        watchedInstrument = instrumentNow;
        watchedState = stateNow;
        watchedRackChanges = rackChanges;
        changeCheckPending = true;
    }

    const auto now = juce::Time::getMillisecondCounter();
    if (!changeCheckPending || isJobRunning() || mainView == nullptr || now - lastChangeCheck < changeCheckInterval)
        return;

    changeCheckPending = false;
    const auto changed = hasUnsavedChanges();
    lastChangeCheck = juce::Time::getMillisecondCounter();
    // A large instrument takes a while to write: its check runs less often.
    changeCheckInterval = juce::jmax<juce::uint32> (250, 5 * (lastChangeCheck - now));
    mainView->getProjectNameHeader().setChangedMark (changed);
}
} // namespace orvella::ui
