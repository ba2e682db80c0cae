#pragma once

#include <juce_core/juce_core.h>

namespace orvella
{
// The keys under which the document's groups and drum notes are known outside their sections. Every key is
// built and read here, so a key written by one part is always found by another.

/** Every <group> section has the hidden key "__orvella_group_" + its 1-based number. */
constexpr const char* groupKeyPrefix = "__orvella_group_";

/** Drums routing key of a note: "note:" + the note number. */
constexpr const char* noteKeyPrefix = "note:";

/** The hidden key of a group number; numbers below 1 give the key of group 1. */
juce::String makeGroupKey (int number);

/** The group number of a hidden key (white space around it allowed), 0 for any other text. */
int parseGroupKey (const juce::String& name);

/** "note:" + the note number. */
juce::String makeNoteKey (int note);

} // namespace orvella
