#include "UI/Editor/OrvellaAudioProcessorEditor.h"

#include "Document/SfzReader.h"
#include "Library/LibraryFileAccess.h"
#include "UI/Editor/InstrumentFileKinds.h"

#include <set>

namespace orvella::ui
{
// Files dragged onto the editor, and the offer of another file's groups or drum notes.

namespace
{
GroupsPanel* findGroupsPanel (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
        if (auto* panel = dynamic_cast<GroupsPanel*> (child))
            return panel;
    return nullptr;
}

bool isDrumNoteLabel (const juce::String& label, int& note)
{
    if (!label.startsWith ("Note ") || !label.substring (5).containsOnly ("0123456789") || label.length() <= 5)
        return false;
    note = label.substring (5).getIntValue();
    return note >= 0 && note <= 127;
}
} // namespace

bool OrvellaAudioProcessorEditor::isInterestedInFileDrag (const juce::StringArray& files)
{
    // A drop under an open dialog would replace the instrument the dialog is about.
    if (isOverlayShowing())
        return false;

    for (const auto& path : files)
        if (isSupportedImportFile (juce::File (path)))
            return true;
    return false;
}

void OrvellaAudioProcessorEditor::filesDropped (const juce::StringArray& files, int x, int y)
{
    wakePoll();
    if (isOverlayShowing())
        return;

    juce::Array<juce::File> kept;
    for (const auto& path : files)
        if (juce::File::isAbsolutePath (path))
            if (const juce::File file (path); isSupportedImportFile (file) && library::libraryFileExists (file))
                kept.add (file);

    auto onGroupList = false;
    if (mainView != nullptr)
        if (auto* groups = findGroupsPanel (*mainView); groups != nullptr && groups->isVisible())
            onGroupList = groups->getBounds().contains (mainView->getLocalPoint (this, juce::Point<int> (x, y)));

    switch (decideDropAction (kept, onGroupList))
    {
        case DropAction::nothing:
            return;
        case DropAction::importKmpSet:
            confirmDiscardChanges (
                [safe = juce::Component::SafePointer<OrvellaAudioProcessorEditor> (this), kept]
                {
                    if (safe != nullptr)
                        safe->loadKmpFiles (kept);
                });
            return;
        case DropAction::importGroupsFromFile:
            if (mainView->getPlaybackMode() == InstrumentPlaybackMode::Drums)
                chooseDrumNotesToImportFromLibraryFile (kept.getFirst(), mainView->getCurrentNote());
            else
                chooseGroupToImportFromLibraryFile (kept.getFirst());
            return;
        case DropAction::loadInstrument:
            loadInstrumentFile (kept.getFirst());
            return;
        case DropAction::refuseMultipleFiles:
            if (confirmDialog != nullptr)
                confirmDialog->showMessage (multipleFileImportTitle, multipleFileImportMessage, "OK");
            return;
    }
}

void OrvellaAudioProcessorEditor::chooseGroupToImportFromLibraryFile (const juce::File& file)
{
    if (mainView == nullptr || !library::libraryFileExists (file) || !file.hasFileExtension (".sfz"))
        return;

    const auto read = sfz::readSfzFile (file.getFullPathName());
    if (read.error.isNotEmpty())
        return;

    juce::StringArray names;
    for (const auto& section : read.document.sections)
        if (section.type == sfz::SfzSectionType::Group)
            if (const auto label = section.getOpcode ("group_label").trim(); label.isNotEmpty())
                names.addIfNotAlreadyThere (label);

    // A file without labelled groups is offered whole, under its own name.
    const bool wholeFile = names.isEmpty();
    if (wholeFile)
    {
        names.add (file.getFileNameWithoutExtension().trim());
        const auto whole = sfz::makeGroupImportSnapshot (read.document, names[0]);
        if (!whole || whole->regions.empty())
            return;
    }

    juce::Component::SafePointer<OrvellaAudioProcessorEditor> safeThis (this);
    getPresetDialog().showGroups (file.getFileNameWithoutExtension(), names,
                                  [safeThis, file, wholeFile] (const juce::String& chosen)
                                  {
                                      if (safeThis != nullptr)
                                          safeThis->importGroupFromLibraryFile (file, chosen, wholeFile);
                                  });
}

void OrvellaAudioProcessorEditor::chooseDrumNotesToImportFromLibraryFile (const juce::File& file, int firstTargetKey)
{
    if (mainView == nullptr || !library::libraryFileExists (file))
        return;

    const auto read = sfz::readSfzFile (file.getFullPathName());
    if (read.error.isNotEmpty())
        return;

    // A note is offered when its group has at least one region.
    std::set<int> notes;
    auto currentNote = -1;
    for (const auto& section : read.document.sections)
    {
        if (section.type == sfz::SfzSectionType::Group)
        {
            if (!isDrumNoteLabel (section.getOpcode ("group_label").trim(), currentNote))
                currentNote = -1;
        }
        else if (section.type == sfz::SfzSectionType::Region && currentNote >= 0)
        {
            notes.insert (currentNote);
        }
    }

    if (notes.empty())
        return;
    juce::Component::SafePointer<OrvellaAudioProcessorEditor> safeThis (this);
    getPresetDialog().showNotes (file.getFileNameWithoutExtension(), { notes.begin(), notes.end() },
                                 [safeThis, file, firstTargetKey] (const std::vector<int>& chosen)
                                 {
                                     if (safeThis != nullptr)
                                         safeThis->importDrumNotesFromLibraryFile (file, chosen, firstTargetKey);
                                 });
}
} // namespace orvella::ui
