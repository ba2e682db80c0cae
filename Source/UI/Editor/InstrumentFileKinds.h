#pragma once

#include "Model/InstrumentPlaybackMode.h"
#include "Model/InstrumentStructure.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace orvella
{
/** True for the instrument files the editor opens or imports (extension, any case). */
bool isSupportedImportFile (const juce::File&);

/** True when a load warning says that sample files were missing or unreadable. */
bool isMissingSamplesWarning (const juce::String& warnings);

/** The question asked when samples are missing, shown to the user as they are; %1 is the count. */
namespace MissingSampleTexts
{
inline constexpr const char* title = "Samples not found";
inline constexpr const char* one = "1 sample file was not found. Locate the folder containing your samples.";
inline constexpr const char* many = "%1 sample files were not found. Locate the folder containing your samples.";
inline constexpr const char* some = "Some sample files were not found. Locate the folder containing your samples.";
} // namespace MissingSampleTexts

/** The missing-samples question for the structure: how many sample files are missing, each file counted
    once however many regions play it. */
juce::String missingSamplesMessage (const InstrumentStructure& structure);

/** The playback mode an SFZ file (or package entry) declares in its leading comment lines. */
std::optional<InstrumentPlaybackMode> detectLibraryPatchMode (const juce::String& path);

/** Texts of an SFZ file refused before it is read, shown to the user as they are. */
namespace OpenRefusalMessages
{
inline constexpr const char* title = "Could Not Open";
inline constexpr const char* isFolder = "\"%1\" is a folder, not an SFZ file.";
inline constexpr const char* notFound = "\"%1\" was not found.";
inline constexpr const char* empty = "\"%1\" is empty.";
inline constexpr const char* unreadable = "\"%1\" could not be read.";
inline constexpr const char* notText = "\"%1\" is not an SFZ text file.";
} // namespace OpenRefusalMessages

/** Why an SFZ file (or package entry) cannot be opened at all, or empty when it can be read: a folder, a
    missing, empty or unreadable file, or one that is not text. Looks at its first bytes only. */
juce::String sfzOpenRefusal (const juce::File&);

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
    that is no option and names an existing instrument file (or a folder named like one, which the open
    then refuses with its reason), relative ones below the working folder; for a ".sfzlib" package its
    first instrument. None when there is no such argument. */
juce::File findCommandLineInstrument (const juce::StringArray& arguments, const juce::File& workingFolder);

extern const char* const multipleFileImportTitle;
extern const char* const multipleFileImportMessage;
} // namespace orvella
