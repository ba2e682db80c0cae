#include "Plugin/HostPrograms.h"

#include "Document/SfzReader.h"
#include "Engine/RegionCompiler.h"
#include "Library/LibraryFileAccess.h"
#include "Library/RegularFileAccess.h"
#include "Library/StoredSamplePaths.h"
#include "Plugin/PluginState.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace orvella::engine
{
namespace host_preload
{
namespace
{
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

HostPrograms readHostPrograms (const juce::Array<juce::File>& programFiles, const juce::File& userResourceRoot,
                               const juce::File& factoryResourceRoot, const juce::File& factoryLibraryFolder,
                               const juce::File& userLibraryFolder)
{
    const Roots roots{ userResourceRoot, factoryResourceRoot, factoryLibraryFolder, userLibraryFolder };
    HostPrograms result;

    for (const auto& file : programFiles)
    {
        const auto json = juce::JSON::parse (library::readRegularFileAsString (file));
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
} // namespace host_preload

namespace
{
struct ReadPrograms final : HostProgramSet
{
    int size() const override { return (int)programs.size(); }
    std::vector<PreloadProgram> programs;
};

class PluginProgramPreparation final : public HostProgramPreparation
{
public:
    std::shared_ptr<const HostProgramSet> readPrograms (const host_preload::Manifest& manifest,
                                                        const juce::File& factoryLibraryFolder,
                                                        const juce::File& userLibraryFolder) override
    {
        auto read =
            host_preload::readHostPrograms (manifest.programFiles, manifest.userResourceRoot,
                                            manifest.factoryResourceRoot, factoryLibraryFolder, userLibraryFolder);
        auto set = std::make_shared<ReadPrograms>();
        set->programs = std::move (read.programs);
        set->samples = std::move (read.samples);
        return set;
    }

    int preparePrograms (uint64_t generation, LibraryPreloadMode mode, const HostProgramSet& programs,
                         const SampleLoadingProfile& preloadProfile, const ProgramPassHooks& hooks) override
    {
        // Only sets made by readPrograms reach here.
        const auto* read = dynamic_cast<const ReadPrograms*> (&programs);
        if (read == nullptr)
            return 0;
        return preloadPrograms (generation, mode, read->programs, preloadProfile, PreparedProgramCache::getInstance(),
                                hooks);
    }

    void requestChanged (const PreloadRequest& request) override
    {
        PreparedProgramCache::getInstance().setRequest (request);
    }
};
} // namespace

std::shared_ptr<HostProgramPreparation> makeHostProgramPreparation()
{
    return std::make_shared<PluginProgramPreparation>();
}
} // namespace orvella::engine
