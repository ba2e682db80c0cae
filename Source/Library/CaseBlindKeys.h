#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace orvella::library
{
/** Keys that let many texts be sorted or matched ignoring case quickly: made once per text, then
    compared as plain bytes. They give exactly the answers of juce::String's own case-blind calls,
    with a short way through text that is all ASCII. Pure; any thread. */

/** Each character upper-cased, as UTF-8: comparing two keys bytewise orders their texts as
    juce::String::compareIgnoreCase does. */
std::string caseBlindSortKey (const juce::String& text);

/** juce::String::toLowerCase's result as UTF-8: equal keys for texts that match ignoring case. */
std::string lowerCaseKey (const juce::String& text);
} // namespace orvella::library
