#include "SamplerEngineTestSupport.h"

#include "../Model/RoundRobinFamilyText.h"
#include "Document/SfzReader.h"
#include "Model/RoundRobinFamilies.h"

using namespace orvella;
using namespace orvella::engine;
using orvella::test::EngineFixture;

namespace
{
fx::FxState defaultRacks()
{
    fx::FxState racks;
    racks.reset();
    return racks;
}

const sfz::SfzSection* regionSection (const sfz::SfzDocument& document, int index)
{
    for (const auto& section : document.sections)
        if (section.type == sfz::SfzSectionType::Region && index-- == 0)
            return &section;
    return nullptr;
}
} // namespace

TEST (SamplerEngineSave, GroupSettingsSurviveSaveAsAndReopen)
{
    EngineFixture fixture;
    SamplerEngine engine;
    ASSERT_TRUE (engine.loadSfzFile (fixture.twoGroups(), InstrumentPlaybackMode::Tone, nullptr, nullptr, {}, {}));

    auto settings = engine.getGroupRuntimeSettings ("Strings");
    settings.polyphony = 5;
    settings.volumeDb = -7.0;
    settings.ampEnvelope.release = 1.5;
    settings.filters[0].type = FilterType::LowPass2;
    settings.filters[0].cutoff = 1200.0;
    engine.setGroupRuntimeSettings ("Strings", settings);
    const auto before = engine.getPlaybackInstrument();
    const auto expected = engine.getGroupPlaybackState();

    const auto destination = fixture.folder.folder.getChildFile ("out").getChildFile ("copy");
    destination.getParentDirectory().createDirectory();
    juce::String error;
    ASSERT_TRUE (engine.saveSfzTo (destination, defaultRacks(), &error, {})) << error;
    EXPECT_EQ (engine.getSfzPath(), destination.withFileExtension ("sfz").getFullPathName());
    EXPECT_EQ (engine.getDocument().sourcePath, engine.getSfzPath());
    EXPECT_FALSE (engine.getUseModeDefaults());

    // Reopened in another engine: the same regions and the same settings.
    SamplerEngine reopened;
    ASSERT_TRUE (reopened.loadSfzFile (destination.withFileExtension ("sfz"), InstrumentPlaybackMode::Tone, &error,
                                       nullptr, {}, {}))
        << error;
    const auto after = reopened.getPlaybackInstrument();
    ASSERT_EQ (after->regions.size(), before->regions.size());
    for (size_t i = 0; i < before->regions.size(); ++i)
    {
        const auto& a = before->regions[i];
        const auto& b = after->regions[i];
        EXPECT_EQ (juce::File (b.filePath).getFileName(), juce::File (a.filePath).getFileName()) << i;
        EXPECT_NE (b.sample, nullptr) << i;
        EXPECT_EQ (std::tie (a.keyLow, a.keyHigh, a.velocityLow, a.velocityHigh, a.keyCenter),
                   std::tie (b.keyLow, b.keyHigh, b.velocityLow, b.velocityHigh, b.keyCenter))
            << i;
        EXPECT_NEAR (a.volume, b.volume, 1e-6) << i;
        EXPECT_NEAR (a.tune, b.tune, 1e-6) << i;
        EXPECT_EQ (juce::String (a.groupKey), juce::String (b.groupKey)) << i;
    }

    for (const auto& name : { "Piano", "Strings" })
    {
        for (const auto& key : engine.findGroupsByName (name))
        {
            const auto want = expected->getGroupSettings (key);
            const auto got = reopened.getGroupRuntimeSettings (key);
            EXPECT_EQ (got.polyphony, want.polyphony) << name;
            EXPECT_NEAR (got.volumeDb, want.volumeDb, 1e-6) << name;
            EXPECT_NEAR (got.ampEnvelope.release, want.ampEnvelope.release, 1e-6) << name;
            EXPECT_EQ (got.filters[0].type, want.filters[0].type) << name;
            EXPECT_NEAR (got.filters[0].cutoff, want.filters[0].cutoff, 1e-3) << name;
        }
    }
    EXPECT_EQ (reopened.getGroupRuntimeSettings ("Strings").polyphony, 5);

    // The saving engine plays what it wrote, and a following Save goes to the new file.
    EXPECT_EQ (engine.getGroupRuntimeSettings ("Strings").polyphony, 5);
    const auto written = destination.withFileExtension ("sfz");
    written.replaceWithText ("");
    ASSERT_TRUE (engine.saveSfz (written, defaultRacks(), &error, {})) << error;
    EXPECT_TRUE (written.loadFileAsString().contains ("polyphony=5"));
}

