#include "Plugin/PluginState.h"

#include "FX/EffectParameters.h"
#include "PluginTestFolder.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <random>

namespace orvella
{
namespace
{
juce::MemoryBlock binaryXml (const juce::String& xmlText)
{
    juce::MemoryBlock block;
    if (auto xml = juce::parseXML (xmlText))
        juce::AudioProcessor::copyXmlToBinary (*xml, block);
    return block;
}

PluginStateData read (const juce::MemoryBlock& block)
{
    return readPluginState (block.getData(), block.getSize());
}

PluginStateData sampleState()
{
    PluginStateData state;
    state.sfzPath = "/music/Piano.sfz";
    state.documentText = "// Orvella: Drums\n<region> sample=kick.wav key=36\n\n<region> sample=\"snare & <b>.wav\"\n";
    state.playbackMode = InstrumentPlaybackMode::Drums;
    state.outputTrimVolumeDb = -12.5f;
    state.outputTrimPan = 30.0f;
    state.hasFxStates = true;
    state.rackStates.reset();
    state.rackStates.setDefaultReverb (0.6f, 0.4f, 0.2f);
    auto& master = state.rackStates.getSlot (fx::RackType::master, 2);
    master.effectType = fx::EffectType::delay;
    master.parameters = fx::getDefaultEffectParameters (fx::EffectType::delay);
    master.enabled = false;
    master.amount = 0.75f;

    fx::FxState group;
    group.reset();
    group.getSlot (fx::RackType::group, 0).effectType = fx::EffectType::chorus;
    group.getSlot (fx::RackType::group, 0).parameters = fx::getDefaultEffectParameters (fx::EffectType::chorus);
    state.groupFxStates["note:36"] = group;
    state.groupFxStates["__orvella_group_2"] = group;
    return state;
}
} // namespace

TEST (PluginState, RoundTripKeepsEveryField)
{
    test::PluginTestFolder folder;
    const auto original = sampleState();
    const auto restored = read (writePluginState (original));

    ASSERT_TRUE (restored.valid);
    EXPECT_EQ (restored.sfzPath, original.sfzPath);
    EXPECT_EQ (restored.documentText, original.documentText);
    EXPECT_EQ (restored.playbackMode, InstrumentPlaybackMode::Drums);
    EXPECT_FLOAT_EQ (restored.outputTrimVolumeDb, -12.5f);
    EXPECT_FLOAT_EQ (restored.outputTrimPan, 30.0f);
    EXPECT_TRUE (restored.hasFxStates);
    EXPECT_TRUE (restored.rackStates == original.rackStates);
    ASSERT_EQ (restored.groupFxStates.size(), 2u);
    EXPECT_TRUE (restored.groupFxStates.at ("note:36") == original.groupFxStates.at ("note:36"));
}

TEST (PluginState, WrittenFormIsBinaryXmlWithTheDocumentChild)
{
    test::PluginTestFolder folder;
    const auto block = writePluginState (sampleState());
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int)block.getSize());

    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), juce::String ("OrvellaPluginState"));
    EXPECT_EQ (xml->getStringAttribute ("sfzPath"), juce::String ("/music/Piano.sfz"));
    EXPECT_FALSE (xml->hasAttribute ("veldraSamplePaths"));
    ASSERT_NE (xml->getChildByName ("SfzDocument"), nullptr);
    EXPECT_EQ (xml->getChildByName ("SfzDocument")->getAllSubText(), sampleState().documentText);
}

TEST (PluginState, StatesOfOtherFormsAreNotValid)
{
    test::PluginTestFolder folder;
    const auto good = writePluginState (sampleState());

    juce::MemoryBlock wrongMagic (good);
    static_cast<char*> (wrongMagic.getData())[0] ^= 0x55;

    juce::MemoryBlock hugeLength (good);
    const uint32_t absurd = 0x7fffffff;
    std::memcpy (static_cast<char*> (hugeLength.getData()) + 4, &absurd, 4);

    juce::MemoryBlock badUtf8 = binaryXml ("<OrvellaPluginState sfzPath=\"abc\"/>");
    static_cast<unsigned char*> (badUtf8.getData())[30] = 0xff;

    const juce::MemoryBlock cases[] = {
        {},
        juce::MemoryBlock ("\x56\x43\x32\x21", 4),
        binaryXml ("<OtherPluginState sfzPath=\"/a.sfz\"/>"),
        binaryXml ("<orvellapluginstate sfzPath=\"/a.sfz\"/>"),
        wrongMagic,
        hugeLength,
        badUtf8,
        juce::MemoryBlock ("plain text is no state", 22),
    };

    for (const auto& block : cases)
        EXPECT_FALSE (read (block).valid) << block.toBase64Encoding();

    EXPECT_FALSE (readPluginState (nullptr, 100).valid);
}

