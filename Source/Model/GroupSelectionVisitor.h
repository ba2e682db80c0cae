#pragma once

#include "Document/SfzDocument.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace orvella
{
/** One step of a walk over a document's sections in file order that tells which group and region
    sections belong to a selection of groups (hidden group keys and group labels, compared
    exactly). The walking operation owns the state; the visitor refers to it. */
struct GroupSelectionVisitor
{
    juce::String& currentGroupLabel;
    int& groupCounter; // starts at 0
    const juce::StringArray& selection;
    bool& anySelected;
    std::vector<int>& unselectedGroups;

    /** True for a group or region section that belongs to the selection. */
    bool visitSection (const sfz::SfzSection& section);
};
} // namespace orvella
