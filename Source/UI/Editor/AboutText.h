#pragma once

#include <juce_core/juce_core.h>

namespace orvella::ui
{
/** The program's version, as the build names it. */
juce::String getProgramVersion();

/** "Not installed" without a package file, its release version, or "Unknown (unversioned library)". */
juce::String describeLibraryVersion (const juce::File& package);

/** The About box's message: versions first, then what the program contains and under which licence. */
juce::String makeAboutMessage (const juce::String& libraryVersionText);
} // namespace orvella::ui
