#include "Model/CcRangeOpcodes.h"

#include "Document/SfzValueParsers.h"

#include <set>

namespace orvella::sfz
{
namespace
{
bool isDefaultRange (const CcRange& range)
{
    return range.lo == 0 && range.hi == 127;
}

/** The controller of a "locc"/"hicc" name, or -1. */
int ccOpcodeController (const juce::String& anyCaseName, bool& isLow)
{
    int controller = -1;

    // Most opcodes are neither: they are turned away before any copy is made.
    if (const auto first = anyCaseName[0]; first != 'l' && first != 'L' && first != 'h' && first != 'H')
        return -1;

    const auto name = anyCaseName.toLowerCase();

    if (parseCcOpcodeNumber (name, "locc", controller))
    {
        isLow = true;
        return controller;
    }

    if (parseCcOpcodeNumber (name, "hicc", controller))
    {
        isLow = false;
        return controller;
    }

    return -1;
}
} // namespace

bool parseCcOpcodeNumber (const juce::String& name, const juce::String& prefix, int& controller)
{
    if (!name.startsWith (prefix))
        return false;

    const auto rest = name.substring (prefix.length());

    if (rest.isEmpty() || !rest.containsOnly ("0123456789"))
        return false;

    controller = rest.length() > 4 ? 100000 : rest.getIntValue();
    return controller >= 0 && controller <= 127;
}

void collectCcRanges (CcRangeMap& ranges, const SfzSection& section, bool fromGroup)
{
    for (const auto& opcode : section.opcodes)
    {
        bool isLow = false;
        const auto controller = ccOpcodeController (opcode.name, isLow);

        if (controller < 0)
            continue;

        const auto value = parseInteger (opcode.value);

        if (!value)
            continue;

        auto& range = ranges[controller];
        range.cc = controller;
        range.fromGroup = fromGroup;
        (isLow ? range.lo : range.hi) = juce::jlimit (0, 127, *value);
    }
}

std::optional<CcRange> readCcRange (const SfzSection& section)
{
    CcRangeMap ranges;
    collectCcRanges (ranges, section, false);

    int trigger = -1;

    for (const auto& opcode : section.opcodes)
    {
        bool isLow = false;

        if (const auto controller = ccOpcodeController (opcode.name, isLow); controller >= 0)
            trigger = controller;
    }

    const auto found = ranges.find (trigger);

    if (trigger < 0 || found == ranges.end())
        return std::nullopt;

    auto range = found->second;
    const auto low = juce::jmin (range.lo, range.hi);
    range.hi = juce::jmax (range.lo, range.hi);
    range.lo = low;
    range.fromGroup = false;
    return range;
}

void writeCcRange (SfzSection& section, int controller, int low, int high)
{
    if (const auto current = readCcRange (section))
    {
        section.removeOpcode ("locc" + juce::String (current->cc));
        section.removeOpcode ("hicc" + juce::String (current->cc));
    }

    if (controller < 0 || controller > 127)
        return;

    section.setOpcode ("locc" + juce::String (controller),
                       juce::String (juce::jlimit (0, 127, juce::jmin (low, high))));
    section.setOpcode ("hicc" + juce::String (controller),
                       juce::String (juce::jlimit (0, 127, juce::jmax (low, high))));
}

RegionCcRangeTable collectRegionCcRanges (const SfzDocument& document)
{
    RegionCcRangeTable table;
    CcRangeMap globalRanges, groupRanges;
    int regionIndex = 0;

    for (const auto& section : document.sections)
    {
        if (section.type == SfzSectionType::Global)
        {
            collectCcRanges (globalRanges, section, false);
            continue;
        }

        if (section.type == SfzSectionType::Group)
        {
            groupRanges = globalRanges;
            collectCcRanges (groupRanges, section, true);
            continue;
        }

        if (section.type != SfzSectionType::Region)
            continue;

        const auto& inherited = groupRanges.empty() ? globalRanges : groupRanges;
        auto ranges = inherited;
        collectCcRanges (ranges, section, false);

        RegionCcRanges entry;
        entry.regionIndex = regionIndex++;
        std::set<int> ownControllers;

        for (const auto& opcode : section.opcodes)
        {
            bool isLow = false;

            if (const auto controller = ccOpcodeController (opcode.name, isLow); controller >= 0)
            {
                ownControllers.insert (controller);
                entry.lastController = controller;
            }
        }

        bool anyNonDefault = false;

        for (auto& [controller, range] : ranges)
        {
            if (range.hi < range.lo)
                std::swap (range.lo, range.hi);

            anyNonDefault = anyNonDefault || !isDefaultRange (range);
        }

        for (const auto& [controller, range] : ranges)
        {
            const auto inheritedRange = inherited.find (controller);
            const auto lifted = ownControllers.count (controller) > 0 && inheritedRange != inherited.end() &&
                                !isDefaultRange (inheritedRange->second) && isDefaultRange (range);

            if (lifted)
                continue;

            if (!isDefaultRange (range) || (controller == entry.lastController && !anyNonDefault))
                entry.ranges.push_back (range);
        }

        table.anyCondition = table.anyCondition || !entry.ranges.empty();
        table.multipleConditions = table.multipleConditions || entry.ranges.size() >= 2;
        table.regions.push_back (std::move (entry));
    }

    return table;
}
} // namespace orvella::sfz
