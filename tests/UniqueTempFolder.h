#pragma once

#include <juce_core/juce_core.h>

namespace orvella::test
{
/** A new, empty folder under the temporary directory. CTest runs tests as parallel processes,
    so a name chosen by "first free" can be chosen twice: the name carries a UUID. */
inline juce::File makeUniqueTempFolder (const juce::String& prefix)
{
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile (prefix + "-" + juce::Uuid().toString());
    folder.createDirectory();
    return folder;
}
} // namespace orvella::test
