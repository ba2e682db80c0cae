#include "Model/NoteLayerQueries.h"

#include "Model/RoundRobinFamilies.h"

#include <algorithm>
#include <functional>
#include <numeric>

namespace orvella
{
namespace
{
using GroupEntry = InstrumentStructure::GroupEntry;
using LayerEntry = InstrumentStructure::LayerEntry;
using RoundRobinCopy = InstrumentStructure::RoundRobinCopy;

bool contains (const std::vector<int>& list, int value)
{
    return std::find (list.begin(), list.end(), value) != list.end();
}

void removeAll (std::vector<int>& list, int value)
{
    list.erase (std::remove (list.begin(), list.end(), value), list.end());
}

template <typename Entry> bool holds (const Entry& entry, int regionIndex)
{
    if (contains (entry.regions, regionIndex))
        return true;

    return std::any_of (entry.roundRobinCopies.begin(), entry.roundRobinCopies.end(),
                        [regionIndex] (const RoundRobinCopy& c) { return contains (c.regions, regionIndex); });
}

template <typename Entry> void forEachRegion (const Entry& entry, const std::function<void (int)>& visit)
{
    for (auto index : entry.regions)
        visit (index);

    for (const auto& copy : entry.roundRobinCopies)
        for (auto index : copy.regions)
            visit (index);
}

const RegionEditState* rowOf (const InstrumentStructure& structure, int index)
{
    return index >= 0 && index < (int)structure.regions.size() ? &structure.regions[(size_t)index] : nullptr;
}

int lanePosition (const RoundRobinCopy& copy)
{
    return std::max (copy.position, 1);
}

bool isSequential (const RoundRobinCopy& copy)
{
    return copy.mode == RoundRobinMode::Sequential;
}

/** Lane order: sequential lanes first by position, then the others by their random bound. */
std::vector<const RoundRobinCopy*> orderedLanes (const GroupEntry& entry)
{
    std::vector<const RoundRobinCopy*> lanes;
    for (const auto& copy : entry.roundRobinCopies)
        lanes.push_back (&copy);

    std::stable_sort (lanes.begin(), lanes.end(),
                      [] (const RoundRobinCopy* a, const RoundRobinCopy* b)
                      {
                          if (isSequential (*a) != isSequential (*b))
                              return isSequential (*a);

                          if (isSequential (*a))
                              return lanePosition (*a) < lanePosition (*b);

                          return a->lorand < b->lorand;
                      });

    return lanes;
}

const GroupEntry* findScopeEntry (const InstrumentStructure& structure, const RegionRemovalScope& scope)
{
    for (const auto& entry : structure.groups)
    {
        if (scope.groupId <= 0 ? (entry.name == scope.groupName || entry.label == scope.groupName)
                               : entry.groupId == scope.groupId)
            return &entry;
    }

    return nullptr;
}
} // namespace

double ccValueToPanPercent (int value)
{
    const auto v = std::min (value, 127);

    if (v < 0)
        return -100.0;
    if (v == 64)
        return 0.0;
    if (v > 64)
        return (v - 64) * 100.0 / 63.0;

    return v * 100.0 / 64.0 - 100.0;
}

double ccValueToVolumeDb (int value)
{
    return juce::jlimit (0, 127, value) / 127.0 * 102.0 - 96.0;
}

const InstrumentStructure::NoteEntry* findNoteEntry (const InstrumentStructure& structure, int note)
{
    for (const auto& entry : structure.notes)
        if (entry.note == note)
            return &entry;

    return nullptr;
}

juce::StringArray layerNamesForNote (const InstrumentStructure& structure, int note)
{
    juce::StringArray names;

    if (const auto* entry = findNoteEntry (structure, note))
        for (size_t i = 0; i < entry->layers.size(); ++i)
            names.add (entry->layers[i].name.isNotEmpty() ? entry->layers[i].name
                                                          : "Layer " + juce::String ((int)i + 1));

    return names;
}

std::optional<RoundRobinSlot> roundRobinInfoForLayer (const InstrumentStructure& structure, int note, int layer)
{
    const auto* entry = findNoteEntry (structure, note);
    if (entry == nullptr || layer < 0 || layer >= (int)entry->layers.size())
        return std::nullopt;

    const auto& l = entry->layers[(size_t)layer];

    if (!l.roundRobinCopies.empty())
        return RoundRobinSlot{ l.roundRobinCopies.front().mode, lanePosition (l.roundRobinCopies.front()) };

    if (l.regions.empty())
        return std::nullopt;

    const auto* row = rowOf (structure, l.regions.front());
    return RoundRobinSlot{ 1, row != nullptr ? std::max (row->roundRobinPosition, 1) : 1 };
}

std::vector<int> layersWithMatchingRegion (const InstrumentStructure& structure, int note, int regionIndex)
{
    std::vector<int> result;
    const auto* given = rowOf (structure, regionIndex);
    const auto* entry = findNoteEntry (structure, note);

    if (given == nullptr || entry == nullptr)
        return result;

    const auto matches = [&] (int index)
    {
        const auto* row = rowOf (structure, index);
        return row != nullptr && row->ccNumber == given->ccNumber &&
               row->roundRobinPosition == given->roundRobinPosition &&
               (given->ccNumber < 0 || (row->ccLow == given->ccLow && row->ccHigh == given->ccHigh));
    };

    for (size_t i = 0; i < entry->layers.size(); ++i)
    {
        bool found = false;
        forEachRegion (entry->layers[i], [&] (int index) { found = found || matches (index); });

        if (found)
            result.push_back ((int)i);
    }

    return result;
}

RegionLocation locateRegion (const InstrumentStructure& structure, bool drums, int regionIndex)
{
    RegionLocation location;

    if (drums)
    {
        for (const auto& entry : structure.notes)
            for (size_t i = 0; i < entry.layers.size(); ++i)
                if (holds (entry.layers[i], regionIndex))
                    return { true, true, entry.note, (int)i, {} };

        return location;
    }

    for (const auto& entry : structure.groups)
        if (holds (entry, regionIndex))
            return { true, false, -1, -1, entry.name };

    return location;
}

std::vector<RegionEditState> collectRegionEditStates (const InstrumentStructure& structure, bool drums,
                                                      const std::vector<int>& notes, const std::vector<int>& layers,
                                                      const RegionRemovalScope& groupScope)
{
    std::vector<RegionEditState> states;
    std::vector<bool> taken (structure.regions.size(), false);

    const auto take = [&] (int index)
    {
        if (index >= 0 && index < (int)structure.regions.size() && !taken[(size_t)index])
        {
            taken[(size_t)index] = true;
            states.push_back (structure.regions[(size_t)index]);
        }
    };

    if (drums)
    {
        for (const auto& entry : structure.notes)
        {
            if (!contains (notes, entry.note))
                continue;

            if (layers.empty())
                for (const auto& layer : entry.layers)
                    forEachRegion (layer, take);
            else
                for (auto index : layers)
                    if (index >= 0 && index < (int)entry.layers.size())
                        forEachRegion (entry.layers[(size_t)index], take);
        }

        return states;
    }

    if (groupScope.groupId <= 0 && groupScope.groupName.trim().isEmpty())
        return states;

    if (const auto* entry = findScopeEntry (structure, groupScope))
    {
        if (!groupScope.roundRobinOnly)
        {
            forEachRegion (*entry, take);
        }
        else if (groupScope.roundRobinMode == RoundRobinMode::Sequential && groupScope.roundRobinPosition == 1 &&
                 !entry->regions.empty())
        {
            for (auto index : entry->regions)
                take (index);
        }
        else
        {
            const bool shifted = !entry->regions.empty() && !entry->roundRobinCopies.empty();
            int i = 0;

            for (const auto* copy : orderedLanes (*entry))
            {
                const auto effective = copy->position > 0 ? copy->position : (shifted ? i + 2 : i + 1);

                if (copy->mode == groupScope.roundRobinMode &&
                    (groupScope.roundRobinPosition < 1 || effective == groupScope.roundRobinPosition))
                {
                    for (auto index : copy->regions)
                        take (index);
                    break;
                }

                ++i;
            }
        }
    }

    if (states.empty() && structure.groups.empty())
        return structure.regions;

    return states;
}

const InstrumentStructure::GroupEntry* findGroupEntryByName (const InstrumentStructure& structure,
                                                             const juce::String& name)
{
    for (const auto& entry : structure.groups)
        if (entry.name == name || entry.label == name)
            return &entry;

    return nullptr;
}

const InstrumentStructure::GroupEntry* findGroupEntry (const InstrumentStructure& structure, int groupId,
                                                       const juce::String& groupName)
{
    const auto name = groupName.trim();
    const auto named = [&name] (const InstrumentStructure::GroupEntry& entry)
    { return entry.name.equalsIgnoreCase (name) || entry.label.equalsIgnoreCase (name); };

    // Ids start at 1: an entry without one is found by its name only.
    const InstrumentStructure::GroupEntry* byId = nullptr;
    for (const auto& entry : structure.groups)
        if (groupId > 0 && entry.groupId == groupId)
        {
            byId = &entry;
            break;
        }
    if (byId != nullptr && (name.isEmpty() || named (*byId)))
        return byId;

    if (name.isNotEmpty())
        for (const auto& entry : structure.groups)
            if (named (entry))
                return &entry;

    return byId;
}

const InstrumentStructure::GroupEntry* findGroupEntryHoldingRegion (const InstrumentStructure& structure,
                                                                    int regionIndex)
{
    for (const auto& entry : structure.groups)
        if (holds (entry, regionIndex))
            return &entry;

    return nullptr;
}

std::vector<int> layerRegionIndices (const InstrumentStructure::LayerEntry& layer)
{
    std::vector<int> indices;
    forEachRegion (layer,
                   [&indices] (int index)
                   {
                       if (index >= 0)
                           indices.push_back (index);
                   });

    std::sort (indices.begin(), indices.end());
    indices.erase (std::unique (indices.begin(), indices.end()), indices.end());
    return indices;
}

void removeRegionFromGroups (InstrumentStructure& structure, int regionIndex)
{
    for (auto& entry : structure.groups)
    {
        removeAll (entry.regions, regionIndex);

        for (auto& copy : entry.roundRobinCopies)
            removeAll (copy.regions, regionIndex);
    }
}

void dropEmptyRoundRobinCopies (InstrumentStructure::GroupEntry& entry)
{
    auto& copies = entry.roundRobinCopies;
    copies.erase (
        std::remove_if (copies.begin(), copies.end(), [] (const RoundRobinCopy& c) { return c.regions.empty(); }),
        copies.end());
}

void collapseSingleFirstCopy (InstrumentStructure::GroupEntry& entry)
{
    if (!entry.regions.empty() || entry.roundRobinCopies.size() != 1)
        return;

    const auto& copy = entry.roundRobinCopies.front();
    if (!isSequential (copy) || copy.position > 1)
        return;

    entry.regions = copy.regions;
    entry.roundRobinCopies.clear();
}

void moveOwnRegionsToFirstCopy (InstrumentStructure::GroupEntry& entry)
{
    if (entry.regions.empty())
        return;

    auto own = std::move (entry.regions);
    entry.regions.clear();

    auto& first = findOrAddSequentialCopy (entry, 1);
    first.regions.insert (first.regions.end(), own.begin(), own.end());
}

void syncSequentialCopyCounts (InstrumentStructure::GroupEntry& entry)
{
    int largest = 0;
    for (const auto& copy : entry.roundRobinCopies)
        if (isSequential (copy))
            largest = std::max (largest, lanePosition (copy));

    if (largest == 0)
        return;

    for (auto& copy : entry.roundRobinCopies)
        if (isSequential (copy))
            copy.count = largest;
}

InstrumentStructure::RoundRobinCopy& findOrAddSequentialCopy (InstrumentStructure::GroupEntry& entry, int position)
{
    const auto p = std::max (position, 1);
    auto& copies = entry.roundRobinCopies;

    for (size_t i = 0; i < copies.size(); ++i)
    {
        if (isSequential (copies[i]) && lanePosition (copies[i]) == p)
        {
            if (copies[i].name.isEmpty())
                copies[i].name = "RR" + juce::String (p);

            syncSequentialCopyCounts (entry);
            return copies[i];
        }
    }

    RoundRobinCopy copy;
    copy.name = "RR" + juce::String (p);
    copy.mode = RoundRobinMode::Sequential;
    copy.position = p;

    const auto at = std::find_if (copies.begin(), copies.end(),
                                  [p] (const RoundRobinCopy& c) { return isSequential (c) && lanePosition (c) > p; });
    const auto index = (size_t)std::distance (copies.begin(), at);
    copies.insert (at, std::move (copy));
    syncSequentialCopyCounts (entry);
    return copies[index];
}

bool setRegionRoundRobinPosition (InstrumentStructure& structure, const RegionEditState& state,
                                  const juce::String& groupName)
{
    const auto region = state.regionIndex;
    const auto target = state.roundRobinPosition;

    if (setRegionFamilyPosition (structure, region, target))
        return true;

    GroupEntry* entry = nullptr;
    for (auto& e : structure.groups)
        if (holds (e, region))
        {
            entry = &e;
            break;
        }

    if (entry == nullptr)
        for (auto& e : structure.groups)
            if (e.name == groupName || e.label == groupName)
            {
                entry = &e;
                break;
            }

    if (entry == nullptr)
        return false;

    removeRegionFromGroups (structure, region);

    if (target < 2)
    {
        if (entry->roundRobinCopies.empty())
            entry->regions.push_back (region);
        else
            findOrAddSequentialCopy (*entry, 1).regions.push_back (region);
    }
    else
    {
        moveOwnRegionsToFirstCopy (*entry);
        findOrAddSequentialCopy (*entry, target).regions.push_back (region);
    }

    dropEmptyRoundRobinCopies (*entry);
    collapseSingleFirstCopy (*entry);
    syncSequentialCopyCounts (*entry);
    return true;
}

bool setLayerRegionRoundRobinPosition (InstrumentStructure& structure, const RegionEditState& state)
{
    const auto region = state.regionIndex;
    LayerEntry* layer = nullptr;

    for (auto& note : structure.notes)
    {
        for (auto& l : note.layers)
            if (holds (l, region))
            {
                layer = &l;
                break;
            }

        if (layer != nullptr)
            break;
    }

    if (layer == nullptr)
        return false;

    removeAll (layer->regions, region);
    for (auto& copy : layer->roundRobinCopies)
        removeAll (copy.regions, region);

    auto& copies = layer->roundRobinCopies;
    copies.erase (
        std::remove_if (copies.begin(), copies.end(), [] (const RoundRobinCopy& c) { return c.regions.empty(); }),
        copies.end());

    const auto p = std::max (state.roundRobinPosition, 1);

    if (state.roundRobinPosition > 1 || !copies.empty())
    {
        auto lane = std::find_if (copies.begin(), copies.end(),
                                  [p] (const RoundRobinCopy& c) { return isSequential (c) && lanePosition (c) == p; });

        if (lane == copies.end())
        {
            RoundRobinCopy copy;
            copy.name = "RR" + juce::String (p);
            copy.mode = RoundRobinMode::Sequential;
            copy.position = p;
            copy.count = p;
            copies.push_back (std::move (copy));
            lane = copies.end() - 1;
        }

        lane->regions.push_back (region);

        int largest = 0;
        for (const auto& c : copies)
            if (isSequential (c))
                largest = std::max (largest, lanePosition (c));

        for (auto& c : copies)
            if (isSequential (c))
                c.count = largest;
    }
    else
    {
        layer->regions.push_back (region);
    }

    return true;
}

bool applyRegionEditStates (InstrumentStructure& structure, const std::vector<RegionEditState>& edits, bool drums,
                            const juce::String& groupName)
{
    bool moved = false;

    for (const auto& edit : edits)
    {
        const auto i = edit.regionIndex;
        const auto* row = rowOf (structure, i);
        const auto oldPosition = row != nullptr ? row->roundRobinPosition : 0;

        if (row != nullptr)
        {
            structure.regions[(size_t)i] = edit;
            structure.regions[(size_t)i].regionIndex = i;
        }

        if (std::max (oldPosition, 1) != std::max (edit.roundRobinPosition, 1))
        {
            const bool changed = drums ? setLayerRegionRoundRobinPosition (structure, edit)
                                       : setRegionRoundRobinPosition (structure, edit, groupName);
            moved = changed || moved;
        }
    }

    return moved;
}
} // namespace orvella
