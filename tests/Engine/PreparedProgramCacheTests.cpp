#include "Engine/PreparedProgramCache.h"
#include "Engine/SamplerEngine.h"
#include "Model/GroupSettingsOpcodes.h"

#include "../Document/SfzDocumentDump.h"
#include "../Plugin/PluginTestFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace orvella;
using namespace orvella::engine;

namespace
{
struct CapturedLog : juce::Logger
{
    CapturedLog() { juce::Logger::setCurrentLogger (this); }
    ~CapturedLog() override { juce::Logger::setCurrentLogger (nullptr); }
    void logMessage (const juce::String& message) override { lines.add (message); }
    juce::StringArray lines;
};

PreparedProgramCache::Request hostRequest (uint64_t generation)
{
    return { true, LibraryPreloadMode::sampleStarts, generation, false };
}

std::shared_ptr<PreparedSfzLoad> someLoad()
{
    auto load = std::make_shared<PreparedSfzLoad>();
    load->instrument = std::make_shared<PlaybackInstrument>();
    load->groupState = std::make_shared<GroupPlaybackState>();
    return load;
}
} // namespace

TEST (PreparedProgramCache, KeyHoldsModePathAndTheWholeText)
{
    EXPECT_EQ (makePreparedLoadKey ("<region> sample=a.wav", "/i/a.sfz", 1),
               std::string ("1\n/i/a.sfz\n<region> sample=a.wav"));

    const auto base = makePreparedLoadKey ("text", "/p", 0);
    EXPECT_NE (makePreparedLoadKey ("text ", "/p", 0), base);
    EXPECT_NE (makePreparedLoadKey ("text", "/P", 0), base);
    EXPECT_NE (makePreparedLoadKey ("text", "/p", 1), base);
}

TEST (PreparedProgramCache, StoresOnlyForTheCurrentHostRequestAndHandsOutCopies)
{
    CapturedLog log;
    PreparedProgramCache cache;
    const auto load = someLoad();

    // Outside the host nothing is kept and nothing is logged.
    EXPECT_FALSE (cache.store ("t", "/p", 0, *load, 0));
    EXPECT_EQ (cache.find ("t", "/p", 0), nullptr);
    EXPECT_TRUE (log.lines.isEmpty());

    cache.setRequest (hostRequest (3));
    struct Case
    {
        const char* name;
        juce::String text;
        uint64_t generation;
        bool stored;
    };
    for (const auto& c : { Case{ "current", "t", 3, true }, Case{ "older request", "u", 2, false },
                           Case{ "empty text", "", 3, false } })
        EXPECT_EQ (cache.store (c.text, "/p", 0, *load, c.generation), c.stored) << c.name;
    EXPECT_EQ (cache.size(), 1u);

    auto found = cache.find ("t", "/p", 0);
    ASSERT_NE (found, nullptr);
    EXPECT_EQ (found->instrument, load->instrument); // samples are shared, not copied
    found->instrument.reset();
    found->document.sections.clear();
    EXPECT_NE (cache.find ("t", "/p", 0)->instrument, nullptr); // the cached item stayed whole
    EXPECT_EQ (cache.find ("t", "/p", 1), nullptr);
    ASSERT_EQ (log.lines.size(), 3);
    EXPECT_EQ (log.lines[0], PreparedProgramCache::hitLog);
    EXPECT_EQ (log.lines[1], PreparedProgramCache::hitLog);
    EXPECT_EQ (log.lines[2], PreparedProgramCache::missLog);

    // A new request drops everything; so does the pool releasing everything.
    cache.setRequest (hostRequest (4));
    EXPECT_EQ (cache.size(), 0u);
    EXPECT_TRUE (cache.store ("t", "/p", 0, *load, 4));
    auto releasing = hostRequest (4);
    releasing.releasingAll = true;
    cache.setRequest (releasing);
    EXPECT_EQ (cache.size(), 0u);
    EXPECT_FALSE (cache.store ("t", "/p", 0, *load, 4));
}

