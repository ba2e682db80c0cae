#pragma once

#include "FX/FxState.h"
#include "Model/GroupSettingsStore.h"

#include <juce_core/juce_core.h>

#include <array>
#include <optional>

namespace orvella::ui
{
/** The current mode's defaults in the editor's form: what a group or note without stored values gets. */
struct EditorDefaults
{
    GroupPanelState panel;
    GroupSoundSettings sound;
    bool ampEnvelopeOverride = false;
    bool filterEnvelopeOverride = false;
    bool fromFile = false; // the defaults file had the mode
};

/** A drum note's first values. Without a defaults file a note is a one-shot with a drum hit's amplitude
    envelope that overrides the regions'; the file's defaults are taken as they are. */
struct NoteDefaults
{
    GroupPanelState panel;
    GroupSoundSettings sound;
    bool ampEnvelopeOverride = false;
    bool filterEnvelopeOverride = false;
};

/** The defaults' panel state, a one-shot unless they came from the file, with the note's send levels. */
GroupPanelState defaultNoteState (const EditorDefaults&, const std::array<float, 4>& noteSendLevels);

NoteDefaults drumNoteDefaults (const EditorDefaults&, const std::array<float, 4>& noteSendLevels);

/** The five per-group maps of a view that keeps them apart. */
struct GroupStateMaps
{
    PanelStateMap& panelStates;
    SoundSettingsMap& soundSettings;
    FxStateMap& fxStates;
    EnvelopeOverrideMap& ampEnvelopeOverrides;
    EnvelopeOverrideMap& filterEnvelopeOverrides;
};

/** Gives a group (id above 0) the defaults and a copy of the instrument's racks wherever it has no values;
    what it has stays. */
void ensureGroupSettings (int groupId, GroupSettingsStore&, const EditorDefaults&, const fx::FxState& instrumentFx);
void ensureGroupSettings (int groupId, const GroupStateMaps&, const EditorDefaults&, const fx::FxState& instrumentFx);

/** The note of a drum note's rack key: "note:" followed by digits only, below 128; nothing otherwise. */
std::optional<int> parseNoteFxKey (const juce::String& key);
} // namespace orvella::ui
