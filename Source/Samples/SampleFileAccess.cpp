#include "Samples/SampleFileAccess.h"

#include "Library/LibraryFileAccess.h"
#include "Library/LibraryKeys.h"
#include "Library/LibrarySettings.h"
#include "Library/LoadTimingLog.h"

namespace orvella::engine
{
bool sampleFileExists (const juce::File& file)
{
    return library::libraryFileExists (file);
}

bool isPackageSamplePath (const juce::File& file)
{
    return library::isPackageEntryPath (file);
}

std::unique_ptr<juce::InputStream> openPackageSample (const juce::File& file)
{
    return library::openLibraryFile (file);
}

juce::String makeSampleFileCacheKey (const juce::File& file)
{
    return library::makeFileCacheKey (file);
}

juce::Array<juce::File> findLibrarySampleCandidates (const juce::String& libraryRoot, const juce::String& factoryRoot)
{
    library_settings::LibrarySettings settings;
    if (juce::File::isAbsolutePath (libraryRoot))
        settings.path = juce::File (libraryRoot);
    if (juce::File::isAbsolutePath (factoryRoot))
        settings.factoryPath = juce::File (factoryRoot);

    juce::Array<juce::File> result;
    for (const auto& path : library_settings::findLibraryFiles (settings, "*"))
        result.add (juce::File (path));
    return result;
}

double loadTimingNowMs()
{
    return kelvane::load_timing::nowMs();
}

void recordLoadTiming (const juce::String& phase, double startMs, const juce::String& detail)
{
    kelvane::load_timing::record (phase, startMs, detail);
}
} // namespace orvella::engine
