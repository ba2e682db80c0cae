#pragma once

#include "FX/FxState.h"
#include "Model/GroupKeys.h"
#include "Model/GroupSettingsStore.h"
#include "Model/InstrumentPlaybackMode.h"
#include "Model/InstrumentStructure.h"
#include "Model/ModeDefaults.h"
#include "Model/SelectionModels.h"
#include "UI/MainView/InterfaceStateRules.h"

#include <juce_core/juce_core.h>

#include <array>
#include <unordered_map>
#include <vector>

namespace orvella::ui
{
/** What the main view edits, apart from how it is drawn: each group's (by the list's group key) and each drum
    note's values, the mode's defaults, the selection, the structure the engine holds and the names the engine
    knows the groups by, with the rules that keep them together. It knows no panel and sends nothing; the view
    shows it and publishes from it. Message thread only. */
struct MainViewState
{
    PanelStateMap groupPanelStates;
    SoundSettingsMap groupSoundSettings;
    FxStateMap groupFxStates;
    EnvelopeOverrideMap groupAmpEnvelopeOverrides;
    EnvelopeOverrideMap groupFilterEnvelopeOverrides;
    PanelStateMap notePanelStates;
    SoundSettingsMap noteSoundSettings;
    FxStateMap noteFxStates;
    EnvelopeOverrideMap noteAmpEnvelopeOverrides;
    EnvelopeOverrideMap noteFilterEnvelopeOverrides;
    std::unordered_map<int, ModeDefaults::SendLevels> noteSendLevels;

    // The mode's defaults: what a group or note without stored values starts from.
    GroupPanelState defaultPanelState;
    GroupSoundSettings defaultSoundSettings;
    bool defaultAmpEnvelopeOverride = false;
    bool defaultFilterEnvelopeOverride = false;
    bool defaultsFromFile = false;

    InstrumentPlaybackMode playbackMode = InstrumentPlaybackMode::Tone;
    bool drumMode = false; // the drum-note list is shown
    int currentGroupId = 0;
    std::vector<int> selectedGroupIds;
    int currentNote = 60;
    std::vector<int> selectedNotes{ 60 };
    NoteSelection noteSelection;
    int currentLayer = -1;
    std::vector<int> selectedLayers;
    RegionSelectionModel regionSelection;
    int selectedRegionIndex = -1;

    fx::FxState instrumentFxState = resetFxState();
    InstrumentStructure instrumentStructure;
    std::unordered_map<int, juce::StringArray> groupRuntimeKeys;
    std::unordered_map<int, juce::StringArray> groupMemberNames; // by the list's group key

    static fx::FxState resetFxState();

    EditorDefaults editorDefaults() const;
    GroupStateMaps groupStateMaps();
    /** A copy of the stored values in the form the publishing rules read. */
    GroupSettingsStore makeStoreView() const;

    /** The note's (clamped) send levels: the kit's, else the defaults'. */
    std::array<float, 4> noteSendLevelsFor (int note) const;
    NoteDefaults noteDefaultsFor (int note) const;
    /** Gives a group (above 0) without values the defaults and a copy of the instrument's racks. */
    void ensureGroupSettings (int groupId);
    /** Gives a note (clamped) without values its defaults and a copy of the instrument's racks. */
    void ensureNoteSettings (int note);
    /** The panel state with the note's centre key and key and velocity ranges, which belong to the kit. */
    GroupPanelState withNoteRanges (int note, GroupPanelState) const;

    /** Whether taking the structure moves the groups' values: a Tone structure that renumbered the groups.
        The view stores the panels' live values before it does. */
    bool renumbersGroups (const InstrumentStructure&) const;
    /** Takes the engine's structure: a renumbered group's values follow it by name, the runtime keys are made
        again, layers keep the order the user saw and regions the controller range an edit took away, and the
        table's selection goes (a drum note's selected layers stay). True when the values moved. */
    bool takeStructure (const InstrumentStructure&);
    /** Every note of the structure keeps its stored values (or the defaults) with the kit's ranges. */
    void takeNoteRanges();
    /** After the engine reordered the groups: values and runtime keys move from the old keys to the new ones,
        and the runtime keys are renumbered through the remap. Keys without a new one are dropped. */
    void reorderGroups (const std::unordered_map<int, int>& newIds, const GroupKeyRemap&);

    /** The rack the selection's effect edits write: the current note's in Drums, the current group's in Tone,
        the instrument's when no group is current. */
    fx::FxState& currentFxState();
    /** The slot an FX page edit writes (rack and slot clamped in place): rack 1 is the selection's own, 0 and
        2 the instrument's. */
    fx::FxSlotState& slotForEdit (int& rack, int& slot);
    /** The notes a group-rack edit writes in Drums: the selection (or the current note), clamped, once each. */
    std::vector<int> fxTargetNotes() const;
    /** The groups whose racks go to the engine: the listed ones, those with a stored rack and the current
        one, above 0, ascending and once. */
    std::vector<int> groupsSendingRacks (const std::vector<int>& listedGroups) const;

    /** The regions left the instrument: the table's selection goes, and the selected region's id follows. */
    void regionsRemoved (const std::vector<int>& regionIndices);

    /** Forgets every group's and note's stored values and racks. */
    void forgetStoredValues();
};
} // namespace orvella::ui
