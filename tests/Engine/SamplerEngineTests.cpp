#include "SamplerEngineTestSupport.h"

#include "Document/SfzInstrumentCounts.h"
#include "Engine/GroupStateCopies.h"
#include "Model/GroupKeys.h"

#include <chrono>
#include <thread>

using namespace orvella;
using namespace orvella::engine;
using orvella::test::EngineFixture;

namespace
{
struct ProgressLog
{
    LoadProgressFunction function()
    {
        return [this] (const LoadProgress& p) { reports.push_back (p); };
    }
    std::vector<LoadProgress> reports;
};
} // namespace

TEST (SamplerEngine, NothingLoaded)
{
    SamplerEngine engine;
    EXPECT_EQ (engine.getSfzPath(), "");
    EXPECT_EQ (engine.getLoadedFileName(), "");
    EXPECT_EQ (engine.getPlaybackMode(), InstrumentPlaybackMode::Tone);
    EXPECT_TRUE (engine.getGroupNames().isEmpty());
    EXPECT_TRUE (engine.getInstrumentStructure().groups.empty());
    EXPECT_EQ (engine.getInstrumentStructure().kind, InstrumentPlaybackMode::Tone);
    EXPECT_EQ (engine.getGroupRuntimeSettings ("Piano").polyphony, GroupRuntimeSettings().polyphony);
    EXPECT_EQ (engine.getNoteRuntimeSettings (36).volumeDb, GroupRuntimeSettings().volumeDb);
    EXPECT_FALSE (engine.isFromLibraryPackage());
    EXPECT_TRUE (engine.getUseModeDefaults());
    fx::FxState defaults;
    defaults.reset();
    EXPECT_TRUE (engine.getFxState() == defaults);
    EXPECT_FALSE (engine.canTakePendingLoad());
    EXPECT_FALSE (engine.takePendingLoad (nullptr, nullptr));
}

TEST (SamplerEngine, LoadReportsProgressInOrderAndPublishesBothSnapshots)
{
    EngineFixture fixture;
    SamplerEngine engine;
    ProgressLog log;
    juce::String error, warning;

    const auto file = fixture.twoGroups();
    ASSERT_TRUE (engine.loadSfzFile (file, InstrumentPlaybackMode::Tone, &error, &warning, log.function(), {}));
    EXPECT_EQ (error, "");

    const auto& r = log.reports;
    ASSERT_GE (r.size(), 6u);
    const std::vector<std::pair<double, juce::String>> head{ { 0.03, "Parsing SFZ" },
                                                             { 0.12, "Compiling regions" },
                                                             { 0.2, "Preparing samples" } };
    for (size_t i = 0; i < head.size(); ++i)
    {
        EXPECT_DOUBLE_EQ (r[i].fraction, head[i].first);
        EXPECT_EQ (r[i].stage, head[i].second);
    }
    EXPECT_EQ (r[r.size() - 2].stage, "Preparing settings for 2 groups");
    EXPECT_DOUBLE_EQ (r[r.size() - 2].fraction, 0.97);
    EXPECT_EQ (r.back().stage, "Preparing interface");
    EXPECT_DOUBLE_EQ (r.back().fraction, 0.99);

    // The sample store's own reports sit between, scaled into 0.2..0.96.
    for (size_t i = 3; i + 2 < r.size(); ++i)
    {
        EXPECT_GT (r[i].fraction, 0.2);
        EXPECT_LE (r[i].fraction, 0.96 + 1e-9);
        EXPECT_GE (r[i].fraction, r[i - 1].fraction);
        EXPECT_TRUE (r[i].stage.startsWith ("Loading samples: ")) << r[i].stage;
    }

    const auto instrument = engine.getPlaybackInstrument();
    ASSERT_NE (instrument, nullptr);
    EXPECT_EQ (instrument->regions.size(), 4u);
    EXPECT_EQ (engine.getSfzPath(), file.getFullPathName());
    EXPECT_EQ (engine.getLoadedFileName(), "two.sfz");
    const auto state = engine.getGroupPlaybackState();
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->groups.size(), 2u);
    EXPECT_EQ (engine.getDocument().sourcePath, file.getFullPathName());
}

