#include "Model/StructureToDocument.h"

#include <algorithm>
#include <map>
#include <optional>

namespace orvella::sfz
{
namespace
{
using Copy = InstrumentStructure::RoundRobinCopy;

const juce::StringArray selectionOpcodeNames{ "seq_length", "seq_position", "lorand", "hirand" };

juce::String displayLabel (const InstrumentStructure::GroupEntry& entry)
{
    const auto label = entry.label.trim();
    return label.isNotEmpty() ? label : entry.name.trim();
}

juce::String displayName (const InstrumentStructure::GroupEntry& entry)
{
    const auto name = entry.name.trim();
    return name.isNotEmpty() ? name : entry.label.trim();
}

template <typename Entry> int sequenceLength (const Entry& entry)
{
    int length = entry.regions.empty() ? 0 : 1;
    for (const auto& copy : entry.roundRobinCopies)
        if (copy.mode == 1)
            length = std::max ({ length, copy.position, copy.count });
    return std::max (length, 1);
}

Copy defaultCopy (int length)
{
    Copy copy;
    copy.mode = 1;
    copy.position = 1;
    copy.count = length;
    return copy;
}

/** The document split into its three kinds of section, with the places of the other sections. */
struct Layout
{
    std::vector<const SfzSection*> regions;
    std::vector<const SfzSection*> groups;
    std::vector<const SfzSection*> others;
    std::vector<int> groupPositions;
    int ungroupedPosition = 0;
};

std::optional<Layout> splitSections (const SfzDocument& document)
{
    Layout layout;
    for (const auto& section : document.sections)
    {
        if (section.type == SfzSectionType::Group)
        {
            layout.groupPositions.push_back ((int)layout.others.size());
            layout.groups.push_back (&section);
        }
        else if (section.type == SfzSectionType::Region)
        {
            if (layout.groups.empty())
                layout.ungroupedPosition = (int)layout.others.size();
            else if ((int)layout.others.size() != layout.groupPositions.back())
                return std::nullopt;
            layout.regions.push_back (&section);
        }
        else
        {
            layout.others.push_back (&section);
        }
    }
    return layout;
}

/** Every region index with the region sections written for it: its own section and the sections
    without a sample that stand next to it in its group, so that they stay with it. */
std::vector<std::vector<int>> regionSectionsByIndex (const SfzDocument& document, const std::vector<int>* compiled)
{
    std::vector<std::vector<int>> result;
    if (compiled == nullptr)
    {
        int count = 0;
        for (const auto& section : document.sections)
            if (section.type == SfzSectionType::Region)
                result.push_back ({ count++ });
        return result;
    }

    std::vector<int> pending;
    int block = 0;
    int lastBlockWithRegion = -1;
    int ordinal = 0;
    size_t next = 0;

    for (const auto& section : document.sections)
    {
        if (section.type == SfzSectionType::Group)
        {
            ++block;
            pending.clear();
            continue;
        }
        if (section.type != SfzSectionType::Region)
            continue;

        const auto here = ordinal++;
        if (next < compiled->size() && (*compiled)[next] == here)
        {
            ++next;
            std::vector<int> sections (pending);
            sections.push_back (here);
            pending.clear();
            result.push_back (std::move (sections));
            lastBlockWithRegion = block;
        }
        else if (lastBlockWithRegion == block && !result.empty())
        {
            result.back().push_back (here);
        }
        else
        {
            pending.push_back (here);
        }
    }
    return result;
}

class Rewriter
{
public:
    Rewriter (const SfzDocument& document, const Layout& layoutIn, const std::vector<int>* compiled)
        : layout (layoutIn)
        , sectionsOfIndex (regionSectionsByIndex (document, compiled))
    {
    }

    bool placeGroupSection (int number, SfzSection&& section)
    {
        const auto groupCount = (int)layout.groups.size();
        int target;
        if (number >= 1 && number <= groupCount)
            target = layout.groupPositions[(size_t)number - 1];
        else if (layout.ungroupedPosition != 0)
            target = layout.ungroupedPosition;
        else if (groupCount > 0)
            target = layout.groupPositions.front();
        else
            target = (int)layout.others.size();

        if (target < emittedOthers)
            return false;

        while (emittedOthers < target)
            out.push_back (*layout.others[(size_t)emittedOthers++]);
        out.push_back (std::move (section));
        return true;
    }

