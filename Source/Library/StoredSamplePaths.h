#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace orvella::library
{
/** SFZ texts kept outside the library (in a host's project) name their samples relative to a root:
    "factory://", "library://" or "sfzuser://" followed by a relative path, or a bare relative path
    below a default root. These functions turn such texts back into absolute sample paths and never
    let a stored path leave its root. Any thread. */

inline const juce::String invalidStoredSamplePathError = "Invalid stored SFZ sample path: ";

/** The absolute path of one stored sample path, "\" read as "/"; empty when the text is empty, names
    no file below its root (".." past the root, a leading "/", any ":"), or the root is empty. */
juce::String resolveStoredSamplePath (const juce::String& storedPath, const juce::File& defaultRoot,
                                      const juce::File& factoryRoot, const juce::File& libraryRoot,
                                      const juce::File& userRoot);

/** Where one "sample" or "default_path" value stands in a line of SFZ text. */
struct SamplePathToken
{
    int start = 0; // first character of the value
    int end = 0;   // one past its last character, trailing white space excluded
    bool isDefaultPath = false;
};

/** The "sample" and "default_path" values of one line, in order of position. */
std::vector<SamplePathToken> findSamplePathTokens (const juce::String& line);

/** Rewrites every "sample" value of the text into an absolute path (default_path values stay as
    written) and joins the lines with LF. On the first invalid value the text stays unchanged, error
    receives invalidStoredSamplePathError followed by that value, and the result is false. */
bool resolveStoredSamplePaths (juce::String& sfzText, const juce::File& defaultRoot, const juce::File& factoryRoot,
                               const juce::File& libraryRoot, juce::String* error, const juce::File& userRoot);
} // namespace orvella::library
