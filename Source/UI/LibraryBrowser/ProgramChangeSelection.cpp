#include "UI/LibraryBrowser/ProgramChangeSelection.h"

#include "Library/LibraryFileAccess.h"

namespace orvella::ui
{
std::optional<juce::File> findProgramChangeFile (const LibrarySettings& settings, const ProgramChangeAddress& address)
{
    if (!address.isValid())
        return std::nullopt;

    for (const auto& [path, stored] : settings.programChanges)
        if (stored == address && library::libraryFileExists (juce::File (path)))
            return juce::File (path);

    return std::nullopt;
}

bool assignProgramChange (LibrarySettings& settings, const juce::File& file, const ProgramChangeAddress& address)
{
    if (settings.containsFile (file) || !library::libraryFileExists (file) || !address.isValid())
        return false;

    for (const auto& [path, stored] : settings.programChanges)
        if (stored == address && settings.containsFile (juce::File (path)))
            return false;

    for (auto it = settings.programChanges.begin(); it != settings.programChanges.end();)
        it = it->second == address ? settings.programChanges.erase (it) : std::next (it);

    settings.programChanges[file.getFullPathName()] = address;
    return true;
}

void removeProgramChange (LibrarySettings& settings, const juce::File& file)
{
    if (!settings.containsFile (file))
        settings.programChanges.erase (file.getFullPathName());
}

ProgramChangeOutcome handleProgramChange (LibrarySettings& settings, juce::String& pendingLearnFile,
                                          const ProgramChangeAddress& address)
{
    ProgramChangeOutcome outcome;

    if (!address.isValid())
        return outcome;

    if (pendingLearnFile.isNotEmpty() && library::libraryFileExists (juce::File (pendingLearnFile)))
    {
        outcome.kind = ProgramChangeOutcome::Kind::learned;
        outcome.file = juce::File (pendingLearnFile);
        pendingLearnFile.clear();
        outcome.assigned = assignProgramChange (settings, outcome.file, address);
        return outcome;
    }

    if (const auto file = findProgramChangeFile (settings, address))
    {
        outcome.kind = ProgramChangeOutcome::Kind::load;
        outcome.file = *file;
    }

    return outcome;
}

juce::String describeLearnedProgramChange (const ProgramChangeAddress& address, bool assigned)
{
    const auto text = library_settings::formatProgramChangeAddress (address);
    return assigned ? "Program Change learned: " + text
                    : "Program Change " + text + " was not learned: factory instruments keep their program changes.";
}
} // namespace orvella::ui
