#include "Model/PlaybackSnapshot.h"
#include "Document/UpperCaseNames.h"

#include "Document/SfzGroupKeys.h"

#include <unordered_map>
#include <unordered_set>

namespace orvella::engine
{
namespace
{
// A key range holds the keys between its two ends, whichever is the higher.
int lowKey (const PlaybackRegion& r) noexcept
{
    return std::max (0, std::min (r.keyLow, r.keyHigh));
}

int highKey (const PlaybackRegion& r) noexcept
{
    return std::min (127, std::max (r.keyLow, r.keyHigh));
}

struct KeyAndLabelHash
{
    size_t operator() (const std::pair<juce::String, juce::String>& p) const noexcept
    {
        const std::hash<juce::String> hash;
        return hash (p.first) * 31u + hash (p.second);
    }
};

/** A region of a file Orvella did not write that a controller starts plays on no note; a release
    region ignores its controller ranges. */
bool startsOnController (const PlaybackRegion& r) noexcept
{
    return r.playback.used && !r.playback.controllerTriggers.empty() && r.trigger != TriggerMode::Release;
}

bool playsOnNotes (const PlaybackRegion& r) noexcept
{
    return !r.playback.offKeyboard && !startsOnController (r);
}

/** What a region of a file Orvella did not write adds to the instrument's tables: the keys that select
    its sw_last articulation (the file's sw_lokey..sw_hikey, else the articulation's own keys), the
    controllers that start it and the pedals that hold it. */
void noteStandardRegion (InstrumentPlaybackIndex& index, const PlaybackRegion& region, int regionIndex)
{
    const auto& playback = region.playback;
    index.standard = true;
    if (startsOnController (region))
    {
        index.controllerRegions.push_back (regionIndex);
        for (const auto& trigger : playback.controllerTriggers)
            if (trigger.cc >= 0 && trigger.cc < 128)
                index.startControllers[(size_t)trigger.cc] = true;
    }
    index.sustainControllers[(size_t)juce::jlimit (0, 127, playback.sustainController)] = true;
    if (playback.sostenutoSwitch)
        index.sostenutoControllers[(size_t)juce::jlimit (0, 127, playback.sostenutoController)] = true;
    if (playback.lastLow < 0)
        return;
    const auto low = playback.switchRangeSet ? playback.switchLowKey : playback.lastLow;
    const auto high = playback.switchRangeSet ? playback.switchHighKey : playback.lastHigh;
    for (int key = std::max (0, low); key <= std::min (127, high); ++key)
        index.switchKeys[(size_t)key] = true;
}

std::shared_ptr<const InstrumentPlaybackIndex> buildIndex (const PlaybackInstrument& instrument)
{
    auto index = std::make_shared<InstrumentPlaybackIndex>();
    const auto& regions = instrument.regions;
    index->regions.resize (regions.size());

    std::unordered_map<std::pair<juce::String, juce::String>, int, KeyAndLabelHash> groupOf;
    std::array<int, 128> perKey{};
    for (size_t i = 0; i < regions.size(); ++i)
    {
        const auto& r = regions[i];
        const auto found = groupOf.try_emplace ({ r.groupKey, r.groupLabel }, (int)index->groups.size());
        if (found.second)
        {
            InstrumentPlaybackIndex::Group group;
            group.key = r.groupKey;
            group.label = r.groupLabel;
            group.routingId = nameIdOf (r.groupKey);
            group.matchIds = { groupMatchIdOf (r.groupKey),
                               r.groupLabel.isNotEmpty() ? groupMatchIdOf (r.groupLabel) : 0 };
            index->groups.push_back (group);
        }
        auto& entry = index->regions[i];
        entry.group = found.first->second;
        if (r.roundRobinEnabled)
            entry.familyId = nameIdOf (r.roundRobinKey.isNotEmpty() ? r.roundRobinKey : r.groupKey);
        if (r.playback.used)
            noteStandardRegion (*index, r, (int)i);
        if (!playsOnNotes (r))
            continue;
        for (int key = lowKey (r); key <= highKey (r); ++key)
            ++perKey[(size_t)key];
    }

    // The first note that lists a region is its own.
    for (const auto& note : instrument.structure.notes)
    {
        const auto own = [&index, &note] (const std::vector<int>& list)
        {
            for (const auto r : list)
                if (r >= 0 && r < (int)index->regions.size() && index->regions[(size_t)r].note < 0)
                    index->regions[(size_t)r].note = juce::jlimit (0, 127, note.note);
        };
        own (note.regions);
        for (const auto& layer : note.layers)
            own (layer.regions);
        for (const auto& copy : note.roundRobinCopies)
            own (copy.regions);
    }

    for (int key = 0; key < 128; ++key)
        index->keyStart[(size_t)key + 1] = index->keyStart[(size_t)key] + perKey[(size_t)key];
    index->keyRegions.resize ((size_t)index->keyStart[128]);
    auto next = index->keyStart;
    for (size_t i = 0; i < regions.size(); ++i)
    {
        if (!playsOnNotes (regions[i]))
            continue;
        for (int key = lowKey (regions[i]); key <= highKey (regions[i]); ++key)
            index->keyRegions[(size_t)next[(size_t)key]++] = (int)i;
    }
    return index;
}

// Group names match ignoring case, which is equality once every character is upper-cased.
juce::String folded (const juce::String& name)
{
    return sfz::upperCaseName (name);
}
} // namespace

int groupMatchIdOf (const juce::String& name)
{
    // Equal ignoring case is equal after upper-casing each character.
    return nameIdOf (folded (name));
}

const GroupRuntimeSettings* PlaybackSnapshot::entrySettings (int regionIndex, int note) const noexcept
{
    if (state == nullptr)
        return nullptr;
    auto entry = drums ? noteSettings[(size_t)juce::jlimit (0, 127, note)]
                       : groupSettings[(size_t)index->regions[(size_t)regionIndex].group];
    if (drums && entry < 0)
        if (const auto own = index->regions[(size_t)regionIndex].note; own >= 0)
            entry = noteSettings[(size_t)own];
    if (entry < 0)
        return nullptr;
    return drums ? &state->notes[(size_t)entry].settings : &state->groups[(size_t)entry].settings;
}

PlaybackSnapshotPtr makePlaybackSnapshot (std::shared_ptr<const PlaybackInstrument> instrument,
                                          std::shared_ptr<const GroupPlaybackState> state,
                                          const PlaybackSnapshot* previous)
{
    if (instrument == nullptr)
        return nullptr;
    auto snapshot = std::make_shared<PlaybackSnapshot>();
    snapshot->index = previous != nullptr && previous->instrument == instrument && previous->index != nullptr
                          ? previous->index
                          : buildIndex (*instrument);
    snapshot->instrument = std::move (instrument);
    snapshot->state = std::move (state);
    snapshot->drums = snapshot->state != nullptr && snapshot->state->mode == InstrumentPlaybackMode::Drums;

    const auto& groups = snapshot->index->groups;
    snapshot->groupSettings.assign (groups.size(), -1);
    snapshot->disabledGroups.assign ((groups.size() + 63) / 64, 0);
    snapshot->noteSettings.fill (-1);
    for (int note = 0; note < 128; ++note)
        snapshot->noteRoutingIds[(size_t)note] = nameIdOf (makeNoteKey (note));

    if (const auto* playback = snapshot->state.get())
    {
        std::unordered_map<juce::String, int> entries; // the first entry of each name
        for (size_t i = 0; i < playback->groups.size(); ++i)
            entries.try_emplace (folded (playback->groups[i].name), (int)i);
        std::unordered_set<juce::String> disabled;
        for (const auto& name : playback->disabledGroups)
            disabled.insert (folded (name));

        const auto entryOf = [&entries] (const juce::String& name)
        {
            const auto found = entries.find (name);
            return found != entries.end() ? found->second : -1;
        };
        for (size_t g = 0; g < groups.size(); ++g)
        {
            const auto key = folded (groups[g].key);
            const auto label = groups[g].label.isNotEmpty() ? folded (groups[g].label) : juce::String();
            auto entry = entryOf (key);
            if (entry < 0 && label.isNotEmpty())
                entry = entryOf (label);
            snapshot->groupSettings[g] = entry;
            if (disabled.count (key) > 0 || (label.isNotEmpty() && disabled.count (label) > 0))
                snapshot->disabledGroups[g >> 6] |= std::uint64_t (1) << (g & 63);
        }
        for (size_t i = playback->notes.size(); i-- > 0;)
        {
            const auto note = playback->notes[i].note;
            if (note >= 0 && note < 128)
                snapshot->noteSettings[(size_t)note] = (int)i; // the first entry of a note wins
        }
    }
    return snapshot;
}
} // namespace orvella::engine
