#include "Library/LibrarySettingsOperations.h"

#include "Library/LibraryFileAccess.h"
#include "Library/LibraryKeys.h"
#include "Library/LibraryLocations.h"
#include "Library/LibraryMetadata.h"
#include "Library/LibraryMetadataLoading.h"
#include "Library/SettingsFolders.h"

namespace orvella::library_settings
{
namespace
{
juce::File makerFolder()
{
    return library::getMakerDataFolder();
}

bool storeSection (const SettingsSectionStore& store, const LibrarySettings& settings)
{
    return store.save != nullptr && store.save (*librarySettingsToXml (settings));
}

bool isReadableLibrary (const juce::File& path)
{
    return path.isDirectory() || (path.hasFileExtension ("sfzlib") && library::isLibraryLocation (path));
}

bool writeMetadataOf (const LibrarySettings& settings)
{
    if (!isReadableLibrary (settings.path))
        return true;

    return writeUserMetadata (settings, *makeMetadataElement (settings));
}
} // namespace

juce::String makeLibraryId()
{
    return juce::Uuid().toString();
}

LibrarySettings readLibrarySettings (const SettingsSectionStore& store)
{
    LibrarySettings settings;

    if (store.load != nullptr)
        if (const auto section = store.load (librarySettingsSectionName))
            readLibrarySettingsSection (*section, settings);

    const auto maker = makerFolder();
    settings.factoryPath = library::getFactoryLibraryFolder (library::getFactoryLocationFile (maker));
    const auto userLocationFile = library::getUserLocationFile (maker);
    const auto userPath = library::getUserLibraryFolder (userLocationFile);

    if (!library::isSamePath (userPath, settings.path))
    {
        if (!userLocationFile.existsAsFile())
        {
            settings.legacyPath = settings.path;
            settings.legacyLibraryId = settings.libraryId;
        }

        settings.libraryId.clear();
        settings.libraryFingerprint.clear();
    }

    settings.path = userPath;

    if (const auto metadataFile = getMetadataFile (settings.path); metadataFile != juce::File())
    {
        if (const auto metadata = parseMetadataFile (metadataFile))
        {
            // A metadata file without an identifier keeps the section's rather than forcing a new one.
            const auto id = metadata->getStringAttribute ("libraryId").trim();

            if (id.isNotEmpty())
            {
                settings.libraryId = id;
                settings.libraryFingerprint = metadata->getStringAttribute ("libraryFingerprint");
            }
        }
    }

    if (settings.libraryId.isEmpty())
        settings.libraryId = makeLibraryId();

    return settings;
}

bool saveLibrarySettings (const SettingsSectionStore& store, const LibrarySettings& settings)
{
    if (!storeSection (store, settings))
        return false;

    return writeMetadataOf (settings);
}

bool setLibraryPath (const SettingsSectionStore& store, const juce::File& newPath)
{
    auto settings = readLibrarySettings (store);

    if (newPath == juce::File() || newPath.getFullPathName().isEmpty())
        return false;

    if (settings.factoryPath != juce::File() && (library::isSamePath (newPath, settings.factoryPath) ||
                                                 library::isStrictlyInsideFolder (newPath, settings.factoryPath) ||
                                                 library::isStrictlyInsideFolder (settings.factoryPath, newPath)))
        return false;

    if (settings.libraryFingerprint.isEmpty())
        if (const auto overrides = parseMetadataFile (getOverridesFile (settings)))
            settings.libraryFingerprint = overrides->getStringAttribute ("libraryFingerprint");

    if (isReadableLibrary (settings.path))
    {
        // Keeps what the user organised in the library being left. Its metadata may be unwritable
        // (a library inside the factory folder); that must not trap the user in it.
        const auto loaded = loadMetadata (settings);

        if (!storeSection (store, loaded))
            return false;

        writeMetadataOf (loaded);
        settings.libraryFingerprint = loaded.libraryFingerprint;
    }

    juce::String newId;

    if (const auto overrides = parseMetadataFile (getOverridesFileForPath (newPath)))
        newId = overrides->getStringAttribute ("libraryId").trim();

    const auto newFingerprint = computeLibraryFingerprint (newPath);

    if (newId.isNotEmpty())
    {
        settings.libraryId = newId;
    }
    else if (!library::isSamePath (newPath, settings.path))
    {
        const bool sameContent = settings.libraryId.isNotEmpty() && settings.libraryFingerprint.isNotEmpty() &&
                                 newFingerprint == settings.libraryFingerprint;

        if (!sameContent)
            settings.libraryId = makeLibraryId();
    }

    settings.path = newPath;
    settings.libraryFingerprint = newFingerprint;

    if (!storeSection (store, settings))
        return false;

    return library::writeUserLocationFile (newPath.getFullPathName(), library::getUserLocationFile (makerFolder()));
}
} // namespace orvella::library_settings
