#include "Samples/SampleFileAccess.h"

namespace orvella::engine
{
bool sampleFileExists (const juce::File& file)
{
    const auto path = file.getFullPathName();
    return path.isNotEmpty() && file.exists() && ! file.isDirectory();
}

bool isPackageSamplePath (const juce::File&) { return false; }

std::unique_ptr<juce::InputStream> openPackageSample (const juce::File&) { return {}; }

juce::String makeSampleFileCacheKey (const juce::File& file)
{
    const auto size = file.existsAsFile() ? file.getSize() : 0;
    const auto time = file.existsAsFile() ? file.getLastModificationTime().toMilliseconds() : 0;
    return juce::String (size) + ":" + juce::String (time);
}
} // namespace orvella::engine

namespace orvella::engine
{
juce::Array<juce::File> findLibrarySampleCandidates (const juce::String& libraryRoot, const juce::String& factoryRoot)
{
    juce::Array<juce::File> result;
    for (const auto& root : { factoryRoot, libraryRoot })
    {
        if (root.isEmpty() || ! juce::File::isAbsolutePath (root))
            continue;
        const juce::File folder (root);
        if (folder.isDirectory())
            result.addArray (folder.findChildFiles (juce::File::findFiles, true, "*"));
    }
    return result;
}

void recordLoadTiming (const juce::String&, double, const juce::String&) {}
} // namespace orvella::engine
