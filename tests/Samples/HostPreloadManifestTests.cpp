#include "Samples/HostPreloadManifest.h"

#include "../Plugin/PluginTestFolder.h"

#include <gtest/gtest.h>

using namespace orvella;
using namespace orvella::engine;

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