TEST (SamplerEngine, DrumsProgressCountsSampleNotes)
{
    EngineFixture fixture;
    SamplerEngine engine;
    ProgressLog log;
    ASSERT_TRUE (
        engine.loadSfzFile (fixture.twoGroups(), InstrumentPlaybackMode::Drums, nullptr, nullptr, log.function(), {}));
    const auto notes = engine.getInstrumentStructure().notes.size();
    ASSERT_GE (log.reports.size(), 2u);
    EXPECT_EQ (log.reports[log.reports.size() - 2].stage,
               "Preparing settings for " + juce::String ((int)notes) + " sample notes");
    EXPECT_EQ (engine.getPlaybackMode(), InstrumentPlaybackMode::Drums);
}

TEST (SamplerEngine, FailedLoadKeepsThePreviousInstrumentAndDocument)
{
    EngineFixture fixture;
    SamplerEngine engine;
    ASSERT_TRUE (engine.loadSfzFile (fixture.twoGroups(), InstrumentPlaybackMode::Tone, nullptr, nullptr, {}, {}));
    const auto before = engine.getPlaybackInstrument();
    const auto documentBefore = test::dump (engine.getDocument());

    // A deferred load waiting for the audio thread is discarded even though the load then fails.
    ASSERT_TRUE (engine.prepareSfzLoadDeferred (fixture.oneRegion(), InstrumentPlaybackMode::Tone, nullptr, nullptr, {},
                                                {}, {}, {}));

    const std::vector<juce::File> bad{ fixture.folder / "missing.sfz", fixture.writeSfz ("empty.sfz", "") };
    for (const auto& file : bad)
    {
        juce::String error = "stale", warning = "stale";
        EXPECT_FALSE (engine.loadSfzFile (file, InstrumentPlaybackMode::Tone, &error, &warning, {}, {}));
        EXPECT_TRUE (error == "SFZ file was not found." || error == "SFZ file is empty or could not be read.") << error;
        EXPECT_EQ (warning, "");
    }

    EXPECT_EQ (engine.getPlaybackInstrument(), before);
    EXPECT_EQ (test::dump (engine.getDocument()), documentBefore);
    EXPECT_FALSE (engine.canTakePendingLoad());
}

// The mode a file opens in, whether the editor takes it as written elsewhere, the library's type column and
// the reading it is compiled with all follow its mark; no opened file takes a mode's defaults.
TEST (SamplerEngine, EveryEntryPointReadsTheFileMarkAlike)
{
    EngineFixture fixture;
    const juce::String body = "<group>\n<region> sample=a.wav\n";
    const juce::String eightBlanks = "\n\n// one\n;two\n\n\n\n\n";
    const auto tone = std::optional<InstrumentPlaybackMode> (InstrumentPlaybackMode::Tone);
    const auto drums = std::optional<InstrumentPlaybackMode> (InstrumentPlaybackMode::Drums);
    const struct
    {
        juce::String text;
        std::optional<InstrumentPlaybackMode> mode;
        const char* type;
        sfz::SfzDialect dialect;
    } cases[] = {
        { "// Orvella: Tone\n\n" + body, tone, "Tone", sfz::SfzDialect::Orvella },
        { "// orvella: drums\n" + body, drums, "Drums", sfz::SfzDialect::Orvella },
        { "// kept for the gig\n// Orvella: Tone\n" + body, tone, "Tone", sfz::SfzDialect::Orvella },
        { "// Orvella: Drums (standard SFZ)\n" + body, drums, "Drums", sfz::SfzDialect::Standard },
        { eightBlanks + "// Orvella: Tone\n" + body, std::nullopt, "", sfz::SfzDialect::Standard },
        { "<control>\n// Orvella: Drums\n" + body, std::nullopt, "", sfz::SfzDialect::Standard },
        { body, std::nullopt, "", sfz::SfzDialect::Standard },
    };

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        SCOPED_TRACE (cases[i].text);
        const auto file = fixture.writeSfz ("mode" + juce::String ((int)i) + ".sfz", cases[i].text);
        EXPECT_EQ (SamplerEngine::readModeComment (file), cases[i].mode);
        EXPECT_EQ (SamplerEngine::hasModeComment (file), cases[i].mode.has_value());
        EXPECT_EQ (sfz::countInstrumentFile (file, {}).type, juce::String (cases[i].type));

        SamplerEngine engine;
        ASSERT_TRUE (engine.loadSfzFile (file, InstrumentPlaybackMode::Tone, nullptr, nullptr, {}, {}));
        EXPECT_EQ (engine.getDocument().dialect, cases[i].dialect);
        EXPECT_FALSE (engine.getUseModeDefaults());

        // A host's state hands over the same text.
        SamplerEngine restored;
        ASSERT_TRUE (restored.loadSfzText (cases[i].text, file, InstrumentPlaybackMode::Tone, nullptr));
        EXPECT_EQ (restored.getDocument().dialect, cases[i].dialect);
    }

    EXPECT_FALSE (SamplerEngine::hasModeComment (fixture.folder / "none.sfz"));

    SamplerEngine restored;
    ASSERT_TRUE (restored.loadSfzText (body, fixture.folder / "state.sfz", InstrumentPlaybackMode::Tone, nullptr));
    EXPECT_FALSE (restored.getUseModeDefaults());
}

