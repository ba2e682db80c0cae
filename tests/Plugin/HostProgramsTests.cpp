#include "Plugin/HostPrograms.h"

#include "Plugin/PluginState.h"
#include "PluginTestFolder.h"

#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

using namespace orvella;
using namespace orvella::engine;

namespace
{
juce::MemoryBlock orvellaState (const juce::String& sfzPath, const juce::String& text, bool storedSamplePaths,
                                InstrumentPlaybackMode mode = InstrumentPlaybackMode::Tone)
{
    PluginStateData state;
    state.sfzPath = sfzPath;
    state.documentText = text;
    state.veldraSamplePaths = storedSamplePaths;
    state.playbackMode = mode;
    return writePluginState (state);
}

juce::MemoryBlock vst3Wrapped (const juce::MemoryBlock& component, bool withComponent = true)
{
    juce::XmlElement root ("VST3PluginState");
    if (withComponent)
        root.createNewChildElement ("IComponent")->addTextElement (component.toBase64Encoding());
    juce::MemoryBlock wrapped;
    juce::AudioProcessor::copyXmlToBinary (root, wrapped);
    return wrapped;
}

/** A host program file whose slots hold these states ("" for a slot whose Base64 is broken). */
juce::File writeProgramFile (const juce::File& file, const std::vector<std::optional<juce::MemoryBlock>>& slots)
{
    juce::ValueTree root ("Program");
    juce::ValueTree list ("PluginSlotsState");
    for (const auto& slot : slots)
    {
        juce::ValueTree entry ("Slot");
        entry.setProperty ("state", slot ? juce::Base64::toBase64 (slot->getData(), slot->getSize()) : "%%%", nullptr);
        list.appendChild (entry, nullptr);
    }
    list.appendChild (juce::ValueTree ("Other"), nullptr);
    root.appendChild (list, nullptr);

    auto* object = new juce::DynamicObject();
    object->setProperty ("pluginState", root.toXmlString());
    file.getParentDirectory().createDirectory();
    file.replaceWithText (juce::JSON::toString (juce::var (object)));
    return file;
}
} // namespace

TEST (HostPrograms, ProgramFilesGiveTheOrvellaStatesOfTheirSlots)
{
    test::PluginTestFolder folder;
    const auto user = folder.root.getChildFile ("User");
    const auto factory = folder.root.getChildFile ("Factory");
    const auto library = folder.root.getChildFile ("Library");
    const auto userLibrary = folder.root.getChildFile ("UserLibrary");
    test::writeLevelWav (user.getChildFile ("Sounds/a.wav"), 0.5f, 100, 48000.0);
    test::writeLevelWav (library.getChildFile ("b.wav"), 0.5f, 100, 48000.0);

    const auto plain = orvellaState ("/abs/plain.sfz", "<region> sample=/no/such.wav\n", false);
    const auto stored = orvellaState ("Instruments/lead.sfz",
                                      "<region> sample=Sounds/a.wav\n<region> sample=library://b.wav\n"
                                      "<region> sample=Sounds/a.wav key=70\n",
                                      true, InstrumentPlaybackMode::Drums);
    const auto escaping = orvellaState ("../../outside.sfz", "<region> sample=x.wav\n", false);
    const auto badSample = orvellaState ("/abs/bad.sfz", "<region> sample=../../x.wav\n", true);
    const auto other = []
    {
        juce::XmlElement root ("OtherPluginState");
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (root, block);
        return block;
    }();

    const auto first =
        writeProgramFile (folder.root.getChildFile ("P/one.json"),
                          { plain, std::nullopt, vst3Wrapped (stored), vst3Wrapped (stored, false), other });
    const auto second = writeProgramFile (folder.root.getChildFile ("P/two.json"), { escaping, badSample });
    const auto broken = folder.writeText ("P/broken.json", "not json");

    const auto read = host_preload::readHostPrograms ({ first, broken, second }, user, factory, library, userLibrary);
    ASSERT_EQ (read.programs.size(), 4u);

    EXPECT_EQ (read.programs[0].sfzPath, juce::String ("/abs/plain.sfz"));
    EXPECT_TRUE (read.programs[0].error.isEmpty());

    const auto& lead = read.programs[1];
    EXPECT_EQ (lead.sfzPath, user.getChildFile ("Instruments/lead.sfz").getFullPathName());
    EXPECT_EQ (lead.mode, InstrumentPlaybackMode::Drums);
    EXPECT_TRUE (lead.error.isEmpty()) << lead.error;
    EXPECT_TRUE (lead.documentText.contains (user.getChildFile ("Sounds/a.wav").getFullPathName()));
    EXPECT_TRUE (lead.documentText.contains (library.getChildFile ("b.wav").getFullPathName()));

    EXPECT_EQ (read.programs[2].error,
               "Could not resolve SFZ path in " + second.getFullPathName() + ": ../../outside.sfz");
    EXPECT_TRUE (read.programs[3].error.startsWith ("Invalid stored SFZ sample path: ")) << read.programs[3].error;

    // Existing samples of the programs without errors, once each.
    juce::StringArray expected;
    expected.add (user.getChildFile ("Sounds/a.wav").getFullPathName());
    expected.add (library.getChildFile ("b.wav").getFullPathName());
    EXPECT_EQ (read.samples, expected);
}
