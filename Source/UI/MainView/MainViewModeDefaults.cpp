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
    applyModeDefaults (playbackMode, publish, publish);
}

GroupPanelState MainView::defaultStateForDrumNote (int note) const
{
    return noteDefaultsFor (note).panel;
}

void MainView::saveSettingsAsModeDefaults()
{
    const auto panel = groupSettingsPanel.getState();
    const auto sound = editorPanel.getGroupSoundSettings();
    if (drumMode)
        GroupSettingsStore::setNoteState (currentNote, notePanelStates, noteSoundSettings, panel, sound);
    else if (currentGroupId > 0)
        GroupSettingsStore::setGroupState (currentGroupId, groupPanelStates, groupSoundSettings, panel, sound);

    ModeDefaults defaults;
    defaults.globalSettings.volumeDb = getOutputVolumeDb();
    defaults.globalSettings.pan = getOutputPan();
    defaults.globalSettings.bendUp = getPitchBendUpSemitones();
    defaults.globalSettings.bendDown = getPitchBendDownSemitones();
    defaults.fxState = instrumentFxState;
    defaults.fxState.getRack (fx::RackType::group) = currentFxState().getRack (fx::RackType::group);

    const auto key = drumMode ? std::clamp (currentNote, 0, 127) : currentGroupId;
    const auto& ampFlags = drumMode ? noteAmpEnvelopeOverrides : groupAmpEnvelopeOverrides;
    const auto& filterFlags = drumMode ? noteFilterEnvelopeOverrides : groupFilterEnvelopeOverrides;
    defaults.groupSettings =
        fromEditorState (panel, sound, GroupSettingsStore::flagForGroup (ampFlags, key, defaultAmpEnvelopeOverride),
                         GroupSettingsStore::flagForGroup (filterFlags, key, defaultFilterEnvelopeOverride));

    if (drumMode)
    {
        for (int note = 0; note < 128; ++note)
            if (const auto stored = notePanelStates.find (note); stored != notePanelStates.end())
                defaults.drumNoteSends[note] = stored->second.sends;
    }
    else
        defaults.groupSettings.sends = {};

    if (!DefaultSettingsFile::save (playbackMode, defaults))
    {
        showToast ("Could not save defaults.", false);
        return;
    }

    const auto adopted = toEditorState (defaults.groupSettings, GroupPanelState{}, GroupSoundSettings{}, drumMode, -1);
    defaultPanelState = adopted.panel;
    defaultSoundSettings = adopted.sound;
    defaultAmpEnvelopeOverride = adopted.ampEnvelopeOverride;
    defaultFilterEnvelopeOverride = adopted.filterEnvelopeOverride;
    defaultsFromFile = true;
    modeDefaultsApplied = true;

    noteSendLevels.clear();
    if (drumMode)
        noteSendLevels.insert (defaults.drumNoteSends.begin(), defaults.drumNoteSends.end());

    if (drumMode)
    {
        const auto note = std::clamp (currentNote, 0, 127);
        notePanelStates[note] = defaultStateForDrumNote (note);
        noteSoundSettings[note] = defaultSoundSettings;
        noteAmpEnvelopeOverrides[note] = defaultAmpEnvelopeOverride;
        noteFilterEnvelopeOverrides[note] = defaultFilterEnvelopeOverride;
    }
    else if (currentGroupId > 0)
    {
        groupPanelStates[currentGroupId] = defaultPanelState;
        groupSoundSettings[currentGroupId] = defaultSoundSettings;
        groupAmpEnvelopeOverrides[currentGroupId] = defaultAmpEnvelopeOverride;
        groupFilterEnvelopeOverrides[currentGroupId] = defaultFilterEnvelopeOverride;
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
    setInstrumentFxState (defaults.fxState, applyToPanels);

    noteSendLevels.clear();
    if (drums)
        noteSendLevels.insert (defaults.drumNoteSends.begin(), defaults.drumNoteSends.end());
    else if (stored)
        defaults.groupSettings.sends = {};

    const auto adopted = toEditorState (defaults.groupSettings, GroupPanelState{}, GroupSoundSettings{}, drums, -1);
    defaultPanelState = adopted.panel;
    defaultSoundSettings = adopted.sound;
    defaultAmpEnvelopeOverride = adopted.ampEnvelopeOverride;
    defaultFilterEnvelopeOverride = adopted.filterEnvelopeOverride;
    defaultsFromFile = stored.has_value();
    modeDefaultsApplied = true;

    // Built-in defaults leave what the current group or note holds alone. Stored ones replace a drum note's
    // settings but not where the note sits: its centre key and key and velocity ranges are the instrument's.
    if (stored && drums)
    {
        const auto withNoteMapping = [this] (int note)
        {
            auto state = defaultStateForDrumNote (note);
            if (const auto* entry = findNoteEntry (instrumentStructure, note))
            {
                state.centerKey = entry->centerNote;
                state.keyLow = entry->keyLow;
                state.keyHigh = entry->keyHigh;
                state.velocityLow = entry->velocityLow;
                state.velocityHigh = entry->velocityHigh;
            }
            return state;
        };
        const auto note = std::clamp (currentNote, 0, 127);
        notePanelStates[note] = withNoteMapping (note);
        noteSoundSettings[note] = defaultSoundSettings;
        noteAmpEnvelopeOverrides[note] = defaultAmpEnvelopeOverride;
        noteFilterEnvelopeOverrides[note] = defaultFilterEnvelopeOverride;
        for (const auto& entry : noteSendLevels)
            notePanelStates[entry.first] = withNoteMapping (entry.first);
    }
    else if (stored && currentGroupId > 0)
    {
        groupPanelStates[currentGroupId] = defaultPanelState;
        groupSoundSettings[currentGroupId] = defaultSoundSettings;
        groupAmpEnvelopeOverrides[currentGroupId] = defaultAmpEnvelopeOverride;
        groupFilterEnvelopeOverrides[currentGroupId] = defaultFilterEnvelopeOverride;
    }

    if (applyToPanels)
        showSelectionSettings (defaultPanelState, defaultSoundSettings, false);

    updateGlobalControlTexts();
    updatePitchBendTexts();
    return stored.has_value();
}

void MainView::applyModeDefaultsAndPublish()
{
    applyModeDefaults (playbackMode, false, true);
    publishOutputTrim();
    publishPitchBendRange();

    if (!drumMode)
        publishAllGroupRuntimeSettings();
    else if (!applyingState && onDrumNoteRuntimeSettingsChanged)
    {
        for (const auto& entry : instrumentStructure.notes)
        {
            const auto note = std::clamp (entry.note, 0, 127);
            const auto panel = notePanelStates.find (note);
            const auto sound = noteSoundSettings.find (note);
            const auto settings = fromEditorState (
                panel != notePanelStates.end() ? panel->second : defaultStateForDrumNote (note),
                sanitiseModulationRoutes (sound != noteSoundSettings.end()
                                              ? sound->second
                                              : GroupSettingsStore::newNoteSoundSettings (defaultSoundSettings)),
                GroupSettingsStore::flagForGroup (noteAmpEnvelopeOverrides, note, defaultAmpEnvelopeOverride),
                GroupSettingsStore::flagForGroup (noteFilterEnvelopeOverrides, note, defaultFilterEnvelopeOverride));
            onDrumNoteRuntimeSettingsChanged (note, settings);
        }
    }
    publishInstrumentFxStates();
}
} // namespace orvella::ui
