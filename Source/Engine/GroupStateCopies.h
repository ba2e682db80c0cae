#pragma once

#include "Model/GroupPlaybackState.h"

#include <memory>

namespace orvella::engine::group_state
{
// Copy-and-change helpers for the published runtime settings: each takes the current state
// (which it never changes) and returns a new one for the caller to publish. Names compare
// ignoring case.

using StatePtr = std::shared_ptr<const GroupPlaybackState>;

/** A new state equal to state; a default state (Tone, default settings, empty lists) when empty. */
std::shared_ptr<GroupPlaybackState> copy (const StatePtr& state);

std::shared_ptr<GroupPlaybackState> withMode (const StatePtr& state, InstrumentPlaybackMode mode);

std::shared_ptr<GroupPlaybackState> withGlobalSettings (const StatePtr& state, const GroupRuntimeSettings& settings);

/** The first group entry of that name takes the name, settings and the editor mark; appended when none. */
std::shared_ptr<GroupPlaybackState> withGroupSettings (const StatePtr& state, const juce::String& name,
                                                       const GroupRuntimeSettings& settings);

/** Drums; the first entry of that note takes the settings and the editor mark; appended when none. */
std::shared_ptr<GroupPlaybackState> withNoteSettings (const StatePtr& state, int note,
                                                      const GroupRuntimeSettings& settings);

/** Enabling removes every listing of the name; disabling lists it once. */
std::shared_ptr<GroupPlaybackState> withGroupEnabled (const StatePtr& state, const juce::String& name, bool enabled);

/** Moves the settings and the disabled mark of oldName to newName, folding them into an existing
    entry of newName; names that are empty or equal ignoring case change nothing. */
std::shared_ptr<GroupPlaybackState> renameGroup (const StatePtr& state, const juce::String& oldName,
                                                 const juce::String& newName);
} // namespace orvella::engine::group_state
