#include "Plugin/PluginState.h"

#include "Library/LibraryLocations.h"
#include "Library/SettingsFolders.h"
#include "Library/StoredSamplePaths.h"
#include "Model/DefaultSettingsFile.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

namespace orvella
{
namespace
{
constexpr uint32_t binaryXmlMagic = 0x21324356; // JUCE's copyXmlToBinary marker
constexpr const char* sfzPathAttribute = "sfzPath";
constexpr const char* veldraSamplePathsAttribute = "veldraSamplePaths";
constexpr const char* playbackModeAttribute = "playbackMode";
constexpr const char* volumeAttribute = "outputTrimVolumeDb";
constexpr const char* panAttribute = "outputTrimPan";
constexpr const char* fxTag = "Fx";
constexpr const char* groupFxTag = "GroupFx";
constexpr const char* groupTag = "Group";
constexpr const char* keyAttribute = "key";

float readClamped (const juce::XmlElement& element, const char* name, float low, float high)
{
    const auto value = element.getDoubleAttribute (name, 0.0);
    if (!std::isfinite (value))
        return 0.0f;
    return (float)juce::jlimit ((double)low, (double)high, value);
}

void resolveStoredDocumentPaths (PluginStateData& state)
{
    const auto defaultRoot = library_settings::getSettingsFile().getParentDirectory();
    const auto factory = library::getFactoryLibraryFolder();
    const auto user = library::getUserLibraryFolder();

    auto text = state.documentText;
    if (library::resolveStoredSamplePaths (text, defaultRoot, factory, factory, nullptr, user))
    {
        state.documentText = text;
        state.veldraSamplePaths = false;
    }
}
} // namespace

juce::String resolveVeldraFactoryPath (const juce::String& storedPath, const juce::File& folder)
{
    if (!storedPath.startsWithIgnoreCase (PluginStateData::veldraFactoryScheme))
        return storedPath;

    const auto relative = storedPath.substring ((int)std::strlen (PluginStateData::veldraFactoryScheme));
    return library::resolveStoredSamplePath (relative, folder, {}, {}, {});
}

std::unique_ptr<juce::XmlElement> pluginStateToXml (const PluginStateData& state)
{
    auto root = std::make_unique<juce::XmlElement> (PluginStateData::rootTag);
    root->setAttribute (sfzPathAttribute, state.sfzPath);
    if (state.veldraSamplePaths)
        root->setAttribute (veldraSamplePathsAttribute, true);
    root->setAttribute (playbackModeAttribute, (int)state.playbackMode);
    root->setAttribute (volumeAttribute, (double)state.outputTrimVolumeDb);
    root->setAttribute (panAttribute, (double)state.outputTrimPan);

    root->createNewChildElement (PluginStateData::documentTag)->addTextElement (state.documentText);

    DefaultSettingsFile::writeFxSlots (*root, state.rackStates);

    auto* groups = root->createNewChildElement (groupFxTag);
    for (const auto& [key, fxState] : state.groupFxStates)
    {
        if (key.isEmpty())
            continue;
        auto* group = groups->createNewChildElement (groupTag);
        group->setAttribute (keyAttribute, key);
        DefaultSettingsFile::writeFxSlots (*group, fxState);
    }

    return root;
}

PluginStateData pluginStateFromXml (const juce::XmlElement& root)
{
    PluginStateData state;
    if (root.getTagName() != PluginStateData::rootTag)
        return state;

    state.valid = true;
    state.sfzPath = resolveVeldraFactoryPath (root.getStringAttribute (sfzPathAttribute).trim(),
                                              library_settings::getSettingsFile().getParentDirectory());
    state.veldraSamplePaths = root.getBoolAttribute (veldraSamplePathsAttribute, false);
    state.playbackMode = root.getIntAttribute (playbackModeAttribute, 0) == 1 ? InstrumentPlaybackMode::Drums
                                                                              : InstrumentPlaybackMode::Tone;
    state.outputTrimVolumeDb = readClamped (root, volumeAttribute, -96.0f, 6.0f);
    state.outputTrimPan = readClamped (root, panAttribute, -100.0f, 100.0f);

    if (const auto* document = root.getChildByName (PluginStateData::documentTag))
        state.documentText = document->getAllSubText();

    if (const auto* fx = root.getChildByName (fxTag))
    {
        state.hasFxStates = true;
        state.rackStates = DefaultSettingsFile::readFxSlots (fx);
    }
    else
    {
        state.rackStates.reset();
    }

    if (const auto* groups = root.getChildByName (groupFxTag))
        for (const auto* group : groups->getChildWithTagNameIterator (groupTag))
        {
            const auto key = group->getStringAttribute (keyAttribute);
            if (key.isNotEmpty())
                state.groupFxStates[key] = DefaultSettingsFile::readFxSlots (group->getChildByName (fxTag));
        }

    if (state.veldraSamplePaths && state.documentText.isNotEmpty())
        resolveStoredDocumentPaths (state);

    return state;
}

PluginStateData readPluginState (const void* data, size_t sizeInBytes)
{
    // Checked here rather than left to getXmlFromBinary: a host may hand us any bytes, and the
    // text must be whole, valid UTF-8 before the XML parser sees it.
    if (data == nullptr || sizeInBytes <= 8 || sizeInBytes > (size_t)std::numeric_limits<int>::max())
        return {};

    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != binaryXmlMagic)
        return {};

    const auto length = (size_t)juce::ByteOrder::littleEndianInt (bytes + 4);
    if (length == 0 || length > sizeInBytes - 8)
        return {};

    // The text ends at its terminating zero; nothing after it is read.
    size_t textLength = 0;
    while (textLength < length && bytes[8 + textLength] != 0)
        ++textLength;

    if (!juce::CharPointer_UTF8::isValidString (bytes + 8, (int)textLength))
        return {};

    juce::XmlDocument document (juce::String::fromUTF8 (bytes + 8, (int)textLength));
    const auto root = document.getDocumentElement();
    if (root == nullptr)
        return {};

    return pluginStateFromXml (*root);
}

juce::MemoryBlock writePluginState (const PluginStateData& state)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*pluginStateToXml (state), block);
    return block;
}
} // namespace orvella
