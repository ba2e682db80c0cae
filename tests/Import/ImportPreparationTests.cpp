#include "Import/ImportDocumentCleanup.h"
#include "Import/ImportPreparation.h"

#include "ImportTestFolder.h"
#include "Sf2TestWriter.h"

#include <gtest/gtest.h>

namespace orvella::engine
{
namespace
{
using test::Sf2TestWriter;
using W = Sf2TestWriter;

juce::String dumpDocument (const sfz::SfzDocument& document)
{
    juce::StringArray lines;
    for (const auto& section : document.sections)
    {
        juce::String line = sfz::sectionTypeName (section.type) + "@" + juce::String (section.line) + ":";
        for (const auto& o : section.opcodes)
            line << " " << o.name << "=" << o.value << "@" << o.line;
        lines.add (line);
    }
    return lines.joinIntoString ("\n");
}

/** Services that stand in for the compiler, the sample store and the settings readers and record
    what they were given. The sample loader reports per region as the store does. */
struct FakeServices
{
    sfz::SfzDocument compiledDocument;
    InstrumentPlaybackMode compiledMode = InstrumentPlaybackMode::Tone;
    std::vector<ImportedSampleRecord> records;
    juce::String loadError;
    juce::StringArray groupNames{ " Strings ", "   ", "Pads" };
    std::vector<int> notes{ 36, 38 };

