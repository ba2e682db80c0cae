#pragma once

#include "Library/NameIds.h"
#include "Model/GroupPlaybackState.h"
#include "Model/PlaybackInstrument.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace orvella::engine
{
/** The nameIdOf a group name under the rule group names follow for settings, disabling and
    stops: equal ignoring case. Not for the audio thread. */
int groupMatchIdOf (const juce::String& name);

/** What note-on needs of an instrument alone, shared by every snapshot of that instrument. */
struct InstrumentPlaybackIndex
{
    /** One group of regions: the regions sharing a group key and label. */
    struct Group
    {
        juce::String key, label;
        int routingId = 0;                   // the key's id; voices of one routing id share a bus
        std::array<int, 2> matchIds{ 0, 0 }; // key and label (0: none) under the group-name rule
    };

    struct Region
    {
        int group = 0;
        int familyId = 0; // round-robin family, 0: not in round robin
        int note = -1;    // a drum kit's note that holds the region, or -1
    };

    /** The regions whose key range holds a key, in region order: keyRegions from keyStart[key]
        to keyStart[key + 1]. */
    std::array<int, 129> keyStart{};
    std::vector<int> keyRegions;
    std::vector<Region> regions;
    std::vector<Group> groups;

    /** A file Orvella did not write: its regions follow the format's playback rules. */
    bool standard = false;
    /** The notes that select the sw_last articulation while they are the last one pressed. */
    std::array<bool, 128> switchKeys{};
    /** The regions a controller starts (on_loccN), which no note plays, and the controllers that
        start one, hold notes as a sustain pedal of their own (sustain_cc) or as a sostenuto pedal. */
    std::vector<int> controllerRegions;
    std::array<bool, 128> startControllers{}, sustainControllers{}, sostenutoControllers{};
};

/** An instrument and the settings it plays with, published together with the tables note-on
    reads: per key its candidate regions, per group its settings entry and whether it is
    disabled, per region its group, routing and round-robin family. Immutable once built. */
struct PlaybackSnapshot
{
    std::shared_ptr<const PlaybackInstrument> instrument;
    std::shared_ptr<const GroupPlaybackState> state;
    std::shared_ptr<const InstrumentPlaybackIndex> index;

    bool drums = false;
    /** Tone: per group the index of its entry in state->groups, or -1 for the global settings. */
    std::vector<int> groupSettings;
    /** Per group, whether its regions are left silent. */
    std::vector<std::uint64_t> disabledGroups;
    /** Drums: per note the index of its entry in state->notes, or -1. */
    std::array<int, 128> noteSettings{};
    /** Drums: per note the id of its routing key, "note:" and the note number. */
    std::array<int, 128> noteRoutingIds{};
    /** The settings without a state. */
    GroupRuntimeSettings defaults;

    bool isGroupDisabled (int group) const noexcept
    {
        return (disabledGroups[(size_t)group >> 6] >> (group & 63) & 1u) != 0;
    }

    /** The settings entry of a region played on a note, or null for the global ones. A kit's region
        played on a key without an entry of its own plays with its own note's entry. */
    const GroupRuntimeSettings* entrySettings (int regionIndex, int note) const noexcept;
    /** The global settings, or the built-in ones without a state. */
    const GroupRuntimeSettings& globalSettings() const noexcept { return state != nullptr ? state->global : defaults; }
};

using PlaybackSnapshotPtr = std::shared_ptr<const PlaybackSnapshot>;

/** Builds the tables of the pair; reuses the instrument tables of `previous` when it holds the
    same instrument. None without an instrument. Message thread or a load job. */
PlaybackSnapshotPtr makePlaybackSnapshot (std::shared_ptr<const PlaybackInstrument> instrument,
                                          std::shared_ptr<const GroupPlaybackState> state,
                                          const PlaybackSnapshot* previous = nullptr);
} // namespace orvella::engine
