#include "UI/Editor/OrvellaAudioProcessorEditor.h"

#include "Library/LibraryFileAccess.h"
#include "Plugin/FileDialogSettings.h"

namespace orvella::ui
{
// Save, Save As, Export and Export As.

namespace
{
constexpr const char* sfzPatterns = "*.sfz;*.SFZ";

/** A plain file that is there; a package entry never is one. */
bool existsAsFile (const juce::String& path)
{
    return path.isNotEmpty() && juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile();
}

juce::File withSfzExtension (const juce::File& file)
{
    return file.hasFileExtension ("sfz") ? file : file.withFileExtension (".sfz");
}

namespace SaveTexts
{
constexpr const char* foreignTitle = "Save Imported SFZ";
// What a save of a file Orvella did not write does to it: its own text stays, the changes go in.
constexpr const char* foreignMessage = "Orvella did not write this file.\n\nSaving keeps everything its author wrote "
                                       "and writes your changes into it, under a first line that tells Orvella "
                                       "how to open it.";
constexpr const char* saveFailed = "Save Failed";
constexpr const char* exportFailed = "Export Failed";
} // namespace SaveTexts

juce::String overwriteMessage (const juce::File& file)
{
    return "A file named " + file.getFileName() + " already exists.\n\nAre you sure you want to overwrite it?";
}
} // namespace

void OrvellaAudioProcessorEditor::saveSfzFile()
{
    // A save the user asked for goes on to nothing a question left behind.
    afterSave = {};
    startSave();
}

bool OrvellaAudioProcessorEditor::refusedBeforeAsking (bool exporting)
{
    const auto refusal = audioProcessor.getEngine().saveRefusal();
    if (refusal.isEmpty() || confirmDialog == nullptr)
        return false;
    confirmDialog->showMessage (exporting ? SaveTexts::exportFailed : SaveTexts::saveFailed, refusal, "OK");
    return true;
}

void OrvellaAudioProcessorEditor::startSave()
{
    if (refusedBeforeAsking (false))
        return;
    const auto revision = audioProcessor.getInstrumentRevision();
    const auto path = existsAsFile (currentSfzPath) ? currentSfzPath : audioProcessor.getSfzPath();
    if (path.isEmpty() || !juce::File::isAbsolutePath (path))
    {
        launchSaveChooser (false);
        return;
    }

    auto target = juce::File (path);
    if (library::isFactoryLibraryPath (target))
        return;

    // An imported EXS or KMP names its own file: the question and the write are both about the SFZ.
    target = withSfzExtension (target);
    if (!existsAsFile (target.getFullPathName()))
    {
        launchSaveChooser (false);
        return;
    }

    if (mainView != nullptr)
    {
        const auto name = juce::File::createLegalFileName (mainView->getProjectNameText()).trim();
        if (name.isNotEmpty() && name != target.getFileNameWithoutExtension())
            target = target.getSiblingFile (name).withFileExtension (".sfz");
    }

    if (existsAsFile (target.getFullPathName()))
        confirmOverwriteAndSave (target, revision);
    else
        confirmImportedSfzRewriteAndSave (target, revision);
}

void OrvellaAudioProcessorEditor::saveSfzFileAs()
{
    afterSave = {};
    if (!refusedBeforeAsking (false))
        launchSaveChooser (false);
}

void OrvellaAudioProcessorEditor::exportSfzFile()
{
    afterSave = {};
    if (refusedBeforeAsking (true))
        return;
    if (existsAsFile (currentSfzPath))
        exportToFile (juce::File (currentSfzPath), audioProcessor.getInstrumentRevision());
    else
        exportSfzFileAs();
}

void OrvellaAudioProcessorEditor::exportSfzFileAs()
{
    afterSave = {};
    if (!refusedBeforeAsking (true))
        launchSaveChooser (true);
}

void OrvellaAudioProcessorEditor::launchSaveChooser (bool exporting)
{
    const auto revision = audioProcessor.getInstrumentRevision();
    const auto purpose = exporting ? FileDialogPurpose::exportFile : FileDialogPurpose::save;
    // The typed name must not lead the chooser into another folder.
    const auto name = mainView != nullptr ? juce::File::createLegalFileName (mainView->getProjectNameText()).trim()
                                          : juce::String ("Untitled");

    FileChooserRequest request;
    request.title = exporting ? "Export SFZ" : "Save SFZ";
    // Save As starts beside the file the instrument came from; an instrument without one, where the last
    // save went.
    const auto current = existsAsFile (currentSfzPath) ? juce::File (currentSfzPath) : juce::File();
    request.initialLocation = !exporting && current != juce::File()
                                  ? current.getSiblingFile (name + ".sfz")
                                  : FileDialogSettings::fileInRememberedFolder (purpose, name + ".sfz");
    request.patterns = sfzPatterns;
    request.saving = true;

    launchFileChooser (ChooserFamily::save, request,
                       [safe = juce::Component::SafePointer<OrvellaAudioProcessorEditor> (this), exporting, purpose,
                        revision] (const juce::Array<juce::File>& files)
                       {
                           if (safe == nullptr || files.isEmpty() || files.getFirst() == juce::File())
                               return;
                           const auto file = withSfzExtension (files.getFirst());
                           FileDialogSettings::rememberFolder (purpose, file);
                           const auto exists = existsAsFile (file.getFullPathName());
                           if (exporting && exists)
                               safe->confirmOverwriteAndExport (file, revision);
                           else if (exporting)
                               safe->exportToFile (file, revision);
                           else if (exists)
                               safe->confirmOverwriteAndSave (file, revision);
                           else
                               safe->confirmImportedSfzRewriteAndSave (file, revision);
                       });
}

bool OrvellaAudioProcessorEditor::instrumentChangedSince (std::int64_t revision)
{
    if (audioProcessor.getInstrumentRevision() == revision)
        return false;
    confirmDialog->showMessage ("Instrument Changed",
                                "Another instrument was loaded while this was asked, so nothing was written.\n\n"
                                "Choose the command again to write the instrument now loaded.",
                                "OK");
    return true;
}

void OrvellaAudioProcessorEditor::askBeforeWriting (const juce::String& title, const juce::String& message,
                                                    const juce::String& confirmText, const juce::File& file,
                                                    std::int64_t revision, WriteStep next)
{
    confirmDialog->showConfirm (
        title, message, confirmText, "Cancel",
        [safe = juce::Component::SafePointer<OrvellaAudioProcessorEditor> (this), file, revision, next]
        {
            if (safe != nullptr)
                ((*safe).*next) (file, revision);
        });
}

void OrvellaAudioProcessorEditor::confirmOverwriteAndSave (const juce::File& file, std::int64_t revision)
{
    if (!instrumentChangedSince (revision))
        askBeforeWriting ("Overwrite Existing File?", overwriteMessage (file), "Overwrite", file, revision,
                          &OrvellaAudioProcessorEditor::confirmImportedSfzRewriteAndSave);
}

void OrvellaAudioProcessorEditor::confirmOverwriteAndExport (const juce::File& file, std::int64_t revision)
{
    if (!instrumentChangedSince (revision))
        askBeforeWriting ("Overwrite Existing File?", overwriteMessage (file), "Overwrite", file, revision,
                          &OrvellaAudioProcessorEditor::exportToFile);
}

void OrvellaAudioProcessorEditor::confirmImportedSfzRewriteAndSave (const juce::File& file, std::int64_t revision)
{
    if (instrumentChangedSince (revision))
        return;
    if (!currentSfzIsForeign)
    {
        saveToFile (file, revision);
        return;
    }
    askBeforeWriting (SaveTexts::foreignTitle, SaveTexts::foreignMessage, "Save", file, revision,
                      &OrvellaAudioProcessorEditor::saveToFile);
}

void OrvellaAudioProcessorEditor::saveToFile (const juce::File& file, std::int64_t revision)
{
    writeInstrument (file, revision, false);
}

void OrvellaAudioProcessorEditor::exportToFile (const juce::File& file, std::int64_t revision)
{
    writeInstrument (file, revision, true);
}

void OrvellaAudioProcessorEditor::writeInstrument (const juce::File& file, std::int64_t revision, bool exporting)
{
    if (instrumentChangedSince (revision))
        return;

    juce::String reason;
    if (!(exporting ? audioProcessor.exportSfz (file, reason) : audioProcessor.saveSfz (file, reason)))
    {
        confirmDialog->showMessage (exporting ? SaveTexts::exportFailed : SaveTexts::saveFailed, reason, "OK");
        return;
    }

    // The writer gives every file the .sfz extension.
    const auto previousPath = currentSfzPath;
    currentSfzPath = withSfzExtension (file).getFullPathName();
    if (!exporting)
        currentSfzIsForeign = false;
    FileDialogSettings::rememberFolder (exporting ? FileDialogPurpose::exportFile : FileDialogPurpose::save,
                                        juce::File (currentSfzPath));
    updateViewAfterWrite (exporting ? previousPath : juce::String());
    markInstrumentSaved();

    if (!exporting && afterSave)
    {
        auto then = std::move (afterSave);
        afterSave = {};
        then();
    }
}

void OrvellaAudioProcessorEditor::updateViewAfterWrite (const juce::String& selectIfRefused)
{
    // The written instrument is the one already shown: the poll need not rebuild the view over it.
    lastInstrumentRevision = audioProcessor.getInstrumentRevision();
    if (mainView == nullptr)
        return;

    auto& view = *mainView;
    const auto structure = audioProcessor.getInstrumentStructure();
    view.refreshInstrumentStructure (structure);
    view.getEffects().setGroupFxStates (audioProcessor.getFxRackHost().getGroupFxStates());
    view.setGlobalSettings (audioProcessor.getGlobalRuntimeSettings());
    if (structure.kind == InstrumentPlaybackMode::Tone)
        for (const auto& name : audioProcessor.getGroupNames())
            view.setGroupRuntimeSettings (name, audioProcessor.getGroupRuntimeSettings (name));
    else
        for (const auto& entry : structure.notes)
            view.setDrumNoteRuntimeSettings (entry.note, audioProcessor.getNoteRuntimeSettings (entry.note));
    // The library lists what was written and highlights it, without the user pressing Refresh.
    view.getLibrary().refreshLibrary (false);
    if (!view.getLibrary().selectLibraryFile (juce::File (currentSfzPath)) &&
        juce::File::isAbsolutePath (selectIfRefused))
        view.getLibrary().selectLibraryFile (juce::File (selectIfRefused));
    view.setProjectName (instrumentNameOfPath (currentSfzPath, structure.kind));
}
} // namespace orvella::ui
