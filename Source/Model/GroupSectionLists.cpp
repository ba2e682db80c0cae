#include "Model/GroupSectionLists.h"

#include <algorithm>
#include <map>

namespace orvella::sfz
{
std::vector<GroupBlock> listGroupSections (const std::vector<SfzSection>& sections)
{
    std::vector<GroupBlock> blocks;
    int headers = 0;
    size_t i = 0;

    while (i < sections.size())
    {
        const auto& section = sections[i];
        if (section.type == SfzSectionType::Control || section.type == SfzSectionType::Global)
        {
            ++headers;
            ++i;
            continue;
        }

        if (section.type == SfzSectionType::Region)
        {
            if (!blocks.empty())
                return {}; // a region cut off from its group by another section
            ++i;
            continue;
        }

        if (section.type != SfzSectionType::Group)
        {
            ++i;
            continue;
        }

        GroupBlock block;
        block.ordinal = (int)blocks.size() + 1;
        block.headerCount = headers;
        block.groupIndex = i;
        block.sections.push_back (section);
        ++i;
        while (i < sections.size() && sections[i].type == SfzSectionType::Region)
            block.sections.push_back (sections[i++]);
        block.endIndex = i;
        blocks.push_back (std::move (block));
    }

    return blocks;
}

bool applyDrumLayerOrders (SfzDocument& document, const std::vector<DrumLayerGroupOrder>& orders)
{
    if (document.sections.empty() || orders.empty())
        return false;

    std::map<int, DrumLayerGroupOrder> byGroup;
    for (const auto& order : orders)
    {
        if (order.group < 1 || order.note < 0 || order.position < 0)
            return false;

        const auto [it, added] = byGroup.emplace (order.group, order);
        if (!added && (it->second.note != order.note || it->second.position != order.position))
            return false;
    }

    auto blocks = listGroupSections (document.sections);
    if (blocks.empty())
        return false;

    std::map<int, std::vector<size_t>> blocksByNote;
    size_t found = 0;
    for (size_t b = 0; b < blocks.size(); ++b)
    {
        const auto it = byGroup.find (blocks[b].ordinal);
        if (it == byGroup.end())
            continue;
        blocksByNote[it->second.note].push_back (b);
        ++found;
    }

    if (found != byGroup.size())
        return false;

    // slot (a block index) -> the block that goes there
    std::vector<size_t> assigned (blocks.size());
    for (size_t b = 0; b < blocks.size(); ++b)
        assigned[b] = b;

    for (const auto& [note, slots] : blocksByNote)
    {
        auto wanted = slots;
        std::stable_sort (wanted.begin(), wanted.end(),
                          [&] (size_t a, size_t b)
                          { return byGroup[blocks[a].ordinal].position < byGroup[blocks[b].ordinal].position; });

        for (size_t k = 0; k < slots.size(); ++k)
        {
            if (blocks[wanted[k]].headerCount != blocks[slots[k]].headerCount)
                return false;
            assigned[slots[k]] = wanted[k];
        }
    }

    std::map<size_t, size_t> slotAtGroupIndex;
    for (size_t b = 0; b < blocks.size(); ++b)
        slotAtGroupIndex[blocks[b].groupIndex] = b;

    std::vector<SfzSection> rebuilt;
    rebuilt.reserve (document.sections.size());
    size_t position = 0;
    while (position < document.sections.size())
    {
        const auto slot = slotAtGroupIndex.find (position);
        if (slot == slotAtGroupIndex.end())
        {
            rebuilt.push_back (document.sections[position++]);
            continue;
        }

        for (auto& section : blocks[assigned[slot->second]].sections)
            rebuilt.push_back (std::move (section));
        position = blocks[slot->second].endIndex;
    }

    document.setSections (std::move (rebuilt));
    return true;
}
} // namespace orvella::sfz
