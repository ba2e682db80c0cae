#include "Library/LibraryFileAccess.h"

namespace orvella::library
{
namespace
{
const juce::String packageMarker (".sfzlib/");

bool isValidEntryPath (const juce::String& entry)
{
    if (entry.isEmpty() || entry.startsWithChar ('/') || entry.containsChar ('\\') || entry.containsChar (0))
        return false;

    for (const auto& part : juce::StringArray::fromTokens (entry, "/", ""))
        if (part.isEmpty() || part == "." || part == "..")
            return false;

    return true;
}
} // namespace

bool splitPackageEntryPath (const juce::String& path, juce::String& packagePath, juce::String& entryPath)
{
    const auto marker = path.indexOfIgnoreCase (packageMarker);

    if (marker < 0)
        return false;

    const auto package = path.substring (0, marker + packageMarker.length() - 1);
    const auto entry = path.substring (marker + packageMarker.length());

    // A bare ".sfzlib" is a hidden file name, not a package.
    if (package.fromLastOccurrenceOf ("/", false, false).length() <= packageMarker.length() - 1
        || ! isValidEntryPath (entry))
        return false;

    packagePath = package;
    entryPath = entry;
    return true;
}

bool isPackageEntryPath (const juce::File& file)
{
    juce::String package, entry;
    return splitPackageEntryPath (file.getFullPathName(), package, entry);
}

std::shared_ptr<SfzLibraryArchive> getCachedArchive (const juce::String&, juce::String* error)
{
    // Packages cannot be opened yet; a missing package is simply not found.
    if (error != nullptr)
        *error = {};

    return {};
}

bool libraryFileExists (const juce::File& file)
{
    const auto& path = file.getFullPathName();

    if (path.isEmpty())
        return false;

    juce::String package, entry;

    if (splitPackageEntryPath (path, package, entry))
        return false; // the entry would have to be listed by its opened package

    return file.exists() && ! file.isDirectory();
}

std::unique_ptr<juce::InputStream> openLibraryFile (const juce::File& file)
{
    if (file.getFullPathName().isEmpty() || isPackageEntryPath (file) || file.isDirectory())
        return {};

    auto stream = std::make_unique<juce::FileInputStream> (file);

    if (! stream->openedOk())
        return {};

    return stream;
}

juce::String readLibraryFileAsString (const juce::File& file)
{
    auto stream = openLibraryFile (file);

    if (stream == nullptr)
        return {};

    const auto length = stream->getTotalLength();

    if (length < 0 || (isPackageEntryPath (file) && length > maxPackageTextBytes))
        return {};

    return stream->readEntireStreamAsString();
}
} // namespace orvella::library
