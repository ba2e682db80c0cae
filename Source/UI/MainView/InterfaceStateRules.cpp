#include "UI/MainView/InterfaceStateRules.h"

#include "Document/SfzGroupKeys.h"

#include <algorithm>

namespace orvella::ui
{
GroupPanelState defaultNoteState (const EditorDefaults& defaults, const std::array<float, 4>& noteSendLevels)
{
    auto panel = defaults.fromFile ? defaults.panel : GroupSettingsStore::newNotePanelState (defaults.panel);
    panel.sends = noteSendLevels;
    return panel;
}

NoteDefaults drumNoteDefaults (const EditorDefaults& defaults, const std::array<float, 4>& noteSendLevels)
{
    NoteDefaults note;
    note.panel = defaultNoteState (defaults, noteSendLevels);
    note.sound = defaults.fromFile ? defaults.sound : GroupSettingsStore::newNoteSoundSettings (defaults.sound);
    note.ampEnvelopeOverride = defaults.fromFile ? defaults.ampEnvelopeOverride : true;
    note.filterEnvelopeOverride = defaults.filterEnvelopeOverride;
    return note;
}

void ensureGroupSettings (int groupId, GroupSettingsStore& store, const EditorDefaults& defaults,
                          const fx::FxState& instrumentFx)
{
    ensureGroupSettings (groupId,
                         GroupStateMaps{ store.panelStates, store.soundSettings, store.fxStates,
                                         store.ampEnvelopeOverrides, store.filterEnvelopeOverrides },
                         defaults, instrumentFx);
}

void ensureGroupSettings (int groupId, const GroupStateMaps& maps, const EditorDefaults& defaults,
                          const fx::FxState& instrumentFx)
{
    if (groupId <= 0)
        return;
    maps.panelStates.try_emplace (groupId, defaults.panel);
    maps.soundSettings.try_emplace (groupId, defaults.sound);
    maps.fxStates.try_emplace (groupId, instrumentFx);
    maps.ampEnvelopeOverrides.try_emplace (groupId, defaults.ampEnvelopeOverride);
    maps.filterEnvelopeOverrides.try_emplace (groupId, defaults.filterEnvelopeOverride);
}

std::optional<int> parseNoteFxKey (const juce::String& key)
{
    const juce::String prefix (noteKeyPrefix);
    if (!key.startsWith (prefix))
        return std::nullopt;
    const auto digits = key.substring (prefix.length());
    if (digits.isEmpty() || !digits.containsOnly ("0123456789"))
        return std::nullopt;
    int note = 0;
    for (const auto digit : digits)
        note = std::min (note * 10 + static_cast<int> (digit - '0'), 128); // saturates: long texts stay out
    if (note >= 128)
        return std::nullopt;
    return note;
}
} // namespace orvella::ui
