#include "Samples/HostPreloadManifest.h"

#include "Document/SfzReader.h"
#include "Engine/RegionCompiler.h"
#include "Library/LibraryFileAccess.h"
#include "Library/StoredSamplePaths.h"
#include "Plugin/PluginState.h"

#include <juce_audio_processors/juce_audio_processors.h>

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

/** The slot's block with a VST3 hosting wrapper taken off; empty when the wrapper holds no state. */
juce::MemoryBlock unwrapSlotState (juce::MemoryBlock block)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int)block.getSize());
    if (xml == nullptr || !xml->hasTagName ("VST3PluginState"))
        return block;

    const auto* component = xml->getChildByName ("IComponent");
    juce::MemoryBlock inner;
    if (component == nullptr || !inner.fromBase64Encoding (component->getAllSubText()))
        return {};
    return inner;
}

struct Roots
{
    juce::File user, factory, library, userLibrary;
};

/** The slot's Orvella state with its stored paths resolved, or none when the slot holds another plug-in. */
std::optional<PreloadProgram> readSlot (const juce::MemoryBlock& block, const juce::File& programFile,
                                        const Roots& roots)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int)block.getSize());
    if (xml == nullptr || !xml->hasTagName (PluginStateData::rootTag))
        return std::nullopt;

    juce::String error;
    const auto storedPath = xml->getStringAttribute ("sfzPath");
    if (storedPath.isNotEmpty() && !juce::File::isAbsolutePath (storedPath))
    {
        const auto resolved =
            library::resolveStoredSamplePath (storedPath, roots.user, roots.factory, roots.library, roots.userLibrary);
        xml->setAttribute ("sfzPath", resolved);
        if (resolved.isEmpty())
            error = "Could not resolve SFZ path in " + programFile.getFullPathName() + ": " + storedPath;
    }

    if (xml->getBoolAttribute ("veldraSamplePaths") && xml->getChildByName (PluginStateData::documentTag) != nullptr)
    {
        auto* document = xml->getChildByName (PluginStateData::documentTag);
        auto text = document->getAllSubText();
        juce::String resolveError;
        if (library::resolveStoredSamplePaths (text, roots.user, roots.factory, roots.library, &resolveError,
                                               roots.userLibrary))
        {
            document->deleteAllTextElements();
            document->addTextElement (text);
            xml->removeAttribute ("veldraSamplePaths");
        }
        else
        {
            error = resolveError;
        }
    }

    juce::MemoryBlock rewritten;
    juce::AudioProcessor::copyXmlToBinary (*xml, rewritten);
    const auto state = readPluginState (rewritten.getData(), rewritten.getSize());
    if (!state.valid || state.documentText.isEmpty())
        return std::nullopt;

    return PreloadProgram{ state.documentText, state.sfzPath, state.playbackMode, error };
}

void addSamples (const PreloadProgram& program, juce::StringArray& samples)
{
    const auto read = program.documentText.isNotEmpty() ? sfz::parseSfzText (program.documentText, program.sfzPath)
                                                        : sfz::readSfzFile (program.sfzPath);
    if (read.error.isNotEmpty())
        return;

    for (const auto& region : sfz::compileRegions (read.document).regions)
        if (region.filePath.isNotEmpty() && library::libraryFileExists (juce::File (region.filePath)))
            samples.addIfNotAlreadyThere (region.filePath);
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

    if (!manifest.existsAsFile())
    {
        result.accepted = true;
        return result;
    }

    const auto json = juce::JSON::parse (manifest.loadFileAsString());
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

HostPrograms readHostPrograms (const juce::Array<juce::File>& programFiles, const juce::File& userResourceRoot,
                               const juce::File& factoryResourceRoot, const juce::File& factoryLibraryFolder,
                               const juce::File& userLibraryFolder)
{
    const Roots roots{ userResourceRoot, factoryResourceRoot, factoryLibraryFolder, userLibraryFolder };
    HostPrograms result;

    for (const auto& file : programFiles)
    {
        const auto json = juce::JSON::parse (file.loadFileAsString());
        const auto pluginState = json.getProperty ("pluginState", {}).toString();
        const auto tree = juce::ValueTree::fromXml (pluginState);
        const auto slots = tree.getChildWithName ("PluginSlotsState");
        if (!slots.isValid())
            continue;

        for (int i = 0; i < slots.getNumChildren(); ++i)
        {
            const auto slot = slots.getChild (i);
            if (!slot.hasType ("Slot"))
                continue;

            juce::MemoryOutputStream decoded;
            if (!juce::Base64::convertFromBase64 (decoded, slot.getProperty ("state").toString()))
                continue;

            const auto block = unwrapSlotState (decoded.getMemoryBlock());
            if (block.isEmpty())
                continue;

            if (auto program = readSlot (block, file, roots))
            {
                if (program->error.isEmpty())
                    addSamples (*program, result.samples);
                result.programs.push_back (std::move (*program));
            }
        }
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
