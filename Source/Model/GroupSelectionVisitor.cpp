#include "Model/GroupSelectionVisitor.h"

#include "Model/GroupKeys.h"

namespace orvella
{
namespace
{
bool selectionHoldsLabel (const juce::StringArray& selection, const juce::String& label)
{
    // An unlabelled group is never selected by a blank entry of the selection.
    return label.isNotEmpty() && selection.contains (label);
}
} // namespace

bool GroupSelectionVisitor::visitSection (const sfz::SfzSection& section)
{
    if (section.type != sfz::SfzSectionType::Group && section.type != sfz::SfzSectionType::Region)
        return false;

    if (section.type == sfz::SfzSectionType::Group)
    {
        ++groupCounter;
        currentGroupLabel = section.getOpcode ("group_label").trim();

        if (! selection.contains (makeGroupKey (groupCounter)) && ! selectionHoldsLabel (selection, currentGroupLabel))
            unselectedGroups.push_back (groupCounter);
    }

    const auto ownLabel = section.getOpcode ("group_label").trim();
    const auto& labelInForce = ownLabel.isNotEmpty() ? ownLabel : currentGroupLabel;

    const bool selected = (groupCounter > 0 && selection.contains (makeGroupKey (groupCounter)))
                          || selectionHoldsLabel (selection, labelInForce);

    if (selected)
        anySelected = true;

    return selected;
}
} // namespace orvella
