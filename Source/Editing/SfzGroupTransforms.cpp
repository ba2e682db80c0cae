#include "Editing/SfzGroupTransforms.h"

#include "Document/SfzText.h"
#include "Model/GroupKeys.h"

namespace orvella::sfz
{
namespace
{
juce::String trimmedLabel (const SfzSection& section)
{
    return text::trimmed (section.getOpcode ("group_label"));
}

juce::StringArray cleanNames (const juce::StringArray& names)
{
    juce::StringArray cleaned;

    for (const auto& name : names)
        if (text::trimmed (name).isNotEmpty())
            cleaned.add (text::trimmed (name));

    return cleaned;
}

SfzSection* groupSectionByNumber (SfzDocument& document, int number)
{
    int count = 0;

    for (auto& section : document.sections)
        if (section.type == SfzSectionType::Group && ++count == number)
            return &section;

    return nullptr;
}
} // namespace

void ensureGroupSections (SfzDocument& document)
{
    juce::StringArray labels;

    for (const auto& section : document.sections)
    {
        if (section.type == SfzSectionType::Group)
            return;

        if (section.type == SfzSectionType::Region)
        {
            const auto label = trimmedLabel (section);

            if (label.isNotEmpty())
                labels.addIfNotAlreadyThere (label);
        }
    }

    if (labels.isEmpty())
        return;

    std::vector<SfzSection> rebuilt;
    rebuilt.reserve (document.sections.size() + (size_t)labels.size());

    for (const auto& section : document.sections)
        if (section.type != SfzSectionType::Region)
            rebuilt.push_back (section);

    for (const auto& label : labels)
    {
        rebuilt.emplace_back (SfzSectionType::Group, 0);
        rebuilt.back().setOpcode ("group_label", label);

        for (const auto& section : document.sections)
            if (section.type == SfzSectionType::Region && trimmedLabel (section) == label)
                rebuilt.push_back (section);
    }

    for (const auto& section : document.sections)
        if (section.type == SfzSectionType::Region && trimmedLabel (section).isEmpty())
            rebuilt.push_back (section);

    document.setSections (std::move (rebuilt));
}

void ensureGlobalSection (SfzDocument& document)
{
    int position = 0;

    for (size_t i = 0; i < document.sections.size(); ++i)
    {
        const auto type = document.sections[i].type;

        if (type == SfzSectionType::Global)
            return;

        if (type == SfzSectionType::Group || type == SfzSectionType::Region)
            break;

        if (type == SfzSectionType::Control)
            position = (int)i + 1;
    }

    for (const auto& section : document.sections)
        if (section.type == SfzSectionType::Global)
            return;

    document.insertSection (position, SfzSectionType::Global, 0);
}

SfzSection* regionSectionAt (SfzDocument& document, int index)
{
    if (index < 0)
        return nullptr;

    int count = 0;

    for (auto& section : document.sections)
        if (section.type == SfzSectionType::Region && count++ == index)
            return &section;

    return nullptr;
}

const SfzSection* regionSectionAt (const SfzDocument& document, int index)
{
    return regionSectionAt (const_cast<SfzDocument&> (document), index);
}

bool renameGroupInDocument (SfzDocument& document, const juce::String& oldName, const juce::String& newName)
{
    const auto from = text::trimmed (oldName);
    const auto to = text::trimmed (newName);

    if (document.sections.empty() || from.isEmpty() || to.isEmpty())
        return false;

    if (from == to)
        return true;

    if (const auto number = parseGroupKey (from); number >= 1)
    {
        auto* group = groupSectionByNumber (document, number);

        if (group == nullptr)
            return false;

        group->setOpcode ("group_label", to);
        return true;
    }

    bool changed = false;

    for (auto& section : document.sections)
    {
        if ((section.type == SfzSectionType::Group || section.type == SfzSectionType::Region) &&
            trimmedLabel (section) == from)
        {
            section.setOpcode ("group_label", to);
            changed = true;
        }
    }

    return changed;
}

bool mergeGroupSections (SfzDocument& document, const juce::StringArray& names, const juce::String& target,
                         bool asRoundRobin)
{
    auto labels = cleanNames (names);
    const auto newLabel = text::trimmed (target);

    if (document.sections.empty() || labels.size() < 2 || newLabel.isEmpty())
        return false;

    // The key of a labelled group stands for its label, which regions elsewhere may carry too; a key whose
    // label is already named adds nothing.
    juce::StringArray named;
    for (auto name : labels)
    {
        if (const auto number = parseGroupKey (name); number >= 1)
            if (const auto* group = groupSectionByNumber (document, number); group != nullptr)
                if (const auto label = trimmedLabel (*group); label.isNotEmpty())
                {
                    if (named.contains (label))
                        continue;
                    name = label;
                }
        named.add (name);
    }
    labels = named;

    std::vector<std::vector<SfzSection>> buckets ((size_t)labels.size());
    std::vector<SfzSection> rebuilt;
    int groupNumber = 0;
    int currentPosition = -1; // the name the group section in force answers to, by its label or its hidden key
    bool anyTaken = false;

    for (const auto& section : document.sections)
    {
        if (section.type == SfzSectionType::Group)
        {
            const auto label = trimmedLabel (section);
            ++groupNumber;
            currentPosition = labels.indexOf (label.isNotEmpty() ? label : makeGroupKey (groupNumber));

            if (currentPosition < 0)
                rebuilt.push_back (section);
        }
        else if (section.type == SfzSectionType::Region)
        {
            const auto own = trimmedLabel (section);
            const auto position = own.isNotEmpty() ? labels.indexOf (own) : currentPosition;

            if (position < 0)
            {
                rebuilt.push_back (section);
                continue;
            }

            auto copy = section;
            copy.removeOpcodes ({ "group_label", "region_label", "seq_position", "seq_length", "lorand", "hirand" });

            if (asRoundRobin)
            {
                copy.setOpcode ("kelvane_rr_label", labels[position]);
                copy.setOpcode ("seq_length", juce::String (labels.size()));
                copy.setOpcode ("seq_position", juce::String (position + 1));
            }

            buckets[(size_t)position].push_back (std::move (copy));
            anyTaken = true;
        }
        else
        {
            rebuilt.push_back (section);
        }
    }

    if (!anyTaken)
        return false;

    rebuilt.emplace_back (SfzSectionType::Group, 0);
    rebuilt.back().setOpcode ("group_label", newLabel);

    for (auto& bucket : buckets)
        for (auto& region : bucket)
            rebuilt.push_back (std::move (region));

    document.setSections (std::move (rebuilt));
    return true;
}

bool mergeGroupsInDocument (SfzDocument& document, const juce::StringArray& names, const juce::String& target,
                            bool asRoundRobin)
{
    const auto labels = cleanNames (names);

    if (document.sections.empty() || labels.size() < 2 || text::trimmed (target).isEmpty())
        return false;

    ensureGroupSections (document);
    return mergeGroupSections (document, labels, target, asRoundRobin);
}
} // namespace orvella::sfz
