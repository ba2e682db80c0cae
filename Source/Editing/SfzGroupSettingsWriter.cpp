#include "Editing/SfzGroupSettingsWriter.h"

#include "Document/SfzText.h"
#include "Document/SfzValueParsers.h"
#include "Editing/SfzGroupTransforms.h"
#include "Editing/StandardSoundWriter.h"
#include "Model/EnvelopeOpcodes.h"
#include "Model/GroupKeys.h"
#include "Model/GroupSettingsOpcodes.h"

#include <optional>

namespace orvella::sfz
{
namespace
{
struct OpcodeRange
{
    int low = 0;
    bool hasLow = false;
    int high = 127;
    bool hasHigh = false;
};

struct Ranges
{
    OpcodeRange keys, velocities;
};

void readRanges (Ranges& ranges, const SfzSection& section)
{
    for (const auto& opcode : section.opcodes)
    {
        const auto& name = opcode.name;

        if (name == "key" || name == "lokey" || name == "hikey")
        {
            const auto note = parseNoteNumber (opcode.value);

            if (!note.has_value())
                continue;

            const auto value = juce::jlimit (0, 127, *note);

            if (name != "hikey")
                ranges.keys.low = value, ranges.keys.hasLow = true;

            if (name != "lokey")
                ranges.keys.high = value, ranges.keys.hasHigh = true;
        }
        else if (name == "lovel" || name == "hivel")
        {
            const auto number = parseInteger (opcode.value);

            if (!number.has_value())
                continue;

            auto& range = ranges.velocities;
            const auto value = juce::jlimit (0, 127, *number);

            if (name == "lovel")
                range.low = value, range.hasLow = true;
            else
                range.high = value, range.hasHigh = true;
        }
    }
}

/** Which regions a group name reaches: those after the selected group sections, and for a label also those
    labelled so themselves. */
class GroupScope
{
public:
    explicit GroupScope (const juce::String& trimmedName)
        : name (trimmedName)
        , number (parseGroupKey (trimmedName))
    {
    }

