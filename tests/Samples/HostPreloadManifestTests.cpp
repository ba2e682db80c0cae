#include "Samples/HostPreloadManifest.h"

#include "Plugin/PluginState.h"
#include "../Plugin/PluginTestFolder.h"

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

TEST (HostPreloadManifest, ManifestKeysAndDefaults)
{
    test::PluginTestFolder folder;
    const auto manifest = folder.root.getChildFile ("Settings").getChildFile (host_preload::manifestFileName);
    const auto program = folder.writeText ("Programs/a.json", "{}");
    const auto documents =
        juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Kelvane Audio/VELDRA");
    const auto programs = "\"programFiles\": [\"" + program.getFullPathName() + "\", \"" + program.getFullPathName() +
                          "\", \"/no/such/program.json\", \"relative.json\"]";

    struct Case
    {
        const char* name;
        juce::String text; // empty: no manifest file
        bool accepted;
        LibraryPreloadMode mode;
        juce::File user, factory;
        int programFiles;
    };
    const auto factoryDefault = folder.root;
    const Case cases[] = {
        { "missing", {}, true, LibraryPreloadMode::off, documents, factoryDefault, 0 },
        { "not JSON", "{ nope", false, LibraryPreloadMode::off, documents, factoryDefault, 0 },
        { "other type", "{\"type\": \"Other\", \"mode\": \"fullLibrary\"}", false, LibraryPreloadMode::off, documents,
          factoryDefault, 0 },
        { "defaults", "{\"type\": \"VELDRASFZPreloadManifest\", \"mode\": \"sampleStart\", " + programs + "}", true,
          LibraryPreloadMode::sampleStarts, documents, factoryDefault, 1 },
        { "roots",
          "{\"type\": \"VELDRASFZPreloadManifest\", \"version\": 2, \"mode\": \"fullLibrary\", "
          "\"userResourceRoot\": \"/u\", \"factoryResourceRoot\": \"relative\", " +
              programs + "}",
          true, LibraryPreloadMode::fullLibrary, juce::File ("/u"), juce::File(), 1 },
        { "version 3 without roots",
          "{\"type\": \"VELDRASFZPreloadManifest\", \"version\": 3, \"mode\": \"x\", " + programs + "}", true,
          LibraryPreloadMode::off, juce::File(), juce::File(), 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        manifest.deleteFile();
        if (c.text.isNotEmpty())
        {
            manifest.getParentDirectory().createDirectory();
            manifest.replaceWithText (c.text);
        }
        const auto read = host_preload::readManifest (manifest);
        EXPECT_EQ (read.accepted, c.accepted);
        if (!c.accepted)
            continue;
        EXPECT_EQ (read.mode, c.mode);
        EXPECT_EQ (read.userResourceRoot, c.user);
        EXPECT_EQ (read.factoryResourceRoot, c.factory);
        EXPECT_EQ (read.programFiles.size(), c.programFiles);
    }
}

TEST (HostPreloadManifest, FingerprintFollowsTimeSizeAndFactoryFolder)
{
    test::PluginTestFolder folder;
    const auto manifest = folder.root.getChildFile (host_preload::manifestFileName);
    const juce::File factory ("/factory");
    EXPECT_EQ (host_preload::makeManifestFingerprint (manifest, factory), juce::String ("missing:/factory"));

    manifest.replaceWithText ("{}");
    const auto first = host_preload::makeManifestFingerprint (manifest, factory);
    EXPECT_EQ (first, juce::String (manifest.getLastModificationTime().toMilliseconds()) + ":2:/factory");
    manifest.replaceWithText ("{ }");
    EXPECT_NE (host_preload::makeManifestFingerprint (manifest, factory), first);
}

TEST (HostPreloadManifest, ProgramFilesGiveTheOrvellaStatesOfTheirSlots)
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

TEST (HostPreloadManifest, StatusFileReportsProgress)
{
    struct Case
    {
        int ready, total;
        bool complete;
        double progress, expected;
    };
    const Case cases[] = {
        { 0, 0, false, -1.0, 0.0 },  { 1, 2, false, -1.0, 0.45 }, { 2, 2, false, -1.0, 0.9 },
        { 1, 2, false, 0.95, 0.95 }, { 1, 2, false, 7.0, 1.0 },   { 1, 2, true, 0.2, 1.0 },
    };
    for (const auto& c : cases)
    {
        const auto json = juce::JSON::parse (host_preload::formatStatus ("s1", LibraryPreloadMode::sampleStarts,
                                                                         c.ready, c.total, c.complete, c.progress));
        EXPECT_DOUBLE_EQ ((double)json.getProperty ("progress", -1.0), c.expected) << c.ready << "/" << c.total;
        EXPECT_EQ ((int)json.getProperty ("total", -1), c.total);
        EXPECT_EQ ((bool)json.getProperty ("complete", !c.complete), c.complete);
    }

    test::PluginTestFolder folder;
    const auto manifest = folder.root.getChildFile (host_preload::manifestFileName);
    const auto text = host_preload::formatStatus ("s1", LibraryPreloadMode::fullLibrary, 0, 3, false, -1.0);
    ASSERT_TRUE (host_preload::writeStatus (manifest, text));
    const auto written = folder.root.getChildFile (host_preload::statusFileName).loadFileAsString();
    EXPECT_TRUE (written.startsWith ("{\r\n  \"session\": \"s1\",\r\n  \"mode\": \"fullLibrary\",\r\n  \"ready\": 0,"))
        << written;
    EXPECT_EQ (folder.root.getNumberOfChildFiles (juce::File::findFiles), 1);
}
