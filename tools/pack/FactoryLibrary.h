#pragma once

#include <juce_core/juce_core.h>

namespace orvella::pack
{
/** The release of the factory library this build makes. */
inline constexpr const char* factoryReleaseVersion = "1.0.0";
inline constexpr const char* factoryLibraryId = "orvella-factory-library";

/** Builds the factory library from a General MIDI SoundFont: a dozen instruments over several
    categories, converted by the program's own SoundFont import, their samples written once as WAV into
    "Samples" and shared by every instrument that plays them, with a metadata file of categories and
    General MIDI program changes. Writes "Library.sfzlib" and "version.txt" into outputFolder. A
    licence file, when given, goes into the package as "Licence.txt": the samples keep their terms. */
bool buildFactoryLibrary (const juce::File& soundFont, const juce::File& outputFolder, juce::String& error,
                          const juce::File& licence = {});
} // namespace orvella::pack
