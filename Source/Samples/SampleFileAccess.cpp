#include "Samples/SampleFileAccess.h"

#include "Library/LibraryFileAccess.h"
#include "Plugin/LoadTimingLog.h"

namespace orvella::engine
{
bool sampleFileExists (const juce::File& file) { return library::libraryFileExists (file); }

bool isPackageSamplePath (const juce::File& file) { return library::isPackageEntryPath (file); }

std::unique_ptr<juce::InputStream> openPackageSample (const juce::File& file) { return library::openLibraryFile (file); }

juce::String makeSampleFileCacheKey (const juce::File& file) { return library::makeFileCacheKey (file); }

juce::Array<juce::File> findLibrarySampleCandidates (const juce::String& libraryRoot, const juce::String& factoryRoot)
{
    juce::Array<juce::File> result;
    for (const auto& root : { factoryRoot, libraryRoot })
    {
        if (root.isEmpty() || ! juce::File::isAbsolutePath (root))
            continue;
        for (const auto& path : library::listLibraryFiles (juce::File (root), "*"))
            result.add (juce::File (path));
    }
    return result;
}

double loadTimingNowMs() { return kelvane::load_timing::nowMs(); }

void recordLoadTiming (const juce::String& phase, double startMs, const juce::String& detail)
{
    kelvane::load_timing::record (phase, startMs, detail);
}
} // namespace orvella::engine
