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

/** What "orvella --help" prints (its manual page is made from it). */
extern const char* const standaloneHelpText;

/** What the standalone program says, on its error output, when there is no display to open its window on. */
extern const char* const noDisplayMessage;
} // namespace orvella::ui
