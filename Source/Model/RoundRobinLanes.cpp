#include "Model/RoundRobinLanes.h"

#include "Document/OpcodesFormatting.h"
#include "Document/SfzStandardScopes.h"
#include "Document/SfzValueParsers.h"
#include "Model/CcRangeOpcodes.h"
#include "Model/GroupKeys.h"
#include "Model/RoundRobinFamilies.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

namespace orvella
{
void StructureResult::normaliseRoundRobinFamilies()
{
    orvella::normaliseRoundRobinFamilies (structure);
}

InstrumentStructure::GroupEntry& findOrAddGroupEntry (InstrumentStructure& structure, const juce::String& name,
                                                      int groupId, std::unordered_map<int, size_t>& entryOfGroupId)
{
    const auto [known, added] = entryOfGroupId.try_emplace (groupId, structure.groups.size());
    if (!added)
        return structure.groups[known->second];

    InstrumentStructure::GroupEntry entry;
    entry.name = name;
    entry.groupId = groupId;

    if (groupId > 0)
        entry.memberNames.add (makeGroupKey (groupId));

    structure.groups.push_back (std::move (entry));
    return structure.groups.back();
}

InstrumentStructure::RoundRobinCopy& findOrAddRoundRobinCopy (InstrumentStructure::GroupEntry& entry,
                                                              const sfz::RegionRoundRobinRecord& record,
                                                              int groupNumber)
{
    const auto laneName = record.copyLabel.isNotEmpty()
                              ? record.copyLabel
                              : sfz::roundRobinLabel (record.mode, record.position, record.loRand, record.hiRand);

    for (auto& copy : entry.roundRobinCopies)
        if (copy.name == laneName)
            return copy;

    InstrumentStructure::RoundRobinCopy copy;
    copy.name = laneName;
    copy.label = record.groupLabel;
    copy.groupNumber = groupNumber;
    copy.mode = record.mode;
    copy.position = record.position;
    copy.count = record.count;
    copy.lorand = record.loRand;
    copy.hirand = record.hiRand;

    if (copy.mode == RoundRobinMode::Random && copy.position < 1)
        copy.position = (int)entry.roundRobinCopies.size() + 1;

    auto& copies = entry.roundRobinCopies;
    auto insertAt = copies.end();

    if (copy.mode == RoundRobinMode::Sequential)
    {
        const auto lane = std::max (copy.position, 1);
        insertAt = std::find_if (copies.begin(), copies.end(),
                                 [lane] (const auto& c)
                                 { return c.mode == RoundRobinMode::Sequential && std::max (c.position, 1) > lane; });
    }

    return *copies.insert (insertAt, std::move (copy));
}
} // namespace orvella

