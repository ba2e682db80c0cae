#include "Engine/SampleStore.h"

#include "Samples/SharedSamplePool.h"
#include "Samples/StreamingSampleData.h"

#include "../Samples/SampleTestFiles.h"

#include <gtest/gtest.h>

using namespace orvella::engine;
using namespace orvella::test;

namespace
{
CompiledRegion regionFor (const juce::File& file, const juce::String& groupKey = "__orvella_group_1")
{
    CompiledRegion region;
    region.filePath = file.getFullPathName();
    region.groupKey = groupKey;
    return region;
}

CompiledInstrument instrumentOf (std::vector<CompiledRegion> regions)
{
    CompiledInstrument compiled;
    compiled.sourcePath = "/instruments/test.sfz";
    compiled.regions = std::move (regions);
    compiled.structure.regions.resize (compiled.regions.size());
    return compiled;
}

/** Keeps the pool alive as an audio processor does. */
struct PoolUserScope
{
    PoolUserScope() { SharedSamplePool::getInstance()->registerUser(); }
    ~PoolUserScope() { SharedSamplePool::getInstance()->unregisterUser(); }
};
} // namespace

TEST (SampleStore, RegionsOfOneFileShareOneSampleAndReportProgress)
{
    PoolUserScope user;
    TempFolder temp;
    ASSERT_TRUE (writeSampleFile (temp / "one.wav", TestFormat::wav, 2, 5000));

    std::vector<CompiledRegion> regions (40, regionFor (temp / "one.wav"));
    std::vector<LoadProgress> reports;
    SampleStore store;
    const auto result = store.loadInstrument (
        instrumentOf (regions), [&] (const LoadProgress& p) { reports.push_back (p); }, nullptr, true, {});
    ASSERT_NE (result.instrument, nullptr);
    EXPECT_TRUE (result.error.isEmpty());
    EXPECT_TRUE (result.warnings.isEmpty());
    ASSERT_EQ (result.instrument->regions.size(), 40u);
    const auto& first = result.instrument->regions.front().sample;
    ASSERT_NE (first, nullptr);
    for (const auto& region : result.instrument->regions)
        EXPECT_EQ (region.sample, first);
    EXPECT_EQ (result.instrument->groupNames, juce::StringArray ("__orvella_group_1"));
    EXPECT_NE (dynamic_cast<const MemoryMappedSampleData*> (first.get()), nullptr); // fast disk streams WAV files

    ASSERT_EQ (reports.size(), 40u);
    EXPECT_EQ (reports[2].stage, "Loading samples: 3 / 40");
    EXPECT_DOUBLE_EQ (reports[39].fraction, 1.0);

    std::vector<CompiledRegion> twelve (12, regionFor (temp / "one.wav"));
    reports.clear();
    store.loadInstrument (instrumentOf (twelve), [&] (const LoadProgress& p) { reports.push_back (p); }, nullptr, true,
                          {});
    ASSERT_EQ (reports.size(), 12u);
    EXPECT_EQ (reports[2].stage, "Loading samples: 3 / 12");
    EXPECT_DOUBLE_EQ (reports[2].fraction, 0.25);
}

TEST (SampleStore, LoopsAreClampedToTheSample)
{
    struct Case
    {
        int64_t start, end;
        int64_t expectedStart, expectedEnd;
        bool expectedEnabled;
    };
    const Case cases[] = {
        { 990, 2000, 990, 1000, true }, { 999, 2000, 998, 1000, true }, { 100, 50, 100, 102, true },
        { -5, 10, 0, 10, true },        { 0, 1000, 0, 1000, true },
    };
    for (const auto& c : cases)
    {
        CompiledRegion region;
        region.loopEnabled = true;
        region.loopStart = c.start;
        region.loopEnd = c.end;
        clampRegionLoop (region, 1000);
        EXPECT_EQ (region.loopStart, c.expectedStart) << c.start << ".." << c.end;
        EXPECT_EQ (region.loopEnd, c.expectedEnd) << c.start << ".." << c.end;
        EXPECT_EQ (region.loopEnabled, c.expectedEnabled);
    }

    CompiledRegion tiny;
    tiny.loopEnabled = true;
    tiny.loopStart = 0;
    tiny.loopEnd = 5;
    clampRegionLoop (tiny, 1); // a one-frame sample cannot hold a loop
    EXPECT_FALSE (tiny.loopEnabled);
}