TEST (SamplerEngine, RegionBeforeEveryGroupGetsAnEmptyGroupSection)
{
    EngineFixture fixture;
    SamplerEngine engine;
    const auto file = fixture.writeSfz ("lead.sfz", "<control> default_path=./\n<region> sample=a.wav\n"
                                                    "<group> group_label=Later\n<region> sample=b.wav\n");
    ASSERT_TRUE (engine.loadSfzFile (file, InstrumentPlaybackMode::Tone, nullptr, nullptr, {}, {}));
    const auto& sections = engine.getDocument().sections;
    ASSERT_EQ (sections.size(), 5u);
    EXPECT_EQ (sections[1].type, sfz::SfzSectionType::Group);
    EXPECT_TRUE (sections[1].opcodes.empty());
    EXPECT_EQ (sections[1].line, sections[2].line);
    EXPECT_EQ (sections[2].type, sfz::SfzSectionType::Region);
}

TEST (SamplerEngine, PendingLoadWaitsForHeldAndSustainedNotes)
{
    EngineFixture fixture;
    SamplerEngine engine;
    engine.prepare (44100.0, 64, 2);
    ASSERT_TRUE (engine.loadSfzFile (fixture.twoGroups(), InstrumentPlaybackMode::Tone, nullptr, nullptr, {}, {}));
    const auto first = engine.getPlaybackInstrument();

    ASSERT_TRUE (engine.prepareSfzLoadDeferred (fixture.oneRegion(), InstrumentPlaybackMode::Tone, nullptr, nullptr, {},
                                                {}, {}, {}));

    // A held key keeps the load waiting.
    test::renderOnce (engine, test::midiOf ({ juce::MidiMessage::noteOn (1, 60, 0.8f) }));
    EXPECT_TRUE (engine.hasHeldOrSustainedNotes());
    EXPECT_FALSE (engine.canTakePendingLoad());
    EXPECT_FALSE (engine.takePendingLoad (nullptr, nullptr));

    // Released under the sustain pedal: still waiting.
    test::renderOnce (
        engine, test::midiOf ({ juce::MidiMessage::controllerEvent (1, 64, 127), juce::MidiMessage::noteOff (1, 60) }));
    EXPECT_FALSE (engine.takePendingLoad (nullptr, nullptr));
    EXPECT_EQ (engine.getPlaybackInstrument(), first);

    test::renderOnce (engine, test::midiOf ({ juce::MidiMessage::controllerEvent (1, 64, 0) }));
    EXPECT_TRUE (engine.canTakePendingLoad());

    fx::FxState racks;
    const SamplerEngine::GroupFxStates* groupRacks = nullptr;
    ASSERT_TRUE (engine.takePendingLoad (&racks, &groupRacks));
    EXPECT_NE (groupRacks, nullptr);
    EXPECT_NE (engine.getPlaybackInstrument(), first);
    EXPECT_EQ (engine.getPlaybackInstrument()->regions.size(), 1u);
    EXPECT_FALSE (engine.takePendingLoad (nullptr, nullptr));
}

