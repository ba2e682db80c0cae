#include "Library/LibraryKeys.h"

#include "Library/CaseBlindKeys.h"
#include "Library/LibraryFileAccess.h"
#include "Library/LibraryLocations.h"
#include "Library/RegularFileAccess.h"

#include <juce_cryptography/juce_cryptography.h>

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

namespace orvella::library_settings
{
namespace
{
const juce::String factoryPrefix ("@factory/");
const juce::String factoryPackagePrefix ("Library.sfzlib/");

juce::String stripLeadingDotSlashes (juce::String key)
{
    while (key.startsWith ("./"))
        key = key.substring (2);

    return key;
}

juce::String stripLeadingSlashes (juce::String key)
{
    while (key.startsWithChar ('/'))
        key = key.substring (1);

    return key;
}

juce::String slashPath (const juce::File& file)
{
    auto path = file.getFullPathName().replaceCharacter ('\\', '/');

    while (path.length() > 1 && path.endsWithChar ('/'))
        path = path.dropLastCharacters (1);

    return path;
}

bool isEntryOfFactoryPackage (const juce::File& file)
{
    juce::File package;
    juce::String entry;
    return library::splitPackageEntryPath (file, package, entry) && isFactoryPackageName (package.getFullPathName());
}

struct Collector
{
    juce::StringArray files;
    std::unordered_set<std::string> seenFiles; // lower-cased
    juce::StringArray* failedPackages = nullptr;
    std::unordered_set<std::string> seenPackages;

    void addFile (const juce::String& path)
    {
        if (seenFiles.insert (library::lowerCaseKey (path)).second)
            files.add (path);
    }