    SfzSection groupSectionFor (const juce::String& name, int number) const
    {
        if (number >= 1 && number <= (int)layout.groups.size())
            return *layout.groups[(size_t)number - 1];

        const auto wanted = name.trim();
        if (wanted.isNotEmpty())
            for (const auto* group : layout.groups)
                if (group->getOpcode ("group_label").trim().equalsIgnoreCase (wanted))
                    return *group;

        SfzSection fresh (SfzSectionType::Group, 0);
        if (wanted.isNotEmpty())
            fresh.setOpcode ("group_label", name);
        return fresh;
    }

    void emitRegion (int index, const Copy* copy, int fallbackLength)
    {
        if (index < 0 || index >= (int)sectionsOfIndex.size())
            return;

        for (const auto ordinal : sectionsOfIndex[(size_t)index])
        {
            auto region = *layout.regions[(size_t)ordinal];
            region.removeOpcode ("group_label");
            removeSelectionOpcodes (region);
            if (copy != nullptr)
                writeSelectionOpcodes (region, *copy, fallbackLength);
            out.push_back (std::move (region));
        }
    }

    std::vector<SfzSection> finish()
    {
        while (emittedOthers < (int)layout.others.size())
            out.push_back (*layout.others[(size_t)emittedOthers++]);
        return std::move (out);
    }

private:
    const Layout& layout;
    std::vector<std::vector<int>> sectionsOfIndex;
    std::vector<SfzSection> out;
    int emittedOthers = 0;
};

bool writeToneEntry (Rewriter& writer, const InstrumentStructure::GroupEntry& entry)
{
    const auto label = displayLabel (entry);
    const auto name = displayName (entry);

    if (entry.familyName.isNotEmpty() && entry.roundRobinCopies.size() == 1)
    {
        const auto& copy = entry.roundRobinCopies.front();
        auto group = writer.groupSectionFor (label, entry.groupId);
        group.setOpcode ("group_label", name);
        group.setOpcode ("kelvane_rr_group", entry.familyName);
        removeSelectionOpcodes (group);
        writeSelectionOpcodes (group, copy, copy.count);
        if (!writer.placeGroupSection (entry.groupId, std::move (group)))
            return false;
        for (const auto index : copy.regions)
            writer.emitRegion (index, nullptr, 0);
        return true;
    }

    if (entry.roundRobinCopies.empty())
    {
        auto group = writer.groupSectionFor (label, entry.groupId);
        group.setOpcode ("group_label", name);
        group.removeOpcode ("kelvane_rr_group");
        removeSelectionOpcodes (group);
        if (!writer.placeGroupSection (entry.groupId, std::move (group)))
            return false;
        for (const auto index : entry.regions)
            writer.emitRegion (index, nullptr, 0);
        return true;
    }

    const auto length = sequenceLength (entry);
    const auto ownCopy = defaultCopy (length);
    std::vector<std::pair<int, const Copy*>> pairs;
    for (const auto index : entry.regions)
        pairs.emplace_back (index, &ownCopy);
    for (const auto& copy : entry.roundRobinCopies)
        for (const auto index : copy.regions)
            pairs.emplace_back (index, &copy);

    std::stable_sort (pairs.begin(), pairs.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });

