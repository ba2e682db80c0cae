#include "Model/RoundRobinRecords.h"

#include "Document/SfzValueParsers.h"
#include "Model/RoundRobinFamilies.h"

#include <cmath>

namespace orvella::sfz
{
namespace
{
juce::String unquoted (const juce::String& value)
{
    auto text = value.trim();

    if (text.startsWithChar ('"') || text.startsWithChar ('\''))
    {
        const auto quote = text[0];
        text = text.substring (1);

        if (text.endsWithChar (quote))
            text = text.dropLastCharacters (1);
    }

    return text;
}

/** Splits off the trailing run of digits; false when there is none. */
bool splitTrailingDigits (const juce::String& text, juce::String& before, juce::int64& value)
{
    auto end = text.length();
    auto start = end;

    while (start > 0 && juce::CharacterFunctions::isDigit (text[start - 1]))
        --start;

    if (start == end)
        return false;

    before = text.substring (0, start);
    value = 0;

    for (auto i = start; i < end; ++i)
        value = std::min<juce::int64> (value * 10 + (text[i] - '0'), (juce::int64)1 << 40);

    return true;
}

juce::String withoutSeparators (const juce::String& text)
{
    return text.trim().toLowerCase().removeCharacters (" _-");
}
} // namespace

void RoundRobinContext::read (const SfzSection& section, bool isGroup)
{
    if (const auto l = section.getOpcode ("group_label").trim(); l.isNotEmpty())
        label = l;

    if (const auto v = parseInteger (section.getOpcode ("seq_length")))
        seqLength = std::max (*v, 0);

    if (const auto v = parseInteger (section.getOpcode ("seq_position")))
    {
        seqPosition = std::max (*v, 0);
        hasSeqPosition = *v > 0;

        if (isGroup)
            groupDefinesRoundRobin = true;
    }

    const auto lo = section.getOpcode ("lorand");
    const auto hi = section.getOpcode ("hirand");

    if (lo.isNotEmpty() || hi.isNotEmpty())
    {
        hasRandom = true;
        loRand = parseRandomBound (lo, 0.0);
        hiRand = parseRandomBound (hi, 1.0);

        if (isGroup)
            groupDefinesRoundRobin = true;
    }
}

double parseRandomBound (const juce::String& value, double fallback)
{
    const auto text = unquoted (value);

    if (text.isEmpty())
        return fallback;

    const auto v = text.getDoubleValue();
    return std::isfinite (v) ? juce::jlimit (0.0, 1.0, v) : (v > 0 ? 1.0 : 0.0);
}

juce::String defaultGroupLabel (int groupNumber)
{
    return "Group " + juce::String (std::max (groupNumber, 1));
}

juce::String trimTrailingSeparators (const juce::String& text)
{
    auto result = text.trimEnd();

    while (result.isNotEmpty() && (result.endsWithChar (' ') || result.endsWithChar ('-') || result.endsWithChar ('_')))
        result = result.dropLastCharacters (1).trimEnd();

    return result;
}

bool isRoundRobinName (const juce::String& text)
{
    const auto trimmed = text.trim();
    juce::String before;
    juce::int64 value = 0;

    if (trimmed.isEmpty() || !splitTrailingDigits (trimmed, before, value) || value < 1)
        return false;

    const auto word = withoutSeparators (before);
    return word == "rr" || word == "roundrobin";
}

juce::String stripRoundRobinSuffix (const juce::String& label, int position)
{
    const auto trimmed = label.trim();
    juce::String before;
    juce::int64 value = 0;

    if (trimmed.isEmpty() || !splitTrailingDigits (trimmed, before, value))
        return label;

    if (position >= 1 && value != position)
        return label;

    before = before.trimEnd();
    const auto lower = before.toLowerCase();

    if (lower.endsWith ("rr"))
        before = before.dropLastCharacters (2);
    else if (lower.endsWith ("round robin"))
        before = before.dropLastCharacters (11);
    else if (lower.endsWith ("roundrobin"))
        before = before.dropLastCharacters (10);
    else
        return label;

    return trimTrailingSeparators (before);
}

juce::String familyNameFor (const RoundRobinContext& context, const RegionRoundRobinRecord& record)
{
    if (context.label.isEmpty())
    {
        if (record.mode == 2)
            return "Random Round Robin";

        return record.count < 1 ? juce::String ("Round Robin") : "Round Robin x" + juce::String (record.count);
    }

    if (record.definedByGroup && (record.mode == 1 || record.mode == 2))
    {
        const auto stripped = stripRoundRobinSuffix (context.label, record.position);
        return stripped.isNotEmpty() ? stripped : context.label;
    }

    return context.label;
}

juce::String copyLabelFor (const juce::String& label, const RegionRoundRobinRecord& record)
{
    if (record.mode != 2)
        return "RR" + juce::String (std::max (record.position, 1));

    if (record.definedByGroup)
        return isRoundRobinName (label) ? label.trim() : juce::String ("RR1");

    return "RR " + formatLabelBound (record.loRand) + "-" + formatLabelBound (record.hiRand);
}

RegionRoundRobinRecord buildRegionRecord (int regionIndex, const RoundRobinContext& context, const SfzSection& region,
                                          RegionRoundRobinList& list)
{
    RegionRoundRobinRecord record;
    record.regionIndex = regionIndex;
    record.groupLabel = context.label;

    const bool hasPosition = region.hasOpcode ("seq_position");
    const bool hasRandom = region.hasOpcode ("lorand") || region.hasOpcode ("hirand");

    if (const auto v = parseInteger (region.getOpcode ("seq_length")))
        record.count = *v < 1 ? 0 : *v;
    else
        record.count = context.seqLength;

    if (const auto v = parseInteger (region.getOpcode ("seq_position")))
        record.position = *v < 1 ? 0 : *v;
    else
        record.position = context.seqPosition;

    if (hasRandom)
    {
        record.loRand = parseRandomBound (region.getOpcode ("lorand"), 0.0);
        record.hiRand = parseRandomBound (region.getOpcode ("hirand"), 1.0);
    }
    else
    {
        record.loRand = context.loRand;
        record.hiRand = context.hiRand;
    }

    const bool sequential = record.position >= 1 && (hasPosition || context.hasSeqPosition);
    // Random bounds that come only from a global section count only when the group defines round robin.
    const bool random = hasRandom || (context.hasRandom && context.groupDefinesRoundRobin);

    record.hasRoundRobin = sequential || random;
    record.mode = sequential ? 1 : (random ? 2 : 0);

    if (sequential && random)
        list.mixedModes = true;

    record.definedByGroup = context.groupDefinesRoundRobin && !hasPosition && !hasRandom;

    if (record.hasRoundRobin)
    {
        record.familyName = familyNameFor (context, record);
        record.copyLabel = copyLabelFor (context.label, record);
    }

    return record;
}

RegionRoundRobinList collectRoundRobinGroups (const SfzDocument& document)
{
    RegionRoundRobinList list;
    RoundRobinContext global;
    RoundRobinContext group;
    int groupCounter = 0;
    int regionCounter = 0;

    for (const auto& section : document.sections)
    {
        switch (section.type)
        {
            case SfzSectionType::Global:
                global.read (section, false);
                break;

            case SfzSectionType::Group:
                ++groupCounter;
                group = global;
                group.read (section, true);

                if (group.label.trim().isEmpty())
                    group.label = defaultGroupLabel (groupCounter);
                break;

            case SfzSectionType::Region:
                list.records.push_back (buildRegionRecord (regionCounter++, group, section, list));
                break;

            default:
                break;
        }
    }

    return list;
}
} // namespace orvella::sfz
