#pragma once

#include <juce_core/juce_core.h>

namespace orvella::sfz
{
// Sample paths as SFZ text holds them: "\" and "/" both separate folders, and a path is normalised to "/"
// before use. Files inside .sfzlib packages are named by package entry paths and tested like plain files.

/** The extensions tried for a sample, in the order they are tried. */
const juce::StringArray& sampleFileExtensions();

/** Trimmed, unquoted, every "\" turned into "/", and no "//" left. */
juce::String normaliseSamplePath (const juce::String& path);

/** normaliseSamplePath without leading "/". */
juce::String relativeSamplePath (const juce::String& path);

/** normaliseSamplePath without leading or trailing "/": how a default_path value is read. */
juce::String normaliseSampleFolder (const juce::String& folder);

/** folder + "/" + path, or whichever of the two is not empty. */
juce::String joinSamplePath (const juce::String& folder, const juce::String& path);

/** The part after the last "/". */
juce::String sampleFileName (const juce::String& path);

/** True when the path is the folder or lies inside it, ignoring case; false for an empty folder. */
bool isSamplePathUnderFolder (const juce::String& path, const juce::String& folder);

/** True when the file lies outside the package that holds the SFZ file; false for an SFZ file that is no
    package entry. A package's patches read nothing outside it. */
bool isOutsideSfzPackage (const juce::File& sfzFile, const juce::File& file);

/** The file named by the path, relative to the folder of the SFZ file. */
juce::File sampleFileBesideSfz (const juce::File& sfzFile, const juce::String& path);

/** True when the full path ends in one of the sample file extensions, ignoring case. */
bool hasSampleFileExtension (const juce::File& file);

/** The file itself when it exists, else the first existing file of the same base name with one of the sample
    extensions; plain files whose name differs only in case are found too. An empty file when none exists. */
juce::File findSampleWithAudioExtension (const juce::File& file);

/** Where the sample named by a region's sample text lives, given the default_path in force. A sample that
    cannot be found gives the first candidate (which does not exist), or an empty file for an empty text.

    A text beginning with "/" is relative to the SFZ file unless it names an existing file on this machine;
    a drive-letter path is foreign and is not looked up. */
juce::File resolveSampleFile (const juce::File& sfzFile, const juce::String& defaultPath,
                              const juce::String& sampleText);
} // namespace orvella::sfz