TEST (PreparedProgramCache, ProgramPassPreparesEveryUsableProgram)
{
    test::PluginTestFolder folder;
    const auto sounds = folder.root.getChildFile ("Sounds");
    test::writeLevelWav (sounds.getChildFile ("a.wav"), 0.5f, 4800, 48000.0);
    const auto path = sounds.getChildFile ("i.sfz").getFullPathName();
    const auto good = "<group> group_label=Lead\n<region> sample=a.wav\n";

    const std::vector<PreloadProgram> programs = {
        { good, path, InstrumentPlaybackMode::Tone, {} },
        { "<region> sample=missing.wav\n", path, InstrumentPlaybackMode::Tone, {} },
        { good, path, InstrumentPlaybackMode::Tone, "Could not resolve SFZ path in p.json: x" },
        { "<control> no regions here\n", path, InstrumentPlaybackMode::Tone, {} },
        { good, path, InstrumentPlaybackMode::Drums, {} },
        { good + juce::String ("// another text\n"), path, InstrumentPlaybackMode::Tone, {} },
    };

    CapturedLog log;
    PreparedProgramCache cache;
    cache.setRequest (hostRequest (7));
    std::vector<std::pair<int, int>> statuses;
    int manifestChecks = 0;
    const ProgramPassHooks hooks{ [&] { ++manifestChecks; }, [] { return true; },
                                  [&] (int ready, int total) {
                                      statuses.push_back ({ ready, total });
                                  } };

    EXPECT_EQ (preloadPrograms (7, LibraryPreloadMode::sampleStarts, programs, profileForMode (fullLoad), cache, hooks),
               3);
    EXPECT_EQ (manifestChecks, 6);
    EXPECT_EQ (statuses, (std::vector<std::pair<int, int>>{ { 0, 6 }, { 1, 6 }, { 2, 6 }, { 3, 6 } }));
    EXPECT_EQ (cache.size(), 3u); // same path and mode but another text is another item

    ASSERT_EQ (log.lines.size(), 3);
    EXPECT_TRUE (log.lines[0].startsWith ("VELDRA Program preload failed: " + path + " "));
    EXPECT_TRUE (log.lines[0].contains (SampleStore::skippedWarning));
    EXPECT_EQ (log.lines[1], juce::String ("VELDRA Program preload failed: Could not resolve SFZ path in p.json: x"));
    EXPECT_EQ (log.lines[2], juce::String ("VELDRA Program preload: prepared 3 / 6 Programs"));

    const auto drums = cache.find (good, path, (int)InstrumentPlaybackMode::Drums);
    ASSERT_NE (drums, nullptr);
    EXPECT_EQ (drums->groupState->mode, InstrumentPlaybackMode::Drums);
    EXPECT_FALSE (drums->groupState->notes.empty());
    EXPECT_FALSE (drums->useModeDefaults);
    const auto tone = cache.find (good, path, (int)InstrumentPlaybackMode::Tone);
    ASSERT_NE (tone, nullptr);
    ASSERT_NE (tone->instrument, nullptr);
    EXPECT_EQ (tone->instrument->regions.size(), 1u);
    EXPECT_EQ (tone->groupState->groups.size(), 1u);
}

