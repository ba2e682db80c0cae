#pragma once

#include "Model/GroupRuntimeSettings.h"
#include "Model/InstrumentPlaybackMode.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace orvella::engine
{
/** Tone: a group's settings, by group label or hidden group key. */
struct GroupSettingsEntry
{
    juce::String name;
    GroupRuntimeSettings settings;
    bool setByEditor = false; // stored by a setter rather than read from the document
};

/** Drums: one note's settings. */
struct NoteSettingsEntry
{
    std::int32_t note = 0;
    GroupRuntimeSettings settings;
    bool setByEditor = false;
};

/** The runtime-settings snapshot the audio thread plays. Immutable once published: every
    change copies the published state, changes the copy and publishes it. */
struct GroupPlaybackState
{
    using GroupRecord = GroupSettingsEntry;
    using NoteRecord = NoteSettingsEntry;

    InstrumentPlaybackMode mode = InstrumentPlaybackMode::Tone;
    GroupRuntimeSettings global;
    juce::StringArray disabledGroups;
    std::vector<GroupSettingsEntry> groups;
    std::vector<NoteSettingsEntry> notes;

    /** The settings of the first group entry with exactly this name; the built-in defaults when
        the name is empty or unknown. Never the global record. */
    GroupRuntimeSettings getGroupSettings (const juce::String& name) const;

    /** The settings of the first note entry for this note; the built-in defaults when none. */
    GroupRuntimeSettings getNoteSettings (int note) const;
};
} // namespace orvella::engine
