#include "UI/Editor/InstrumentFileKinds.h"

#include "Engine/SamplerEngine.h"
#include "Library/LibraryFileAccess.h"
#include "Library/SfzLibraryArchive.h"

#include <cstring>

namespace orvella
{
const char* const multipleFileImportTitle = "Multiple-file import";
const char* const multipleFileImportMessage =
    "Multiple-file import is available for KMP sample maps only.\n\nPlease import SFZ, SF2, EXS, Decent Sampler, "
    "Kontakt, and Yamaha files one at a time.";

namespace
{
bool hasExtension (const juce::File& file, const char* extension)
{
    return file.getFileExtension().equalsIgnoreCase (extension);
}
} // namespace

bool isSupportedImportFile (const juce::File& file)
{
    for (const auto* extension :
         { ".sfz", ".sf2", ".sf3", ".exs", ".kmp", ".dspreset", ".dslibrary", ".nki", ".x7u", ".x8u" })
        if (hasExtension (file, extension))
            return true;
    return false;
}

bool isMissingSamplesWarning (const juce::String& warnings)
{
    return warnings.containsIgnoreCase ("Samples not found.") ||
           warnings.containsIgnoreCase ("Some samples could not be loaded");
}

juce::String missingSamplesMessage (const InstrumentStructure& structure)
{
    juce::StringArray missing;
    for (const auto& region : structure.regions)
        if (region.sampleMissing)
            missing.addIfNotAlreadyThere (region.samplePath);

    const auto count = missing.size();
    const auto* text = count == 0 ? MissingSampleTexts::some : count == 1 ? MissingSampleTexts::one : MissingSampleTexts::many;
    return juce::String (text).replace ("%1", juce::String (count));
}

std::optional<InstrumentPlaybackMode> detectLibraryPatchMode (const juce::String& path)
{
    if (path.isEmpty() || !juce::File::isAbsolutePath (path))
        return std::nullopt;
    return engine::SamplerEngine::readModeComment (juce::File (path));
}

juce::String sfzOpenRefusal (const juce::File& file)
{
    const auto say = [&file] (const char* message) { return juce::String (message).replace ("%1", file.getFileName()); };

    if (file.isDirectory())
        return say (OpenRefusalMessages::isFolder);

    const auto size = library::findLibraryFileSize (file);
    if (!size.has_value())
        return say (OpenRefusalMessages::notFound);
    if (*size == 0)
        return say (OpenRefusalMessages::empty);

    auto stream = library::openLibraryFile (file);
    if (stream == nullptr)
        return say (OpenRefusalMessages::unreadable);

    // UTF-8 text never holds a zero byte; an audio file or an archive renamed .sfz does, early on. Text in
    // UTF-16 starts with its byte-order mark and is read as text.
    unsigned char head[8192];
    const auto read = stream->read (head, (int)sizeof (head));
    if (read <= 0)
        return say (OpenRefusalMessages::unreadable);
    const auto utf16 = read >= 2 && ((head[0] == 0xff && head[1] == 0xfe) || (head[0] == 0xfe && head[1] == 0xff));
    if (!utf16 && std::memchr (head, 0, (size_t)read) != nullptr)
        return say (OpenRefusalMessages::notText);
    return {};
}

juce::String chooserPatternsForBothCases (const juce::String& patterns)
{
    if (!juce::File::areFileNamesCaseSensitive())
        return patterns;

    juce::StringArray both;
    for (const auto& pattern : juce::StringArray::fromTokens (patterns, ";", {}))
    {
        both.addIfNotAlreadyThere (pattern.toLowerCase());
        both.addIfNotAlreadyThere (pattern.toUpperCase());
    }
    return both.joinIntoString (";");
}

InstrumentRoute routeForInstrumentFile (const juce::File& file)
{
    if (hasExtension (file, ".sf2") || hasExtension (file, ".sf3"))
        return InstrumentRoute::sf2;
    if (hasExtension (file, ".exs"))
        return InstrumentRoute::exs;
    if (hasExtension (file, ".kmp"))
        return InstrumentRoute::kmp;
    if (hasExtension (file, ".dspreset") || hasExtension (file, ".dslibrary"))
        return InstrumentRoute::decentSampler;
    if (hasExtension (file, ".nki"))
        return InstrumentRoute::kontakt;
    if (hasExtension (file, ".x7u") || hasExtension (file, ".x8u"))
        return InstrumentRoute::yamaha;
    // Reading anything else as SFZ would show garbage as an instrument.
    return hasExtension (file, ".sfz") ? InstrumentRoute::sfz : InstrumentRoute::refused;
}

DropAction decideDropAction (const juce::Array<juce::File>& keptFiles, bool pointOnGroupList)
{
    if (keptFiles.isEmpty())
        return DropAction::nothing;

    if (std::all_of (keptFiles.begin(), keptFiles.end(),
                     [] (const juce::File& file) { return hasExtension (file, ".kmp"); }))
        return DropAction::importKmpSet;

    if (keptFiles.size() > 1)
        return DropAction::refuseMultipleFiles;

    return pointOnGroupList && hasExtension (keptFiles.getFirst(), ".sfz") ? DropAction::importGroupsFromFile
                                                                           : DropAction::loadInstrument;
}
juce::File findCommandLineInstrument (const juce::StringArray& arguments, const juce::File& workingFolder)
{
    for (const auto& argument : arguments)
    {
        if (argument.isEmpty() || argument.startsWithChar ('-'))
            continue;

        const auto file = juce::File::isAbsolutePath (argument) ? juce::File (argument) : workingFolder.getChildFile (argument);

        // A folder named like an instrument is named all the same, so that opening it says why it fails.
        if (file.isDirectory() && isSupportedImportFile (file))
            return file;

        if (!file.existsAsFile())
            continue;

        if (hasExtension (file, ".sfzlib"))
        {
            const auto archive = library::getCachedArchive (file);

            if (archive != nullptr && !archive->getPatches().empty())
                return file.getChildFile (archive->getPatches().front().path);

            continue;
        }

        if (isSupportedImportFile (file))
            return file;
    }

    return {};
}
} // namespace orvella
