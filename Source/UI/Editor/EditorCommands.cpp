#include "UI/Editor/OrvellaAudioProcessorEditor.h"

#include "Engine/SamplerEngineEdits.h"

namespace orvella::ui
{
void OrvellaAudioProcessorEditor::wireInstrumentCommands()
{
    using namespace engine::EditMessages;
    auto& view = *mainView;
    auto* editor = this;
    // A refused edit springs the list back; the banner says why, so it does not look ignored.
    const auto reportRefusal = [editor] (const juce::String& error, const char* fallback)
    {
        if (editor->mainView != nullptr)
            editor->mainView->showToast (error.isNotEmpty() ? error : juce::String (fallback), false);
    };
    // A structural edit hands the view the processor's structure afterwards, or nothing when it was refused.
    const auto structureIf = [editor, reportRefusal] (bool done, const juce::String& error,
                                                      const char* fallback) -> std::optional<InstrumentStructure>
    {
        if (!done)
        {
            reportRefusal (error, fallback);
            return std::nullopt;
        }
        return editor->audioProcessor.getInstrumentStructure();
    };

    view.onDuplicateGroupRegions = [editor, structureIf] (const juce::String& source, const juce::String& newName)
    {
        juce::String error;
        const auto done = editor->audioProcessor.getEngine().duplicateGroupRegions (source, newName, &error);
        return structureIf (done, error, duplicateFailed);
    };
    view.onCopyGroup = [editor] (const juce::String& group)
    { return editor->audioProcessor.getEngine().copyGroupToClipboard (group, {}); };
    view.onPasteGroup = [editor, structureIf] (const sfz::SfzGroupClipboardSnapshot& snapshot,
                                               const juce::String& targetName, const juce::String& targetKey,
                                               bool asRoundRobinCopy)
    {
        juce::String error;
        const auto done =
            editor->audioProcessor.pasteGroupFromClipboard (snapshot, targetName, targetKey, asRoundRobinCopy, &error);
        return structureIf (done, error, pasteGroupFailed);
    };
    view.onRemoveGroups = [editor, structureIf] (const juce::StringArray& names)
    {
        juce::String error;
        const auto done = editor->audioProcessor.getEngine().removeGroups (names, &error);
        return structureIf (done, error, removeGroupFailed);
    };
    view.onMergeGroups =
        [editor, structureIf] (const juce::StringArray& names, const juce::String& target, bool asRoundRobin)
    {
        juce::String error;
        const auto done = editor->audioProcessor.getEngine().mergeGroups (names, target, asRoundRobin, &error);
        return structureIf (done, error, mergeFailed);
    };
    view.onRenameGroup = [editor, reportRefusal] (const juce::String& oldName, const juce::String& newName)
    {
        juce::String error;
        const auto done = editor->audioProcessor.getEngine().renameGroup (oldName, newName, &error);
        if (!done)
            reportRefusal (error, renameFailed);
        return done;
    };

    view.onRoundRobinStructureChanged = [editor, structureIf] (const InstrumentStructure& structure)
    {
        juce::String error;
        const auto done = editor->audioProcessor.getEngine().setRoundRobinStructure (structure, &error);
        return structureIf (done, error, roundRobinFailed);
    };
    view.onDrumLayerOrderChanged = [editor, structureIf] (const std::vector<DrumLayerGroupOrder>& orders)
    {
        juce::String error;
        const auto done = orders.empty() || editor->audioProcessor.getEngine().setDrumLayerOrders (orders, &error);
        return structureIf (done, error, drumLayerOrderFailed);
    };
    view.onToneGroupOrderChanged = [editor, structureIf] (const std::vector<int>& order)
    {
        juce::String error;
        const auto done = editor->audioProcessor.setToneGroupOrder (order, &error);
        return structureIf (done, error, toneOrderRefused);
    };

    view.onRegionEdited = [editor] (const RegionEditState& region) { return editor->updateRegion (region); };
    view.onRegionsEdited = [editor] (const std::vector<RegionEditState>& regions)
    { return editor->updateRegions (regions); };
    view.onImportGroupsFromFileRequested = [editor] (const juce::File& file)
    { editor->chooseGroupToImportFromLibraryFile (file); };
    view.onImportDrumNotesFromFileRequested = [editor] (const juce::File& file, int note)
    { editor->chooseDrumNotesToImportFromLibraryFile (file, note); };
    view.onLearnProgramChangeRequested = [editor] (const juce::File& file) { editor->learnProgramChange (file); };
    view.onProgramChangeLearned = [editor] (const library_settings::ProgramChangeAddress& address)
    { editor->programChangeLearned (address); };
    view.onProgramChangeRefused = [editor] (const juce::String& reason) { editor->programChangeRefused (reason); };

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

void OrvellaAudioProcessorEditor::confirmRemoveRegionsAndDeleteSamples (const InstrumentStructure& structure,
                                                                       const std::vector<RegionEditState>& rows)
{
    if (rows.empty() || confirmDialog == nullptr)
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
    juce::Component::SafePointer<OrvellaAudioProcessorEditor> safeEditor (this);
    const auto revision = audioProcessor.getInstrumentRevision();
    confirmDialog->showDestructiveConfirm (
        title, message, title, "Cancel",
        [safeEditor, structure, rows, revision]
        {
            // A confirmation never acts on an instrument that replaced the one it was asked for.
            if (safeEditor != nullptr && safeEditor->audioProcessor.getInstrumentRevision() == revision)
                safeEditor->removeRegions (structure, rows, true);
        });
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
        {
            mainView->handleRegionsRemoved (indices);
            mainView->setInstrumentStructure (audioProcessor.getInstrumentStructure());
        }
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