TEST (PreparedProgramCache, ProgramPassEndsWhenTheRequestChanges)
{
    test::PluginTestFolder folder;
    test::writeLevelWav (folder.root.getChildFile ("a.wav"), 0.5f, 480, 48000.0);
    const auto path = folder.root.getChildFile ("i.sfz").getFullPathName();
    const std::vector<PreloadProgram> programs = {
        { "<region> sample=a.wav\n", path, InstrumentPlaybackMode::Tone, {} },
        { "<region> sample=a.wav key=61\n", path, InstrumentPlaybackMode::Tone, {} },
    };

    for (const bool byHook : { true, false })
    {
        SCOPED_TRACE (byHook ? "no longer wanted" : "new generation");
        CapturedLog log;
        PreparedProgramCache cache;
        cache.setRequest (hostRequest (1));
        int visited = 0;
        const ProgramPassHooks hooks{ [&]
                                      {
                                          // The manifest changes while the first program is prepared.
                                          if (visited++ == 1 && !byHook)
                                              cache.setRequest (hostRequest (2));
                                      },
                                      [&] { return !byHook || visited < 2; },
                                      {} };
        EXPECT_EQ (
            preloadPrograms (1, LibraryPreloadMode::fullLibrary, programs, profileForMode (fastDisk), cache, hooks), 1);
        EXPECT_FALSE (log.lines.joinIntoString ("\n").contains ("prepared 1 / 2"));
        EXPECT_EQ (cache.size(), byHook ? 1u : 0u);
    }

    PreparedProgramCache cache;
    EXPECT_EQ (preloadPrograms (1, LibraryPreloadMode::off, programs, profileForMode (fastDisk), cache, {}), 0);
}

TEST (PreparedProgramCacheStress, StoresFindsAndNewRequestsOnThreeThreads)
{
    PreparedProgramCache cache;
    cache.setRequest (hostRequest (1));
    const auto load = someLoad();
    std::atomic<bool> stop{ false };
    std::atomic<int> found{ 0 };

    std::thread storer (
        [&]
        {
            for (int i = 0; i < 2000; ++i)
                cache.store ("t" + juce::String (i % 16), "/p", 0, *load, cache.getRequest().generation);
        });
    std::thread finder (
        [&]
        {
            while (!stop.load())
                if (auto copy = cache.find ("t3", "/p", 0))
                {
                    EXPECT_EQ (copy->instrument, load->instrument);
                    ++found;
                }
        });
    for (uint64_t generation = 2; generation < 200; ++generation)
        cache.setRequest (hostRequest (generation));

    storer.join();
    stop.store (true);
    finder.join();
    EXPECT_LE (cache.size(), 16u);
}

