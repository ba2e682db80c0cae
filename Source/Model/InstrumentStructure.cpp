#include "Model/InstrumentStructure.h"

#include "Model/GroupKeys.h"

#include <algorithm>
#include <numeric>

namespace orvella
{
namespace
{
bool contains (const std::vector<int>& list, int value)
{
    return std::find (list.begin(), list.end(), value) != list.end();
}

/** Removes every occurrence of the indices, keeping the order of the rest; true when it changed. */
bool removeIndices (std::vector<int>& list, const std::vector<int>& indices)
{
    const auto oldSize = list.size();
    list.erase (std::remove_if (list.begin(), list.end(), [&] (int i) { return contains (indices, i); }), list.end());
    return list.size() != oldSize;
}

bool removeFromCopies (std::vector<InstrumentStructure::RoundRobinCopy>& copies, const std::vector<int>& indices)
{
    bool changed = false;
    for (auto& copy : copies)
        changed = removeIndices (copy.regions, indices) || changed;
    return changed;
}

void dropEmptyCopies (std::vector<InstrumentStructure::RoundRobinCopy>& copies)
{
    copies.erase (std::remove_if (copies.begin(), copies.end(), [] (const auto& c) { return c.regions.empty(); }),
                  copies.end());
}

bool holdsRegion (const InstrumentStructure::LayerEntry& layer, int index)
{
    if (contains (layer.regions, index))
        return true;

    return std::any_of (layer.roundRobinCopies.begin(), layer.roundRobinCopies.end(),
                        [&] (const auto& c) { return contains (c.regions, index); });
}

juce::StringArray entryNames (const InstrumentStructure::GroupEntry& entry)
{
    if (! entry.memberNames.isEmpty())
        return entry.memberNames;

    if (entry.groupId >= 1)
        return juce::StringArray (makeGroupKey (entry.groupId));

    return {};
}

bool nameOrLabelIn (const InstrumentStructure::GroupEntry& entry, const juce::StringArray& names)
{
    // StringArray::contains compares exactly.
    return names.contains (entry.name) || names.contains (entry.label);
}
} // namespace

int InstrumentStructure::GroupEntry::findRoundRobinCopy (int mode, int position) const
{
    if (mode == 1 && position <= 1 && ! regions.empty())
        return -1;

    std::vector<int> order ((size_t) roundRobinCopies.size());
    std::iota (order.begin(), order.end(), 0);
    std::stable_sort (order.begin(), order.end(), [this] (int a, int b) {
        const auto& ca = roundRobinCopies[(size_t) a];
        const auto& cb = roundRobinCopies[(size_t) b];
        const bool seqA = ca.mode == 1;
        const bool seqB = cb.mode == 1;

        if (seqA != seqB)
            return seqA;

        if (seqA)
            return std::max (ca.position, 1) < std::max (cb.position, 1);

        return ca.lorand < cb.lorand;
    });

    const bool shifted = ! regions.empty() && ! roundRobinCopies.empty();

    for (size_t i = 0; i < order.size(); ++i)
    {
        const auto& copy = roundRobinCopies[(size_t) order[i]];

        if (copy.mode != mode)
            continue;

        const int effectivePosition = copy.position > 0 ? copy.position : (int) i + (shifted ? 2 : 1);

        if (position < 1 || position == effectivePosition)
            return order[i];
    }

    return -2;
}

bool InstrumentStructure::removeRegionsFromGroupEntry (const RegionRemovalScope& scope,
                                                       const std::vector<int>& regionIndices)
{
    auto entry = std::find_if (groups.begin(), groups.end(), [&] (const GroupEntry& g) {
        if (scope.groupId <= 0)
            return g.name == scope.groupName || g.label == scope.groupName;
        return g.groupId == scope.groupId;
    });

    if (entry == groups.end())
        return false;

    bool changed = false;

    if (scope.roundRobinOnly)
    {
        const int slot = entry->findRoundRobinCopy (scope.roundRobinMode, scope.roundRobinPosition);

        if (slot == -1)
            changed = removeIndices (entry->regions, regionIndices);
        else if (slot >= 0)
            changed = removeIndices (entry->roundRobinCopies[(size_t) slot].regions, regionIndices);
        else
            return false;
    }
    else
    {
        changed = removeIndices (entry->regions, regionIndices);
        changed = removeFromCopies (entry->roundRobinCopies, regionIndices) || changed;
    }

    if (changed)
        dropEmptyCopies (entry->roundRobinCopies);

    return changed;
}

bool InstrumentStructure::removeRegionsFromNoteEntries (const RegionRemovalScope& scope,
                                                        const std::vector<int>& regionIndices)
{
    bool result = false;

    for (auto& note : notes)
    {
        if (! contains (scope.notes, note.note))
            continue;

        if (note.layers.empty())
        {
            bool changed = removeIndices (note.regions, regionIndices);
            changed = removeFromCopies (note.roundRobinCopies, regionIndices) || changed;
            result = result || changed;
            dropEmptyCopies (note.roundRobinCopies);
            continue;
        }

        for (size_t i = 0; i < note.layers.size(); ++i)
        {
            if (! scope.layers.empty() && ! contains (scope.layers, (int) i))
                continue;

            auto& layer = note.layers[i];
            bool changed = removeIndices (layer.regions, regionIndices);
            changed = removeFromCopies (layer.roundRobinCopies, regionIndices) || changed;

            if (changed)
            {
                dropEmptyCopies (layer.roundRobinCopies);
                result = true;
            }
        }

        // Regions that no layer holds any more leave the note's own lists too.
        std::vector<int> released;
        for (int index : regionIndices)
            if (std::none_of (note.layers.begin(), note.layers.end(), [&] (const auto& l) { return holdsRegion (l, index); }))
                released.push_back (index);

        removeIndices (note.regions, released);

        // Only copies emptied here go; these note-level removals do not count as a change.
        std::vector<RoundRobinCopy> keptCopies;
        for (auto& copy : note.roundRobinCopies)
            if (! (removeIndices (copy.regions, released) && copy.regions.empty()))
                keptCopies.push_back (std::move (copy));
        note.roundRobinCopies = std::move (keptCopies);
    }

    return result;
}

void InstrumentStructure::removeMergedGroupEntries (const juce::StringArray& names)
{
    if (names.isEmpty())
        return;

    const juce::String& target = names[0];

    groups.erase (std::remove_if (groups.begin(), groups.end(), [&] (const GroupEntry& g) {
                      if (g.name == target || g.label == target)
                          return false;
                      return nameOrLabelIn (g, names);
                  }),
                  groups.end());
}

const InstrumentStructure::GroupEntry* InstrumentStructure::findAddedGroupEntry (const InstrumentStructure& after) const
{
    juce::StringArray known;
    for (const auto& g : groups)
        known.addArray (entryNames (g));

    for (const auto& candidate : after.groups)
    {
        const auto names = entryNames (candidate);

        if (names.isEmpty())
            continue;

        if (known.isEmpty())
            return &candidate;

        for (const auto& n : names)
            if (! known.contains (n))
                return &candidate;
    }

    return nullptr;
}
} // namespace orvella
