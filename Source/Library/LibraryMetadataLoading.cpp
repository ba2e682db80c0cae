#include "Library/LibraryMetadataLoading.h"

#include "Library/LibraryFileAccess.h"
#include "Library/LibraryKeys.h"
#include "Library/LibraryLocations.h"
#include "Library/LibraryMetadata.h"
#include "Library/SafeXmlReader.h"

#include <set>

namespace orvella::library_settings
{
namespace
{
std::unique_ptr<juce::XmlElement> readSourceMetadata (const juce::File& source)
{
    const auto file = source.getChildFile (metadataFileName); // the entry of that name for a package

    if (library::getLibraryFileSize (file) > maxMetadataFileBytes)
        return nullptr;

    return parseMetadataText (library::readLibraryFileAsString (file));
}

void mergeSource (LibrarySettings& settings, const juce::File& source, const juce::XmlElement& element)
{
    LibrarySettings metadata;
    metadata.path = source;

    if (library::isSamePath (source, settings.path))
        metadata.factoryPath = settings.factoryPath;

    // Metadata outside the factory library never speaks for factory instruments.
    const auto used = settings.containsFile (source) ? std::make_unique<juce::XmlElement> (element)
                                                     : userMetadata (settings, element);
    readMetadataElement (metadata, *used);

    for (const auto& [path, name] : metadata.fileCategories)
        settings.fileCategories[path] = name;

    for (const auto& name : metadata.categories)
        if (!settings.categories.contains (name, true))
            settings.categories.add (name);

    for (const auto& [path, address] : metadata.programChanges)
        settings.programChanges[path] = address;

    for (const auto& key : metadata.order)
    {
        auto unrooted = normaliseLibraryKey (source, key, metadata.factoryPath);

        while (unrooted.startsWithChar ('/'))
            unrooted = unrooted.substring (1);

        const auto file = resolveLibraryKey (source, unrooted, metadata.factoryPath);
        const auto rooted = "/" + makeLibraryKey (settings.path, file, settings.factoryPath);

        if (!settings.order.contains (rooted))
            settings.order.add (rooted);
    }

    if (metadata.startupPatch != juce::File() &&
        (settings.startupPatch == juce::File() || library::isSamePath (source, settings.path)))
        settings.startupPatch = metadata.startupPatch;
}

// Keys of an overrides file written for a former library path, rewritten for the current roots.
void migrateLegacyKeys (const LibrarySettings& settings, juce::XmlElement& element)
{
    for (const auto* name : { "path", "startupPatch" })
    {
        const auto value = element.getStringAttribute (name);

        if (value.isEmpty())
            continue;

        const auto file = resolveLibraryKey (settings.legacyPath, value, {});

        if (library::isStrictlyInsideFolder (file, settings.factoryPath))
            element.setAttribute (name, makeLibraryKey (settings.path, file, settings.factoryPath));
        else if (value.startsWithIgnoreCase ("Library.sfzlib/"))
            element.setAttribute (name, "@factory/" + value);
    }

    for (auto* child : element.getChildIterator())
        migrateLegacyKeys (settings, *child);
}

juce::File chooseOverridesFile (const LibrarySettings& settings, bool& legacyMigration)
{
    legacyMigration = false;
    auto overrides = getOverridesFile (settings);

    if (!overrides.existsAsFile() && settings.legacyPath != juce::File())
    {
        LibrarySettings legacy;
        legacy.path = settings.legacyPath;
        legacy.libraryId = settings.legacyLibraryId;
        auto candidate = getOverridesFile (legacy);

        if (!candidate.existsAsFile())
            candidate = getOverridesFileForPath (settings.legacyPath);

        if (candidate.existsAsFile())
        {
            overrides = candidate;
            legacyMigration = true;
        }
    }

    if (!overrides.existsAsFile())
        overrides = getOverridesFileForPath (settings.path);

    return overrides;
}
} // namespace

LibrarySettings loadMetadata (LibrarySettings settings)
{
    settings.startupPatch = juce::File();
    settings.fileCategories.clear();
    settings.categories.clear();
    settings.programChanges.clear();
    settings.order.clear();
    settings.files.clear();

    std::set<juce::String> packages;

    for (const auto& path : findLibraryFiles (settings, "*.sfz"))
    {
        settings.files.add (path);
        juce::File package;
        juce::String entry;

        if (library::splitPackageEntryPath (juce::File (path), package, entry))
            packages.insert (package.getFullPathName());
    }

    std::vector<juce::File> sources;

    const auto addRootAndItsPackages = [&] (const juce::File& root)
    {
        if (root == juce::File())
            return;

        sources.push_back (root);

        for (const auto& package : packages)
            if (library::isStrictlyInsideFolder (juce::File (package), root))
                sources.emplace_back (package);
    };

    addRootAndItsPackages (settings.factoryPath);
    addRootAndItsPackages (settings.path);

    for (const auto& source : sources)
        if (const auto element = readSourceMetadata (source))
            mergeSource (settings, source, *element);

    bool legacyMigration = false;
    const auto overridesFile = chooseOverridesFile (settings, legacyMigration);

    settings.libraryFingerprint = computeLibraryFingerprint (settings.path);

    if (auto overrides = parseMetadataFile (overridesFile))
    {
        if (legacyMigration)
            migrateLegacyKeys (settings, *overrides);

        applyMetadataOverrides (settings, *overrides);

        // Only a folder takes the migrated content as its own metadata file; a package's overrides
        // file stays the place its user metadata lives.
        if (settings.path.isDirectory() && getMetadataFile (settings.path) == juce::File())
            writeUserMetadata (settings, *makeMetadataElement (settings));
    }

    return settings;
}

void applyMetadataOverrides (LibrarySettings& settings, const juce::XmlElement& overrides)
{
    const auto& root = settings.path;
    const auto& factory = settings.factoryPath;

    const auto startup = resolveLibraryKey (root, overrides.getStringAttribute ("startupPatch"), factory);
    const bool startupIsFactory = startup != juce::File() && settings.containsFile (startup);

    auto element = userMetadata (settings, overrides);
    auto* scope = library::findFirstChild (*element, "OverrideScope");

    if (scope == nullptr && factory == juce::File())
    {
        readMetadataElement (settings, *element);
        return;
    }

    LibrarySettings metadata;
    metadata.path = root;
    metadata.factoryPath = factory;
    readMetadataElement (metadata, *element);

    if (scope == nullptr)
    {
        scope = element->createNewChildElement ("OverrideScope");

        for (const auto& [path, name] : metadata.fileCategories)
            scope->createNewChildElement ("File")->setAttribute ("path", path);

        for (const auto& [path, address] : metadata.programChanges)
            scope->createNewChildElement ("File")->setAttribute ("path", path);
    }

    const std::set<juce::String> orderKeys (metadata.order.begin(), metadata.order.end());
    juce::StringArray orderValues;

    for (const auto& key : metadata.order)
        orderValues.addIfNotAlreadyThere (key);

    const bool keepsUnmentioned = element->hasAttribute ("version") &&
                                  element->getStringAttribute ("version").getIntValue() >= 5 &&
                                  library::findFirstChild (*element, "Order") != nullptr;

    for (auto* file : scope->getChildIterator())
    {
        if (!library::tagNameEquals (*file, "File"))
            continue;

        const auto stored = file->getStringAttribute ("path");
        const auto resolved = resolveLibraryKey (root, stored, factory);
        const auto path = resolved == juce::File() ? juce::String() : resolved.getFullPathName();

        if (path.isNotEmpty() && !settings.files.contains (path))
            settings.files.add (path);

        const auto key = normaliseLibraryKey (root, stored, factory);
        const bool mentioned = orderKeys.count (key) > 0 || metadata.fileCategories.count (path) > 0 ||
                               metadata.programChanges.count (path) > 0;

        if (!(keepsUnmentioned && !mentioned))
        {
            settings.fileCategories.erase (path);
            settings.programChanges.erase (path);
        }
    }

    for (const auto& [path, name] : metadata.fileCategories)
        settings.fileCategories[path] = name;

    for (const auto& [path, address] : metadata.programChanges)
        settings.programChanges[path] = address;

    // The keys the overrides list take their order; the others keep their places.
    int next = 0;

    for (auto& key : settings.order)
        if (orderKeys.count (key) > 0 && next < orderValues.size())
            key = orderValues[next++];

    for (; next < orderValues.size(); ++next)
        settings.order.add (orderValues[next]);

    juce::StringArray categories;

    for (const auto& name : settings.categories)
        if (!categories.contains (name, true))
            categories.add (name);

    for (const auto& name : metadata.categories)
        if (!categories.contains (name, true))
            categories.add (name);

    settings.categories = categories;

    if (!startupIsFactory && (metadata.startupPatch != juce::File() || !settings.containsFile (settings.startupPatch)))
        settings.startupPatch = metadata.startupPatch;
}
} // namespace orvella::library_settings
