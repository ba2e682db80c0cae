#pragma once

#include "Model/InstrumentPlaybackMode.h"
#include "Model/MicrotuningScale.h"
#include "Model/RegionEditState.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace orvella
{
/** Where a region removal applies; the main view fills it from its selection. */
struct RegionRemovalScope
{
    InstrumentPlaybackMode mode = InstrumentPlaybackMode::Tone;
    int groupId = 0; // Tone: 0 or less finds the entry by name
    juce::String groupName;
    bool roundRobinOnly = false;
    int roundRobinMode = 0; // 1 sequential, 2 random
    int roundRobinPosition = 0;
    std::vector<int> notes;  // Drums
    std::vector<int> layers; // Drums: empty means every layer
};

/** The editable shape of an instrument: its Tone groups or its drum notes with their layers,
    their round-robin lanes, one RegionEditState per region index and the microtuning scale.
    A plain value: edits copy it, change the copy and hand it back to the engine. */
struct InstrumentStructure
{
    /** One round-robin lane. */
    struct RoundRobinCopy
    {
        juce::String name;  // the lane's key, e.g. "RR1" or "RR 0-0.5"
        juce::String label; // shown for the lane
        int groupNumber = 0;
        int mode = 0; // 1 sequential, 2 random
        int position = 0;
        int count = 0;
        double lorand = 0.0;
        double hirand = 1.0;
        std::vector<int> regions;
    };

    /** One Tone group as the editor lists it. */
    struct GroupEntry
    {
        juce::String name;
        juce::String label;
        int groupId = 0;
        juce::StringArray memberNames;
        std::vector<int> regions;
        std::vector<RoundRobinCopy> roundRobinCopies;
        juce::String familyName;

        /** The copy that plays as the given slot: its index, -1 when the entry's own region list
            is that slot, -2 when there is none. */
        int findRoundRobinCopy (int mode, int position) const;
    };

    /** One layer of a drum note. */
    struct LayerEntry
    {
        juce::String name;
        juce::String label;
        juce::String groupName;
        int groupId = 0;
        std::vector<int> groupIds;
        std::vector<int> regions;
        std::vector<RoundRobinCopy> roundRobinCopies;
    };

    /** One drum note. */
    struct NoteEntry
    {
        NoteEntry() = default;
        explicit NoteEntry (int n)
            : note (n)
            , centerNote (n)
            , keyLow (n)
            , keyHigh (n)
        {
        }

        int note = 0;
        int centerNote = 0;
        int keyLow = 0;
        int keyHigh = 0;
        int velocityLow = 1;
        int velocityHigh = 127;
        std::vector<LayerEntry> layers;
        std::vector<int> regions;
        std::vector<RoundRobinCopy> roundRobinCopies;
        bool flag = false;
    };

    InstrumentPlaybackMode kind = InstrumentPlaybackMode::Tone;
    MicrotuningScale scale;
    std::vector<GroupEntry> groups;
    std::vector<NoteEntry> notes;
    std::vector<RegionEditState> regions;

    /** Tone: removes the indices from the scope's group entry; true when a list changed. */
    bool removeRegionsFromGroupEntry (const RegionRemovalScope& scope, const std::vector<int>& regionIndices);

    /** Drums: removes the indices from the scope's notes and layers; true when a layer's or a
        layerless note's lists changed. */
    bool removeRegionsFromNoteEntries (const RegionRemovalScope& scope, const std::vector<int>& regionIndices);

    /** Removes the entries named by names[1..] (name or label), keeping the one named by names[0]. */
    void removeMergedGroupEntries (const juce::StringArray& names);

    /** The first entry of `after` that this structure does not cover, or nullptr. */
    const GroupEntry* findAddedGroupEntry (const InstrumentStructure& after) const;
};
} // namespace orvella