TEST (SamplerEngine, DocumentOperationsTakeOverASwitchedLoadFirst)
{
    EngineFixture fixture;
    SamplerEngine engine;
    ASSERT_TRUE (engine.loadSfzFile (fixture.twoGroups(), InstrumentPlaybackMode::Tone, nullptr, nullptr, {}, {}));
    const auto newFile = fixture.oneRegion();
    ASSERT_TRUE (
        engine.prepareSfzLoadDeferred (newFile, InstrumentPlaybackMode::Tone, nullptr, nullptr, {}, {}, {}, {}));
    ASSERT_TRUE (engine.takePendingLoad (nullptr, nullptr));

    // No explicit takeActivatedLoad: the edit itself must work on the new instrument's document.
    juce::String error;
    ASSERT_TRUE (engine.runDocumentEdit (&error, "Could not edit.", true, false,
                                         [] (sfz::SfzDocument& d)
                                         {
                                             d.sections.back().setOpcode ("volume", "-6");
                                             return true;
                                         }));
    EXPECT_EQ (engine.getDocument().sourcePath, newFile.getFullPathName());
    const auto instrument = engine.getPlaybackInstrument();
    ASSERT_EQ (instrument->regions.size(), 1u);
    EXPECT_DOUBLE_EQ (instrument->regions[0].sound.volumeDb, -6.0); // the file's level as the format reads it
    EXPECT_EQ (instrument->sourcePath, newFile.getFullPathName());
}

TEST (SamplerEngine, NoSwitchWhileADocumentOperationRuns)
{
    EngineFixture fixture;
    SamplerEngine engine;
    ASSERT_TRUE (engine.loadSfzFile (fixture.twoGroups(), InstrumentPlaybackMode::Tone, nullptr, nullptr, {}, {}));
    ASSERT_TRUE (engine.prepareSfzLoadDeferred (fixture.oneRegion(), InstrumentPlaybackMode::Tone, nullptr, nullptr, {},
                                                {}, {}, {}));

    bool tookDuringEdit = true;
    ASSERT_TRUE (engine.runDocumentEdit (nullptr, "x", true, false,
                                         [&] (sfz::SfzDocument&)
                                         {
                                             tookDuringEdit = engine.takePendingLoad (nullptr, nullptr);
                                             return true;
                                         }));
    EXPECT_FALSE (tookDuringEdit);
    EXPECT_EQ (engine.getPlaybackInstrument()->regions.size(), 4u);
    EXPECT_TRUE (engine.takePendingLoad (nullptr, nullptr));
    EXPECT_EQ (engine.getPlaybackInstrument()->regions.size(), 1u);
}

TEST (SamplerEngine, RetiredSnapshotsAreFreedOnlyByTheReleaseQueue)
{
    EngineFixture fixture;
    SamplerEngine engine;
    ASSERT_TRUE (engine.loadSfzFile (fixture.twoGroups(), InstrumentPlaybackMode::Tone, nullptr, nullptr, {}, {}));
    std::weak_ptr<const PlaybackInstrument> oldInstrument = engine.getPlaybackInstrument();
    std::weak_ptr<const GroupPlaybackState> oldState = engine.getGroupPlaybackState();

    ASSERT_TRUE (engine.prepareSfzLoadDeferred (fixture.oneRegion(), InstrumentPlaybackMode::Tone, nullptr, nullptr, {},
                                                {}, {}, {}));
    {
        // What the audio thread does: hold the snapshots for a block, switch, let go.
        auto heldInstrument = engine.getPlaybackInstrument();
        auto heldState = engine.getGroupPlaybackState();
        ASSERT_TRUE (engine.takePendingLoad (nullptr, nullptr));
    }
    EXPECT_FALSE (oldInstrument.expired());
    EXPECT_FALSE (oldState.expired());

    engine.releaseRetiredObjects();
    EXPECT_TRUE (oldInstrument.expired());
    EXPECT_TRUE (oldState.expired());

    // The published snapshots stay.
    EXPECT_NE (engine.getPlaybackInstrument(), nullptr);
    engine.clear();
    EXPECT_EQ (engine.getRetainedObjectCount(), 0u);
}