TEST (SampleStore, MissingSamplesAreSkippedWithOneWarning)
{
    PoolUserScope user;
    TempFolder temp;
    ASSERT_TRUE (writeSampleFile (temp / "here.wav", TestFormat::wav, 1, 3000));

    auto looped = regionFor (temp / "here.wav", "");
    looped.loopEnabled = true;
    looped.loopStart = 2990;
    looped.loopEnd = 9000;
    auto missingLooped = regionFor (temp / "gone2.wav", "");
    missingLooped.loopEnabled = true;
    missingLooped.loopEnd = 9000;

    const auto compiled = instrumentOf ({ regionFor (temp / "gone1.wav", "__orvella_group_2"), looped, missingLooped });
    SampleStore store;
    const auto result = store.loadInstrument (compiled, {}, nullptr, false, {});
    ASSERT_NE (result.instrument, nullptr);
    EXPECT_TRUE (result.error.isEmpty());
    EXPECT_EQ (result.warnings, SampleStore::skippedWarning + "\n");

    const auto& regions = result.instrument->regions;
    ASSERT_EQ (regions.size(), 3u);
    EXPECT_EQ (regions[0].sample, nullptr);
    EXPECT_NE (regions[1].sample, nullptr);
    EXPECT_EQ (regions[1].groupKey, "Group 1");
    EXPECT_EQ (regions[1].loopEnd, 3000);
    EXPECT_EQ (regions[2].loopEnd, 9000); // missing samples keep their loop as written
    EXPECT_EQ (result.instrument->groupNames, juce::StringArray ("__orvella_group_2", "Group 1", ""));

    const auto& states = result.instrument->structure.regions;
    EXPECT_TRUE (states[0].sampleMissing);
    EXPECT_FALSE (states[1].sampleMissing);
    EXPECT_TRUE (states[2].sampleMissing);
}

// Cut-off files play to their real end, with one warning however many regions and files are cut, in
// every loading mode; a region's loop is clamped to the frames that are there.
TEST (SampleStore, CutOffSamplesPlayTheirRealLengthWithOneWarning)
{
    PoolUserScope user;
    TempFolder temp;
    for (const auto* name : { "cutA.wav", "cutB.wav", "whole.wav" })
        ASSERT_TRUE (writeSampleFile (temp / name, TestFormat::wav, 1, 20000));
    for (const auto* name : { "cutA.wav", "cutB.wav" })
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE ((temp / name).loadFileAsData (bytes));
        ASSERT_TRUE ((temp / name).replaceWithData (bytes.getData(), bytes.getSize() - 2 * 15000)); // 5000 frames left
    }

    for (const auto mode : { fastDisk, slowDisk, fullLoad })
    {
        SCOPED_TRACE ((int)mode);
        auto looped = regionFor (temp / "cutA.wav");
        looped.loopEnabled = true;
        looped.loopStart = 1000;
        looped.loopEnd = 18000;
        const auto compiled = instrumentOf (
            { regionFor (temp / "cutA.wav"), looped, regionFor (temp / "cutB.wav"), regionFor (temp / "whole.wav") });
        SampleStore store;
        store.setLoadingProfile (profileForMode (mode));
        const auto result = store.loadInstrument (compiled, {}, nullptr, true, {});
        ASSERT_NE (result.instrument, nullptr);
        EXPECT_TRUE (result.error.isEmpty());
        EXPECT_EQ (result.warnings, SampleStore::truncatedWarning + "\n");

        const auto& regions = result.instrument->regions;
        ASSERT_EQ (regions.size(), 4u);
        for (int i = 0; i < 3; ++i)
        {
            ASSERT_NE (regions[(size_t)i].sample, nullptr) << i;
            EXPECT_EQ (regions[(size_t)i].sample->frames, 5000) << i;
        }
        EXPECT_EQ (regions[1].loopEnd, 5000);
        EXPECT_EQ (regions[3].sample->frames, 20000);
        for (const auto& state : result.instrument->structure.regions)
            EXPECT_FALSE (state.sampleMissing);
    }
}

TEST (SampleStore, NothingToPlay)
{
    PoolUserScope user;
    TempFolder temp;
    SampleStore store;
    const auto allMissing = instrumentOf ({ regionFor (temp / "a.wav"), regionFor (temp / "b.wav") });

    const auto import = store.loadInstrument (allMissing, {}, nullptr, false, {});
    EXPECT_EQ (import.error, SampleStore::samplesNotFound);
    EXPECT_EQ (import.instrument, nullptr);

    const auto load = store.loadInstrument (allMissing, {}, nullptr, true, {});
    EXPECT_TRUE (load.error.isEmpty());
    EXPECT_NE (load.instrument, nullptr);
    EXPECT_EQ (load.warnings, SampleStore::skippedWarning + "\n" + SampleStore::samplesNotFound);

    const auto empty = store.loadInstrument (instrumentOf ({}), {}, nullptr, false, {});
    EXPECT_EQ (empty.error, SampleStore::noRegionsError);
    EXPECT_NE (empty.instrument, nullptr);
    EXPECT_TRUE (store.loadInstrument (instrumentOf ({}), {}, nullptr, true, {}).error.isEmpty());
}