    /** Call for every section in order; true for a region in scope. */
    bool visit (const SfzSection& section)
    {
        if (section.type == SfzSectionType::Group)
        {
            ++groupsSeen;
            inSelectedGroup =
                number >= 1 ? groupsSeen == number : text::trimmed (section.getOpcode ("group_label")) == name;
            return false;
        }

        if (section.type != SfzSectionType::Region)
            return false;

        if (inSelectedGroup)
            return true;

        return number < 1 && text::trimmed (section.getOpcode ("group_label")) == name;
    }

private:
    juce::String name;
    int number = 0;
    int groupsSeen = 0;
    bool inSelectedGroup = false;
};

SfzSection* findGroupTarget (SfzDocument& document, const juce::String& name)
{
    const auto number = parseGroupKey (name);
    int groupsSeen = 0;

    for (auto& section : document.sections)
    {
        if (section.type != SfzSectionType::Group)
            continue;

        ++groupsSeen;

        if (number >= 1 ? groupsSeen == number : text::trimmed (section.getOpcode ("group_label")) == name)
            return &section;
    }

    return nullptr;
}

/** lovel or hivel as the cleaning step reads them: the default when missing, -1 when not an integer. */
int velocityOpcode (const SfzSection& region, const char* name, int missing)
{
    if (!region.hasOpcode (name))
        return missing;

    return parseInteger (region.getOpcode (name)).value_or (-1);
}
} // namespace

SfzSection* findOrCreateGroupSection (SfzDocument& document, const juce::String& groupName)
{
    const auto name = text::trimmed (groupName);

    if (name.isEmpty())
        return nullptr;

    if (auto* found = findGroupTarget (document, name))
        return found;

    if (parseGroupKey (name) >= 1)
        return nullptr;

    for (size_t i = 0; i < document.sections.size(); ++i)
    {
        const auto& section = document.sections[i];

        if (section.type == SfzSectionType::Region && text::trimmed (section.getOpcode ("group_label")) == name)
        {
            auto& group = document.insertSection ((int)i, SfzSectionType::Group, section.line);
            group.setOpcode ("group_label", name);
            return &group;
        }
    }

    auto& group = document.addSection (SfzSectionType::Group, 0);
    group.setOpcode ("group_label", name);
    return &group;
}

bool writeGroupSettings (SfzDocument& document, const juce::String& groupName, const GroupRuntimeSettings& settings)
{
    const auto name = text::trimmed (groupName);

    if (name.isEmpty() || document.sections.empty())
        return false;

    ensureGroupSections (document);

    auto* target = findOrCreateGroupSection (document, name);

    if (target == nullptr)
        return false;

    writeGroupRuntimeSettings (*target, settings);

    const bool standard = document.dialect == SfzDialect::Standard;
    if (standard)
        writeStandardGroupSound (*target, settings);

    const bool narrowedVelocity = settings.velocityLow > 1 || settings.velocityHigh < 127;
    GroupScope scope (name);

    for (auto& region : document.sections)
    {
        if (!scope.visit (region))
            continue;

        if (standard)
        {
            settleStandardRegionSound (region, settings);
            region.removeOpcodes ({ "note_selfmask", "off_mode", "polyphony" });
        }
        else
        {
            if (settings.ampEnvelopeOverride)
                removeEnvelope (region, envelope_numbers::amp);

            if (settings.filterEnvelopeOverride)
            {
                removeEnvelope (region, envelope_numbers::filter1);
                removeEnvelope (region, envelope_numbers::filter2);
                region.removeOpcodes ({ "cutoff", "cutoff2", "resonance", "resonance2", "fil_type", "fil2_type" });
            }

            region.removeOpcodes ({ "note_selfmask", "off_mode", "polyphony", "amp_veltrack" });
        }

        if (narrowedVelocity && (region.hasOpcode ("lovel") || region.hasOpcode ("hivel")))
        {
            const auto low = velocityOpcode (region, "lovel", 1);
            const auto high = velocityOpcode (region, "hivel", 127);

            // A full-range region follows the group's narrowed range.
            if (low <= 1 && high > 126)
                region.removeOpcodes ({ "lovel", "hivel" });
        }
    }

    return true;
}

void shiftGroupKeysForTranspose (SfzDocument& document, const juce::String& groupName, int transpose)
{
    const auto name = text::trimmed (groupName);
    const auto shift = juce::jlimit (-24, 24, -transpose);

    if (name.isEmpty() || shift == 0 || document.sections.empty())
        return;

    ensureGroupSections (document);

    struct Recorded
    {
        SfzSection* region = nullptr;
        Ranges inherited; // of the group in force, before the region's own opcodes
    };

    struct Layer
    {
        int velocityLow = 0, velocityHigh = 127;
        std::vector<size_t> lowest, highest;
        int lowestKey = 0, highestKey = 127;
    };

    std::vector<Recorded> recorded;
    std::vector<Layer> layers;
    Ranges global, group;
    GroupScope scope (name);

    for (auto& section : document.sections)
    {
        const bool inScope = scope.visit (section);

        if (section.type == SfzSectionType::Global)
        {
            readRanges (global, section);
        }
        else if (section.type == SfzSectionType::Group)
        {
            group = global;
            readRanges (group, section);
        }
        else if (inScope)
        {
            auto ranges = group;
            readRanges (ranges, section);
            recorded.push_back ({ &section, group });

            const auto velocityLow = ranges.velocities.hasLow ? ranges.velocities.low : 0;
            const auto velocityHigh = ranges.velocities.hasHigh ? ranges.velocities.high : 127;
            const auto keyLow = ranges.keys.hasLow ? ranges.keys.low : 0;
            const auto keyHigh = ranges.keys.hasHigh ? ranges.keys.high : 127;
            const auto index = recorded.size() - 1;

            auto layer = std::find_if (layers.begin(), layers.end(),
                                       [&] (const Layer& l)
                                       { return l.velocityLow == velocityLow && l.velocityHigh == velocityHigh; });

            if (layer == layers.end())
            {
                layers.push_back ({ velocityLow, velocityHigh, { index }, { index }, keyLow, keyHigh });
                continue;
            }

            if (keyLow < layer->lowestKey)
                layer->lowest = { index }, layer->lowestKey = keyLow;
            else if (keyLow == layer->lowestKey)
                layer->lowest.push_back (index);

            if (keyHigh > layer->highestKey)
                layer->highest = { index }, layer->highestKey = keyHigh;
            else if (keyHigh == layer->highestKey)
                layer->highest.push_back (index);
        }
    }

    for (auto& entry : recorded)
    {
        for (const auto* opcode : { "key", "lokey", "hikey", "pitch_keycenter" })
        {
            if (!entry.region->hasOpcode (opcode))
                continue;

            if (const auto note = parseNoteNumber (entry.region->getOpcode (opcode)); note.has_value())
                entry.region->setOpcode (opcode, juce::String (juce::jlimit (0, 127, *note + shift)));
        }
    }

    const auto currentKeys = [&recorded] (size_t index)
    {
        auto ranges = recorded[index].inherited;
        readRanges (ranges, *recorded[index].region);
        return ranges.keys;
    };

    // A region mapped by "key" is one key and moves as a whole: widening it back to a layer edge would
    // split it into a shifted low key and an unshifted high key.
    const auto keepsItsKeyRange = [&recorded] (size_t index) { return recorded[index].region->hasOpcode ("key"); };

    for (const auto& layer : layers)
    {
        for (const auto index : layer.lowest)
        {
            if (keepsItsKeyRange (index))
                continue;

            const auto keys = currentKeys (index);

            if ((keys.hasHigh ? keys.high : 127) >= layer.lowestKey)
                recorded[index].region->setOpcode ("lokey", juce::String (juce::jlimit (0, 127, layer.lowestKey)));
        }

        for (const auto index : layer.highest)
        {
            if (keepsItsKeyRange (index))
                continue;

            const auto keys = currentKeys (index);

            if (layer.highestKey >= (keys.hasLow ? keys.low : 0))
                recorded[index].region->setOpcode ("hikey", juce::String (juce::jlimit (0, 127, layer.highestKey)));
        }
    }
}

void normaliseOneShotTrigger (SfzDocument& document)
{
    const auto isOneShot = [] (const juce::String& value) { return value == "one_shot" || value == "oneshot"; };

    for (auto& section : document.sections)
    {
        const auto trigger = text::trimmed (section.getOpcode ("trigger")).toLowerCase();
        const auto loopMode = text::trimmed (section.getOpcode ("loop_mode")).toLowerCase();

        if (!isOneShot (trigger) && !isOneShot (loopMode))
            continue;

        section.setOpcode ("trigger", "one_shot");

        if (isOneShot (loopMode))
            section.removeOpcode ("loop_mode");
    }
}

void writeStandardBendRange (SfzDocument& document, const GroupRuntimeSettings& settings)
{
    // The builder's global record writes the bend the same way: written once here, a save finds it unchanged.
    SfzDocument bend;
    bend.addSection (SfzSectionType::Global, 0);
    writeGlobalBendOpcodes (bend, settings);

    auto* global = &document.sections.front();
    for (auto& section : document.sections)
        if (section.type == SfzSectionType::Global)
        {
            global = &section;
            break;
        }
    if (global->type != SfzSectionType::Global)
    {
        size_t first = 0;
        while (first < document.sections.size() && document.sections[first].type == SfzSectionType::Control)
            ++first;
        global = &document.insertSection ((int)first, SfzSectionType::Global, 0);
    }
    for (const auto* name : { "bend_up", "bend_down" })
        global->setOpcode (name, bend.sections.front().getOpcode (name));
}

bool writeGlobalBendOpcodes (SfzDocument& document, const GroupRuntimeSettings& settings)
{
    if (document.sections.empty())
        return false;

    ensureGlobalSection (document);

    for (auto& section : document.sections)
    {
        if (section.type == SfzSectionType::Global)
        {
            writeGlobalSettings (section, settings);
            break;
        }
    }

    return true;
}
} // namespace orvella::sfz