namespace orvella::sfz
{
namespace
{
juce::String normalisedName (const juce::String& text)
{
    return text.trim().toLowerCase().removeCharacters (" _-");
}

/** atoi over the text: an optional sign, then leading digits; none gives 0. */
juce::int64 leadingNumber (const juce::String& text)
{
    int i = 0;
    bool negative = false;

    if (text[0] == '+' || text[0] == '-')
    {
        negative = text[0] == '-';
        ++i;
    }

    juce::int64 value = 0;
    for (; juce::CharacterFunctions::isDigit (text[i]); ++i)
        value = std::min<juce::int64> (value * 10 + (text[i] - '0'), (juce::int64)1 << 40);

    return negative ? -value : value;
}

/** Later occurrences of a name replace earlier ones, as the scope of a header does. */
void mergeInto (SfzSection& target, const SfzSection& source)
{
    for (const auto& op : source.opcodes)
        target.setOpcode (op.name, op.value);
}

/** Walks the region sections with the global (merged) and group sections in force. */
template <typename Visit> void walkRegions (const SfzDocument& document, Visit visit)
{
    SfzSection global (SfzSectionType::Global);
    const SfzSection* group = nullptr;
    int groupCounter = 0;
    int regionCounter = 0;

    for (const auto& section : document.sections)
    {
        if (section.type == SfzSectionType::Global)
            mergeInto (global, section);
        else if (section.type == SfzSectionType::Group)
        {
            group = &section;
            ++groupCounter;
        }
        else if (section.type == SfzSectionType::Region)
            visit (section, global, group, groupCounter, regionCounter++);
    }
}

/** Every region index of the structure, by the map; indices outside it are kept as they are. */
void translateIndices (std::vector<int>& indices, const std::vector<int>& map)
{
    for (auto& index : indices)
        if (index >= 0 && index < (int)map.size())
            index = map[(size_t)index];
}
} // namespace

juce::String regionGroupName (const SfzSection* group, const SfzSection& region)
{
    if (const auto label = region.getOpcode ("group_label").trim(); label.isNotEmpty())
        return label;

    if (group != nullptr)
        if (const auto label = group->getOpcode ("group_label").trim(); label.isNotEmpty())
            return label;

    return "Group 1";
}

bool hasSampleInScope (const SfzSection* global, const SfzSection* group, const SfzSection& region)
{
    // An empty "sample" hides outer ones, exactly as the region compiler's lookup does, so that both
    // number the same regions.
    for (const auto* section : { &region, group, global })
        if (section != nullptr && section->hasOpcode ("sample"))
            return section->getOpcode ("sample").trim().isNotEmpty();

    return false;
}

bool isLaterRoundRobinName (const juce::String& text)
{
    const auto name = normalisedName (text);

    if (name.startsWith ("roundrobin"))
        return leadingNumber (name.fromFirstOccurrenceOf ("roundrobin", false, false)) > 1;

    if (name.startsWith ("rr"))
        return leadingNumber (name.fromFirstOccurrenceOf ("rr", false, false)) > 1;

    return false;
}

bool isRoundRobinNameForPosition (const juce::String& text, int position)
{
    if (position <= 1)
        return false;

    const auto name = normalisedName (text);
    return name == "rr" + juce::String (position) || name == "roundrobin" + juce::String (position);
}

std::vector<int> sampledRegionSections (const SfzDocument& document)
{
    std::vector<int> sections;

    if (document.dialect == SfzDialect::Standard)
    {
        // The same regions the standard compile keeps: those that name a sample at any level.
        forEachStandardRegion (document,
                               [&sections] (const StandardScopes& scopes, const StandardRegionPlace& place)
                               {
                                   if (const auto* sample = scopes.find ("sample"); sample != nullptr && sample->trim().isNotEmpty())
                                       sections.push_back (place.regionOrdinal);
                               });
        return sections;
    }

    walkRegions (
        document,
        [&] (const SfzSection& region, const SfzSection& global, const SfzSection* group, int, int regionCounter)
        {
            if (hasSampleInScope (&global, group, region))
                sections.push_back (regionCounter);
        });
    return sections;
}

StructureResult buildToneStructure (const SfzDocument& document)
{
    return buildToneStructure (document, collectRoundRobinGroups (document), collectRegionCcRanges (document));
}

StructureResult buildToneStructure (const SfzDocument& document, const RegionRoundRobinList& scan,
                                    const RegionCcRangeTable& ccTable)
{
    StructureResult result;

    std::map<juce::String, int> familyGroups; // family + ":" + copy -> group id
    std::unordered_map<int, size_t> entryOfGroupId;
    int openSequential = 0;                   // L
    int openSequentialLength = 0;             // l
    int openRandom = 0;                       // h
    int regionIndex = 0;

    SfzSection global (SfzSectionType::Global);
    SfzSection group (SfzSectionType::Group);
    int groupCounter = 0;
    int regionCounter = 0;

    // A file Orvella did not write keeps the regions its own reading keeps.
    const bool standard = document.dialect == SfzDialect::Standard;
    std::vector<bool> standardSampled;
    if (standard)
        for (const auto index : sampledRegionSections (document))
        {
            standardSampled.resize (std::max (standardSampled.size(), (size_t)index + 1), false);
            standardSampled[(size_t)index] = true;
        }

    for (const auto& section : document.sections)
    {
        if (section.type == SfzSectionType::Global)
        {
            mergeInto (global, section);
            continue;
        }

        if (section.type == SfzSectionType::Group)
        {
            ++groupCounter;
            group = section;

            if (group.getOpcode ("group_label").trim().isEmpty())
                group.setOpcode ("group_label", defaultGroupLabel (groupCounter));

            result.hasGroupSections = true;
            continue;
        }

        if (section.type != SfzSectionType::Region)
            continue;

        const auto* record = regionCounter < (int)scan.records.size() ? &scan.records[(size_t)regionCounter] : nullptr;
        const SfzSection* groupInForce = groupCounter > 0 ? &group : nullptr;
        const bool sampled = standard ? regionCounter < (int)standardSampled.size() && standardSampled[(size_t)regionCounter]
                                      : hasSampleInScope (&global, groupInForce, section);

        if (!sampled)
        {
            ++regionCounter;
            continue;
        }

        auto groupName = regionGroupName (groupInForce, section);
        int groupId = groupCounter;

        const auto rrGroup = groupInForce != nullptr ? group.getOpcode ("kelvane_rr_group").trim() : juce::String();
        const auto rrFamily = groupInForce != nullptr ? group.getOpcode ("kelvane_rr_family").trim() : juce::String();
        const auto rrCopy = groupInForce != nullptr ? group.getOpcode ("kelvane_rr_copy").trim() : juce::String();

        if (rrGroup.isNotEmpty())
        {
            openSequential = openSequentialLength = openRandom = 0;
        }
        else if (rrFamily.isNotEmpty() && rrCopy.isNotEmpty())
        {
            const auto key = rrFamily + ":" + rrCopy;

            if (const auto it = familyGroups.find (key); it != familyGroups.end())
            {
                groupId = it->second;

                for (const auto& entry : result.structure.groups)
                    if (entry.groupId == groupId)
                    {
                        groupName = entry.name;
                        break;
                    }
            }
            else
            {
                familyGroups[key] = groupCounter;
            }

            if (record != nullptr && record->mode == RoundRobinMode::Random && groupId > 0)
            {
                openRandom = groupId;
                openSequential = openSequentialLength = 0;
            }
            else
            {
                openSequential = groupId;
                openRandom = 0;
                openSequentialLength =
                    record != nullptr && record->mode == RoundRobinMode::Sequential ? record->count : 0;
            }
        }
        else if (record == nullptr || !record->hasRoundRobin || record->familyName.isEmpty())
        {
            openSequential = groupCounter;
            openSequentialLength = openRandom = 0;
        }
        else if (record->mode == RoundRobinMode::Sequential)
        {
            const auto lane = std::max (record->position, 1);
            const auto length = std::max (record->count, 1);
            const bool lengthsAgree = !(openSequentialLength > 1 && length > 1 && length != openSequentialLength);

            if (openSequential >= 1 && lane >= 2 && lengthsAgree &&
                isRoundRobinNameForPosition (record->groupLabel, lane))
            {
                groupId = openSequential;
                openRandom = 0;
            }
            else if (lane == 1)
            {
                openSequential = groupCounter;
                openSequentialLength = length;
                openRandom = 0;
            }
            else
            {
                openSequential = openSequentialLength = openRandom = 0;
            }
        }
        else if (record->mode == RoundRobinMode::Random)
        {
            if (openRandom >= 1 && isLaterRoundRobinName (record->groupLabel))
            {
                groupId = openRandom;
                openSequential = openSequentialLength = 0;
            }
            else
            {
                openRandom = groupCounter;
                openSequential = openSequentialLength = 0;
            }
        }
        else
        {
            openSequential = openSequentialLength = openRandom = 0;
        }

        auto& entry = findOrAddGroupEntry (result.structure, groupName, groupId, entryOfGroupId);
        entry.familyName = rrGroup;

        if (entry.label.isEmpty() && groupInForce != nullptr)
            entry.label = group.getOpcode ("group_label").trim();

        if (record != nullptr && record->hasRoundRobin)
        {
            result.hasRoundRobin = true;
            auto& copy = findOrAddRoundRobinCopy (entry, *record, groupCounter);

            if (const auto label = section.getOpcode ("kelvane_rr_label").trim(); label.isNotEmpty())
                copy.label = label;

            copy.regions.push_back (regionIndex);
        }
        else
        {
            entry.regions.push_back (regionIndex);
        }

        ++regionIndex;
        ++regionCounter;
    }

    result.normaliseRoundRobinFamilies();

    if (scan.mixedModes)
        result.warnings << mixedRoundRobinWarning;

    if (ccTable.multipleConditions)
        result.warnings << multipleCcConditionsWarning;

    return result;
}

std::optional<InstrumentStructure> formRoundRobinFamilies (const SfzDocument& document)
{
    std::map<juce::String, std::vector<int>> families; // ordered by family text
    std::map<juce::String, std::set<juce::String>> seenCopies;
    int groupNumber = 0;

    for (const auto& section : document.sections)
    {
        if (section.type != SfzSectionType::Group)
            continue;

        ++groupNumber;
        const auto family = section.getOpcode ("kelvane_rr_family").trim();
        const auto copy = section.getOpcode ("kelvane_rr_copy").trim();

        if (family.isNotEmpty() && copy.isNotEmpty() && seenCopies[family].insert (copy).second)
            families[family].push_back (groupNumber);
    }

    if (families.empty())
        return std::nullopt;

    auto structure = buildToneStructure (document).structure;
    bool formed = false;

    const auto findEntry = [&structure] (int groupId) -> InstrumentStructure::GroupEntry*
    {
        for (auto& entry : structure.groups)
            if (entry.groupId == groupId)
                return &entry;
        return nullptr;
    };

    for (const auto& [family, members] : families)
    {
        if (members.size() < 2)
            continue;

        std::vector<int> positions;
        bool usable = true;

        for (auto groupId : members)
        {
            const auto* entry = findEntry (groupId);

            if (entry == nullptr || entry->familyName.isNotEmpty() || entry->roundRobinCopies.size() > 1)
            {
                usable = false;
                break;
            }

            const bool ownRegions = !entry->regions.empty();
            const bool oneCopy = entry->roundRobinCopies.size() == 1;

            if (ownRegions == oneCopy) // both, or neither
            {
                usable = false;
                break;
            }

            if (oneCopy)
            {
                const auto& copy = entry->roundRobinCopies.front();

                if (copy.mode != RoundRobinMode::Sequential)
                {
                    usable = false;
                    break;
                }

                positions.push_back (std::max (copy.position, 1));
            }
            else
            {
                positions.push_back (1);
            }
        }

        if (!usable)
            continue;

        auto sorted = positions;
        std::sort (sorted.begin(), sorted.end());
        bool exact = true;
        for (size_t i = 0; i < sorted.size(); ++i)
            exact = exact && sorted[i] == (int)i + 1;

        if (!exact || !setRoundRobinMode (structure, members, RoundRobinMode::Sequential))
            continue;

        for (size_t i = 0; i < members.size(); ++i)
            if (const auto* entry = findEntry (members[i]); entry != nullptr && !entry->roundRobinCopies.empty() &&
                                                            !entry->roundRobinCopies.front().regions.empty())
                setRegionFamilyPosition (structure, entry->roundRobinCopies.front().regions.front(), positions[i]);

        formed = true;
    }

    if (!formed)
        return std::nullopt;

    // The structure counts compiled regions; the document writer counts every region section.
    const auto map = sampledRegionSections (document);
    for (auto& entry : structure.groups)
    {
        translateIndices (entry.regions, map);
        for (auto& copy : entry.roundRobinCopies)
            translateIndices (copy.regions, map);
    }

    return structure;
}

void applyRoundRobinFamilies (SfzDocument& document, const StructureWriter& writeStructure)
{
    if (auto structure = formRoundRobinFamilies (document); structure && writeStructure)
        writeStructure (document, *structure, false);
}

bool setGroupRoundRobinPosition (SfzDocument& document, const SfzSection* group, int position)
{
    if (group == nullptr)
        return false;

    const auto family = group->getOpcode ("kelvane_rr_group").trim();
    if (family.isEmpty())
        return false;

    struct Member
    {
        SfzSection* group = nullptr;
        std::vector<SfzSection*> regions;
    };

    std::vector<Member> members;
    Member* current = nullptr;

    for (auto& section : document.sections)
    {
        if (section.type == SfzSectionType::Group)
        {
            current = nullptr;

            if (section.getOpcode ("kelvane_rr_group").trim() == family)
            {
                members.push_back ({ &section, {} });
                current = &members.back();
            }
        }
        else if (section.type == SfzSectionType::Region && current != nullptr)
        {
            current->regions.push_back (&section);
        }
    }

    members.erase (std::remove_if (members.begin(), members.end(), [] (const Member& m) { return m.regions.empty(); }),
                   members.end());

    const bool random = group->hasOpcode ("lorand") || group->hasOpcode ("hirand");

    std::stable_sort (members.begin(), members.end(),
                      [random] (const Member& a, const Member& b)
                      {
                          if (random)
                              return parseDouble (a.group->getOpcode ("lorand")).value_or (0.0) <
                                     parseDouble (b.group->getOpcode ("lorand")).value_or (0.0);

                          return parseInteger (a.group->getOpcode ("seq_position")).value_or (0) <
                                 parseInteger (b.group->getOpcode ("seq_position")).value_or (0);
                      });

    const auto it =
        std::find_if (members.begin(), members.end(), [group] (const Member& m) { return m.group == group; });
    if (it == members.end())
        return false;

    const auto n = (int)members.size();
    const auto target = juce::jlimit (1, n, position) - 1;
    std::iter_swap (it, members.begin() + target);

    const auto nineDecimals = [] (double value) { return sfz::fixedNotation (value, 9); };

    for (int k = 0; k < n; ++k)
    {
        auto& member = members[(size_t)k];

        if (random)
        {
            member.group->setOpcode ("lorand", nineDecimals ((double)k / n));
            member.group->setOpcode ("hirand", nineDecimals ((double)(k + 1) / n));
        }
        else
        {
            member.group->setOpcode ("seq_position", juce::String (k + 1));
            member.group->setOpcode ("seq_length", juce::String (n));
        }

        for (auto* region : member.regions)
            region->removeOpcodes ({ "seq_position", "seq_length", "lorand", "hirand" });
    }

    return true;
}
} // namespace orvella::sfz
