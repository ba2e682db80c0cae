#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace orvella::engine
{
/** The sample loaders' view of library files: a plain file, or an entry inside a .sfzlib package. */
bool sampleFileExists (const juce::File& file);
bool isPackageSamplePath (const juce::File& file);
/** A stream over a package entry; null when it cannot be opened. */
std::unique_ptr<juce::InputStream> openPackageSample (const juce::File& file);
/** The file part of a pooled sample's identity: size and modification time. */
juce::String makeSampleFileCacheKey (const juce::File& file);
} // namespace orvella::engine

namespace orvella::engine
{
/** Every file under the library and factory roots, package entries included. */
juce::Array<juce::File> findLibrarySampleCandidates (const juce::String& libraryRoot, const juce::String& factoryRoot);
/** The clock of load-timing start times, in milliseconds. */
double loadTimingNowMs();
/** A load-timing record (kept only inside the VELDRA host). */
void recordLoadTiming (const juce::String& phase, double startMs, const juce::String& detail);
} // namespace orvella::engine
