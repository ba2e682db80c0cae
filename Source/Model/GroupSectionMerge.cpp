#include "Model/GroupSectionMerge.h"

#include "Model/GroupKeys.h"

#include <optional>

namespace orvella::sfz
{
namespace
{
const juce::StringArray selectionOpcodes{ "seq_position", "seq_length", "lorand", "hirand" };

juce::String trimmedLabel (const SfzSection& section)
{
    return section.getOpcode ("group_label").trim();
}
} // namespace

juce::String makeRoundRobinIdentifier()
{
    return juce::Uuid().toString().toLowerCase();
}

bool duplicateGroupWithRoundRobin (SfzDocument& document, const juce::String& sourceGroupIn,
                                   const juce::String& newLabelIn)
{
    const auto sourceGroup = sourceGroupIn.trim();
    const auto newLabel = newLabelIn.trim();
    if (document.sections.empty() || sourceGroup.isEmpty() || newLabel.isEmpty())
        return false;

    const auto number = parseGroupKey (sourceGroup);
    int counter = 0;
    juce::String currentLabel;
    bool inside = false;
    std::optional<SfzSection> groupCopy;
    size_t groupPosition = 0;
    std::vector<SfzSection> duplicates;

    for (size_t i = 0; i < document.sections.size(); ++i)
    {
        const auto& section = document.sections[i];
        if (section.type == SfzSectionType::Group)
        {
            ++counter;
            currentLabel = trimmedLabel (section);
            inside = number >= 1 ? counter == number : currentLabel == sourceGroup;
            if (inside)
            {
                groupCopy = section;
                groupPosition = i;
            }
        }
        else if (section.type == SfzSectionType::Region)
        {
            if (number < 1)
                inside = (section.hasOpcode ("group_label") ? trimmedLabel (section) : currentLabel) == sourceGroup;

            if (inside)
            {
                auto region = section;
                region.removeOpcode ("group_label");
                duplicates.push_back (std::move (region));
            }
        }
    }

    if (duplicates.empty())
        return false;

    const bool remembered = groupCopy.has_value();
    const bool lane = remembered && groupCopy->hasOpcode ("kelvane_rr_group");
    SfzSection newGroup (SfzSectionType::Group, 0);

    if (remembered)
    {
        if (!lane)
        {
            auto& source = document.sections[groupPosition];
            auto family = groupCopy->getOpcode ("kelvane_rr_family");
            if (family.isEmpty())
                family = makeRoundRobinIdentifier();
            groupCopy->setOpcode ("kelvane_rr_family", family);
            source.setOpcode ("kelvane_rr_family", family);

            auto copyId = groupCopy->getOpcode ("kelvane_rr_copy");
            if (copyId.isEmpty())
                copyId = makeRoundRobinIdentifier();
            groupCopy->setOpcode ("kelvane_rr_copy", copyId);
            source.setOpcode ("kelvane_rr_copy", copyId);
        }
        newGroup = std::move (*groupCopy);
    }

    newGroup.setOpcode ("group_label", newLabel);
    if (lane)
    {
        newGroup.removeOpcodes ({ "kelvane_rr_group", "kelvane_rr_family", "kelvane_rr_copy" });
        newGroup.removeOpcodes (selectionOpcodes);
    }
    else if (remembered)
    {
        newGroup.setOpcode ("kelvane_rr_copy", makeRoundRobinIdentifier());
    }

    document.sections.push_back (std::move (newGroup));
    for (auto& region : duplicates)
    {
        if (lane)
            region.removeOpcodes (selectionOpcodes);
        document.sections.push_back (std::move (region));
    }
    return true;
}
} // namespace orvella::sfz
