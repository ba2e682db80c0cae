#pragma once

#include "Library/LibrarySettings.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace orvella::ui
{
using library_settings::LibrarySettings;
using library_settings::ProgramChangeAddress;

/** The first existing file (in path order) mapped to the address; nothing for an invalid address. */
std::optional<juce::File> findProgramChangeFile (const LibrarySettings& settings, const ProgramChangeAddress& address);

/** Gives the file the address and takes it from every other file. Refused (false, nothing changed) for
    a factory file, a missing file, an invalid address or an address a factory file holds. */
bool assignProgramChange (LibrarySettings& settings, const juce::File& file, const ProgramChangeAddress& address);

/** Removes the file's address unless it is a factory file. */
void removeProgramChange (LibrarySettings& settings, const juce::File& file);

/** What a received program change does. */
struct ProgramChangeOutcome
{
    enum class Kind
    {
        ignored,
        learned, // stored for the armed file (assigned tells whether it was accepted)
        load     // select and load file
    };

    Kind kind = Kind::ignored;
    juce::File file;
    bool assigned = false;
};

/** Learns the address for the armed file when it exists (disarming it), else selects the mapped file.
    Invalid addresses are ignored even while a file is armed. */
ProgramChangeOutcome handleProgramChange (LibrarySettings& settings, juce::String& pendingLearnFile,
                                          const ProgramChangeAddress& address);

/** The banner after a learn: "Program Change learned: ..." or, when the address stayed with another
    instrument, why nothing was stored. */
juce::String describeLearnedProgramChange (const ProgramChangeAddress& address, bool assigned);
} // namespace orvella::ui
