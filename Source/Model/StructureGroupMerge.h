#pragma once

#include "Model/InstrumentStructure.h"

namespace orvella
{
/** Merges Tone group entries into the entry named by names[0] (its name or label, blanks around it
    ignored), which takes newName. Without asRoundRobin the regions and copies are appended; with it
    every merged group becomes one sequential copy ("RR1", "RR2", ...) and its regions take that
    position. Nothing happens when the list is empty or its first name matches no entry. */
void mergeGroups (InstrumentStructure& structure, const juce::StringArray& names, const juce::String& newName,
                  bool asRoundRobin);
} // namespace orvella
