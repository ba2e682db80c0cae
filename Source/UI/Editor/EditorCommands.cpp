#include "UI/Editor/OrvellaAudioProcessorEditor.h"

#include "Engine/SamplerEngineEdits.h"

namespace orvella::ui
{
std::optional<InstrumentStructure> OrvellaAudioProcessorEditor::duplicateGroupRegions (const juce::String& source,
                                                                                  const juce::String& newName)
{
    juce::String error;
    const auto done = audioProcessor.getEngine().duplicateGroupRegions (source, newName, &error);
    return structureAfterEdit (done, error, engine::EditMessages::duplicateFailed);
}

std::optional<sfz::SfzGroupClipboardSnapshot> OrvellaAudioProcessorEditor::copyGroup (const juce::String& group)
{
    return audioProcessor.getEngine().copyGroupToClipboard (group, {});
}

std::optional<InstrumentStructure> OrvellaAudioProcessorEditor::pasteGroup (const sfz::SfzGroupClipboardSnapshot& snapshot,
                                                                       const juce::String& targetName,
                                                                       const juce::String& targetKey,
                                                                       bool asRoundRobinCopy)
{
    juce::String error;
    const auto done = audioProcessor.pasteGroupFromClipboard (snapshot, targetName, targetKey, asRoundRobinCopy, &error);
    return structureAfterEdit (done, error, engine::EditMessages::pasteGroupFailed);
}

std::optional<InstrumentStructure> OrvellaAudioProcessorEditor::removeGroups (const juce::StringArray& names)
{
    juce::String error;
    const auto done = audioProcessor.getEngine().removeGroups (names, &error);
    return structureAfterEdit (done, error, engine::EditMessages::removeGroupFailed);
}

std::optional<InstrumentStructure>
OrvellaAudioProcessorEditor::mergeGroups (const juce::StringArray& names, const juce::String& target, bool asRoundRobin)
{
    juce::String error;
    const auto done = audioProcessor.getEngine().mergeGroups (names, target, asRoundRobin, &error);
    return structureAfterEdit (done, error, engine::EditMessages::mergeFailed);
}

bool OrvellaAudioProcessorEditor::renameGroup (const juce::String& oldName, const juce::String& newName)
{
    juce::String error;
    const auto done = audioProcessor.getEngine().renameGroup (oldName, newName, &error);
    if (!done)
        reportEditRefusal (error, engine::EditMessages::renameFailed);
    return done;
}

void OrvellaAudioProcessorEditor::reportEditRefusal (const juce::String& error, const char* fallback)
{
    if (mainView != nullptr)
        mainView->showToast (error.isNotEmpty() ? error : juce::String (fallback), false);
}

std::optional<InstrumentStructure>
OrvellaAudioProcessorEditor::structureAfterEdit (bool done, const juce::String& error, const char* fallback)
{
    if (!done)
    {
        reportEditRefusal (error, fallback);
        return std::nullopt;
    }
    return audioProcessor.getInstrumentStructure();
}

std::optional<InstrumentStructure>
OrvellaAudioProcessorEditor::roundRobinStructureChanged (const InstrumentStructure& structure)
{
    juce::String error;
    const auto done = audioProcessor.getEngine().setRoundRobinStructure (structure, &error);
    return structureAfterEdit (done, error, engine::EditMessages::roundRobinFailed);
}

std::optional<InstrumentStructure>
OrvellaAudioProcessorEditor::drumLayerOrderChanged (const std::vector<DrumLayerGroupOrder>& orders)
{
    juce::String error;
    const auto done = orders.empty() || audioProcessor.getEngine().setDrumLayerOrders (orders, &error);
    return structureAfterEdit (done, error, engine::EditMessages::drumLayerOrderFailed);
}

std::optional<InstrumentStructure> OrvellaAudioProcessorEditor::toneGroupOrderChanged (const std::vector<int>& order)
{
    juce::String error;
    const auto done = audioProcessor.setToneGroupOrder (order, &error);
    return structureAfterEdit (done, error, engine::EditMessages::toneOrderRefused);
}

bool OrvellaAudioProcessorEditor::regionEdited (const RegionEditState& region)
{
    return updateRegion (region);
}

bool OrvellaAudioProcessorEditor::regionsEdited (const std::vector<RegionEditState>& regions)
{
    return updateRegions (regions);
}

void OrvellaAudioProcessorEditor::regionPreviewStarted (const RegionEditState& region)
{
    audioProcessor.getEngine().previewRegion (region.regionIndex, juce::jlimit (0, 127, region.centerKey));
}

void OrvellaAudioProcessorEditor::regionPreviewStopped()
{
    audioProcessor.getEngine().stopPreview();
}

void OrvellaAudioProcessorEditor::keyboardNoteOn (int note, int velocity)
{
    wakePoll();
    audioProcessor.noteMidiActivity();
    audioProcessor.getEngine().noteOn (juce::jlimit (0, 127, note), juce::jlimit (1, 127, velocity));
}

void OrvellaAudioProcessorEditor::keyboardNoteOff (int note)
{
    audioProcessor.getEngine().noteOff (juce::jlimit (0, 127, note));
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
