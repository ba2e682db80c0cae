#include "UI/Editor/OrvellaAudioProcessorEditor.h"

#include "Document/SfzDialect.h"
#include "Library/LibraryFileAccess.h"
#include "Library/LibraryScan.h"

namespace orvella::ui
{
// A new instrument, and the view rebuilt from what the processor holds.

namespace
{
void showNewInstrument (MainView& view, InstrumentPlaybackMode mode)
{
    view.setResonanceInDecibels (false); // Orvella's own instrument
    // The mode's defaults reach the engine, which has nothing else to play by.
    view.resetInstrumentState (mode, OrvellaAudioProcessorEditor::instrumentNameOfPath ({}, mode), true);
}
} // namespace

juce::String OrvellaAudioProcessorEditor::instrumentNameOfPath (const juce::String& path, InstrumentPlaybackMode mode)
{
    if (path.isEmpty())
        return mode == InstrumentPlaybackMode::Drums ? "New Drums" : "New Tone";
    return library_scan::patchNameFromPath (path);
}

std::optional<OrvellaAudioProcessorEditor::InstrumentViewContent>
OrvellaAudioProcessorEditor::readInstrumentView (OrvellaAudioProcessor& processor)
{
    InstrumentViewContent content;
    content.sfzPath = processor.getSfzPath();
    content.structure = processor.getInstrumentStructure();
    const auto snapshot = processor.getCurrentGroupState();

    if (content.structure.regions.empty() && content.structure.groups.empty() && content.structure.notes.empty())
        return std::nullopt;

    content.pathExists = content.sfzPath.isNotEmpty() && juce::File::isAbsolutePath (content.sfzPath) &&
                         library::libraryFileExists (juce::File (content.sfzPath));
    content.mode = snapshot != nullptr && snapshot->mode == InstrumentPlaybackMode::Drums
                       ? InstrumentPlaybackMode::Drums
                       : InstrumentPlaybackMode::Tone;
    content.projectName = instrumentNameOfPath (content.sfzPath, content.mode);
    content.globalSettings = processor.getGlobalRuntimeSettings();
    content.outputVolumeDb = processor.getOutputTrimVolumeDb();
    content.outputPan = processor.getOutputTrimPan();
    content.formatUnits = processor.getEngine().getDocument().dialect == sfz::SfzDialect::Standard;

    if (content.mode == InstrumentPlaybackMode::Drums)
    {
        if (snapshot != nullptr && !snapshot->notes.empty())
            for (const auto& entry : snapshot->notes)
                content.noteSettings.emplace_back ((int)entry.note, entry.settings);
        else
            for (const auto& entry : content.structure.notes)
                content.noteSettings.emplace_back (entry.note, processor.getNoteRuntimeSettings (entry.note));
    }
    else
    {
        if (snapshot != nullptr && !snapshot->groups.empty())
            for (const auto& entry : snapshot->groups)
                content.groupSettings.emplace_back (entry.name, entry.settings);
        else
            for (const auto& name : processor.getGroupNames())
                content.groupSettings.emplace_back (name, processor.getGroupRuntimeSettings (name));
    }

    return content;
}

void OrvellaAudioProcessorEditor::showInstrumentSettings (const InstrumentViewContent& content,
                                                          InstrumentPlaybackMode mode,
                                                          const juce::StringArray& groupNames,
                                                          const engine::GroupPlaybackState* snapshot)
{
    if (mainView == nullptr)
        return;

    mainView->setResonanceInDecibels (content.formatUnits);
    mainView->setInstrumentStructure (content.structure);
    if (mode == InstrumentPlaybackMode::Tone)
        mainView->resetGroupStates (groupNames);
    mainView->setGlobalSettings (snapshot != nullptr ? snapshot->global : content.globalSettings);
    for (const auto& [note, settings] : content.noteSettings)
        mainView->setDrumNoteRuntimeSettings (note, settings);
    for (const auto& [key, settings] : content.groupSettings)
        mainView->setGroupRuntimeSettings (key, settings);
}

void OrvellaAudioProcessorEditor::refreshInstrumentView()
{
    if (mainView == nullptr)
        return;

    const auto content = readInstrumentView (audioProcessor);
    if (!content.has_value())
        return;

    // A file the editor did not know yet (a reopened window, an instrument recalled by the host) says for
    // itself whether it was written elsewhere; the same file keeps what the open or the last write decided.
    // An import names its own file (an EXS, a KMP), which no save or export may take as its target.
    const auto path =
        content->pathExists && content->sfzPath.endsWithIgnoreCase (".sfz") ? content->sfzPath : juce::String();
    if (path != currentSfzPath)
    {
        currentSfzIsForeign = path.isNotEmpty() && !engine::SamplerEngine::hasModeComment (juce::File (path));
        currentSfzPath = path;
    }

    auto& view = *mainView;
    view.resetInstrumentState (content->mode, content->projectName, false);
    view.setResonanceInDecibels (content->formatUnits);
    view.setInstrumentStructure (content->structure);
    view.setGlobalSettings (content->globalSettings);
    view.setOutputTrim (content->outputVolumeDb, content->outputPan);
    if (content->mode == InstrumentPlaybackMode::Drums)
        for (const auto& [note, settings] : content->noteSettings)
            view.setDrumNoteRuntimeSettings (note, settings);
    else
    {
        view.resetGroupStates (audioProcessor.getGroupNames());
        for (const auto& [key, settings] : content->groupSettings)
            view.setGroupRuntimeSettings (key, settings);
    }

    refreshFxView();
    // A reopened window shows the instrument it plays highlighted in the library.
    if (content->pathExists)
        view.getLibrary().selectLibraryFile (juce::File (content->sfzPath));
}

void OrvellaAudioProcessorEditor::refreshFxView()
{
    if (mainView == nullptr)
        return;

    // The Group rack lands in the selection's own state, Send and Master in the instrument's.
    const auto racks = audioProcessor.getFxRackHost().getRackStates();
    for (auto rack : { fx::RackType::send, fx::RackType::group, fx::RackType::master })
        for (int slot = 0; slot < fx::numSlotsPerRack; ++slot)
        {
            auto state = racks.getSlot (rack, slot);
            state.amount = juce::jlimit (0.0f, 1.0f, state.amount);
            const auto index = static_cast<int> (rack);
            mainView->getEffects().setFxSlotState (index, slot, state);
            mainView->getEffects().setFxSlotType (index, slot, static_cast<int> (state.effectType));
            mainView->getEffects().setFxSlotAmount (index, slot, state.amount);
            mainView->getEffects().setFxSlotEnabled (index, slot, state.enabled);
        }
    mainView->getEffects().setGroupFxStates (audioProcessor.getFxRackHost().getGroupFxStates());
}

void OrvellaAudioProcessorEditor::startNewInstrument (InstrumentPlaybackMode mode)
{
    audioProcessor.newInstrument();
    audioProcessor.getEngine().setPlaybackMode (mode);
    currentSfzPath = {};
    currentSfzIsForeign = false;
}

void OrvellaAudioProcessorEditor::newToneInstrument()
{
    newInstrumentAfterAsking (InstrumentPlaybackMode::Tone);
}

void OrvellaAudioProcessorEditor::newDrumsInstrument()
{
    newInstrumentAfterAsking (InstrumentPlaybackMode::Drums);
}

void OrvellaAudioProcessorEditor::newInstrumentAfterAsking (InstrumentPlaybackMode mode)
{
    confirmDiscardChanges (
        [safe = juce::Component::SafePointer<OrvellaAudioProcessorEditor> (this), mode]
        {
            auto* editor = safe.getComponent();
            if (editor == nullptr)
                return;
            editor->startNewInstrument (mode);
            if (editor->mainView != nullptr)
            {
                showNewInstrument (*editor->mainView, mode);
                editor->refreshFxView();
            }
            editor->markInstrumentSaved();
        });
}
} // namespace orvella::ui
