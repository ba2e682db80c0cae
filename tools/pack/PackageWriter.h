#pragma once

#include <juce_core/juce_core.h>

namespace orvella::pack
{
/** What goes into a package built from a folder. */
struct PackageOptions
{
    juce::File folder; // every file below it becomes an entry, under its relative path
    juce::File output; // the .sfzlib file to write
    juce::String libraryId;
    juce::String releaseVersion; // "x.y.z"
    juce::String name = "library";
};

/** Writes the package through a temporary file beside the output, lists every ".sfz" entry as a patch
    (its first folder as bank, its Tone or Drums comment as mode), and checks the result with the
    installer's validation and the package reader before it replaces the output. A file that is, or lies
    below, a link leading out of the folder is left out and named in warnings. */
bool writePackageFromFolder (const PackageOptions& options, juce::String& error,
                             juce::StringArray* warnings = nullptr);

/** The warning for a file left out of a package because a link leads out of the folder. */
juce::String linkLeavesFolderWarning (const juce::String& relativePath);
} // namespace orvella::pack
