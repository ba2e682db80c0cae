#include "Model/RoundRobinFamilies.h"

#include "Document/OpcodesFormatting.h"

#include <algorithm>
#include <cmath>

namespace orvella
{
namespace
{
using GroupEntry = InstrumentStructure::GroupEntry;
using RoundRobinCopy = InstrumentStructure::RoundRobinCopy;

bool contains (const std::vector<int>& list, int value)
{
    return std::find (list.begin(), list.end(), value) != list.end();
}

bool containsName (const juce::StringArray& names, const juce::String& name)
{
    for (const auto& n : names)
        if (n == name) // family names compare case-sensitively
            return true;

    return false;
}

bool isPlainGroup (const GroupEntry& entry)
{
    return !entry.regions.empty() && entry.roundRobinCopies.empty();
}

/** A stable insertion sort: tolerant of orderings that mix two keys, as family sorting does. */
template <typename Less> void stableInsertionSort (std::vector<GroupEntry*>& items, Less less)
{
    for (size_t i = 1; i < items.size(); ++i)
    {
        auto* item = items[i];
        auto j = i;

        while (j > 0 && less (*item, *items[j - 1]))
        {
            items[j] = items[j - 1];
            --j;
        }

        items[j] = item;
    }
}
} // namespace

bool isFinishedFamilyMember (const GroupEntry& entry)
{
    return entry.regions.empty() && entry.roundRobinCopies.size() == 1 &&
           !entry.roundRobinCopies.front().regions.empty();
}

void setRoundRobinLane (InstrumentStructure& structure, GroupEntry& entry, int position, int count, int mode)
{
    if (entry.roundRobinCopies.empty())
        return;

    auto& copy = entry.roundRobinCopies.front();
    copy.mode = mode;
    copy.position = position;
    copy.count = count;
    copy.lorand = count != 0 ? (double)(position - 1) / (double)count : 0.0;
    copy.hirand = count != 0 ? (double)position / (double)count : 1.0;
    copy.name = "RR" + juce::String (position);

    for (auto index : copy.regions)
        if (index >= 0 && index < (int)structure.regions.size())
            structure.regions[(size_t)index].roundRobinPosition = position;
}

bool setRoundRobinMode (InstrumentStructure& structure, const std::vector<int>& selection, int mode)
{
    if (structure.kind != InstrumentPlaybackMode::Tone || mode == RoundRobinMode::Off)
        return false;

    const auto isSelected = [&] (const GroupEntry& e) { return contains (selection, e.groupId); };

    juce::StringArray collected;
    for (const auto& entry : structure.groups)
        if (isSelected (entry) && entry.familyName.isNotEmpty() && !containsName (collected, entry.familyName))
            collected.add (entry.familyName);

    std::vector<GroupEntry*> members;
    for (auto& entry : structure.groups)
        if (isSelected (entry) || (entry.familyName.isNotEmpty() && containsName (collected, entry.familyName)))
            members.push_back (&entry);

    for (const auto* member : members)
        if (!isPlainGroup (*member) && !isFinishedFamilyMember (*member))
            return false;

    if (members.empty() || (members.size() == 1 && collected.isEmpty()))
        return false;

    juce::String familyName;

    if (collected.size() == 1)
    {
        familyName = collected[0];

        const bool allCarryIt = std::all_of (members.begin(), members.end(),
                                             [&] (const GroupEntry* m) { return m->familyName == familyName; });
        if (allCarryIt)
            stableInsertionSort (members, [] (const GroupEntry& a, const GroupEntry& b)
                                 { return a.roundRobinCopies.front().position < b.roundRobinCopies.front().position; });
    }
    else
    {
        familyName = juce::Uuid().toString().toLowerCase();
    }

    const auto n = (int)members.size();

    for (int i = 0; i < n; ++i)
    {
        auto& member = *members[(size_t)i];

        if (member.roundRobinCopies.empty())
        {
            RoundRobinCopy copy;
            copy.label = member.label;
            copy.groupNumber = member.groupId;
            copy.regions = std::move (member.regions);
            member.regions.clear();
            member.roundRobinCopies.push_back (std::move (copy));
        }

        member.familyName = familyName;
        setRoundRobinLane (structure, member, i + 1, n, mode);
    }

    return true;
}

bool clearRoundRobin (InstrumentStructure& structure, const std::vector<int>& selection)
{
    juce::StringArray families;
    for (const auto& entry : structure.groups)
        if (contains (selection, entry.groupId) && entry.familyName.isNotEmpty() &&
            !containsName (families, entry.familyName))
            families.add (entry.familyName);

    if (families.isEmpty())
        return false;

    for (auto& entry : structure.groups)
    {
        if (entry.familyName.isEmpty() || !containsName (families, entry.familyName))
            continue;

        for (const auto& copy : entry.roundRobinCopies)
            entry.regions.insert (entry.regions.end(), copy.regions.begin(), copy.regions.end());

        entry.roundRobinCopies.clear();
        entry.familyName = {};

        for (auto index : entry.regions)
            if (index >= 0 && index < (int)structure.regions.size())
                structure.regions[(size_t)index].roundRobinPosition = 0;
    }

    return true;
}

void normaliseRoundRobinFamilies (InstrumentStructure& structure)
{
    for (auto& entry : structure.groups)
        if (entry.familyName.isNotEmpty() && !isFinishedFamilyMember (entry))
            entry.familyName = {};

    juce::StringArray families;
    for (const auto& entry : structure.groups)
        if (entry.familyName.isNotEmpty() && !containsName (families, entry.familyName))
            families.add (entry.familyName);

    for (const auto& family : families)
    {
        std::vector<GroupEntry*> members;
        for (auto& entry : structure.groups)
            if (entry.familyName == family)
                members.push_back (&entry);

        stableInsertionSort (members,
                             [] (const GroupEntry& a, const GroupEntry& b)
                             {
                                 const auto& ca = a.roundRobinCopies.front();
                                 const auto& cb = b.roundRobinCopies.front();

                                 if (ca.mode == RoundRobinMode::Random && cb.mode == RoundRobinMode::Random)
                                     return ca.lorand < cb.lorand;

                                 return ca.position < cb.position;
                             });

        const auto mode = members.front()->roundRobinCopies.front().mode;
        const auto n = (int)members.size();

        for (int k = 0; k < n; ++k)
            setRoundRobinLane (structure, *members[(size_t)k], k + 1, n, mode);
    }
}

bool setRegionFamilyPosition (InstrumentStructure& structure, int regionIndex, int position)
{
    GroupEntry* found = nullptr;

    for (auto& entry : structure.groups)
        if (entry.familyName.isNotEmpty() && isFinishedFamilyMember (entry) &&
            contains (entry.roundRobinCopies.front().regions, regionIndex))
        {
            found = &entry;
            break;
        }

    if (found == nullptr)
        return false;

    const auto foundCopy = found->roundRobinCopies.front(); // by value: the lanes below rewrite it
    const auto oldPosition = foundCopy.position;
    const auto target = position < 1 ? 1 : std::min (position, foundCopy.count);
    const auto family = found->familyName;

    for (auto& entry : structure.groups)
    {
        if (entry.familyName != family || entry.roundRobinCopies.size() != 1)
            continue;

        const auto current = entry.roundRobinCopies.front().position;
        const auto newPosition = &entry == found ? target : (current == target ? oldPosition : current);
        setRoundRobinLane (structure, entry, newPosition, foundCopy.count, foundCopy.mode);
    }

    return true;
}
} // namespace orvella

namespace orvella::sfz
{
juce::String formatLabelBound (double value)
{
    const auto clamped = std::isfinite (value) ? juce::jlimit (0.0, 1.0, value) : 0.0;

    auto text = formatFixed (clamped, 3);

    while (text.containsChar ('.') && text.endsWithChar ('0'))
        text = text.dropLastCharacters (1);

    if (text.endsWithChar ('.'))
        text = text.dropLastCharacters (1);

    return text;
}

juce::String roundRobinLabel (int mode, int position, double loRand, double hiRand)
{
    if (mode == RoundRobinMode::Random)
        return "RR " + formatLabelBound (loRand) + "-" + formatLabelBound (hiRand);

    return "RR" + juce::String (std::max (position, 1));
}
} // namespace orvella::sfz
