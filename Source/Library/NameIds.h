#pragma once

#include <juce_core/juce_core.h>

namespace orvella
{
/** A number for a name, the same for equal texts (exact comparison) for the life of the process
    and never shared by two texts, so that the audio thread can compare and index by numbers
    where it would otherwise compare names. Ids start at 1 and stay small: they count the distinct
    names seen. Any thread but the audio thread (it may allocate and takes a lock). */
int nameIdOf (const juce::String& name);
} // namespace orvella
