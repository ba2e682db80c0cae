#pragma once

#include "Document/SfzDocument.h"

#include <juce_core/juce_core.h>

namespace orvella::sfz
{
/** A fresh round-robin identifier: a random UUID as 32 lower-case hex digits. */
juce::String makeRoundRobinIdentifier();

/** Appends a copy of the source group (a label, or a hidden group key) labelled newLabel. A plain group
    and its copy become two copies of one round-robin family; a group written as a lane duplicates into a
    plain group. False, changing nothing, when nothing was found to duplicate. */
bool duplicateGroupWithRoundRobin (SfzDocument& document, const juce::String& sourceGroup,
                                   const juce::String& newLabel);
} // namespace orvella::sfz
