#pragma once

#include <juce_core/juce_core.h>

namespace orvella
{
/** The note's name with sharps and octave, C4 being note 60; notes outside 0..127 are
    taken as the nearest end of that range. */
juce::String midiNoteName (int note);
} // namespace orvella
