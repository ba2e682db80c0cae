#pragma once

#include "Model/GroupPlaybackState.h"
#include "Model/GroupSettingsStore.h"
#include "UI/MainView/InterfaceStateRules.h"

#include <functional>
#include <memory>
#include <vector>

namespace orvella::ui
{
// What the main view sends the engine for its groups and drum notes. The view holds the guard that keeps
// these silent while it applies state received from the engine; they only decide what goes out, and in
// which order, through the senders given.

using GroupSettingsSender = std::function<void (const juce::String& runtimeKey, const GroupRuntimeSettings&)>;
using NoteSettingsSender = std::function<void (int note, const GroupRuntimeSettings&)>;
using GroupNameLookup = std::function<juce::String (int groupKey)>;

/** What the panels show right now: the current group's or note's values as edited. */
struct LivePanelValues
{
    GroupPanelState panel;
    GroupSoundSettings sound;
};

struct ToneSelection
{
    std::vector<int> selectedGroupIds;
    int currentGroupId = 0;
    juce::String focusedGroupName; // the name of the focused list item's group
};

/** The groups a Tone selection sends, with their names: the selected ids (the current one alone when none
    is selected) above 0, ascending and once; an id without a list name is skipped, except that the current
    one falls back to the focused item's name. */
std::vector<std::pair<int, juce::String>> groupsToPublish (const ToneSelection&, const GroupNameLookup&);

/** Sends each group of the selection once per runtime key: the current group with the live values, the
    others with their stored values or the defaults. */
void publishSelectedGroups (const ToneSelection&, const GroupNameLookup&, const InstrumentStructure&,
                            const GroupSettingsStore&, const LivePanelValues&, const EditorDefaults&,
                            const GroupSettingsSender&);

/** Sends every listed group with a name (ascending, once), with its stored values or the defaults; the view
    stores the current group's live values first. */
void publishGroups (const std::vector<int>& groupKeys, const GroupNameLookup&, const InstrumentStructure&,
                    const GroupSettingsStore&, const EditorDefaults&, const GroupSettingsSender&);

/** The settings one selected drum note sends: its stored panel state, or the live one with the defaults'
    centre key and key range (the note itself when that range is inverted); its stored sound or the live one,
    with the routes a note cannot run removed. */
GroupRuntimeSettings selectedNoteSettings (int note, const GroupSettingsStore&, const LivePanelValues&,
                                           const EditorDefaults&);

/** Sends every selected note in the order of the list. */
void publishSelectedNotes (const std::vector<int>& selectedNotes, const GroupSettingsStore&, const LivePanelValues&,
                           const EditorDefaults&, const NoteSettingsSender&);

/** After a load rebuilt the view, the engine's group state read before the rebuild goes back into its slot,
    replacing what the view published meanwhile. When there was none (nothing loaded before), what was
    published stays: putting back nothing would leave a Drums instrument playing as Tone. */
bool putBackGroupPlaybackState (const std::shared_ptr<const engine::GroupPlaybackState>& readBeforeRebuild,
                                const std::function<void (std::shared_ptr<const engine::GroupPlaybackState>)>& store);
} // namespace orvella::ui
