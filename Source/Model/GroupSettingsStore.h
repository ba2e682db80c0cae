#pragma once

#include "Document/SfzGroupClipboard.h"
#include "FX/FxState.h"
#include "Model/GroupSettingsConversion.h"
#include "Model/InstrumentStructure.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace orvella
{
using PanelStateMap = std::unordered_map<int, GroupPanelState>;
using SoundSettingsMap = std::unordered_map<int, GroupSoundSettings>;
using EnvelopeOverrideMap = std::unordered_map<int, bool>;
using FxStateMap = std::unordered_map<int, fx::FxState>;

/** Values captured under group names, in the order of the keys they were taken from. */
template <typename Value> using CapturedByName = std::vector<std::pair<juce::String, Value>>;

/** The group list's names by key; a key that is missing has no list item. */
using GroupNamesByKey = std::unordered_map<int, juce::String>;

/** The main view's per-group editor values: Tone groups by their number (a key of 0 or below is no group
    and is never stored), drum notes by MIDI note (clamped to 0..127). Entries are created with the
    defaults on first read. Message thread only. */
struct GroupSettingsStore
{
    PanelStateMap panelStates;
    SoundSettingsMap soundSettings;
    FxStateMap fxStates;
    EnvelopeOverrideMap ampEnvelopeOverrides;
    EnvelopeOverrideMap filterEnvelopeOverrides;
    PanelStateMap notePanelStates;
    SoundSettingsMap noteSoundSettings;
    EnvelopeOverrideMap noteAmpEnvelopeOverrides;
    EnvelopeOverrideMap noteFilterEnvelopeOverrides;

    // Tone groups.

    /** The group's stored values, its defaults stored first when it has none; the built-in values with
        found false, storing nothing, for a key of 0 or below. */
    static GroupEditorState stateForGroup (int key, PanelStateMap& panelStates, SoundSettingsMap& soundSettings,
                                           const GroupPanelState& defaultPanel, const GroupSoundSettings& defaultSound);

    static void setGroupState (int key, PanelStateMap& panelStates, SoundSettingsMap& soundSettings,
                               const GroupPanelState& panel, const GroupSoundSettings& sound);

    /** Stores the values for every listed group that has none; stored entries stay. */
    static void ensureGroupStates (const std::vector<int>& keys, PanelStateMap& panelStates,
                                   SoundSettingsMap& soundSettings, const GroupPanelState& panel,
                                   const GroupSoundSettings& sound);

    /** The source's values replace the target's where the source has them; an override flag the source
        lacks is removed from the target, which then follows the default flag. */
    static void copyGroupSettings (int sourceKey, int targetKey, PanelStateMap& panelStates,
                                   SoundSettingsMap& soundSettings, EnvelopeOverrideMap& ampOverrides,
                                   EnvelopeOverrideMap& filterOverrides);

    /** Stores the source's values, or the defaults where it has none, under the target. */
    static void copyGroupSettingsOrDefaults (int targetKey, int sourceKey, PanelStateMap& panelStates,
                                             SoundSettingsMap& soundSettings, EnvelopeOverrideMap& ampOverrides,
                                             EnvelopeOverrideMap& filterOverrides, const GroupPanelState& defaultPanel,
                                             const GroupSoundSettings& defaultSound);

    /** Leaves the effect racks alone: a merge removes those itself. */
    static void eraseGroups (const std::vector<int>& keys, PanelStateMap& panelStates, SoundSettingsMap& soundSettings,
                             EnvelopeOverrideMap& ampOverrides, EnvelopeOverrideMap& filterOverrides);

    static bool flagForGroup (const EnvelopeOverrideMap& flags, int key, bool defaultValue);

    /** The keys above 0, ascending, once each; the current key alone when the list is empty. */
    static std::vector<int> normaliseGroupSelection (const std::vector<int>& keys, int currentKey);

    // Drum notes.

    /** A note's panel state starts as the default one-shot, its sound as the default with a drum hit's
        amplitude envelope, and its amplitude envelope overrides the regions'. Every new drum note starts
        this way, wherever it is first stored. */
    static GroupPanelState newNotePanelState (const GroupPanelState& defaultPanel);
    static GroupSoundSettings newNoteSoundSettings (const GroupSoundSettings& defaultSound);

    static void ensureNoteState (int note, PanelStateMap& notePanelStates, SoundSettingsMap& noteSoundSettings,
                                 EnvelopeOverrideMap& noteAmpOverrides, const GroupPanelState& defaultPanel,
                                 const GroupSoundSettings& defaultSound);

    static std::pair<GroupPanelState, GroupSoundSettings> stateForNote (int note, PanelStateMap& notePanelStates,
                                                                        SoundSettingsMap& noteSoundSettings,
                                                                        EnvelopeOverrideMap& noteAmpOverrides,
                                                                        const GroupPanelState& defaultPanel,
                                                                        const GroupSoundSettings& defaultSound);

    static void setNoteState (int note, PanelStateMap& notePanelStates, SoundSettingsMap& noteSoundSettings,
                              const GroupPanelState& panel, const GroupSoundSettings& sound);

    struct DrumNoteSelection
    {
        int anchor = 0;
        std::vector<int> notes; // ascending, once each, never empty
    };

    static DrumNoteSelection makeDrumNoteSelection (int anchor, const std::vector<int>& notes);

    static std::vector<int> noteNumbersOf (const std::vector<InstrumentStructure::NoteEntry>& notes);

    // Merges: values follow their group's name while the keys change.

    /** (trimmed name, value) for each key, ascending and once, that has a named list item and an entry. */
    template <typename Value>
    static CapturedByName<Value> collectByName (const std::vector<int>& keys, const GroupNamesByKey& names,
                                                const std::unordered_map<int, Value>& map);

    /** The map rebuilt over the new list: the k-th key (ascending) of a name takes the k-th value captured
        under exactly that name; keys without one get no entry. */
    template <typename Value>
    static void restoreByName (const std::vector<int>& keys, const GroupNamesByKey& names,
                               std::unordered_map<int, Value>& map, const CapturedByName<Value>& captured);

    /** The first entry listing one of the names as a member (case counts), or whose number a hidden group
        key among the names gives; end when none. */
    static std::vector<InstrumentStructure::GroupEntry>::const_iterator
    findGroupByNames (const std::vector<InstrumentStructure::GroupEntry>& groups, const juce::StringArray& names);

    // Publishing.

    /** The instrument-wide settings the pitch-bend controls publish: the built-in ones with the bend range. */
    static GroupRuntimeSettings bendRangeSettings (double bendUp, double bendDown);

    /** What a drum note publishes: its stored values, the defaults where it has none (its keys set to the
        note when the default range is inverted), routes a drum note cannot run removed. */
    static GroupRuntimeSettings
    noteRuntimeSettings (int note, const PanelStateMap& notePanelStates, const SoundSettingsMap& noteSoundSettings,
                         const EnvelopeOverrideMap& noteAmpOverrides, const EnvelopeOverrideMap& noteFilterOverrides,
                         const GroupPanelState& defaultPanel, const GroupSoundSettings& defaultSound,
                         bool defaultAmpOverride, bool defaultFilterOverride);
};

/** The copied row of the group list: its key, name and switch state. */
struct ClipboardGroup
{
    int key = 0;
    juce::String name;
    bool enabled = true;
};

/** One group copied with all its editor values; the snapshot is empty when only the settings were copied. */
struct GroupClipboardContent
{
    ClipboardGroup group;
    GroupPanelState panelState;
    GroupSoundSettings soundSettings;
    fx::FxState fxState = []
    {
        fx::FxState state;
        state.reset();
        return state;
    }();
    std::optional<bool> ampEnvelopeOverride; // absent when the group has no stored flag
    std::optional<bool> filterEnvelopeOverride;
    sfz::SfzGroupClipboardSnapshot snapshot;
};

/** A copied group's settings with its list position relative to the first copied group. */
struct GroupSettingsClipboardEntry
{
    int listOffset = 0;
    GroupClipboardContent settings;
};

template <typename Value>
CapturedByName<Value> GroupSettingsStore::collectByName (const std::vector<int>& keys, const GroupNamesByKey& names,
                                                         const std::unordered_map<int, Value>& map)
{
    CapturedByName<Value> captured;
    for (const auto key : normaliseGroupSelection (keys, 0))
    {
        const auto name = names.find (key);
        const auto value = map.find (key);
        if (name == names.end() || value == map.end() || name->second.trim().isEmpty())
            continue;
        captured.emplace_back (name->second.trim(), value->second);
    }
    return captured;
}

template <typename Value>
void GroupSettingsStore::restoreByName (const std::vector<int>& keys, const GroupNamesByKey& names,
                                        std::unordered_map<int, Value>& map, const CapturedByName<Value>& captured)
{
    std::unordered_map<int, Value> rebuilt;
    std::vector<juce::String> seen;
    for (const auto key : normaliseGroupSelection (keys, 0))
    {
        const auto item = names.find (key);
        if (item == names.end())
            continue;
        const auto name = item->second.trim();
        if (name.isEmpty())
            continue;

        // Counting and matching compare the same way, so "Pad" and "pad" keep apart.
        auto namesakesBefore = std::count (seen.begin(), seen.end(), name);
        seen.push_back (name);
        for (const auto& [capturedName, value] : captured)
            if (capturedName == name && namesakesBefore-- == 0)
            {
                rebuilt[key] = value;
                break;
            }
    }
    map = std::move (rebuilt);
}
} // namespace orvella
