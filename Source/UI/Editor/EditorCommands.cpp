#include "UI/Editor/OrvellaAudioProcessorEditor.h"

namespace orvella::ui
{
void OrvellaAudioProcessorEditor::wireInstrumentCommands()
{
    auto& view = *mainView;
    auto* editor = this;
    // A structural edit hands the view the processor's structure afterwards, or nothing when it was refused.
    const auto structureIf = [editor] (bool done) -> std::optional<InstrumentStructure>
    {
        if (!done)
            return std::nullopt;
        return editor->audioProcessor.getInstrumentStructure();
    };

    view.onDuplicateGroupRegions = [editor, structureIf] (const juce::String& source, const juce::String& newName)
    {
        juce::String error;
        return structureIf (editor->audioProcessor.getEngine().duplicateGroupRegions (source, newName, &error));
    };
    view.onCopyGroup = [editor] (const juce::String& group)
    { return editor->audioProcessor.getEngine().copyGroupToClipboard (group, {}); };
    view.onPasteGroup = [editor, structureIf] (const sfz::SfzGroupClipboardSnapshot& snapshot,
                                               const juce::String& targetName, const juce::String& targetKey,
                                               bool asRoundRobinCopy)
    {
        juce::String error;
        return structureIf (
            editor->audioProcessor.pasteGroupFromClipboard (snapshot, targetName, targetKey, asRoundRobinCopy, &error));
    };
    view.onRemoveGroups = [editor, structureIf] (const juce::StringArray& names)
    {
        juce::String error;
        return structureIf (editor->audioProcessor.getEngine().removeGroups (names, &error));
    };
    view.onMergeGroups =
        [editor, structureIf] (const juce::StringArray& names, const juce::String& target, bool asRoundRobin)
    {
        juce::String error;
        return structureIf (editor->audioProcessor.getEngine().mergeGroups (names, target, asRoundRobin, &error));
    };
    view.onRenameGroup = [editor] (const juce::String& oldName, const juce::String& newName)
    {
        juce::String error;
        return editor->audioProcessor.getEngine().renameGroup (oldName, newName, &error);
    };

    view.onRoundRobinStructureChanged = [editor, structureIf] (const InstrumentStructure& structure)
    {
        juce::String error;
        return structureIf (editor->audioProcessor.getEngine().setRoundRobinStructure (structure, &error));
    };
    view.onDrumLayerOrderChanged = [editor, structureIf] (const std::vector<DrumLayerGroupOrder>& orders)
    {
        if (orders.empty())
            return structureIf (true);
        juce::String error;
        return structureIf (editor->audioProcessor.getEngine().setDrumLayerOrders (orders, &error));
    };
    view.onToneGroupOrderChanged = [editor, structureIf] (const std::vector<int>& order)
    {
        juce::String error;
        return structureIf (editor->audioProcessor.setToneGroupOrder (order, &error));
    };

    view.onRegionEdited = [editor] (const RegionEditState& region) { return editor->updateRegion (region); };
    view.onRegionsEdited = [editor] (const std::vector<RegionEditState>& regions)
    { return editor->updateRegions (regions); };
    view.onRemoveRegionsRequested =
        [editor] (const InstrumentStructure& structure, const std::vector<RegionEditState>& rows)
    { editor->removeRegions (structure, rows, false); };
    view.onRemoveAndDeleteRegionsRequested =
        [editor] (const InstrumentStructure& structure, const std::vector<RegionEditState>& rows)
    {
        if (rows.empty() || editor->confirmDialog == nullptr)
            return;
        const auto one = rows.size() == 1;
        const juce::String title = one ? "Remove and Delete Sample" : "Remove and Delete Samples";
        const juce::String message =
            one ? "This will remove the selected region from the current group and move its sample file to the "
                  "Trash. Other groups will keep their references as a missing sample.\nYou can restore the file "
                  "from the Trash if needed."
                : "This will remove the selected regions from the current group and move their sample files to the "
                  "Trash. Other groups will keep their references as missing samples.\nYou can restore the files "
                  "from the Trash if needed.";
        juce::Component::SafePointer<OrvellaAudioProcessorEditor> safeEditor (editor);
        const auto revision = editor->audioProcessor.getInstrumentRevision();
        editor->confirmDialog->showDestructiveConfirm (
            title, message, title, "Cancel",
            [safeEditor, structure, rows, revision]
            {
                // A confirmation never acts on an instrument that replaced the one it was asked for.
                if (safeEditor != nullptr && safeEditor->audioProcessor.getInstrumentRevision() == revision)
                    safeEditor->removeRegions (structure, rows, true);
            });
    };

    view.onChooseLibraryPathRequested = [editor] { editor->chooseLibraryPath(); };
    view.onImportGroupsFromFileRequested = [editor] (const juce::File& file)
    { editor->chooseGroupToImportFromLibraryFile (file); };
    view.onImportDrumNotesFromFileRequested = [editor] (const juce::File& file, int note)
    { editor->chooseDrumNotesToImportFromLibraryFile (file, note); };
    view.onLearnProgramChangeRequested = [editor] (const juce::File& file) { editor->learnProgramChange (file); };
    view.onProgramChangeLearned = [editor] (const library_settings::ProgramChangeAddress& address)
    { editor->programChangeLearned (address); };
    view.onCopyDrumNotesRequested = [editor] (int note) { editor->copyDrumNotes (note); };
    view.onPasteDrumNotesRequested = [editor] (int note) { editor->pasteDrumNotes (note); };
    view.hasCopiedDrumNotes = [] { return hasCopiedDrumNotes(); };
    view.onConvertModeRequested = [editor] { editor->convertPlaybackMode(); };
    view.onPreviousSfzRequested = [editor] { editor->loadAdjacentSfzFile (-1); };
    view.onNextSfzRequested = [editor] { editor->loadAdjacentSfzFile (1); };
    view.onEditInExternalEditorRequested = [editor] { editor->editInTonewright(); };
    view.onUserManualRequested = [editor] { editor->openUserManual(); };
    view.onAboutRequested = [editor] { editor->showAboutDialog(); };
    view.onLibraryDownloadRequested = [editor] { editor->offerLibraryDownloadWhenReady (true); };

    view.onRegionPreviewStart = [editor] (const RegionEditState& region)
    { editor->audioProcessor.getEngine().previewRegion (region.regionIndex, juce::jlimit (0, 127, region.centerKey)); };
    view.onRegionPreviewStop = [editor] { editor->audioProcessor.getEngine().stopPreview(); };
    view.onKeyboardNoteOn = [editor] (int note, int velocity)
    {
        editor->audioProcessor.noteMidiActivity();
        editor->audioProcessor.getEngine().noteOn (juce::jlimit (0, 127, note), juce::jlimit (1, 127, velocity));
    };
    view.onKeyboardNoteOff = [editor] (int note)
    { editor->audioProcessor.getEngine().noteOff (juce::jlimit (0, 127, note)); };
}

bool OrvellaAudioProcessorEditor::updateRegion (const RegionEditState& region)
{
    return updateRegions ({ region });
}

bool OrvellaAudioProcessorEditor::updateRegions (const std::vector<RegionEditState>& regions)
{
    if (regions.empty())
        return true;

    juce::String error;
    if (audioProcessor.getEngine().setRegionEditStates (regions, &error))
    {
        if (mainView != nullptr)
            mainView->setInstrumentStructure (audioProcessor.getInstrumentStructure());
        return true;
    }

    if (confirmDialog != nullptr)
        confirmDialog->showMessage ("Region Edit",
                                    error.isNotEmpty()    ? error
                                    : regions.size() == 1 ? juce::String ("Could not update region.")
                                                          : juce::String ("Could not update regions."),
                                    "OK");
    return false;
}

void OrvellaAudioProcessorEditor::removeRegions (const InstrumentStructure& structure,
                                                 const std::vector<RegionEditState>& rows, bool moveSamplesToTrash)
{
    if (rows.empty())
        return;

    std::vector<int> indices;
    for (const auto& row : rows)
        indices.push_back (row.regionIndex);

    juce::String message;
    if (audioProcessor.getEngine().removeRegions (structure, indices, moveSamplesToTrash, &message))
    {
        if (mainView != nullptr)
            mainView->setInstrumentStructure (audioProcessor.getInstrumentStructure());
        // Which files went to the Trash, and which could not, so the user can find them again.
        if (moveSamplesToTrash && message.isNotEmpty() && confirmDialog != nullptr)
            confirmDialog->showMessage ("Region Edit", message, "OK");
        return;
    }

    if (confirmDialog != nullptr)
        confirmDialog->showMessage (
            "Region Edit", message.isNotEmpty() ? message : juce::String ("Could not remove the selected regions."),
            "OK");
}
} // namespace orvella::ui
