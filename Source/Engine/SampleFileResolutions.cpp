#include "Engine/SampleFileResolutions.h"

#include "Document/SfzSamplePaths.h"

namespace orvella::sfz
{
SampleFileResolutions::SampleFileResolutions (const SfzDocument& document)
    : sfzFile (juce::File::isAbsolutePath (document.sourcePath) ? juce::File (document.sourcePath) : juce::File())
{
}

const juce::String& SampleFileResolutions::normalised (const juce::String& sample)
{
    auto [it, inserted] = texts.try_emplace (sample);
    if (inserted)
        it->second = normaliseSamplePath (sample);
    return it->second;
}

const juce::String& SampleFileResolutions::baseName (const juce::String& path)
{
    auto [it, inserted] = baseNames.try_emplace (path);
    if (inserted)
        it->second = juce::File (path).getFileNameWithoutExtension();
    return it->second;
}

const juce::String& SampleFileResolutions::resolve (const juce::String& defaultPath, const juce::String& sampleText)
{
    auto [it, inserted] = paths.try_emplace ({ defaultPath, sampleText });
    if (inserted)
        it->second = resolveSampleFile (sfzFile, defaultPath, sampleText).getFullPathName();
    return it->second;
}
} // namespace orvella::sfz