TEST (PluginState, EveryTruncationIsRejectedWithoutCrashing)
{
    test::PluginTestFolder folder;
    const auto good = writePluginState (sampleState());

    for (size_t size = 0; size < good.getSize() - 1; ++size)
    {
        // A copy of exactly that size, so reading past it would show up under the sanitisers.
        juce::MemoryBlock prefix (good.getData(), size);
        EXPECT_FALSE (read (prefix).valid) << size;
    }
}

TEST (PluginState, FuzzedStatesNeverCrash)
{
    test::PluginTestFolder folder;
    const auto good = writePluginState (sampleState());
    std::mt19937 random (1234);

    for (int round = 0; round < 400; ++round)
    {
        juce::MemoryBlock block (good);
        auto* bytes = static_cast<unsigned char*> (block.getData());
        const int flips = 1 + (int)(random() % 8);
        for (int i = 0; i < flips; ++i)
            bytes[random() % block.getSize()] = (unsigned char)random();

        const auto state = read (block);
        if (state.valid)
        {
            EXPECT_GE (state.outputTrimVolumeDb, -96.0f);
            EXPECT_LE (state.outputTrimVolumeDb, 6.0f);
            EXPECT_GE (state.outputTrimPan, -100.0f);
            EXPECT_LE (state.outputTrimPan, 100.0f);
        }
    }
}

TEST (PluginState, ValuesAreClampedAndOlderStatesReadWithDefaults)
{
    test::PluginTestFolder folder;
    const struct
    {
        const char* xml;
        float volume, pan;
        InstrumentPlaybackMode mode;
    } cases[] = {
        { "<OrvellaPluginState sfzPath=\"/a.sfz\"/>", 0.0f, 0.0f, InstrumentPlaybackMode::Tone },
        { "<OrvellaPluginState outputTrimVolumeDb=\"40\" outputTrimPan=\"-400\" playbackMode=\"1\"/>", 6.0f, -100.0f,
          InstrumentPlaybackMode::Drums },
        { "<OrvellaPluginState outputTrimVolumeDb=\"-1000\" outputTrimPan=\"400\" playbackMode=\"7\"/>", -96.0f, 100.0f,
          InstrumentPlaybackMode::Tone },
        { "<OrvellaPluginState outputTrimVolumeDb=\"nan\" outputTrimPan=\"inf\"/>", 0.0f, 0.0f,
          InstrumentPlaybackMode::Tone },
    };

    for (const auto& c : cases)
    {
        const auto state = read (binaryXml (c.xml));
        ASSERT_TRUE (state.valid) << c.xml;
        EXPECT_FLOAT_EQ (state.outputTrimVolumeDb, c.volume) << c.xml;
        EXPECT_FLOAT_EQ (state.outputTrimPan, c.pan) << c.xml;
        EXPECT_EQ (state.playbackMode, c.mode) << c.xml;
        EXPECT_FALSE (state.hasFxStates);
        EXPECT_TRUE (state.groupFxStates.empty());
    }
}

TEST (PluginState, VeldraFactoryPathsStayBelowTheSettingsFolder)
{
    test::PluginTestFolder folder;
    const auto settings = folder.settingsFolder();

    const struct
    {
        juce::String stored, expected;
    } cases[] = {
        { "veldra-factory://Pianos/Grand.sfz", settings.getChildFile ("Pianos/Grand.sfz").getFullPathName() },
        { "veldra-factory://Pianos\\Soft.sfz", settings.getChildFile ("Pianos/Soft.sfz").getFullPathName() },
        { "veldra-factory://../../etc/passwd", {} },
        { "veldra-factory:///etc/passwd", {} },
        { "veldra-factory://", {} },
        { "/music/Plain.sfz", "/music/Plain.sfz" },
    };

    for (const auto& c : cases)
    {
        const auto state = read (binaryXml ("<OrvellaPluginState sfzPath=\"" + c.stored + "\"/>"));
        ASSERT_TRUE (state.valid);
        EXPECT_EQ (state.sfzPath, c.expected) << c.stored;
    }
}

TEST (PluginState, StoredSamplePathsOfTheDocumentAreResolved)
{
    test::PluginTestFolder folder;
    const auto settings = folder.settingsFolder();
    juce::XmlElement root ("OrvellaPluginState");
    root.setAttribute ("sfzPath", "/a.sfz");
    root.setAttribute ("veldraSamplePaths", true);
    root.createNewChildElement ("SfzDocument")->addTextElement ("<region> sample=Drums/kick.wav\n");
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (root, block);

    const auto state = read (block);
    ASSERT_TRUE (state.valid);
    EXPECT_FALSE (state.veldraSamplePaths);
    EXPECT_TRUE (state.documentText.contains (settings.getChildFile ("Drums/kick.wav").getFullPathName()))
        << state.documentText;
}
} // namespace orvella
