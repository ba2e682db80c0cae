#include "UI/MainView/MainView.h"

#include "Model/DefaultSettingsFile.h"
#include "Model/GroupSettingsConversion.h"
#include "Model/NoteLayerQueries.h"
#include "UI/MainView/InterfaceStateRules.h"

#include <algorithm>

namespace orvella::ui
{
// The Tone and Drums defaults: saved from the current settings, applied to a new instrument.

void MainView::applyModeDefaults (bool publish)
{
    applyModeDefaults (viewState.playbackMode, publish, publish);
}

GroupPanelState MainView::defaultStateForDrumNote (int note) const
{
    return viewState.noteDefaultsFor (note).panel;
}

void MainView::saveSettingsAsModeDefaults()
{
    const auto panel = groupSettingsPanel.getState();
    const auto sound = editorPanel.getGroupSoundSettings();
    if (viewState.drumMode)
        GroupSettingsStore::setNoteState (viewState.currentNote, viewState.notePanelStates, viewState.noteSoundSettings,
                                          panel, sound);
    else if (viewState.currentGroupId > 0)
        GroupSettingsStore::setGroupState (viewState.currentGroupId, viewState.groupPanelStates,
                                           viewState.groupSoundSettings, panel, sound);

    ModeDefaults defaults;
    defaults.globalSettings.volumeDb = getOutputVolumeDb();
    defaults.globalSettings.pan = getOutputPan();
    defaults.globalSettings.bendUp = getPitchBendUpSemitones();
    defaults.globalSettings.bendDown = getPitchBendDownSemitones();
    defaults.fxState = viewState.instrumentFxState;
    defaults.fxState.getRack (fx::RackType::group) = viewState.currentFxState().getRack (fx::RackType::group);

    const auto key = viewState.drumMode ? std::clamp (viewState.currentNote, 0, 127) : viewState.currentGroupId;
    const auto& ampFlags =
        viewState.drumMode ? viewState.noteAmpEnvelopeOverrides : viewState.groupAmpEnvelopeOverrides;
    const auto& filterFlags =
        viewState.drumMode ? viewState.noteFilterEnvelopeOverrides : viewState.groupFilterEnvelopeOverrides;
    defaults.groupSettings = fromEditorState (
        panel, sound, GroupSettingsStore::flagForGroup (ampFlags, key, viewState.defaultAmpEnvelopeOverride),
        GroupSettingsStore::flagForGroup (filterFlags, key, viewState.defaultFilterEnvelopeOverride));

    if (viewState.drumMode)
    {
        for (int note = 0; note < 128; ++note)
            if (const auto stored = viewState.notePanelStates.find (note); stored != viewState.notePanelStates.end())
                defaults.drumNoteSends[note] = stored->second.sends;
    }
    else
        defaults.groupSettings.sends = {};

    if (!DefaultSettingsFile::save (viewState.playbackMode, defaults))
    {
        showToast ("Could not save defaults.", false);
        return;
    }

    const auto adopted =
        toEditorState (defaults.groupSettings, GroupPanelState{}, GroupSoundSettings{}, viewState.drumMode, -1);
    viewState.defaultPanelState = adopted.panel;
    viewState.defaultSoundSettings = adopted.sound;
    viewState.defaultAmpEnvelopeOverride = adopted.ampEnvelopeOverride;
    viewState.defaultFilterEnvelopeOverride = adopted.filterEnvelopeOverride;
    viewState.defaultsFromFile = true;
    modeDefaultsApplied = true;

    viewState.noteSendLevels.clear();
    if (viewState.drumMode)
        viewState.noteSendLevels.insert (defaults.drumNoteSends.begin(), defaults.drumNoteSends.end());

    if (viewState.drumMode)
    {
        const auto note = std::clamp (viewState.currentNote, 0, 127);
        viewState.notePanelStates[note] = defaultStateForDrumNote (note);
        viewState.noteSoundSettings[note] = viewState.defaultSoundSettings;
        viewState.noteAmpEnvelopeOverrides[note] = viewState.defaultAmpEnvelopeOverride;
        viewState.noteFilterEnvelopeOverrides[note] = viewState.defaultFilterEnvelopeOverride;
    }
    else if (viewState.currentGroupId > 0)
    {
        viewState.groupPanelStates[viewState.currentGroupId] = viewState.defaultPanelState;
        viewState.groupSoundSettings[viewState.currentGroupId] = viewState.defaultSoundSettings;
        viewState.groupAmpEnvelopeOverrides[viewState.currentGroupId] = viewState.defaultAmpEnvelopeOverride;
        viewState.groupFilterEnvelopeOverrides[viewState.currentGroupId] = viewState.defaultFilterEnvelopeOverride;
    }
}

bool MainView::applyModeDefaults (InstrumentPlaybackMode mode, bool applyToPanels, bool applyOutputTrim)
{
    const bool drums = mode == InstrumentPlaybackMode::Drums;
    const auto stored = DefaultSettingsFile::loadStored (mode);
    auto defaults = stored ? *stored : DefaultSettingsFile::builtInDefaults (mode);

    if (applyOutputTrim)
        stored ? setOutputTrim (defaults.globalSettings.volumeDb, defaults.globalSettings.pan) : setOutputTrim (0, 0);
    setGlobalSettings (defaults.globalSettings);
    effectsController.setInstrumentFxState (defaults.fxState, applyToPanels);

    viewState.noteSendLevels.clear();
    if (drums)
        viewState.noteSendLevels.insert (defaults.drumNoteSends.begin(), defaults.drumNoteSends.end());
    else if (stored)
        defaults.groupSettings.sends = {};

    const auto adopted = toEditorState (defaults.groupSettings, GroupPanelState{}, GroupSoundSettings{}, drums, -1);
    viewState.defaultPanelState = adopted.panel;
    viewState.defaultSoundSettings = adopted.sound;
    viewState.defaultAmpEnvelopeOverride = adopted.ampEnvelopeOverride;
    viewState.defaultFilterEnvelopeOverride = adopted.filterEnvelopeOverride;
    viewState.defaultsFromFile = stored.has_value();
    modeDefaultsApplied = true;

    // Built-in defaults leave what the current group or note holds alone. Stored ones replace a drum note's
    // settings but not where the note sits: its centre key and key and velocity ranges are the instrument's.
    if (stored && drums)
    {
        const auto withNoteMapping = [this] (int note)
        { return viewState.withNoteRanges (note, defaultStateForDrumNote (note)); };
        const auto note = std::clamp (viewState.currentNote, 0, 127);
        viewState.notePanelStates[note] = withNoteMapping (note);
        viewState.noteSoundSettings[note] = viewState.defaultSoundSettings;
        viewState.noteAmpEnvelopeOverrides[note] = viewState.defaultAmpEnvelopeOverride;
        viewState.noteFilterEnvelopeOverrides[note] = viewState.defaultFilterEnvelopeOverride;
        for (const auto& entry : viewState.noteSendLevels)
            viewState.notePanelStates[entry.first] = withNoteMapping (entry.first);
    }
    else if (stored && viewState.currentGroupId > 0)
    {
        viewState.groupPanelStates[viewState.currentGroupId] = viewState.defaultPanelState;
        viewState.groupSoundSettings[viewState.currentGroupId] = viewState.defaultSoundSettings;
        viewState.groupAmpEnvelopeOverrides[viewState.currentGroupId] = viewState.defaultAmpEnvelopeOverride;
        viewState.groupFilterEnvelopeOverrides[viewState.currentGroupId] = viewState.defaultFilterEnvelopeOverride;
    }

    if (applyToPanels)
        showSelectionSettings (viewState.defaultPanelState, viewState.defaultSoundSettings, false);

    updateGlobalControlTexts();
    updatePitchBendTexts();
    return stored.has_value();
}

void MainView::applyModeDefaultsAndPublish()
{
    applyModeDefaults (viewState.playbackMode, false, true);
    publishOutputTrim();
    publishPitchBendRange();

    if (!viewState.drumMode)
        publishAllGroupRuntimeSettings();
    else if (!applyingState && listener != nullptr)
    {
        for (const auto& entry : viewState.instrumentStructure.notes)
        {
            const auto note = std::clamp (entry.note, 0, 127);
            const auto panel = viewState.notePanelStates.find (note);
            const auto sound = viewState.noteSoundSettings.find (note);
            const auto settings = fromEditorState (
                panel != viewState.notePanelStates.end() ? panel->second : defaultStateForDrumNote (note),
                sanitiseModulationRoutes (
                    sound != viewState.noteSoundSettings.end()
                        ? sound->second
                        : GroupSettingsStore::newNoteSoundSettings (viewState.defaultSoundSettings)),
                GroupSettingsStore::flagForGroup (viewState.noteAmpEnvelopeOverrides, note,
                                                  viewState.defaultAmpEnvelopeOverride),
                GroupSettingsStore::flagForGroup (viewState.noteFilterEnvelopeOverrides, note,
                                                  viewState.defaultFilterEnvelopeOverride));
            listener->drumNoteRuntimeSettingsChanged (note, settings);
        }
    }
    effectsController.publishInstrumentFxStates();
}
} // namespace orvella::ui