    ImportServices make()
    {
        ImportServices s;
        s.compile =
            [this] (const sfz::SfzDocument& d, InstrumentPlaybackMode mode, const juce::String& warnings, bool extra)
        {
            EXPECT_TRUE (extra);
            compiledDocument = d;
            compiledMode = mode;
            CompiledInstrument c;
            for (const auto& section : d.sections)
                if (section.type == sfz::SfzSectionType::Region)
                    c.regions.emplace_back();
            c.warnings = warnings + "compile warning\n";
            return c;
        };
        s.loadSamples = [this] (const CompiledInstrument& c, const LoadProgressFunction& progress,
                                std::vector<ImportedSampleRecord> given)
        {
            records = std::move (given);
            const auto total = (int)c.regions.size();
            for (int done = 1; done <= total; ++done)
                if (progress)
                    progress ({ (double)done / total,
                                "Loading samples: " + juce::String (done) + " / " + juce::String (total) });

            ImportServices::LoadedSamples loaded;
            loaded.error = loadError;
            loaded.warnings = "store warning\n";
            if (loadError.isEmpty())
            {
                loaded.instrument = std::make_shared<PlaybackInstrument>();
                loaded.instrument->groupNames = groupNames;
                for (auto n : notes)
                    loaded.instrument->structure.notes.emplace_back (n);
            }
            return loaded;
        };
        s.readGlobalSettings = [] (const sfz::SfzDocument&, InstrumentPlaybackMode, bool defaults)
        {
            EXPECT_TRUE (defaults);
            GroupRuntimeSettings g;
            g.volumeDb = -1.0;
            return g;
        };
        s.readGroupSettings = [] (const sfz::SfzDocument&, const PlaybackInstrument&, const juce::StringArray& names,
                                  InstrumentPlaybackMode, bool)
        {
            std::vector<GroupRuntimeSettings> list;
            for (const auto& name : names)
            {
                GroupRuntimeSettings g;
                g.volumeDb = -(double)name.length();
                list.push_back (g);
            }
            return list;
        };
        s.readNoteSettings = [] (const sfz::SfzDocument&, const PlaybackInstrument&, int note, bool)
        {
            GroupRuntimeSettings g;
            g.volumeDb = -(double)note;
            return g;
        };
        return s;
    }
};

using test::twoRegionPreset;
} // namespace

TEST (ImportDocumentCleanup, OnlyTheSampleMapRemains)
{
    sfz::SfzDocument d;
    d.setSourcePath ("/x/y.sfz");
    auto& control = d.addSection (sfz::SfzSectionType::Control, 1);
    control.appendOpcode ("default_path", "a/", 1);
    control.appendOpcode ("note_offset", "12", 2);
    control.appendOpcode ("default_path", "b/", 3);
    d.addSection (sfz::SfzSectionType::Global, 4).appendOpcode ("volume", "-6", 4);
    auto& group = d.addSection (sfz::SfzSectionType::Group, 5);
    group.appendOpcode ("volume", "3", 5);
    group.appendOpcode ("group_label", "Keys", 6);
    auto& region = d.addSection (sfz::SfzSectionType::Region, 7);
    region.appendOpcode ("trigger", "release", 7);
    region.appendOpcode ("seq_length", "2", 7);
    region.appendOpcode ("sample", "a.wav", 8);
    region.appendOpcode ("loop_crossfade", "0.1", 8);
    region.appendOpcode ("ampeg_release", "1", 9);
    d.addSection (sfz::SfzSectionType::Region, 10).appendOpcode ("lokey", "3", 10);
    d.addSection (sfz::SfzSectionType::Region, 11).appendOpcode ("sample", "", 11);
    d.addSection (sfz::SfzSectionType::Unknown, 12).appendOpcode ("sample", "x.wav", 12);

    removeRegionsWithoutSample (d);
    EXPECT_EQ (d.sourcePath, "/x/y.sfz");
    EXPECT_EQ (dumpDocument (d), "control@1: default_path=a/@1 default_path=b/@3\n"
                                 "group@5: group_label=Keys@6\n"
                                 "region@7: sample=a.wav@8 loop_crossfade=0.1@8\n"
                                 "region@11: sample=@11");
    EXPECT_EQ (d.sections[0].getOpcode ("default_path"), "b/");
}

TEST (ImportPreparation, Sf2ImportReportsItsStagesAndPreparesATonePreset)
{
    test::ImportTestFolder folder;
    auto w = twoRegionPreset (0);
    w.versionMajor = 3;
    const auto file = w.writeTo (folder.file ("set.sf2"));

    FakeServices fake;
    std::vector<LoadProgress> reports;
    const auto prepared =
        prepareSf2Import (file, 0, fake.make(), [&] (const LoadProgress& p) { reports.push_back (p); });

    ASSERT_TRUE (prepared.success) << prepared.error;
    EXPECT_EQ (prepared.name, "Set");
    EXPECT_EQ (prepared.mode, InstrumentPlaybackMode::Tone);
    EXPECT_EQ (prepared.warnings, sf2_texts::versionWarning + "compile warning\nstore warning\n");

    const std::vector<std::pair<double, juce::String>> expected{
        { 0.03, "Importing SF2 preset" },   { 0.18, "Compiling regions" },      { 0.26, "Preparing samples" },
        { 0.61, "Loading samples: 1 / 2" }, { 0.96, "Loading samples: 2 / 2" }, { 1.0, "Ready" },
    };
    ASSERT_EQ (reports.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_NEAR (reports[i].fraction, expected[i].first, 1e-9) << i;
        EXPECT_EQ (reports[i].stage, expected[i].second) << i;
    }

    // The cleaned document is what was compiled and what the engine will keep.
    EXPECT_EQ (dumpDocument (prepared.document), dumpDocument (fake.compiledDocument));
    EXPECT_EQ (prepared.document.sourcePath, file.getFullPathName());

    // The samples reach the store in memory under the SoundFont's folder, "Samples", their file names.
    ASSERT_EQ (fake.records.size(), 2u);
    EXPECT_EQ (fake.records[1].path, folder.folder.getChildFile ("Samples/B.wav").getFullPathName());
    EXPECT_EQ (fake.records[1].pcm.length(), 12);
    EXPECT_EQ (fake.records[1].sampleRate, 44100.0);

    ASSERT_NE (prepared.groupState, nullptr);
    EXPECT_EQ (prepared.groupState->mode, InstrumentPlaybackMode::Tone);
    EXPECT_EQ (prepared.groupState->global.volumeDb, -1.0);
    EXPECT_EQ (prepared.globalSettings.volumeDb, -1.0);
    ASSERT_EQ (prepared.groupState->groups.size(), 2u); // the blank name has no entry
    EXPECT_EQ (prepared.groupState->groups[0].name, "Strings");
    EXPECT_EQ (prepared.groupState->groups[0].settings.volumeDb, -7.0);
    EXPECT_FALSE (prepared.groupState->groups[0].setByEditor);
    EXPECT_TRUE (prepared.groupState->notes.empty());
    EXPECT_TRUE (prepared.useModeDefaults);
}

TEST (ImportPreparation, PercussionPresetsPrepareDrumsWithPerNoteSettings)
{
    test::ImportTestFolder folder;
    FakeServices fake;
    const auto prepared =
        prepareSf2Import (twoRegionPreset (128).writeTo (folder.file ("kit.sf2")), 0, fake.make(), {});

    ASSERT_TRUE (prepared.success) << prepared.error;
    EXPECT_EQ (fake.compiledMode, InstrumentPlaybackMode::Drums);
    EXPECT_EQ (prepared.groupState->mode, InstrumentPlaybackMode::Drums);
    EXPECT_TRUE (prepared.groupState->groups.empty());
    ASSERT_EQ (prepared.groupState->notes.size(), 2u);
    EXPECT_EQ (prepared.groupState->notes[1].note, 38);
    EXPECT_EQ (prepared.groupState->notes[1].settings.volumeDb, -38.0);
}

TEST (ImportPreparation, FailuresStopReportingWhereTheyHappen)
{
    test::ImportTestFolder folder;

    // A conversion error: only the first stage is reported, no name, nothing compiled.
    {
        FakeServices fake;
        std::vector<LoadProgress> reports;
        const auto prepared = prepareSf2Import (twoRegionPreset (0).writeTo (folder.file ("a.sf2")), 5, fake.make(),
                                                [&] (const LoadProgress& p) { reports.push_back (p); });
        EXPECT_FALSE (prepared.success);
        EXPECT_EQ (prepared.error, sf2_texts::presetOutOfRange);
        EXPECT_TRUE (prepared.name.isEmpty());
        ASSERT_EQ (reports.size(), 1u);
        EXPECT_EQ (reports[0].stage, import_texts::sf2FirstStage);
        EXPECT_TRUE (fake.compiledDocument.sections.empty());
        EXPECT_EQ (prepared.instrument, nullptr);
    }

    // A sample-store error: the name stays, the warnings are the compile's then the store's, no "Ready".
    {
        FakeServices fake;
        fake.loadError = "Samples not found.";
        std::vector<LoadProgress> reports;
        const auto prepared = prepareSf2Import (twoRegionPreset (0).writeTo (folder.file ("b.sf2")), 0, fake.make(),
                                                [&] (const LoadProgress& p) { reports.push_back (p); });
        EXPECT_FALSE (prepared.success);
        EXPECT_EQ (prepared.name, "Set");
        EXPECT_EQ (prepared.error, "Samples not found.");
        EXPECT_EQ (prepared.warnings, "compile warning\nstore warning\n");
        ASSERT_FALSE (reports.empty());
        EXPECT_NE (reports.back().stage, import_texts::ready);
        EXPECT_EQ (prepared.groupState, nullptr);
    }
}
TEST (ImportPreparation, WithoutAProgressFunctionTheResultIsTheSame)
{
    test::ImportTestFolder folder;
    const auto file = twoRegionPreset (0).writeTo (folder.file ("quiet.sf2"));

    FakeServices reporting, quiet;
    const auto a = prepareSf2Import (file, 0, reporting.make(), [] (const LoadProgress&) {});
    const auto b = prepareSf2Import (file, 0, quiet.make(), {});

    ASSERT_TRUE (a.success && b.success);
    EXPECT_EQ (a.name, b.name);
    EXPECT_EQ (a.warnings, b.warnings);
    EXPECT_EQ (dumpDocument (a.document), dumpDocument (b.document));
    EXPECT_EQ (a.groupState->groups.size(), b.groupState->groups.size());
    EXPECT_EQ (quiet.records.size(), 2u);
}

TEST (ImportPreparation, RunningOutOfMemoryIsAFailureText)
{
    test::ImportTestFolder folder;
    FakeServices fake;
    auto services = fake.make();
    services.loadSamples = [] (const CompiledInstrument&, const LoadProgressFunction&,
                               std::vector<ImportedSampleRecord>) -> ImportServices::LoadedSamples
    { throw std::bad_alloc(); };

    const auto prepared = prepareSf2Import (twoRegionPreset (0).writeTo (folder.file ("big.sf2")), 0, services, {});
    EXPECT_FALSE (prepared.success);
    EXPECT_EQ (prepared.error, import_texts::outOfMemory);
    EXPECT_EQ (prepared.instrument, nullptr);
}

TEST (ImportPreparation, WhatAConversionWroteStaysOnlyWhenTheImportSucceeds)
{
    enum class Outcome
    {
        succeeds,
        storeFails,
        outOfMemory
    };
    for (const auto outcome : { Outcome::succeeds, Outcome::storeFails, Outcome::outOfMemory })
    {
        test::ImportTestFolder folder;
        const auto samples = folder.file ("Lib Samples");
        const auto wav = samples.getChildFile ("a.wav");
        ASSERT_TRUE (samples.createDirectory() && wav.replaceWithText ("wav"));

        FakeServices fake;
        if (outcome == Outcome::storeFails)
            fake.loadError = "Samples not found.";
        auto services = fake.make();
        if (outcome == Outcome::outOfMemory)
            services.loadSamples = [] (const CompiledInstrument&, const LoadProgressFunction&,
                                       std::vector<ImportedSampleRecord>) -> ImportServices::LoadedSamples
            { throw std::bad_alloc(); };

        const auto prepared =
            prepareImport ("Converting",
                           [&]
                           {
                               ImportConversion conversion;
                               conversion.converted.name = "Lib";
                               conversion.converted.document.addSection (sfz::SfzSectionType::Region, 0)
                                   .setOpcode ("sample", wav.getFullPathName());
                               conversion.converted.writtenFiles = { wav.getFullPathName(), samples.getFullPathName() };
                               return conversion;
                           },
                           services, {});

        const auto succeeded = outcome == Outcome::succeeds;
        EXPECT_EQ (prepared.success, succeeded);
        EXPECT_EQ (wav.existsAsFile(), succeeded);
        EXPECT_EQ (samples.exists(), succeeded);
    }
}
} // namespace orvella::engine