TEST (SampleStore, MemorySamplesAndThePreviousInstrumentAreReused)
{
    PoolUserScope user;
    TempFolder temp;
    ASSERT_TRUE (writeSampleFile (temp / "disk.wav", TestFormat::wav, 1, 3000));

    std::vector<SampleStore::MemorySample> memory;
    memory.push_back ({ (temp / "imported.wav").getFullPathName(), makeSignal (1, 64), 22050.0, {}, -1 });
    memory.push_back ({ {}, makeSignal (1, 64), 22050.0, {}, -1 });                                   // no key
    memory.push_back ({ (temp / "disk.wav").getFullPathName(), makeSignal (1, 1), 22050.0, {}, -1 }); // one frame

    SampleStore store;
    const auto first =
        store.loadInstrument (instrumentOf ({ regionFor (temp / "imported.wav"), regionFor (temp / "disk.wav") }), {},
                              nullptr, false, std::move (memory));
    ASSERT_NE (first.instrument, nullptr);
    const auto& imported = first.instrument->regions[0].sample;
    ASSERT_NE (dynamic_cast<const ImportedSampleData*> (imported.get()), nullptr);
    EXPECT_EQ (imported->frames, 64);
    EXPECT_EQ (first.instrument->regions[1].sample->frames, 3000); // the one-frame memory sample was ignored

    // A reload keeps the samples it already has, even in another loading mode.
    store.setLoadingProfile (profileForMode (fullLoad));
    const auto second =
        store.loadInstrument (instrumentOf ({ regionFor (temp / "disk.wav"), regionFor (temp / "imported.wav") }), {},
                              first.instrument, false, {});
    ASSERT_NE (second.instrument, nullptr);
    EXPECT_EQ (second.instrument->regions[0].sample, first.instrument->regions[1].sample);
    EXPECT_EQ (second.instrument->regions[1].sample, imported);
}

TEST (SampleStore, LoadPlansFollowTheModeAndTheFileKind)
{
    TempFolder temp;
    for (const auto* name : { "a.wav", "b.WAVE", "c.aif", "d.aiff", "e.flac", "f.ogg" })
        (temp / name).replaceWithText ("x");

    struct Case
    {
        const char* name;
        SampleLoadingMode mode;
        bool stream;
    };
    const Case cases[] = {
        { "a.wav", fastDisk, true },  { "b.WAVE", slowDisk, true },       { "c.aif", fastDisk, true },
        { "d.aiff", fastDisk, true }, { "e.flac", fastDisk, true },       { "f.ogg", fastDisk, true },
        { "a.wav", fullLoad, false }, { "missing.wav", fastDisk, false },
    };
    SampleStore store;
    for (const auto& c : cases)
    {
        store.setLoadingProfile (profileForMode (c.mode));
        const auto plan = store.makeLoadPlan (temp / c.name);
        EXPECT_EQ (plan.stream, c.stream) << c.name;
        EXPECT_EQ (plan.profile.preloadFrames, profileForMode (c.mode).preloadFrames);
    }
}

TEST (SampleStore, TemporarySamplesAreLoadedOutsideThePool)
{
    PoolUserScope user;
    TempFolder temp;
    const auto file = temp / "session/import/x.wav";
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (writeSampleFile (file, TestFormat::wav, 2, 2000));

    SampleStore store;
    store.setTemporaryFolder (temp / "session");
    store.setLoadingProfile (profileForMode (fullLoad));
    const auto result = store.loadInstrument (instrumentOf ({ regionFor (file) }), {}, nullptr, false, {});
    ASSERT_NE (result.instrument, nullptr);
    ASSERT_NE (result.instrument->regions[0].sample, nullptr);
    EXPECT_TRUE (result.instrument->regions[0].sample->isFullyResident());
    EXPECT_FALSE (SharedSamplePool::getInstance()->holdsSample (file, store.makeLoadPlan (file)));
}

TEST (SampleStore, LoadingOnSeveralThreadsKeepsRegionOrderAndProgress)
{
    PoolUserScope user;
    TempFolder temp;
    std::vector<CompiledRegion> regions;
    for (int i = 0; i < 60; ++i)
    {
        const auto file = temp / ("s" + juce::String (i) + ".wav");
        if (i % 7 != 3) // every seventh file is missing
        {
            ASSERT_TRUE (writeSampleFile (file, TestFormat::wav, 1, 100 + i));
        }
        regions.push_back (regionFor (file));
        regions.push_back (regionFor (file)); // the second region of a file shares its sample
    }

    for (int threads : { 1, 4 })
    {
        SCOPED_TRACE (threads);
        SampleStore store;
        store.setLoadThreads (threads);
        std::vector<juce::String> stages;
        const auto result = store.loadInstrument (
            instrumentOf (regions), [&] (const LoadProgress& p) { stages.push_back (p.stage); }, nullptr, true, {});
        ASSERT_NE (result.instrument, nullptr);
        EXPECT_EQ (result.warnings, SampleStore::skippedWarning + "\n");
        ASSERT_EQ (stages.size(), 120u);
        for (size_t i = 0; i < stages.size(); ++i)
            ASSERT_EQ (stages[i], "Loading samples: " + juce::String ((int)i + 1) + " / 120");

        for (int i = 0; i < 60; ++i)
        {
            const auto& a = result.instrument->regions[(size_t)i * 2];
            const auto& b = result.instrument->regions[(size_t)i * 2 + 1];
            if (i % 7 == 3)
            {
                EXPECT_EQ (a.sample, nullptr);
                EXPECT_TRUE (result.instrument->structure.regions[(size_t)i * 2].sampleMissing);
                continue;
            }
            ASSERT_NE (a.sample, nullptr);
            EXPECT_EQ (a.sample->frames, 100 + i);
            EXPECT_EQ (a.sample, b.sample);
        }
    }
}
