#include "UI/Editor/OrvellaAudioProcessorEditor.h"

#include "Engine/SamplerEngineEdits.h"
#include "Library/LibraryFileAccess.h"
#include "Library/LibrarySettingsOperations.h"
#include "Plugin/FileDialogSettings.h"
#include "Plugin/SettingsStore.h"
#include "UI/MainView/ProcessClipboards.h"

namespace orvella::ui
{
// ---- User library path ------------------------------------------------------------------------------------

void OrvellaAudioProcessorEditor::chooseLibraryPath()
{
    const auto settings = library_settings::readLibrarySettings (settings::sectionStore());
    FileChooserRequest request;
    request.title = "Choose User Path";
    request.initialLocation =
        settings.path.isDirectory() ? settings.path : FileDialogSettings::getFolder (FileDialogPurpose::library);
    request.patterns = "*";
    request.directories = true;

    juce::Component::SafePointer<OrvellaAudioProcessorEditor> safeThis (this);
    launchFileChooser (ChooserFamily::libraryPath, request,
                       [safeThis] (const juce::Array<juce::File>& chosen)
                       {
                           if (safeThis == nullptr || chosen.isEmpty())
                               return;
                           const auto path = chosen.getFirst();
                           if (!library::isLibraryLocation (path))
                               return;

                           FileDialogSettings::rememberFolder (FileDialogPurpose::library, path);
                           if (!library_settings::setLibraryPath (settings::sectionStore(), path))
                               return;

                           safeThis->audioProcessor.applySampleLoadingSettings();
                           if (safeThis->mainView != nullptr)
                               safeThis->mainView->getLibrary().setLibrarySettings (
                                   library_settings::readLibrarySettings (settings::sectionStore()));
                       });
}

// ---- Program-change learn ---------------------------------------------------------------------------------

namespace
{
constexpr const char* learnDialogTitle = "Learn Program Change";
} // namespace

void OrvellaAudioProcessorEditor::closeLearnDialog()
{
    // Only the waiting dialog: another question may have replaced it meanwhile.
    if (confirmDialog != nullptr && confirmDialog->isVisible() && confirmDialog->getTitle() == learnDialogTitle)
        confirmDialog->close();
}

void OrvellaAudioProcessorEditor::learnProgramChange (const juce::File& instrument)
{
    if (confirmDialog == nullptr)
        return;

    juce::Component::SafePointer<OrvellaAudioProcessorEditor> safeThis (this);
    confirmDialog->showCancellable (learnDialogTitle,
                                    "Waiting for a MIDI Program Change for\n" +
                                        instrument.getFileNameWithoutExtension() +
                                        "\n\nSend Bank Select and Program Change from your controller.",
                                    "Cancel",
                                    [safeThis]
                                    {
                                        if (safeThis != nullptr && safeThis->mainView != nullptr)
                                            safeThis->mainView->getLibrary().cancelProgramChangeLearn();
                                    });
}

void OrvellaAudioProcessorEditor::programChangeLearned (const library_settings::ProgramChangeAddress& address)
{
    closeLearnDialog();
    if (mainView != nullptr)
        mainView->showToast ("Program Change learned: " + library_settings::formatProgramChangeAddress (address),
                             false);
}

void OrvellaAudioProcessorEditor::programChangeRefused (const juce::String& reason)
{
    // The wait is over either way: the dialog must not keep asking for a program change.
    closeLearnDialog();
    if (mainView != nullptr)
        mainView->showToast (reason, false);
}

// ---- Drum notes --------------------------------------------------------------------------------------------

void OrvellaAudioProcessorEditor::copyDrumNotes (int invokedNote)
{
    if (mainView == nullptr)
        return;

    auto notes = mainView->getSelectedNotes();
    if (std::find (notes.begin(), notes.end(), invokedNote) == notes.end())
        notes = { invokedNote };

    const auto racks = audioProcessor.getFxRackHost().getGroupFxStates();
    auto copied = audioProcessor.getEngine().copyDrumNotesToClipboard (notes, &racks);
    // Notes without regions are nothing to copy: the clipboard keeps what it holds.
    if (std::all_of (copied.begin(), copied.end(), [] (const auto& note) { return note.layers.empty(); }))
        return;

    // The sound and the notes' settings travel together: both or neither.
    if (mainView->copyDrumNoteSettings (invokedNote, true))
        ProcessClipboards::get().drumNoteSounds = std::move (copied);
}

void OrvellaAudioProcessorEditor::pasteDrumNotes (int startKey)
{
    const auto& copied = ProcessClipboards::get().drumNoteSounds;
    if (mainView == nullptr || copied.empty())
        return;

    juce::String error;
    if (!audioProcessor.getEngine().pasteDrumNotesFromClipboard (copied, startKey, &error))
    {
        mainView->showToast (error.isNotEmpty() ? error : juce::String (engine::EditMessages::pasteDrumNotesFailed),
                             false);
        return;
    }

    mainView->setInstrumentStructure (audioProcessor.getInstrumentStructure());
    mainView->pasteDrumNoteSettings (startKey, true);
}

bool OrvellaAudioProcessorEditor::hasCopiedDrumNotes()
{
    return !ProcessClipboards::get().drumNoteSounds.empty();
}

// ---- Tone and Drums ----------------------------------------------------------------------------------------

void OrvellaAudioProcessorEditor::convertPlaybackMode()
{
    if (mainView == nullptr || isJobRunning())
        return;

    const auto state = audioProcessor.getCurrentGroupState();
    const auto target = state == nullptr || state->mode == InstrumentPlaybackMode::Tone ? InstrumentPlaybackMode::Drums
                                                                                        : InstrumentPlaybackMode::Tone;

    // The processor compiles outside its callback lock and swaps under it, racks reset with the swap.
    juce::String error;
    if (!audioProcessor.convertPlaybackMode (target, &error))
        return;

    const auto name = mainView->getProjectNameText().trim();
    currentSfzPath.clear();
    currentSfzIsForeign = false;
    mainView->resetInstrumentState (target, name, false);
    mainView->setInstrumentStructure (audioProcessor.getInstrumentStructure());
    mainView->applyModeDefaultsAndPublish();
    lastInstrumentRevision = audioProcessor.getInstrumentRevision();
}

// ---- Adjacent instruments ----------------------------------------------------------------------------------

std::optional<juce::File> OrvellaAudioProcessorEditor::findAdjacentSfzInFolder (const juce::String& currentPath,
                                                                                int direction)
{
    if (!juce::File::isAbsolutePath (currentPath))
        return std::nullopt;

    auto files = juce::File (currentPath).getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.sfz");
    for (int i = files.size(); --i >= 0;)
        if (!library::libraryFileExists (files.getReference (i)))
            files.remove (i);
    if (files.size() < 2)
        return std::nullopt;

    // By file name, code point by code point: "B.sfz" comes before "a.sfz".
    std::sort (files.begin(), files.end(),
               [] (const juce::File& a, const juce::File& b) { return a.getFileName().compare (b.getFileName()) < 0; });

    const auto n = files.size();
    int position = -1;
    for (int i = 0; i < n && position < 0; ++i)
        if (files.getReference (i).getFullPathName() == currentPath)
            position = i;

    if (position < 0)
        return direction < 0 ? files.getLast() : files.getFirst();

    return files[((position + n + direction) % n + n) % n];
}

void OrvellaAudioProcessorEditor::loadAdjacentSfzFile (int direction)
{
    if (isJobRunning() || currentSfzPath.isEmpty() || !juce::File::isAbsolutePath (currentSfzPath) ||
        !library::libraryFileExists (juce::File (currentSfzPath)))
        return;

    if (mainView != nullptr && mainView->getLibrary().isLibraryLocationValid())
    {
        if (mainView->getLibraryBrowser().isScanning() && !mainView->getLibrary().hasVisibleLibraryRows())
            return;
        auto& library = mainView->getLibrary();
        const auto selected = mainView->getLibraryBrowser().getSelectedPaths();
        if (const auto next = library.getAdjacentLibraryFile (juce::File (currentSfzPath), direction))
        {
            // The open selects what it opened: until then, and after a Cancel of the unsaved-changes question,
            // the selection stays where it was.
            library.selectLibraryFile (juce::File (selected.size() == 1 ? selected[0] : currentSfzPath));
            loadInstrumentFile (*next);
        }
        return;
    }

    if (const auto next = findAdjacentSfzInFolder (currentSfzPath, direction))
        loadInstrumentFile (*next);
}
} // namespace orvella::ui
