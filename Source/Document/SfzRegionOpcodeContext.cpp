#include "Document/SfzRegionOpcodeContext.h"

#include "Document/OpcodesFormatting.h"
#include "Document/SfzValueParsers.h"

#include <cmath>

namespace orvella::sfz
{
namespace
{
constexpr double nearZero = 1.0e-4;
}

void RegionOpcodeContext::replaceClampedRegionOpcode (const NumericOpcodeRange& range, double value)
{
    if (regionSection == nullptr)
        return;

    regionSection->removeOpcode (range.name);
    setClampedOpcode (*regionSection, range, value);
    regionOpcodes.erase (normaliseOpcodeName (range.name));

    if (regionSection->hasOpcode (range.name))
        regionOpcodes[normaliseOpcodeName (range.name)] = regionSection->getOpcode (range.name);
}

RegionOpcodeContext buildRegionOpcodeContext (std::vector<SfzSection>& sections, int regionIndex)
{
    RegionOpcodeContext context;

    if (sections.empty() || regionIndex < 0)
        return context;

    OpcodeMap global, group;
    int regionsSeen = 0;
    int groupPosition = -1;

    for (size_t i = 0; i < sections.size(); ++i)
    {
        auto& section = sections[i];

        if (section.type == SfzSectionType::Global)
        {
            collectSectionOpcodes (global, section);
        }
        else if (section.type == SfzSectionType::Group)
        {
            group.clear();
            collectSectionOpcodes (group, section);
            groupPosition = (int)i;
        }
        else if (section.type == SfzSectionType::Region)
        {
            if (regionsSeen++ != regionIndex)
                continue;

            context.globalOpcodes = std::move (global);
            context.groupOpcodes = std::move (group);
            collectSectionOpcodes (context.regionOpcodes, section);
            context.groupSection = groupPosition >= 0 ? &sections[(size_t)groupPosition] : nullptr;
            context.regionSection = &section;

            for (auto j = (size_t)(groupPosition + 1); j < sections.size(); ++j)
            {
                if (sections[j].type == SfzSectionType::Group)
                    break;

                if (sections[j].type == SfzSectionType::Region)
                    context.groupRegions.push_back (&sections[j]);
            }

            return context;
        }
    }

    return context;
}

RegionOpcodeContextIndex::RegionOpcodeContextIndex (std::vector<SfzSection>& sectionsIn)
    : sections (sectionsIn)
{
    int group = -1;
    segments.emplace_back();

    for (size_t i = 0; i < sections.size(); ++i)
    {
        const auto type = sections[i].type;

        if (type == SfzSectionType::Global)
        {
            globals.push_back ((int)i);
        }
        else if (type == SfzSectionType::Group)
        {
            group = (int)i;
            segments.emplace_back();
        }
        else if (type == SfzSectionType::Region)
        {
            regions.push_back ({ (int)i, group, (int)globals.size(), (int)segments.size() - 1 });
            segments.back().push_back (&sections[i]);
        }
    }
}

RegionOpcodeContext RegionOpcodeContextIndex::build (int regionIndex) const
{
    RegionOpcodeContext context;

    if (regionIndex < 0 || regionIndex >= (int)regions.size())
        return context;

    const auto& entry = regions[(size_t)regionIndex];

    for (int g = 0; g < entry.globalsBefore; ++g)
        collectSectionOpcodes (context.globalOpcodes, sections[(size_t)globals[(size_t)g]]);

    if (entry.group >= 0)
    {
        context.groupSection = &sections[(size_t)entry.group];
        collectSectionOpcodes (context.groupOpcodes, *context.groupSection);
    }

    context.regionSection = &sections[(size_t)entry.section];
    collectSectionOpcodes (context.regionOpcodes, *context.regionSection);
    context.groupRegions = segments[(size_t)entry.segment];
    return context;
}

void collectSectionOpcodes (OpcodeMap& map, const SfzSection& section)
{
    // Made once: every region of a large instrument passes here.
    static const juce::String keyNames[] = { "lokey", "hikey", "pitch_keycenter" };

    for (const auto& opcode : section.opcodes)
    {
        map[opcode.name] = opcode.value;

        if (opcode.name == "key")
            for (const auto& name : keyNames)
                map[name] = opcode.value;
    }
}

juce::String contextOpcode (const OpcodeMap& map, const juce::String& name)
{
    const auto found = map.find (normaliseOpcodeName (name));
    return found != map.end() ? found->second : juce::String();
}

bool contextHasOpcode (const OpcodeMap& map, const juce::String& name)
{
    return map.count (normaliseOpcodeName (name)) > 0;
}

const juce::String* inheritedOpcode (const OpcodeMap& global, const OpcodeMap& group, const OpcodeMap& region,
                                     const juce::String& normalisedName)
{
    for (const auto* map : { &region, &group, &global })
        if (const auto found = map->find (normalisedName); found != map->end())
            return &found->second;

    return nullptr;
}

juce::String effectiveOpcode (const OpcodeMap& global, const OpcodeMap& group, const OpcodeMap& region,
                              const juce::String& name)
{
    const auto* text = inheritedOpcode (global, group, region, normaliseOpcodeName (name));
    return text != nullptr ? *text : juce::String();
}

int effectiveInteger (const OpcodeMap& global, const OpcodeMap& group, const OpcodeMap& region,
                      const juce::String& name, int fallback)
{
    return parseInteger (effectiveOpcode (global, group, region, name)).value_or (fallback);
}

int effectiveNote (const OpcodeMap& global, const OpcodeMap& group, const OpcodeMap& region, const juce::String& name,
                   int fallback)
{
    const auto note = parseNoteNumber (effectiveOpcode (global, group, region, name));
    return note.has_value() ? juce::jlimit (0, 127, *note) : fallback;
}

double summedOpcodeValue (const OpcodeMap& a, const OpcodeMap& b, const OpcodeMap& c, const juce::String& name)
{
    double sum = 0.0;

    for (const auto* map : { &a, &b, &c })
        if (contextHasOpcode (*map, name))
            sum += parseDouble (contextOpcode (*map, name)).value_or (0.0);

    return sum;
}

double clampToRange (double value, const NumericOpcodeRange& range)
{
    if (value < range.minimum)
        return range.minimum;

    if (value > range.maximum)
        return range.maximum;

    return value;
}

void setClampedOpcode (SfzSection& section, const NumericOpcodeRange& range, double value)
{
    const auto clamped = clampToRange (value, range);

    // A NaN is neither near zero nor worth writing as text; it goes like a zero.
    if (!(std::abs (clamped) >= nearZero))
        section.removeOpcode (range.name);
    else
        section.setOpcode (range.name, formatNumber (clamped, 3));
}

bool numbersDiffer (double a, double b)
{
    return std::abs (a - b) > nearZero;
}
} // namespace orvella::sfz
