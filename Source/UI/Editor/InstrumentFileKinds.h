#pragma once

#include "Model/InstrumentPlaybackMode.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace orvella
{
/** True for the instrument files the editor opens or imports (extension, any case). */
bool isSupportedImportFile (const juce::File&);

/** True when a load warning says that sample files were missing or unreadable. */
bool isMissingSamplesWarning (const juce::String& warnings);

/** The playback mode an SFZ file (or package entry) declares in its leading comment lines. */
std::optional<InstrumentPlaybackMode> detectLibraryPatchMode (const juce::String& path);

/** "*.sfz;*.dspreset" -> "*.sfz;*.SFZ;*.dspreset;*.DSPRESET" where file names are case-sensitive. */
juce::String chooserPatternsForBothCases (const juce::String& patterns);

/** Where a file handed to the editor goes. */
enum class InstrumentRoute
{
    sfz,
    sf2,
    exs,
    kmp,
    decentSampler,
    kontakt,
    yamaha,
    refused
};

InstrumentRoute routeForInstrumentFile (const juce::File&);

/** What a drop of files does, decided from the files that passed the kind and existence tests. */
enum class DropAction
{
    nothing,
    importKmpSet,
    importGroupsFromFile, // an SFZ on the visible group list
    loadInstrument,
    refuseMultipleFiles
};

DropAction decideDropAction (const juce::Array<juce::File>& keptFiles, bool pointOnGroupList);

/** The instrument a program's command line names (the desktop opens files so): the first argument
    that is no option and names an existing instrument file, relative ones below the working folder;
    for a ".sfzlib" package its first instrument. None when there is no such argument. */
juce::File findCommandLineInstrument (const juce::StringArray& arguments, const juce::File& workingFolder);

extern const char* const multipleFileImportTitle;
extern const char* const multipleFileImportMessage;
} // namespace orvella
