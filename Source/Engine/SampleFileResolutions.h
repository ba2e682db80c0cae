#pragma once

#include "Document/SfzDocument.h"

#include <map>
#include <unordered_map>
#include <utility>

namespace orvella::sfz
{
/** Resolves each distinct (sample text, default path) once per compile: a large instrument plays few
    files from many regions, and every resolution asks the file system. Lives only as long as one
    compile, so it never answers from a stale view of the disk. */
class SampleFileResolutions
{
public:
    explicit SampleFileResolutions (const SfzDocument& document);

    /** The normalised text of a "sample" value; one shared string per distinct value. */
    const juce::String& normalised (const juce::String& sample);

    /** The file name without extension of a resolved path, shared the same way. */
    const juce::String& baseName (const juce::String& path);

    const juce::String& resolve (const juce::String& defaultPath, const juce::String& sampleText);

private:
    const juce::File sfzFile;
    std::map<std::pair<juce::String, juce::String>, juce::String> paths;
    // Hashed: the keys are long paths that share their folder, slow to order.
    std::unordered_map<juce::String, juce::String> texts, baseNames;
};
} // namespace orvella::sfz