TEST (SamplerEngine, FindGroupsByName)
{
    EngineFixture fixture;
    SamplerEngine engine;
    EXPECT_TRUE (engine.findGroupsByName ("   ").isEmpty());
    EXPECT_EQ (engine.findGroupsByName (" Piano "), juce::StringArray ("Piano"));

    ASSERT_TRUE (engine.loadSfzFile (fixture.twoGroups(), InstrumentPlaybackMode::Tone, nullptr, nullptr, {}, {}));
    EXPECT_EQ (engine.findGroupsByName (makeGroupKey (3)), juce::StringArray (makeGroupKey (3)));
    EXPECT_EQ (engine.findGroupsByName ("Unknown"), juce::StringArray ("Unknown"));

    const auto structure = engine.getInstrumentStructure();
    ASSERT_EQ (structure.groups.size(), 2u);
    const auto& strings = structure.groups[1];
    const auto expected =
        strings.memberNames.isEmpty() ? juce::StringArray (makeGroupKey (strings.groupId)) : strings.memberNames;
    EXPECT_EQ (engine.findGroupsByName ("strings"), expected);
}

TEST (SamplerEngine, PlayedRegionsArriveInOrderAndOverflowIsDropped)
{
    SamplerEngine engine;
    auto& queue = SamplerEngineTestAccess::playedRegions (engine);
    for (int i = 0; i < PlayedRegionQueue::capacity + 100; ++i)
        queue.push (i);

    const auto values = engine.takePlayedRegions();
    ASSERT_EQ ((int)values.size(), PlayedRegionQueue::capacity);
    for (int i = 0; i < (int)values.size(); ++i)
        ASSERT_EQ (values[(size_t)i], i);
    EXPECT_TRUE (engine.takePlayedRegions().empty());

    queue.push (7);
    engine.resetVoices();
    EXPECT_TRUE (engine.takePlayedRegions().empty());
}

TEST (SamplerEngine, ClearLeavesNoInstrumentAndAFreshSetterPublishesADefaultState)
{
    EngineFixture fixture;
    SamplerEngine engine;
    ASSERT_TRUE (engine.loadSfzFile (fixture.twoGroups(), InstrumentPlaybackMode::Drums, nullptr, nullptr, {}, {}));
    engine.clear();
    EXPECT_EQ (engine.getPlaybackInstrument(), nullptr);
    EXPECT_EQ (engine.getGroupPlaybackState(), nullptr);
    EXPECT_EQ (engine.getPlaybackMode(), InstrumentPlaybackMode::Tone);
    EXPECT_TRUE (engine.getDocument().sections.empty());
    EXPECT_TRUE (engine.getUseModeDefaults());

    GroupRuntimeSettings settings;
    settings.volumeDb = -4.0;
    engine.setDrumNoteSettings (300, settings);
    const auto state = engine.getGroupPlaybackState();
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->mode, InstrumentPlaybackMode::Drums);
    ASSERT_EQ (state->notes.size(), 1u);
    EXPECT_EQ (state->notes[0].note, 127);
    EXPECT_TRUE (state->notes[0].setByEditor);
}