    std::optional<int> previous;
    for (const auto& [index, copy] : pairs)
    {
        const auto number = copy->groupNumber > 0 ? copy->groupNumber : entry.groupId;
        if (!previous || *previous != number)
        {
            auto group = writer.groupSectionFor (copy->label, number);
            if (number == entry.groupId || !group.hasOpcode ("group_label"))
                group.setOpcode ("group_label", name);
            group.removeOpcode ("kelvane_rr_group");
            removeSelectionOpcodes (group);
            if (!writer.placeGroupSection (number, std::move (group)))
                return false;
            previous = number;
        }
        writer.emitRegion (index, copy, length);
    }
    return true;
}

bool writeDrumNote (Rewriter& writer, const InstrumentStructure::NoteEntry& note)
{
    const auto length = sequenceLength (note);
    const auto ownCopy = defaultCopy (length);

    const auto copyFor = [&] (int index) -> const Copy*
    {
        for (const auto& copy : note.roundRobinCopies)
            if (std::find (copy.regions.begin(), copy.regions.end(), index) != copy.regions.end())
                return &copy;
        return note.roundRobinCopies.empty() ? nullptr : &ownCopy;
    };

    const auto writeBlock = [&] (const juce::String& name, int number, std::vector<int> regions)
    {
        auto group = writer.groupSectionFor (name, number);
        group.setOpcode ("group_label", name);
        removeSelectionOpcodes (group);
        if (!writer.placeGroupSection (number, std::move (group)))
            return false;
        std::sort (regions.begin(), regions.end());
        for (const auto index : regions)
            writer.emitRegion (index, copyFor (index), length);
        return true;
    };

    if (!note.layers.empty())
    {
        for (const auto& layer : note.layers)
        {
            auto regions = layer.regions;
            for (const auto& copy : layer.roundRobinCopies)
                regions.insert (regions.end(), copy.regions.begin(), copy.regions.end());
            if (!writeBlock (layer.name, layer.groupId, std::move (regions)))
                return false;
        }
        return true;
    }

    auto regions = note.regions;
    for (const auto& copy : note.roundRobinCopies)
        regions.insert (regions.end(), copy.regions.begin(), copy.regions.end());
    return writeBlock ("Note " + juce::String (note.note), 0, std::move (regions));
}
} // namespace

void writeSelectionOpcodes (SfzSection& section, const Copy& copy, int fallbackLength)
{
    if (copy.mode == 1)
    {
        section.setOpcode ("seq_length", juce::String (std::max (copy.count > 0 ? copy.count : fallbackLength, 1)));
        section.setOpcode ("seq_position", juce::String (std::max (copy.position, 1)));
        section.removeOpcodes ({ "lorand", "hirand" });
    }
    else if (copy.mode == 2)
    {
        section.setOpcode ("lorand", formatRandomBound (juce::jlimit (0.0, 1.0, copy.lorand)));
        section.setOpcode ("hirand", formatRandomBound (juce::jlimit (0.0, 1.0, copy.hirand)));
        section.removeOpcodes ({ "seq_length", "seq_position" });
    }
}

void removeSelectionOpcodes (SfzSection& section)
{
    section.removeOpcodes (selectionOpcodeNames);
}

juce::String formatRandomBound (double value)
{
    auto text = juce::String (value, 6, false);
    while (text.containsChar ('.') && text.endsWithChar ('0'))
        text = text.dropLastCharacters (1);
    if (text.endsWithChar ('.'))
        text = text.dropLastCharacters (1);
    return text;
}

bool hasRoundRobinCopies (const InstrumentStructure& structure)
{
    for (const auto& group : structure.groups)
        if (!group.roundRobinCopies.empty())
            return true;

    for (const auto& note : structure.notes)
        for (const auto& layer : note.layers)
            if (!layer.roundRobinCopies.empty())
                return true;

    return false;
}

namespace
{
bool rewrite (SfzDocument& document, const InstrumentStructure& structure, bool force, const std::vector<int>* compiled)
{
    if (document.sections.empty())
        return true;
    if (!force && !hasRoundRobinCopies (structure))
        return true;

    const auto layout = splitSections (document);
    if (!layout)
        return false;

    Rewriter writer (document, *layout, compiled);

    if (structure.kind == InstrumentPlaybackMode::Drums)
    {
        for (const auto& note : structure.notes)
            if (!writeDrumNote (writer, note))
                return false;
    }
    else
    {
        for (const auto& entry : structure.groups)
            if (!writeToneEntry (writer, entry))
                return false;
    }

    document.setSections (writer.finish());
    return true;
}
} // namespace

bool applyInstrumentStructure (SfzDocument& document, const InstrumentStructure& structure, bool force)
{
    return rewrite (document, structure, force, nullptr);
}

bool applyInstrumentStructure (SfzDocument& document, const InstrumentStructure& structure, bool force,
                               const std::vector<int>& regionSections)
{
    return rewrite (document, structure, force, &regionSections);
}
} // namespace orvella::sfz
