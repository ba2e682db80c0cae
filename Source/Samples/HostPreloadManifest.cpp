#include "Samples/HostPreloadManifest.h"

#include "Library/LibraryFileAccess.h"
#include "Library/RegularFileAccess.h"

namespace orvella::engine::host_preload
{
namespace
{
juce::File rootFrom (const juce::var& object, const char* key, int version, const juce::File& fallback)
{
    const auto* properties = object.getDynamicObject();
    const auto present = properties != nullptr && properties->hasProperty (key);
    if (!present && version <= 2)
        return fallback;

    // Only a full path: a relative one would follow the host's working folder.
    const auto path = object.getProperty (key, {}).toString().trim();
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}

LibraryPreloadMode modeFromText (const juce::String& text)
{
    if (text == "sampleStart")
        return LibraryPreloadMode::sampleStarts;
    if (text == "fullLibrary")
        return LibraryPreloadMode::fullLibrary;
    return LibraryPreloadMode::off;
}

} // namespace

juce::String makeManifestFingerprint (const juce::File& manifest, const juce::File& factoryLibraryFolder)
{
    if (!manifest.existsAsFile())
        return "missing:" + factoryLibraryFolder.getFullPathName();

    return juce::String (manifest.getLastModificationTime().toMilliseconds()) + ":" +
           juce::String (manifest.getSize()) + ":" + factoryLibraryFolder.getFullPathName();
}

Manifest readManifest (const juce::File& manifest)
{
    Manifest result;
    result.userResourceRoot =
        juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Kelvane Audio/VELDRA");
    result.factoryResourceRoot = manifest.getParentDirectory().getParentDirectory();

    if (!library::isRegularFile (manifest))
    {
        result.accepted = true;
        return result;
    }

    const auto json = juce::JSON::parse (library::readRegularFileAsString (manifest));
    if (!json.isObject() || json.getProperty ("type", {}).toString() != manifestType)
        return result;

    result.accepted = true;
    const auto version = (int)json.getProperty ("version", 0);
    result.userResourceRoot = rootFrom (json, "userResourceRoot", version, result.userResourceRoot);
    result.factoryResourceRoot = rootFrom (json, "factoryResourceRoot", version, result.factoryResourceRoot);
    result.mode = modeFromText (json.getProperty ("mode", {}).toString());
    result.session = json.getProperty ("session", {}).toString();

    if (result.mode != LibraryPreloadMode::off)
        if (const auto* files = json.getProperty ("programFiles", {}).getArray())
            for (const auto& entry : *files)
            {
                const auto path = entry.toString();
                if (!juce::File::isAbsolutePath (path))
                    continue;
                const juce::File file (path);
                if (library::libraryFileExists (file))
                    result.programFiles.addIfNotAlreadyThere (file);
            }

    return result;
}

juce::String preloadModeName (LibraryPreloadMode mode)
{
    switch (mode)
    {
        case LibraryPreloadMode::fullLibrary:
            return "fullLibrary";
        case LibraryPreloadMode::sampleStarts:
            return "sampleStart";
        case LibraryPreloadMode::off:
            break;
    }
    return "off";
}

juce::String formatStatus (const juce::String& session, LibraryPreloadMode mode, int ready, int total, bool complete,
                           double progress)
{
    double value = 1.0;
    if (!complete)
        value = progress >= 0.0 ? progress : (total < 1 ? 0.0 : ready * 0.9 / total);

    auto* object = new juce::DynamicObject();
    object->setProperty ("session", session);
    object->setProperty ("mode", preloadModeName (mode));
    object->setProperty ("ready", ready);
    object->setProperty ("total", total);
    object->setProperty ("complete", complete);
    object->setProperty ("progress", juce::jlimit (0.0, 1.0, value));
    return juce::JSON::toString (juce::var (object), false);
}

bool writeStatus (const juce::File& manifest, const juce::String& statusJson)
{
    const auto target = manifest.getParentDirectory().getChildFile (statusFileName);
    juce::TemporaryFile temporary (target);
    // JUCE writes the multi-line JSON layout with CRLF already.
    return temporary.getFile().replaceWithText (statusJson, false, false, nullptr) &&
           temporary.overwriteTargetFileWithTemporary();
}
} // namespace orvella::engine::host_preload