TEST (SamplerEngineSave, StateTextNamesLoadedSamplesAndClampsLoopEnds)
{
    EngineFixture fixture;
    const auto sub = fixture.folder.folder.getChildFile ("sub");
    sub.createDirectory();
    test::writeSampleFile (sub.getChildFile ("d.wav"), test::TestFormat::wav, 1, 1000);

    const struct
    {
        juce::String loopEnd, expected;
    } cases[]{ { "5000", "999" }, { "500", "500" } };

    // Orvella's own file: a file of another's keeps its own text in the state (StandardFileSave tests).
    juce::String text = "// Orvella: Tone\n<control> default_path=sub/\n<group> group_label=L\n";
    for (const auto& c : cases)
        text << "<region> sample=d.wav loop_mode=loop_continuous loop_start=0 loop_end=" << c.loopEnd << "\n";

    SamplerEngine engine;
    ASSERT_TRUE (engine.loadSfzFile (fixture.writeSfz ("state.sfz", text), InstrumentPlaybackMode::Tone, nullptr,
                                     nullptr, {}, {}));
    const auto state = engine.getStateDocumentText (defaultRacks(), {});
    EXPECT_FALSE (state.contains ("default_path"));
    EXPECT_TRUE (state.startsWith ("// Orvella: Tone"));

    const auto read = sfz::parseSfzText (state, "state.sfz");
    ASSERT_EQ (read.error, "");
    for (int i = 0; i < (int)std::size (cases); ++i)
    {
        const auto* region = regionSection (read.document, i);
        ASSERT_NE (region, nullptr) << i;
        EXPECT_EQ (region->getOpcode ("sample"), sub.getChildFile ("d.wav").getFullPathName()) << i;
        EXPECT_EQ (region->getOpcode ("loop_end"), cases[i].expected) << i;
    }

    // The state text reloads as the same instrument and leaves the engine as it was.
    SamplerEngine restored;
    ASSERT_TRUE (restored.loadSfzText (state, fixture.folder / "state.sfz", InstrumentPlaybackMode::Tone, nullptr));
    EXPECT_EQ (restored.getPlaybackInstrument()->regions.size(), std::size (cases));
    EXPECT_EQ (engine.getDocument().sections.front().getOpcode ("default_path"), "sub/");

    SamplerEngine empty;
    EXPECT_EQ (empty.getStateDocumentText (defaultRacks(), {}), "");
}

TEST (SamplerEngineSave, ExportTaskWritesTheInstrumentAsItWasWhenMade)
{
    EngineFixture fixture;
    SamplerEngine engine;
    ASSERT_TRUE (engine.loadSfzFile (fixture.twoGroups(), InstrumentPlaybackMode::Tone, nullptr, nullptr, {}, {}));
    const auto documentBefore = test::dump (engine.getDocument());
    const auto destination = fixture.folder / "handover.sfz";
    auto task = engine.makeExportCopyTask (destination, defaultRacks(), {});

    ASSERT_TRUE (engine.runDocumentEdit (nullptr, "x", true, true,
                                         [] (sfz::SfzDocument& d)
                                         {
                                             d.sections.pop_back();
                                             return true;
                                         }));

    juce::Result result = juce::Result::fail ("not run");
    std::thread worker ([&] { result = task(); });
    worker.join();
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();

    const auto written = sfz::readSfzFile (destination.getFullPathName());
    int regions = 0;
    for (const auto& section : written.document.sections)
        regions += section.type == sfz::SfzSectionType::Region ? 1 : 0;
    EXPECT_EQ (regions, 4);
    EXPECT_EQ (engine.getPlaybackInstrument()->regions.size(), 3u);
    EXPECT_NE (engine.getSfzPath(), destination.getFullPathName());
    juce::ignoreUnused (documentBefore);
}

TEST (SamplerEngineSave, WriterFailuresPassThroughAndChangeNothing)
{
    EngineFixture fixture;
    SamplerEngine empty;
    juce::String error;
    EXPECT_FALSE (empty.saveSfz (fixture.folder / "x.sfz", defaultRacks(), &error, {}));
    EXPECT_EQ (error, sfz::SfzWriterMessages::noDocument);

    SamplerEngine engine;
    const auto file = fixture.twoGroups();
    ASSERT_TRUE (engine.loadSfzFile (file, InstrumentPlaybackMode::Tone, nullptr, nullptr, {}, {}));
    const auto instrument = engine.getPlaybackInstrument();
    const auto document = test::dump (engine.getDocument());
    const auto modeDefaults = engine.getUseModeDefaults();
    // The destination's folder would have to be inside a sample file.
    EXPECT_FALSE (engine.saveSfzTo ((fixture.folder / "a.wav").getChildFile ("x.sfz"), defaultRacks(), &error, {}));
    EXPECT_NE (error, "");
    EXPECT_EQ (engine.getPlaybackInstrument(), instrument);
    EXPECT_EQ (test::dump (engine.getDocument()), document);
    EXPECT_EQ (engine.getUseModeDefaults(), modeDefaults);
}

TEST (SamplerEngineSave, RoundRobinFamilyOfGroupsSurvivesSaveAndExport)
{
    EngineFixture fixture;
    const auto file = fixture.writeSfz ("family.sfz", "<group> group_label=A\n<region> sample=a.wav key=40\n"
                                                      "<group> group_label=B\n<region> sample=b.wav key=40\n");

    const auto familyOf = [] (const InstrumentStructure& structure) { return test::roundRobinFamilyText (structure); };

    for (const bool exported : { false, true })
    {
        SamplerEngine engine;
        juce::String error;
        ASSERT_TRUE (engine.loadSfzFile (file, InstrumentPlaybackMode::Tone, &error, nullptr, {}, {})) << error;

        auto structure = engine.getInstrumentStructure();
        ASSERT_EQ (structure.groups.size(), 2u);
        ASSERT_TRUE (setRoundRobinMode (structure, { structure.groups[0].groupId, structure.groups[1].groupId }, 1));
        ASSERT_TRUE (engine.setRoundRobinStructure (structure, &error)) << error;

        const auto expected = familyOf (engine.getInstrumentStructure());
        ASSERT_TRUE (expected.contains ("family rr1:2/2")) << expected;

        const auto target = fixture.folder / (exported ? "exported.sfz" : "family.sfz");
        ASSERT_TRUE (exported ? engine.saveSfzTo (target, defaultRacks(), &error, {})
                              : engine.saveSfz (target, defaultRacks(), &error, {}))
            << error;
        EXPECT_EQ (familyOf (engine.getInstrumentStructure()), expected);

        SamplerEngine reopened;
        ASSERT_TRUE (reopened.loadSfzFile (target, InstrumentPlaybackMode::Tone, &error, nullptr, {}, {})) << error;
        EXPECT_EQ (familyOf (reopened.getInstrumentStructure()), expected) << (exported ? "export" : "save");
    }
}
