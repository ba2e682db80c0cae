#pragma once

#include "Document/SfzDocument.h"

#include <juce_core/juce_core.h>

namespace orvella::sfz
{
/** A fresh round-robin identifier: a random UUID as 32 lower-case hex digits. */
juce::String makeRoundRobinIdentifier();

/** Takes the regions of the labelled groups out of their places and appends them, grouped by label in
    list order, under one new group section labelled newLabel at the end of the document. The merged
    groups' own group sections are dropped. With asRoundRobin each region becomes a lane of its former
    group ("kelvane_rr_label", "seq_position", "seq_length"). False, changing nothing, when fewer than two
    labels remain after dropping blank ones, newLabel is blank or no region matched. */
bool mergeGroupSections (SfzDocument& document, const juce::StringArray& labels, const juce::String& newLabel,
                         bool asRoundRobin);

/** Appends a copy of the source group (a label, or a hidden group key) labelled newLabel. A plain group
    and its copy become two copies of one round-robin family; a group written as a lane duplicates into a
    plain group. False, changing nothing, when nothing was found to duplicate. */
bool duplicateGroupWithRoundRobin (SfzDocument& document, const juce::String& sourceGroup,
                                   const juce::String& newLabel);
} // namespace orvella::sfz
