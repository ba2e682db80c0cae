#include "Document/SfzGroupClipboard.h"

#include "Document/SfzGroupKeys.h"
#include "Document/SfzSamplePaths.h"
#include "Document/SfzText.h"

namespace orvella::sfz
{
namespace
{
/** The group number a selector selects, or 0 when it selects by label. */
int groupNumberOf (const juce::String& selector)
{
    if (selector.trim().startsWith (groupKeyPrefix))
        return parseGroupKey (selector);
    // "808 Kick" is a label, not group 808.
    const auto trimmed = selector.trim();
    return trimmed.containsOnly ("0123456789") ? std::max (0, trimmed.getIntValue()) : 0;
}

const juce::StringArray& roundRobinSelectionOpcodes()
{
    static const juce::StringArray names{ "kelvane_rr_group", "seq_position", "seq_length", "lorand", "hirand" };
    return names;
}
} // namespace

juce::String groupLabelOf (const SfzSection& section)
{
    return text::trimmed (section.getOpcode ("group_label"));
}

void setGroupLabel (SfzSection& section, const juce::String& label)
{
    section.setOpcode ("group_label", label);
}

bool sectionBelongsToGroup (const SfzSection& section, const juce::String& currentGroupLabel, const juce::String& label)
{
    if (section.type == SfzSectionType::Group)
        return groupLabelOf (section).equalsIgnoreCase (label);

    if (section.type != SfzSectionType::Region)
        return false;

    if (section.hasOpcode ("group_label"))
        return groupLabelOf (section).equalsIgnoreCase (label);

    return currentGroupLabel.equalsIgnoreCase (label);
}

std::optional<SfzGroupClipboardSnapshot> makeGroupClipboardSnapshot (const SfzDocument& document,
                                                                     const juce::String& groupSelector)
{
    const auto selector = text::trimmed (groupSelector);

    if (selector.isEmpty())
        return std::nullopt;

    SfzGroupClipboardSnapshot snapshot;
    snapshot.name = selector;
    snapshot.sourcePath = document.sourcePath;

    const auto number = groupNumberOf (selector);
    juce::String defaultPath, groupLabel;
    std::optional<juce::String> groupSample;
    std::optional<juce::String> globalSampleInForce;
    int groupsSeen = 0;
    bool inChosenGroup = false;

    for (const auto& section : document.sections)
    {
        switch (section.type)
        {
            case SfzSectionType::Control:
                if (section.hasOpcode ("default_path"))
                    defaultPath = section.getOpcode ("default_path");
                break;

            case SfzSectionType::Global:
                if (section.hasOpcode ("sample"))
                    globalSampleInForce = section.getOpcode ("sample");
                break;

            case SfzSectionType::Group:
            {
                ++groupsSeen;
                groupLabel = groupLabelOf (section);
                groupSample.reset();

                if (section.hasOpcode ("sample"))
                    groupSample = section.getOpcode ("sample");

                inChosenGroup = number > 0 ? groupsSeen == number : groupLabel.equalsIgnoreCase (selector);

                if (inChosenGroup)
                    snapshot.groupSection = section;

                break;
            }

            case SfzSectionType::Region:
            {
                const bool taken = number > 0 ? inChosenGroup : sectionBelongsToGroup (section, groupLabel, selector);

                if (!taken)
                    break;

                auto region = section;

                if (!region.hasOpcode ("sample"))
                {
                    if (groupSample.has_value())
                        region.setOpcode ("sample", *groupSample);
                    else if (globalSampleInForce.has_value())
                        region.setOpcode ("sample", *globalSampleInForce);
                }

                snapshot.regions.push_back ({ std::move (region), defaultPath });
                break;
            }

            default:
                break;
        }
    }

    return snapshot;
}

std::optional<SfzGroupClipboardSnapshot> makeGroupImportSnapshot (const SfzDocument& document,
                                                                  const juce::String& groupName)
{
    const auto name = text::trimmed (groupName);

    if (name.isEmpty())
        return std::nullopt;

    SfzGroupClipboardSnapshot snapshot;
    snapshot.name = name;
    snapshot.sourcePath = document.sourcePath;

    SfzSection group (SfzSectionType::Group, 0);
    juce::String defaultPath;

    for (const auto& section : document.sections)
    {
        if (section.type == SfzSectionType::Control && section.hasOpcode ("default_path"))
            defaultPath = section.getOpcode ("default_path");
        else if (section.type == SfzSectionType::Global)
            for (const auto& opcode : section.opcodes)
                group.appendOpcode (opcode.name, opcode.value, opcode.line);
        else if (section.type == SfzSectionType::Region)
            snapshot.regions.push_back ({ section, defaultPath });
    }

    if (snapshot.regions.empty())
        return std::nullopt;

    setGroupLabel (group, name);
    snapshot.groupSection = std::move (group);
    return snapshot;
}

bool insertSnapshotRegions (SfzDocument& document, const SfzGroupClipboardSnapshot& snapshot,
                            const juce::String& newGroupName, const juce::String& targetSelector, bool replaceTarget,
                            bool asRoundRobinCopy)
{
    const auto newName = text::trimmed (newGroupName);

    if (newName.isEmpty() || text::trimmed (snapshot.name).isEmpty())
        return false;

    std::vector<SfzSection> prepared;
    prepared.push_back (snapshot.groupSection.value_or (SfzSection (SfzSectionType::Group, 0)));
    setGroupLabel (prepared.front(), newName);

    const bool fromOtherFile = snapshot.sourcePath.isNotEmpty() &&
                               (document.sourcePath.isEmpty() || document.sourcePath != snapshot.sourcePath);

    for (const auto& entry : snapshot.regions)
    {
        auto region = entry.section;
        region.removeOpcode ("group_label");

        if (fromOtherFile && region.hasOpcode ("sample"))
        {
            const auto resolved =
                resolveSampleFile (juce::File (snapshot.sourcePath), entry.defaultPath, region.getOpcode ("sample"));

            if (resolved.getFullPathName().isNotEmpty())
                region.setOpcode ("sample", resolved.getFullPathName());
        }

        prepared.push_back (std::move (region));
    }

    const bool snapshotIsLane =
        snapshot.groupSection.has_value() && snapshot.groupSection->hasOpcode ("kelvane_rr_group");

    for (auto& section : prepared)
    {
        section.removeOpcodes ({ "kelvane_rr_family", "kelvane_rr_copy" });

        if (snapshotIsLane)
            section.removeOpcodes (roundRobinSelectionOpcodes());
    }

    const auto target = text::trimmed (targetSelector).isNotEmpty() ? text::trimmed (targetSelector) : newName;
    const auto number = groupNumberOf (target);

    if (!replaceTarget && !asRoundRobinCopy)
    {
        for (auto& section : prepared)
            document.sections.push_back (std::move (section));

        return true;
    }

    // Which sections belong to the target, in one walk.
    std::vector<bool> belongs (document.sections.size(), false);
    const SfzSection* matchedGroup = nullptr;
    int groupsSeen = 0;
    bool inNumberedGroup = false;
    juce::String currentLabel;

    for (size_t i = 0; i < document.sections.size(); ++i)
    {
        const auto& section = document.sections[i];

        if (section.type == SfzSectionType::Group)
        {
            ++groupsSeen;
            currentLabel = groupLabelOf (section);
            inNumberedGroup = number > 0 && groupsSeen == number;
        }

        belongs[i] = number > 0 ? (inNumberedGroup &&
                                   (section.type == SfzSectionType::Group || section.type == SfzSectionType::Region))
                                : sectionBelongsToGroup (section, currentLabel, target);

        if (belongs[i] && section.type == SfzSectionType::Group && matchedGroup == nullptr)
            matchedGroup = &section;
    }

    if (matchedGroup != nullptr)
    {
        auto& group = prepared.front();

        for (const auto* name : { "kelvane_rr_family", "kelvane_rr_copy" })
            if (matchedGroup->hasOpcode (name))
                group.setOpcode (name, matchedGroup->getOpcode (name));

        if (matchedGroup->hasOpcode ("kelvane_rr_group"))
        {
            for (auto& section : prepared)
                section.removeOpcodes ({ "seq_position", "seq_length", "lorand", "hirand" });

            for (const auto& name : roundRobinSelectionOpcodes())
                if (matchedGroup->hasOpcode (name))
                    group.setOpcode (name, matchedGroup->getOpcode (name));
        }
    }

    if (asRoundRobinCopy)
    {
        // Directly after the first target group's block, the target itself untouched.
        auto at = document.sections.size();
        for (size_t i = 0; i < document.sections.size(); ++i)
        {
            if (&document.sections[i] != matchedGroup)
                continue;
            at = i + 1;
            while (at < document.sections.size() && document.sections[at].type == SfzSectionType::Region)
                ++at;
            break;
        }

        document.sections.insert (document.sections.begin() + (std::ptrdiff_t)at,
                                  std::make_move_iterator (prepared.begin()), std::make_move_iterator (prepared.end()));
        return true;
    }

    std::vector<SfzSection> rebuilt;
    rebuilt.reserve (document.sections.size() + prepared.size());
    bool inserted = false;

    for (size_t i = 0; i < document.sections.size(); ++i)
    {
        if (!belongs[i])
        {
            rebuilt.push_back (std::move (document.sections[i]));
            continue;
        }

        if (!inserted)
        {
            for (auto& section : prepared)
                rebuilt.push_back (std::move (section));

            inserted = true;
        }
    }

    if (!inserted)
        for (auto& section : prepared)
            rebuilt.push_back (std::move (section));

    document.setSections (std::move (rebuilt));
    return true;
}
} // namespace orvella::sfz
