#include "Import/ImportServicesFactory.h"
#include "Samples/SampleData.h"

#include "ImportTestFolder.h"
#include "Sf2TestWriter.h"

#include <gtest/gtest.h>

namespace orvella::engine
{
namespace
{
using W = test::Sf2TestWriter;

using test::twoRegionPreset;
} // namespace

// The real compiler, store and readers: the samples come from memory (no file is written) and a
// percussion bank becomes a drum kit with one settings entry per note.
TEST (ImportServicesFactory, PreparesAPlayableInstrumentFromMemorySamples)
{
    struct Case
    {
        int bank;
        InstrumentPlaybackMode mode;
        size_t groups, notes;
    };

    for (const auto& c :
         { Case{ 0, InstrumentPlaybackMode::Tone, 1, 0 }, Case{ 128, InstrumentPlaybackMode::Drums, 0, 2 } })
    {
        test::ImportTestFolder folder;
        const auto file = twoRegionPreset (c.bank).writeTo (folder.file ("set.sf2"));

        SampleStore store;
        std::vector<LoadProgress> reports;
        const auto prepared = prepareSf2Import (file, 0, makeImportServices (store),
                                                [&] (const LoadProgress& p) { reports.push_back (p); });

        ASSERT_TRUE (prepared.success) << c.bank << ": " << prepared.error;
        EXPECT_EQ (prepared.mode, c.mode);
        EXPECT_EQ (prepared.groupState->mode, c.mode);
        EXPECT_EQ (prepared.groupState->groups.size(), c.groups) << c.bank;
        EXPECT_EQ (prepared.groupState->notes.size(), c.notes) << c.bank;
        EXPECT_FALSE (folder.folder.getChildFile ("Samples").exists());

        ASSERT_EQ (prepared.instrument->regions.size(), 2u);
        std::vector<int> frames;
        for (const auto& region : prepared.instrument->regions)
        {
            ASSERT_NE (region.sample, nullptr) << region.filePath;
            frames.push_back (region.sample->frames);
        }
        EXPECT_EQ (frames, (std::vector<int>{ 10, 12 }));

        ASSERT_FALSE (reports.empty());
        for (size_t i = 1; i < reports.size(); ++i)
            EXPECT_GE (reports[i].fraction, reports[i - 1].fraction) << reports[i].stage;
        EXPECT_EQ (reports.back().fraction, 1.0);
        EXPECT_EQ (reports.back().stage, "Ready");
    }
}
} // namespace orvella::engine