    void addFailedPackage (const juce::String& path)
    {
        if (failedPackages != nullptr && seenPackages.insert (library::lowerCaseKey (path)).second)
            failedPackages->add (path);
    }
};

void visitRoot (const juce::File& root, bool factoryPass, const LibrarySettings& settings, const juce::String& pattern,
                Collector& collector)
{
    if (root.getFullPathName().isEmpty())
        return;

    const bool hideFactoryCopies = !factoryPass && settings.factoryPath != juce::File();

    // A missing root is no file to list, nor is a FIFO or device.
    if (library::isRegularFile (root) && root.getFileName().matchesWildcard (pattern, true) &&
        !(hideFactoryCopies && isFactoryPackageName (root.getFullPathName())))
        collector.addFile (root.getFullPathName());

    juce::StringArray failed;
    const auto listed = library::listLibraryFiles (root, pattern, &failed);
    const bool isDefaultFactoryFolder = factoryPass && root.getFullPathName().equalsIgnoreCase (
                                                           library::getDefaultFactoryLibraryFolder().getFullPathName());

    for (const auto& path : listed)
    {
        // The default factory folder is also the program's data folder: only packages count there.
        if (isDefaultFactoryFolder && !path.endsWithIgnoreCase (".sfzlib") &&
            !library::isPackageEntryPath (juce::File (path)))
            continue;

        if (hideFactoryCopies && (isFactoryPackageName (path) || isEntryOfFactoryPackage (juce::File (path))))
            continue;

        collector.addFile (path);
    }

    for (const auto& package : failed)
        if (!(hideFactoryCopies && isFactoryPackageName (package)))
            collector.addFailedPackage (package);
}

// Case-blind order on upper-cased code points, so that the fingerprint does not depend on the locale.
bool lessIgnoringCase (const juce::String& a, const juce::String& b)
{
    auto pa = a.getCharPointer();
    auto pb = b.getCharPointer();

    for (;;)
    {
        const auto ca = juce::CharacterFunctions::toUpperCase (pa.getAndAdvance());
        const auto cb = juce::CharacterFunctions::toUpperCase (pb.getAndAdvance());

        if (ca != cb || ca == 0)
            return ca < cb;
    }
}
} // namespace

bool isFactoryPackageName (const juce::String& path)
{
    const auto normalised = path.replaceCharacter ('\\', '/');
    return normalised.fromLastOccurrenceOf ("/", false, false).equalsIgnoreCase ("Library.sfzlib");
}

namespace
{
// libraryIsLocation: what library::isLibraryLocation says of the library root, asked only when needed;
// the relative paths below the factory and the library roots come from the last two.
template <typename IsLocation, typename FactoryRelative, typename LibraryRelative>
juce::String libraryKeyOf (const juce::File& file, const juce::File& factoryRoot, IsLocation libraryIsLocation,
                           FactoryRelative factoryRelative, LibraryRelative libraryRelative)
{
    if (factoryRoot != juce::File() && library::isStrictlyInsideFolder (file, factoryRoot))
        return factoryPrefix + factoryRelative (file);

    if (file == juce::File() || !libraryIsLocation())
        return file.getFullPathName();

    return stripLeadingSlashes (stripLeadingDotSlashes (libraryRelative (file)));
}
} // namespace

juce::String makeLibraryKey (const juce::File& libraryRoot, const juce::File& file, const juce::File& factoryRoot)
{
    return libraryKeyOf (
        file, factoryRoot, [&] { return library::isLibraryLocation (libraryRoot); },
        [&] (const juce::File& f) { return library::makeRelativeLibraryPath (factoryRoot, f); },
        [&] (const juce::File& f) { return library::makeRelativeLibraryPath (libraryRoot, f); });
}

juce::String makeRootedLibraryKey (const LibrarySettings& settings, const juce::File& file)
{
    return "/" + makeLibraryKey (settings.path, file, settings.factoryPath);
}

RootedLibraryKeys::RootedLibraryKeys (const LibrarySettings& settings)
    : factoryRoot (settings.factoryPath)
    , libraryIsLocation (library::isLibraryLocation (settings.path))
    , factoryRelative (settings.factoryPath)
    , libraryRelative (settings.path)
{
}

juce::String RootedLibraryKeys::operator() (const juce::File& file) const
{
    return "/" + libraryKeyOf (file, factoryRoot, [this] { return libraryIsLocation; }, factoryRelative,
                               libraryRelative);
}

juce::String normaliseLibraryKey (const juce::File& libraryRoot, const juce::String& storedKey,
                                  const juce::File& factoryRoot)
{
    auto key = storedKey.trim().replaceCharacter ('\\', '/');

    if (factoryRoot != juce::File())
    {
        const auto factoryPath = slashPath (factoryRoot);

        if (key.startsWith (factoryPath + "/"))
            return "/" + factoryPrefix + key.substring (factoryPath.length() + 1);
    }

    const auto libraryPath = libraryRoot == juce::File() ? juce::String() : slashPath (libraryRoot);

    if (libraryPath.isNotEmpty() && (key == libraryPath || key.startsWith (libraryPath + "/")))
        key = key.substring (libraryPath.length());

    key = stripLeadingSlashes (stripLeadingDotSlashes (key));

    if (factoryRoot != juce::File() && key.startsWithIgnoreCase (factoryPackagePrefix))
        key = factoryPrefix + key;

    return key.isEmpty() ? juce::String() : "/" + key;
}

juce::File resolveLibraryKey (const juce::File& libraryRoot, const juce::String& key, const juce::File& factoryRoot)
{
    const auto trimmed = key.trim();

    if (trimmed.isEmpty())
        return {};

    const auto unrooted = stripLeadingSlashes (trimmed);

    if (factoryRoot != juce::File())
    {
        if (unrooted.startsWith (factoryPrefix))
            return factoryRoot.getChildFile (unrooted.substring (factoryPrefix.length()));

        if (unrooted.startsWithIgnoreCase (factoryPackagePrefix))
            return factoryRoot.getChildFile (unrooted);
    }

    if (!trimmed.startsWithChar ('/') && !trimmed.containsChar (':'))
        return libraryRoot.getChildFile (trimmed);

    // A drive-letter key from another system names nothing here.
    return juce::File::isAbsolutePath (trimmed) && !trimmed.containsChar (':') ? juce::File (trimmed) : juce::File();
}

juce::StringArray findLibraryFiles (const LibrarySettings& settings, const juce::String& pattern,
                                    juce::StringArray* failedPackages)
{
    Collector collector;
    collector.failedPackages = failedPackages;
    visitRoot (settings.factoryPath, true, settings, pattern, collector);
    visitRoot (settings.path, false, settings, pattern, collector);
    return collector.files;
}

juce::String computeLibraryFingerprint (const juce::File& libraryPath)
{
    if (!library::isLibraryLocation (libraryPath))
        return {};

    struct Instrument
    {
        juce::String relativePath;
        juce::File file;
    };

    std::vector<Instrument> instruments;

    for (const auto& path : library::listLibraryFiles (libraryPath, "*.sfz"))
        instruments.push_back (
            { library::makeRelativeLibraryPath (libraryPath, juce::File (path)), juce::File (path) });

    std::stable_sort (instruments.begin(), instruments.end(),
                      [] (const Instrument& a, const Instrument& b)
                      { return lessIgnoringCase (a.relativePath, b.relativePath); });

    juce::String text;

    for (const auto& instrument : instruments)
    {
        text << instrument.relativePath << "\n";

        if (auto stream = library::openLibraryFile (instrument.file))
            text << juce::SHA256 (*stream).toHexString();
        else
            text << "unavailable:" << juce::String (library::getLibraryFileSize (instrument.file));

        text << "\n";
    }

    const auto utf8 = text.toStdString();
    return juce::SHA256 (utf8.data(), utf8.size()).toHexString();
}
} // namespace orvella::library_settings
