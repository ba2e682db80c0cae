#include "Library/LibraryMetadata.h"

#include "Library/LibraryFileAccess.h"
#include "Library/LibraryKeys.h"
#include "Library/SafeXmlReader.h"
#include "Library/SettingsFolders.h"
#include "Library/SfzLibraryArchive.h"

namespace orvella::library_settings
{
namespace
{
const char* const overridesFolderName = "LibraryOverrides";

juce::File resolve (const LibrarySettings& settings, const juce::String& key)
{
    return resolveLibraryKey (settings.path, key, settings.factoryPath);
}

// Integer attributes read like a C conversion: white space, a sign, digits; anything else is 0.
int readInteger (const juce::XmlElement& element, const char* name, int missing)
{
    if (!element.hasAttribute (name))
        return missing;

    return element.getStringAttribute (name).getIntValue();
}

void forEachChildTagged (const juce::XmlElement& parent, const char* tag,
                         const std::function<void (const juce::XmlElement&)>& visit)
{
    for (auto* child : parent.getChildIterator())
        if (library::tagNameEquals (*child, tag))
            visit (*child);
}

bool isFactoryFile (const LibrarySettings& settings, const juce::String& key)
{
    const auto file = resolve (settings, key);
    return file != juce::File() && settings.containsFile (file);
}

// Removes "File" children naming factory instruments, and categories emptied by that.
void dropFactoryReferences (const LibrarySettings& settings, juce::XmlElement& element)
{
    for (int i = element.getNumChildElements(); --i >= 0;)
    {
        auto* child = element.getChildElement (i);

        if (library::tagNameEquals (*child, "File") && isFactoryFile (settings, child->getStringAttribute ("path")))
        {
            element.removeChildElement (child, true);
            continue;
        }

        const bool hadChildren = child->getNumChildElements() > 0;
        dropFactoryReferences (settings, *child);

        if (library::tagNameEquals (*child, "Category") && hadChildren && child->getNumChildElements() == 0)
            element.removeChildElement (child, true);
    }
}

void canonicaliseKeys (const LibrarySettings& settings, juce::XmlElement& element)
{
    for (const auto* name : { "path", "startupPatch" })
        if (element.hasAttribute (name))
            element.setAttribute (name,
                                  makeLibraryKey (settings.path, resolve (settings, element.getStringAttribute (name)),
                                                  settings.factoryPath));

    for (auto* child : element.getChildIterator())
        canonicaliseKeys (settings, *child);
}

juce::File overridesFileForKey (const juce::String& key)
{
    return getSettingsFolder().getChildFile (overridesFolderName).getChildFile (makeOverridesFileName (key));
}

juce::String packageOverridesKey (const juce::File& package)
{
    if (const auto archive = library::getCachedArchive (package))
        return archive->getLibraryId();

    return package.getFullPathName();
}
} // namespace

bool isPackageLibraryPath (const juce::File& libraryPath)
{
    return libraryPath.existsAsFile() && libraryPath.getFileName().endsWithIgnoreCase (".sfzlib");
}

std::unique_ptr<juce::XmlElement> parseMetadataText (const juce::String& text)
{
    auto xml = library::parseSafeXml (text);

    if (xml == nullptr || !library::tagNameEquals (*xml, metadataRootTag))
        return nullptr;

    return xml;
}

std::unique_ptr<juce::XmlElement> parseMetadataFile (const juce::File& file)
{
    auto xml = library::parseSafeXmlFile (file, maxMetadataFileBytes);

    if (xml == nullptr || !library::tagNameEquals (*xml, metadataRootTag))
        return nullptr;

    return xml;
}

juce::File getMetadataFile (const juce::File& libraryPath)
{
    if (!libraryPath.isDirectory())
        return {};

    const auto file = libraryPath.getChildFile (metadataFileName);
    const auto xml = parseMetadataFile (file);

    if (xml == nullptr || !xml->hasAttribute ("version") || readInteger (*xml, "version", 0) < metadataVersion)
        return {};

    return file;
}

void readMetadataElement (LibrarySettings& settings, const juce::XmlElement& element)
{
    settings.startupPatch = resolve (settings, element.getStringAttribute ("startupPatch").trim());

    settings.fileCategories.clear();
    settings.categories.clear();

    const auto* groups = library::findFirstChild (element, "Categories");
    const char* groupTag = "Category";

    if (groups == nullptr)
    {
        groups = library::findFirstChild (element, "Banks");
        groupTag = "Bank";
    }

    if (groups != nullptr)
        forEachChildTagged (*groups, groupTag,
                            [&] (const juce::XmlElement& group)
                            {
                                const auto name = group.getStringAttribute ("name").trim();

                                if (name.isEmpty())
                                    return;

                                settings.categories.add (name);

                                forEachChildTagged (group, "File",
                                                    [&] (const juce::XmlElement& file)
                                                    {
                                                        const auto resolved =
                                                            resolve (settings, file.getStringAttribute ("path"));

                                                        if (resolved != juce::File())
                                                            settings.fileCategories[resolved.getFullPathName()] = name;
                                                    });
                            });

    settings.order.clear();
    forEachChildTagged (element, "Order",
                        [&] (const juce::XmlElement& order)
                        {
                            forEachChildTagged (order, "File",
                                                [&] (const juce::XmlElement& file)
                                                {
                                                    const auto key = normaliseLibraryKey (
                                                        settings.path, file.getStringAttribute ("path"),
                                                        settings.factoryPath);

                                                    if (key.isNotEmpty())
                                                        settings.order.add (key);
                                                });
                        });

    settings.programChanges.clear();

    if (const auto* changes = library::findFirstChild (element, "ProgramChanges"))
        forEachChildTagged (*changes, "File",
                            [&] (const juce::XmlElement& file)
                            {
                                const ProgramChangeAddress address{ readInteger (file, "bankMsb", 0),
                                                                    readInteger (file, "bankLsb", 0),
                                                                    readInteger (file, "program", -1) };

                                if (!address.isValid())
                                    return;

                                const auto resolved = resolve (settings, file.getStringAttribute ("path"));

                                if (resolved != juce::File())
                                    settings.programChanges[resolved.getFullPathName()] = address;
                            });
}

std::vector<CategoryGroup> collectCategoryGroups (const LibrarySettings& settings)
{
    std::vector<CategoryGroup> groups;

    const auto find = [&groups] (const juce::String& name) -> CategoryGroup*
    {
        for (auto& group : groups)
            if (group.name.equalsIgnoreCase (name))
                return &group;

        return nullptr;
    };

    for (const auto& name : settings.categories)
        if (name.isNotEmpty() && find (name) == nullptr)
            groups.push_back ({ name, {} });

    for (const auto& [path, name] : settings.fileCategories)
    {
        if (path.isEmpty() || name.isEmpty())
            continue;

        auto* group = find (name);

        if (group == nullptr)
        {
            groups.push_back ({ name, {} });
            group = &groups.back();
        }

        group->files.add (path);
    }

    groups.erase (std::remove_if (groups.begin(), groups.end(),
                                  [] (const CategoryGroup& group) { return group.files.isEmpty(); }),
                  groups.end());
    return groups;
}

juce::String makeStoredOrderKey (const LibrarySettings& settings, const juce::String& orderKey,
                                 const juce::File& factoryRoot)
{
    auto key = normaliseLibraryKey (settings.path, orderKey, factoryRoot);

    while (key.startsWithChar ('/'))
        key = key.substring (1);

    return key;
}

std::unique_ptr<juce::XmlElement> makeMetadataElement (const LibrarySettings& settings)
{
    const auto keyOf = [&settings] (const juce::String& fullPath)
    { return makeLibraryKey (settings.path, juce::File (fullPath), settings.factoryPath); };

    auto root = std::make_unique<juce::XmlElement> (metadataRootTag);
    root->setAttribute ("version", juce::String (metadataVersion));

    if (settings.libraryId.isNotEmpty())
        root->setAttribute ("libraryId", settings.libraryId);

    if (settings.libraryFingerprint.isNotEmpty())
        root->setAttribute ("libraryFingerprint", settings.libraryFingerprint);

    if (settings.startupPatch != juce::File())
        root->setAttribute ("startupPatch", keyOf (settings.startupPatch.getFullPathName()));

    auto* scope = root->createNewChildElement ("OverrideScope");

    for (const auto& file : settings.files)
        scope->createNewChildElement ("File")->setAttribute ("path", keyOf (file));

    auto* categories = root->createNewChildElement ("Categories");

    for (const auto& group : collectCategoryGroups (settings))
    {
        auto* category = categories->createNewChildElement ("Category");
        category->setAttribute ("name", group.name);

        for (const auto& file : group.files)
            category->createNewChildElement ("File")->setAttribute ("path", keyOf (file));
    }

    auto* order = root->createNewChildElement ("Order");

    for (const auto& key : settings.order)
        if (key.isNotEmpty())
            order->createNewChildElement ("File")->setAttribute (
                "path", makeStoredOrderKey (settings, key, settings.factoryPath));

    auto* changes = root->createNewChildElement ("ProgramChanges");

    for (const auto& [path, address] : settings.programChanges)
    {
        if (path.isEmpty() || !address.isValid())
            continue;

        auto* file = changes->createNewChildElement ("File");
        file->setAttribute ("path", keyOf (path));
        file->setAttribute ("bankMsb", address.bankMsb);
        file->setAttribute ("bankLsb", address.bankLsb);
        file->setAttribute ("program", address.program);
    }

    return root;
}

std::unique_ptr<juce::XmlElement> userMetadata (const LibrarySettings& settings, const juce::XmlElement& element)
{
    auto copy = std::make_unique<juce::XmlElement> (element);

    if (settings.factoryPath == juce::File())
        return copy;

    dropFactoryReferences (settings, *copy);

    if (copy->hasAttribute ("startupPatch") && isFactoryFile (settings, copy->getStringAttribute ("startupPatch")))
        copy->removeAttribute ("startupPatch");

    return copy;
}

bool writeUserMetadata (const LibrarySettings& settings, const juce::XmlElement& element)
{
    const bool isFolder = settings.path.isDirectory();
    const bool isPackage = !isFolder && isPackageLibraryPath (settings.path);

    if ((!isFolder && !isPackage) || settings.containsFile (settings.path))
        return false;

    auto metadata = userMetadata (settings, element);
    metadata->setAttribute ("version", juce::String (metadataVersion));
    metadata->setAttribute ("libraryId", settings.libraryId);
    metadata->setAttribute ("libraryFingerprint", settings.libraryFingerprint);
    canonicaliseKeys (settings, *metadata);

    // A package is never written to: its user metadata goes where loading looks for its overrides.
    const auto target = isFolder ? settings.path.getChildFile (metadataFileName) : getOverridesFile (settings);

    if (!target.getParentDirectory().createDirectory())
        return false;

    // writeTo goes through a temporary file beside the target, so a failure leaves the old file.
    return metadata->writeTo (target);
}

juce::String makeOverridesFileName (const juce::String& key)
{
    return juce::String::toHexString (key.hashCode64()) + ".xml";
}

juce::File getOverridesFile (const LibrarySettings& settings)
{
    if (const auto metadata = getMetadataFile (settings.path); metadata != juce::File())
        return metadata;

    if (isPackageLibraryPath (settings.path))
        return overridesFileForKey (packageOverridesKey (settings.path));

    if (settings.libraryId.isNotEmpty())
        return overridesFileForKey ("library-id:" + settings.libraryId);

    return overridesFileForKey (settings.path.getFullPathName());
}

juce::File getOverridesFileForPath (const juce::File& libraryPath)
{
    if (const auto metadata = getMetadataFile (libraryPath); metadata != juce::File())
        return metadata;

    if (isPackageLibraryPath (libraryPath))
        return overridesFileForKey (packageOverridesKey (libraryPath));

    return overridesFileForKey (libraryPath.getFullPathName());
}
} // namespace orvella::library_settings
