#include "Model/GroupSettingsStore.h"

#include "Document/SfzGroupKeys.h"

#include <algorithm>

namespace orvella
{
namespace
{
int clampNote (int note) noexcept
{
    return std::clamp (note, 0, 127);
}

template <typename Value> const Value* find (const std::unordered_map<int, Value>& map, int key)
{
    const auto it = map.find (key);
    return it != map.end() ? &it->second : nullptr;
}

void copyFlag (EnvelopeOverrideMap& flags, int sourceKey, int targetKey)
{
    if (const auto* flag = find (flags, sourceKey))
        flags[targetKey] = *flag;
    else
        flags.erase (targetKey);
}
} // namespace

GroupEditorState GroupSettingsStore::stateForGroup (int key, PanelStateMap& panelStates,
                                                    SoundSettingsMap& soundSettings,
                                                    const GroupPanelState& defaultPanel,
                                                    const GroupSoundSettings& defaultSound)
{
    if (key <= 0)
        return {};

    const auto& panel = panelStates.try_emplace (key, defaultPanel).first->second;
    const auto& sound = soundSettings.try_emplace (key, defaultSound).first->second;

    GroupEditorState state;
    state.panel = panel;
    state.sound = sound;
    state.found = true;
    return state;
}

void GroupSettingsStore::setGroupState (int key, PanelStateMap& panelStates, SoundSettingsMap& soundSettings,
                                        const GroupPanelState& panel, const GroupSoundSettings& sound)
{
    if (key <= 0)
        return;
    panelStates[key] = panel;
    soundSettings[key] = sound;
}

void GroupSettingsStore::ensureGroupStates (const std::vector<int>& keys, PanelStateMap& panelStates,
                                            SoundSettingsMap& soundSettings, const GroupPanelState& panel,
                                            const GroupSoundSettings& sound)
{
    for (const auto key : keys)
    {
        if (key <= 0)
            continue;
        soundSettings.try_emplace (key, sound);
        panelStates.try_emplace (key, panel);
    }
}

void GroupSettingsStore::copyGroupSettings (int sourceKey, int targetKey, PanelStateMap& panelStates,
                                            SoundSettingsMap& soundSettings, EnvelopeOverrideMap& ampOverrides,
                                            EnvelopeOverrideMap& filterOverrides)
{
    if (sourceKey <= 0 || targetKey <= 0)
        return;

    if (const auto* panel = find (panelStates, sourceKey))
        panelStates[targetKey] = *panel;
    if (const auto* sound = find (soundSettings, sourceKey))
        soundSettings[targetKey] = *sound;

    copyFlag (ampOverrides, sourceKey, targetKey);
    copyFlag (filterOverrides, sourceKey, targetKey);
}

void GroupSettingsStore::copyGroupSettingsOrDefaults (int targetKey, int sourceKey, PanelStateMap& panelStates,
                                                      SoundSettingsMap& soundSettings,
                                                      EnvelopeOverrideMap& ampOverrides,
                                                      EnvelopeOverrideMap& filterOverrides,
                                                      const GroupPanelState& defaultPanel,
                                                      const GroupSoundSettings& defaultSound)
{
    if (targetKey <= 0)
        return;

    auto panel = defaultPanel;
    auto sound = defaultSound;
    if (sourceKey > 0)
    {
        if (const auto* stored = find (panelStates, sourceKey))
            panel = *stored;
        if (const auto* stored = find (soundSettings, sourceKey))
            sound = *stored;
        if (const auto* flag = find (ampOverrides, sourceKey))
            ampOverrides[targetKey] = *flag;
        if (const auto* flag = find (filterOverrides, sourceKey))
            filterOverrides[targetKey] = *flag;
    }

    panelStates[targetKey] = panel;
    soundSettings[targetKey] = sound;
}

void GroupSettingsStore::eraseGroups (const std::vector<int>& keys, PanelStateMap& panelStates,
                                      SoundSettingsMap& soundSettings, EnvelopeOverrideMap& ampOverrides,
                                      EnvelopeOverrideMap& filterOverrides)
{
    for (const auto key : keys)
    {
        panelStates.erase (key);
        soundSettings.erase (key);
        ampOverrides.erase (key);
        filterOverrides.erase (key);
    }
}

bool GroupSettingsStore::flagForGroup (const EnvelopeOverrideMap& flags, int key, bool defaultValue)
{
    const auto* flag = find (flags, key);
    return flag != nullptr ? *flag : defaultValue;
}

std::vector<int> GroupSettingsStore::normaliseGroupSelection (const std::vector<int>& keys, int currentKey)
{
    auto result = keys;
    if (result.empty() && currentKey > 0)
        result.push_back (currentKey);

    result.erase (std::remove_if (result.begin(), result.end(), [] (int key) { return key <= 0; }), result.end());
    std::sort (result.begin(), result.end());
    result.erase (std::unique (result.begin(), result.end()), result.end());
    return result;
}

GroupPanelState GroupSettingsStore::newNotePanelState (const GroupPanelState& defaultPanel)
{
    auto panel = defaultPanel;
    panel.triggerChoice = 5; // one shot
    return panel;
}

GroupSoundSettings GroupSettingsStore::newNoteSoundSettings (const GroupSoundSettings& defaultSound)
{
    auto sound = defaultSound;
    sound.ampEnvelope.decay1 = 1.0f;
    sound.ampEnvelope.sustain1 = 1.0f;
    sound.ampEnvelope.decay2 = 0.0f;
    sound.ampEnvelope.sustain2 = 1.0f;
    sound.ampEnvelope.release = 0.05f;
    return sound;
}

void GroupSettingsStore::ensureNoteState (int note, PanelStateMap& notePanelStates, SoundSettingsMap& noteSoundSettings,
                                          EnvelopeOverrideMap& noteAmpOverrides, const GroupPanelState& defaultPanel,
                                          const GroupSoundSettings& defaultSound)
{
    note = clampNote (note);
    if (notePanelStates.find (note) == notePanelStates.end())
        notePanelStates.emplace (note, newNotePanelState (defaultPanel));
    if (noteSoundSettings.find (note) == noteSoundSettings.end())
        noteSoundSettings.emplace (note, newNoteSoundSettings (defaultSound));
    noteAmpOverrides.try_emplace (note, true);
}

std::pair<GroupPanelState, GroupSoundSettings>
GroupSettingsStore::stateForNote (int note, PanelStateMap& notePanelStates, SoundSettingsMap& noteSoundSettings,
                                  EnvelopeOverrideMap& noteAmpOverrides, const GroupPanelState& defaultPanel,
                                  const GroupSoundSettings& defaultSound)
{
    note = clampNote (note);
    ensureNoteState (note, notePanelStates, noteSoundSettings, noteAmpOverrides, defaultPanel, defaultSound);
    return { notePanelStates.at (note), noteSoundSettings.at (note) };
}

void GroupSettingsStore::setNoteState (int note, PanelStateMap& notePanelStates, SoundSettingsMap& noteSoundSettings,
                                       const GroupPanelState& panel, const GroupSoundSettings& sound)
{
    note = clampNote (note);
    notePanelStates[note] = panel;
    noteSoundSettings[note] = sound;
}

GroupSettingsStore::DrumNoteSelection GroupSettingsStore::makeDrumNoteSelection (int anchor,
                                                                                 const std::vector<int>& notes)
{
    DrumNoteSelection selection;
    selection.anchor = clampNote (anchor);
    for (const auto note : notes)
        selection.notes.push_back (clampNote (note));
    if (selection.notes.empty())
        selection.notes.push_back (selection.anchor);

    std::sort (selection.notes.begin(), selection.notes.end());
    selection.notes.erase (std::unique (selection.notes.begin(), selection.notes.end()), selection.notes.end());
    return selection;
}

std::vector<int> GroupSettingsStore::noteNumbersOf (const std::vector<InstrumentStructure::NoteEntry>& notes)
{
    std::vector<int> numbers;
    numbers.reserve (notes.size());
    for (const auto& entry : notes)
        numbers.push_back (entry.note);
    return numbers;
}

std::vector<InstrumentStructure::GroupEntry>::const_iterator
GroupSettingsStore::findGroupByNames (const std::vector<InstrumentStructure::GroupEntry>& groups,
                                      const juce::StringArray& names)
{
    return std::find_if (groups.begin(), groups.end(),
                         [&] (const InstrumentStructure::GroupEntry& entry)
                         {
                             for (const auto& name : names)
                             {
                                 if (entry.memberNames.contains (name))
                                     return true;
                                 const auto number = parseGroupKey (name);
                                 if (number >= 1 && number == entry.groupId)
                                     return true;
                             }
                             return false;
                         });
}

GroupRuntimeSettings GroupSettingsStore::bendRangeSettings (double bendUp, double bendDown)
{
    GroupRuntimeSettings settings;
    settings.bendUp = bendUp;
    settings.bendDown = bendDown;
    return settings;
}

GroupRuntimeSettings GroupSettingsStore::noteRuntimeSettings (int note, const PanelStateMap& notePanelStates,
                                                              const SoundSettingsMap& noteSoundSettings,
                                                              const EnvelopeOverrideMap& noteAmpOverrides,
                                                              const EnvelopeOverrideMap& noteFilterOverrides,
                                                              const GroupPanelState& defaultPanel,
                                                              const GroupSoundSettings& defaultSound,
                                                              bool defaultAmpOverride, bool defaultFilterOverride)
{
    // A note without stored values publishes what it would get when first stored.
    GroupPanelState panel;
    if (const auto* stored = find (notePanelStates, note))
        panel = *stored;
    else
    {
        panel = newNotePanelState (defaultPanel);
        if (panel.keyHigh < panel.keyLow)
            panel.centerKey = panel.keyLow = panel.keyHigh = clampNote (note);
    }

    const auto* storedSound = find (noteSoundSettings, note);
    const auto sound =
        sanitiseModulationRoutes (storedSound != nullptr ? *storedSound : newNoteSoundSettings (defaultSound));
    const auto* storedAmpFlag = find (noteAmpOverrides, note);
    const bool ampOverride =
        storedAmpFlag != nullptr ? *storedAmpFlag : (storedSound != nullptr ? defaultAmpOverride : true);

    return fromEditorState (panel, sound, ampOverride, flagForGroup (noteFilterOverrides, note, defaultFilterOverride));
}
} // namespace orvella