// The engine consults the cache only for a text and without a located sample folder, keeps only loads
// whose samples were all found, and a hit reports its one stage.
TEST (PreparedProgramCache, TheEngineUsesItOnlyForWholeProgramsOfAText)
{
    test::PluginTestFolder folder;
    auto* pool = SharedSamplePool::getInstance();
    pool->registerUser();
    auto& cache = PreparedProgramCache::getInstance();
    cache.setRequest (hostRequest (pool->getPreloadGeneration()));

    const auto sfz = folder.root.getChildFile ("Kit/Kit.sfz");
    test::writeLevelWav (folder.root.getChildFile ("Kit/here.wav"), 0.5f, 4800, 48000.0);
    const auto samplesFolder = folder.root.getChildFile ("Located");
    samplesFolder.createDirectory();
    const juce::String whole = "<region> sample=here.wav\n";
    const juce::String other = "<region> sample=here.wav lokey=10\n";
    const juce::String missing = "<region> sample=here.wav lokey=0 hikey=60\n<region> sample=gone.wav lokey=61\n";
    sfz.replaceWithText (whole);

    struct Case
    {
        const char* what;
        juce::String text; // empty: read from the file
        bool withFolder;
        bool expectHit, expectCached;
        size_t expectedSize;
    };
    const Case cases[] = {
        { "text, first time", whole, false, false, true, 1 },
        { "text, again", whole, false, true, true, 1 },
        { "cached text with a located folder", whole, true, false, true, 1 },
        { "new text with a located folder", other, true, false, false, 1 },
        { "file without text", {}, false, false, false, 1 },
        { "text with a missing sample", missing, false, false, false, 1 },
        { "the same text again", missing, false, false, false, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SamplerEngine engine;
        std::vector<LoadProgress> reports;
        juce::String error;
        ASSERT_TRUE (engine.prepareSfzLoadDeferred (
            sfz, InstrumentPlaybackMode::Tone, &error, nullptr, [&] (const LoadProgress& p) { reports.push_back (p); },
            c.withFolder ? samplesFolder : juce::File(), c.text, {}))
            << error;
        ASSERT_FALSE (reports.empty());
        const auto hit = reports.size() == 1 && reports[0].stage == SamplerEngine::usingPreparedProgram;
        EXPECT_EQ (hit, c.expectHit);
        if (hit)
        {
            EXPECT_DOUBLE_EQ (reports[0].fraction, 0.99);
        }
        EXPECT_EQ (cache.find (c.text, sfz.getFullPathName(), 0) != nullptr, c.expectCached);
        EXPECT_EQ (cache.size(), c.expectedSize);
    }

    cache.setRequest ({});
    pool->unregisterUser();
}

namespace
{
/** What a load plays and keys by: the document, and each group or note with its settings as opcodes. */
juce::String describeLoad (const PreparedSfzLoad& load)
{
    juce::String out = sfz::testing::dumpSections (load.document);
    const auto settingsText = [] (const GroupRuntimeSettings& settings)
    {
        sfz::SfzSection section (sfz::SfzSectionType::Group, 0);
        writeGroupRuntimeSettings (section, settings);
        juce::String text;
        for (const auto& opcode : section.opcodes)
            text << " " << opcode.name << "=" << opcode.value;
        return text;
    };
    for (const auto& group : load.groupState->groups)
        out << "group " << group.name << ":" << settingsText (group.settings) << "\n";
    for (const auto& note : load.groupState->notes)
        out << "note " << note.note << ":" << settingsText (note.settings) << "\n";
    for (const auto& [key, racks] : load.groupFxStates)
        out << "racks " << key << "\n";
    return out;
}
} // namespace

// The host's program pass and a load on demand build the same program: regions straight after <global>, as
// Orvella's plain save writes them, are keyed and set alike.
TEST (PreparedProgramCache, AProgramPreparedAheadEqualsTheSameProgramLoadedOnDemand)
{
    test::PluginTestFolder folder;
    auto* pool = SharedSamplePool::getInstance();
    pool->registerUser();
    auto& cache = PreparedProgramCache::getInstance();
    const auto sfz = folder.root.getChildFile ("Lead/Lead.sfz");
    test::writeLevelWav (folder.root.getChildFile ("Lead/a.wav"), 0.5f, 4800, 48000.0);
    const juce::String text = "// Orvella: Tone\n\n<global>\nvolume=-4\nampeg_release=0.8\n\n<region>\nsample=a.wav\n"
                              "lokey=40\nhikey=60\npitch_keycenter=50\n\n<region>\nsample=a.wav\nkey=70\n";

    for (const auto mode : { InstrumentPlaybackMode::Tone, InstrumentPlaybackMode::Drums })
    {
        SCOPED_TRACE ((int)mode);
        cache.setRequest (hostRequest (pool->getPreloadGeneration()));
        SamplerEngine engine;
        juce::String error;
        ASSERT_TRUE (engine.prepareSfzLoadDeferred (sfz, mode, &error, nullptr, {}, {}, text, {})) << error;
        const auto onDemand = cache.find (text, sfz.getFullPathName(), (int)mode);
        ASSERT_NE (onDemand, nullptr);

        cache.clear();
        ASSERT_EQ (preloadPrograms (pool->getPreloadGeneration(), LibraryPreloadMode::sampleStarts,
                                    { { text, sfz.getFullPathName(), mode, {} } }, profileForMode (fullLoad), cache, {}),
                   1);
        const auto ahead = cache.find (text, sfz.getFullPathName(), (int)mode);
        ASSERT_NE (ahead, nullptr);

        EXPECT_EQ (describeLoad (*ahead), describeLoad (*onDemand));
        EXPECT_EQ (ahead->useModeDefaults, onDemand->useModeDefaults);
    }

    cache.setRequest ({});
    pool->unregisterUser();
}