TEST (SamplerEngineStress, SwitchesRendersAndEditsOnThreeThreads)
{
    EngineFixture fixture;
    SamplerEngine engine;
    engine.prepare (44100.0, 64, 2);
    const auto a = fixture.twoGroups();
    const auto b = fixture.oneRegion();
    ASSERT_TRUE (engine.loadSfzFile (a, InstrumentPlaybackMode::Tone, nullptr, nullptr, {}, {}));

    std::atomic<bool> running{ true };
    std::atomic<int> switches{ 0 };

    std::thread audio (
        [&]
        {
            while (running.load())
            {
                test::renderOnce (engine);
                if (engine.takePendingLoad (nullptr, nullptr))
                    ++switches;
            }
        });

    std::thread job (
        [&]
        {
            for (int i = 0; i < 40; ++i)
                engine.prepareSfzLoadDeferred (i % 2 == 0 ? b : a, InstrumentPlaybackMode::Tone, nullptr, nullptr, {},
                                               {}, {}, {});
        });

    for (int i = 0; i < 200; ++i)
    {
        bool sameInstrument = false;
        engine.runDocumentEdit (nullptr, "x", true, false,
                                [&] (sfz::SfzDocument& d)
                                {
                                    // Within an edit the published instrument is the document's.
                                    sameInstrument = engine.getPlaybackInstrument()->sourcePath == d.sourcePath;
                                    d.sections.back().setOpcode ("volume", "-1");
                                    return true;
                                });
        EXPECT_TRUE (sameInstrument);
        engine.releaseRetiredObjects();
    }

    job.join();
    // The last parked load is taken at the audio thread's next block; a busy machine may not have run it yet.
    for (int i = 0; i < 5000 && switches.load() == 0; ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    running.store (false);
    audio.join();
    EXPECT_GT (switches.load(), 0);
}

TEST (SamplerEngine, LocatedFolderFillsInMissingSamples)
{
    EngineFixture fixture;
    const auto located = fixture.folder.folder.getChildFile ("moved");
    located.createDirectory();
    test::writeSampleFile (located.getChildFile ("gone.wav"), test::TestFormat::wav, 1, 500);
    const auto file = fixture.writeSfz ("moved.sfz", "<group>\n<region> sample=old/gone.wav key=60\n"
                                                     "<region> sample=a.wav key=61\n");

    SamplerEngine engine;
    juce::String warning;
    ASSERT_TRUE (engine.loadSfzFile (file, InstrumentPlaybackMode::Tone, nullptr, &warning, {}, {}));
    EXPECT_TRUE (warning.contains (SampleStore::skippedWarning)) << warning;
    EXPECT_EQ (engine.getPlaybackInstrument()->regions[0].sample, nullptr);

    ASSERT_TRUE (engine.loadSfzFile (file, InstrumentPlaybackMode::Tone, nullptr, &warning, {}, located));
    EXPECT_FALSE (warning.contains (SampleStore::skippedWarning)) << warning;
    const auto instrument = engine.getPlaybackInstrument();
    ASSERT_EQ (instrument->regions.size(), 2u);
    ASSERT_NE (instrument->regions[0].sample, nullptr);
    EXPECT_EQ (instrument->regions[0].sample->path, located.getChildFile ("gone.wav").getFullPathName());
    EXPECT_EQ (juce::File (instrument->regions[1].filePath), fixture.folder / "a.wav");
}

// Such an instrument still loads (and plays silence), but the warnings say why: an included file
// that is missing is named with the line that includes it.
TEST (SamplerEngine, InstrumentWithoutPlayableRegionsLoadsWithAWarning)
{
    EngineFixture fixture;
    struct Case
    {
        const char* what;
        const char* text;
        bool asDocumentText; // handed over as text, the file itself never written
        bool nothingPlayable;
        const char* includeWarning; // the warning about a missing included file, or none
    };
    const std::vector<Case> cases = {
        { "playable", "<group>\n<region> sample=a.wav\n", false, false, nullptr },
        { "samples missing", "<group>\n<region> sample=gone.wav\n", false, true, nullptr },
        { "no regions", "<group> volume=-3\n", false, true, nullptr },
        { "regions in a missing included file",
          "#define $KEY 60\n<control> default_path=Samples/\n#include \"keys.sfz\"\n", false, true,
          "The included file \"keys.sfz\" was not found (case.sfz, line 3).\n" },
        { "indented include as text", "<group>\n  #include \"more.sfz\"\n<region> sample=gone.wav\n", true, true,
          "The included file \"more.sfz\" was not found (unwritten.sfz, line 2).\n" },
        { "playable beside a missing include", "#include \"more.sfz\"\n<group>\n<region> sample=a.wav\n", false,
          false, "The included file \"more.sfz\" was not found (case.sfz, line 1).\n" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SamplerEngine engine;
        juce::String error, warnings;
        if (c.asDocumentText)
        {
            ASSERT_TRUE (engine.prepareSfzLoadDeferred (fixture.folder / "unwritten.sfz", InstrumentPlaybackMode::Tone,
                                                        &error, &warnings, {}, {}, c.text, {}));
        }
        else
        {
            const auto file = fixture.writeSfz ("case.sfz", c.text);
            ASSERT_TRUE (engine.loadSfzFile (file, InstrumentPlaybackMode::Tone, &error, &warnings, {}, {}));
            EXPECT_NE (engine.getPlaybackInstrument(), nullptr);
        }
        EXPECT_EQ (error, "");
        EXPECT_EQ (warnings.contains (SamplerEngine::noPlayableRegions), c.nothingPlayable) << warnings;
        if (c.includeWarning != nullptr)
            EXPECT_TRUE (warnings.contains (c.includeWarning)) << warnings;
        else
            EXPECT_FALSE (warnings.contains ("included file")) << warnings;
        EXPECT_TRUE (warnings.isEmpty() || warnings.endsWithChar ('\n')) << warnings;
    }
}

TEST (SamplerEngine, KeyboardNotesAreClampedAndReachTheVoicesThroughTheAudioThread)
{
    EngineFixture fixture;
    SamplerEngine engine;
    engine.prepare (44100.0, 64, 2);
    const auto file =
        fixture.writeSfz ("edges.sfz", "// Orvella: Tone\n<group>\n<region> sample=a.wav lokey=127 hikey=127 lovel=1 hivel=1\n"
                                       "<region> sample=b.wav lokey=0 hikey=0\n");
    ASSERT_TRUE (engine.loadSfzFile (file, InstrumentPlaybackMode::Tone, nullptr, nullptr, {}, {}));
    const auto& voices = SamplerEngineTestAccess::voices (engine);
    test::renderOnce (engine);
    engine.takePlayedRegions();

    // Queued: nothing sounds before the audio thread's next block.
    engine.noteOn (200, 0);
    EXPECT_EQ (voices.getActiveVoiceCount(), 0);
    test::renderOnce (engine);
    EXPECT_EQ (voices.getActiveVoiceCount(), 1);
    EXPECT_EQ (engine.takePlayedRegions(), std::vector<int>{ 0 });

    engine.noteOn (0, 100);
    test::renderOnce (engine);
    ASSERT_EQ (voices.getActiveVoiceCount(), 2);
    EXPECT_EQ (engine.takePlayedRegions(), std::vector<int>{ 1 });

    engine.noteOff (-5);
    test::renderOnce (engine);
    int released = 0;
    for (int i = 0; i < VoicePool::numVoices; ++i)
        released += voices.getVoice (i).isActive() && voices.getVoice (i).isReleased() ? 1 : 0;
    EXPECT_EQ (released, 1);

    engine.resetVoices();
    test::renderOnce (engine);
    EXPECT_EQ (voices.getActiveVoiceCount(), 0);
}

TEST (SamplerEngine, VoicesPlayWhatWasLastPublished)
{
    // Note-on reads tables built when the instrument or its settings are published, and those the
    // audio thread switches to with a pending load.
    EngineFixture fixture;
    SamplerEngine engine;
    engine.prepare (44100.0, 64, 2);
    ASSERT_TRUE (engine.loadSfzFile (fixture.twoGroups(), InstrumentPlaybackMode::Tone, nullptr, nullptr, {}, {}));
    const auto& voices = SamplerEngineTestAccess::voices (engine);
    const auto play = [&] (int note)
    {
        engine.resetVoices();
        test::renderOnce (engine);
        engine.takePlayedRegions();
        test::renderOnce (engine, test::midiOf ({ juce::MidiMessage::noteOn (1, note, 0.8f) }));
        auto played = engine.takePlayedRegions();
        std::sort (played.begin(), played.end());
        return played;
    };

    EXPECT_EQ (play (40), (std::vector<int>{ 0, 2 }));
    engine.setGroupEnabled ("strings", false);
    EXPECT_EQ (play (40), std::vector<int>{ 0 });
    engine.setGroupEnabled ("Strings", true);
    EXPECT_EQ (play (41), (std::vector<int>{ 0, 3 }));

    ASSERT_TRUE (engine.prepareSfzLoadDeferred (fixture.oneRegion(), InstrumentPlaybackMode::Tone, nullptr, nullptr, {},
                                                {}, {}, {}));
    engine.resetVoices();
    test::renderOnce (engine);
    ASSERT_TRUE (engine.takePendingLoad (nullptr, nullptr));
    EXPECT_EQ (play (40), std::vector<int>{});
    EXPECT_EQ (play (60), std::vector<int>{ 0 });
    EXPECT_EQ (voices.getActiveVoiceCount(), 1);
}
