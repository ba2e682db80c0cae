#include "Import/Sf2Reader.h"

#include "ImportTestFolder.h"
#include "Sf2TestWriter.h"

#include <gtest/gtest.h>

namespace orvella::engine
{
namespace
{
using test::Sf2TestWriter;

/** A file with one preset, one instrument and one sample, valid as built. */
Sf2TestWriter validWriter()
{
    Sf2TestWriter w;
    w.addSimplePreset ("Piano", w.addSample ("Piano C4", 64));
    return w;
}

std::string repeated (size_t bytes)
{
    return std::string (bytes, '\0');
}

struct Sf2ReaderTest : ::testing::Test
{
    Sf2ImportResult read (const Sf2TestWriter& w, bool withSamples)
    {
        return readSf2File (w.writeTo (folder.file ("test.sf2")), withSamples);
    }

    test::ImportTestFolder folder;
};
} // namespace

TEST_F (Sf2ReaderTest, MissingFilesFoldersAndForeignRiffFiles)
{
    EXPECT_EQ (readSf2File (juce::File(), true).error, sf2_texts::fileMissing);
    EXPECT_EQ (readSf2File (folder.folder, false).error, sf2_texts::fileMissing);
    EXPECT_EQ (readSf2File (folder.file ("none.sf2"), false).error, sf2_texts::fileMissing);

    auto wave = validWriter();
    wave.formType = "WAVE";
    EXPECT_EQ (read (wave, false).error, sf2_texts::notSoundFont);

    folder.file ("text.sf2").replaceWithText ("RIFX not a soundfont at all");
    EXPECT_EQ (readSf2File (folder.file ("text.sf2"), false).error, sf2_texts::notSoundFont);

    folder.file ("empty.sf2").create();
    EXPECT_EQ (readSf2File (folder.file ("empty.sf2"), false).error, sf2_texts::notSoundFont);
}

TEST_F (Sf2ReaderTest, MalformedAndIncompleteTablesGiveTheirTexts)
{
    struct Case
    {
        const char* what;
        std::string table;
        std::optional<std::string> content; // nullopt: the table is left out
        juce::String error;
        juce::String warnings = {};
    };

    const Case cases[] = {
        { "phdr 37 bytes", "phdr", repeated (37), sf2_texts::presetHeadersMalformed },
        { "phdr 39 bytes", "phdr", repeated (39), sf2_texts::presetHeadersMalformed },
        { "phdr terminal only", "phdr", repeated (38), sf2_texts::presetTablesIncomplete },
        { "phdr empty", "phdr", std::string(), sf2_texts::presetHeadersMalformed },
        { "pbag 6 bytes", "pbag", repeated (6), sf2_texts::presetBagsMalformed },
        { "pbag missing", "pbag", std::nullopt, sf2_texts::presetTablesIncomplete },
        { "pgen 3 bytes", "pgen", repeated (3), sf2_texts::presetGeneratorsMalformed },
        { "pgen missing", "pgen", std::nullopt, sf2_texts::presetTablesIncomplete },
        { "inst 21 bytes", "inst", repeated (21), sf2_texts::instrumentHeadersMalformed },
        { "inst terminal only", "inst", repeated (22), sf2_texts::instrumentTablesIncomplete },
        { "ibag 2 bytes", "ibag", repeated (2), sf2_texts::instrumentBagsMalformed },
        { "ibag missing", "ibag", std::nullopt, sf2_texts::instrumentTablesIncomplete },
        { "igen 5 bytes", "igen", repeated (5), sf2_texts::instrumentGeneratorsMalformed },
        { "igen missing", "igen", std::nullopt, sf2_texts::instrumentTablesIncomplete },
        { "shdr 45 bytes", "shdr", repeated (45), sf2_texts::sampleHeadersMalformed },
        { "shdr 47 bytes", "shdr", repeated (47), sf2_texts::sampleHeadersMalformed },
        { "shdr terminal only", "shdr", repeated (46), sf2_texts::sampleTableIncomplete },
        { "shdr missing", "shdr", std::nullopt, sf2_texts::sampleTableIncomplete },
        // The zones play without their modulators.
        { "imod 9 bytes", "imod", repeated (9), {}, sf2_texts::modulatorsMalformedWarning },
    };

    for (const auto& c : cases)
    {
        auto w = validWriter();
        w.tableOverrides[c.table] = c.content;
        const auto result = read (w, false);
        EXPECT_EQ (result.error, c.error) << c.what;
        EXPECT_EQ (result.warnings, c.warnings) << c.what;
    }

    // Incomplete tables are checked in order: presets before instruments before samples.
    auto w = validWriter();
    w.tableOverrides["shdr"] = repeated (46);
    w.tableOverrides["inst"] = repeated (22);
    w.tableOverrides["pbag"] = std::nullopt;
    EXPECT_EQ (read (w, false).error, sf2_texts::presetTablesIncomplete);
}

TEST_F (Sf2ReaderTest, SampleDataIsCheckedOnlyWhenAskedFor)
{
    struct Case
    {
        const char* what;
        bool writeSampleData;
        std::optional<std::string> chunk;
        juce::String errorWithSamples;
    };

    const Case cases[] = {
        { "no smpl", false, std::nullopt, sf2_texts::noSampleData },
        { "odd smpl", true, std::string (7, '\1'), sf2_texts::sampleDataSize },
        { "empty smpl", true, std::string(), sf2_texts::noSampleData },
    };

    for (const auto& c : cases)
    {
        auto w = validWriter();
        w.writeSampleData = c.writeSampleData;
        w.sampleChunk = c.chunk;
        EXPECT_EQ (read (w, true).error, c.errorWithSamples) << c.what;

        const auto listing = read (w, false);
        EXPECT_TRUE (listing.error.isEmpty()) << c.what << ": " << listing.error;
        EXPECT_EQ (listing.sampleData, nullptr) << c.what;
    }

    auto w = validWriter();
    const auto withSamples = read (w, true);
    ASSERT_TRUE (withSamples.error.isEmpty());
    ASSERT_NE (withSamples.sampleData, nullptr);
    ASSERT_EQ (withSamples.sampleData->getNumFrames(), 64);
    EXPECT_EQ ((*withSamples.sampleData)[3], 24);
    EXPECT_EQ (read (w, false).sampleData, nullptr);
}

TEST_F (Sf2ReaderTest, SampleChunkBeyondTheFileIsRefusedWithoutReadingIt)
{
    // The smpl chunk claims 2 GB; the file holds a few hundred bytes.
    auto w = validWriter();
    std::string samples (64, '\0');
    auto bytes = w.build();
    const auto at = bytes.find ("smpl");
    ASSERT_NE (at, std::string::npos);
    bytes[at + 4] = 0;
    bytes[at + 5] = 0;
    bytes[at + 6] = 0;
    bytes[at + 7] = (char)0x80;
    folder.file ("huge.sf2").replaceWithData (bytes.data(), bytes.size());

    const auto result = readSf2File (folder.file ("huge.sf2"), true);
    EXPECT_EQ (result.error, sf2_texts::sampleDataUnreadable);
    EXPECT_EQ (result.sampleData, nullptr);
}

TEST_F (Sf2ReaderTest, VersionChunkAndWarning)
{
    struct Case
    {
        const char* what;
        bool writeVersion;
        std::optional<std::string> raw;
        int major, minor;
        juce::String error, warnings;
    };

    const auto v = [] (int major, int minor)
    {
        std::string s;
        Sf2TestWriter::put16 (s, (std::uint16_t)major);
        Sf2TestWriter::put16 (s, (std::uint16_t)minor);
        return s;
    };

    const Case cases[] = {
        { "2.4", true, v (2, 4), 2, 4, {}, {} },
        { "3.0", true, v (3, 0), 3, 0, {}, sf2_texts::versionWarning },
        { "no ifil", false, std::nullopt, 0, 0, {}, sf2_texts::versionWarning },
        { "ifil of 2 bytes", true, std::string ("\2\0", 2), 0, 0, sf2_texts::versionMalformed, {} },
        { "ifil of 6 bytes", true, v (2, 1) + "xy", 2, 1, {}, {} },
    };

    for (const auto& c : cases)
    {
        auto w = validWriter();
        w.writeVersion = c.writeVersion;
        w.versionChunk = c.raw;
        const auto result = read (w, false);
        EXPECT_EQ (result.error, c.error) << c.what;
        EXPECT_EQ (result.warnings, c.warnings) << c.what;

        if (c.error.isEmpty())
        {
            EXPECT_EQ (result.versionMajor, c.major) << c.what;
            EXPECT_EQ (result.versionMinor, c.minor) << c.what;
        }
    }

    // An odd-sized chunk before "ifil" is followed by its pad byte.
    auto w = validWriter();
    w.infoChunksBeforeVersion = { { "isng", "EMU8000" }, { "INAM", "odd" } };
    w.versionMajor = 2;
    w.versionMinor = 5;
    const auto padded = read (w, false);
    EXPECT_TRUE (padded.error.isEmpty());
    EXPECT_EQ (padded.versionMinor, 5);
    EXPECT_TRUE (padded.warnings.isEmpty());
}

TEST_F (Sf2ReaderTest, RecordsAreReadInFileOrderWithTheirTerminalRecords)
{
    Sf2TestWriter w;
    const auto s = w.addSample ("Left", 100);
    w.samples[(size_t)s] = { "Left", 3, 90, 10, 80, 48000, 255, -7, 1, 0x8004 };
    w.addSimplePreset ("Organ", s, { Sf2TestWriter::range (43, 36, 96) }, {}, 128);
    w.presets[0].program = 17;

    const auto r = read (w, true);
    ASSERT_TRUE (r.error.isEmpty()) << r.error;

    ASSERT_EQ (r.presetHeaders.size(), 2u);
    EXPECT_EQ (r.presetHeaders[0].name, "Organ");
    EXPECT_EQ (r.presetHeaders[0].program, 17);
    EXPECT_EQ (r.presetHeaders[0].bank, 128);
    EXPECT_EQ (r.presetHeaders[1].name, "EOP");
    EXPECT_EQ (r.presetHeaders[1].firstBag, 1);
    ASSERT_EQ (r.presetBags.size(), 2u);
    ASSERT_EQ (r.presetGenerators.size(), 2u);
    EXPECT_EQ (r.presetGenerators[0].op, 41);

    ASSERT_EQ (r.instrumentHeaders.size(), 2u);
    EXPECT_EQ (r.instrumentHeaders[1].name, "EOI");
    ASSERT_EQ (r.instrumentGenerators.size(), 3u);
    EXPECT_EQ (r.instrumentGenerators[0].op, 43);
    EXPECT_EQ (r.instrumentGenerators[0].rangeLow, 36);
    EXPECT_EQ (r.instrumentGenerators[0].rangeHigh, 96);
    EXPECT_EQ (r.instrumentGenerators[0].amount, 36 + 96 * 256);
    EXPECT_EQ (r.instrumentBags[1].firstGenerator, 2);

    ASSERT_EQ (r.sampleHeaders.size(), 2u);
    const auto& h = r.sampleHeaders[0];
    EXPECT_EQ (h.name, "Left");
    EXPECT_EQ (h.start, 3u);
    EXPECT_EQ (h.end, 90u);
    EXPECT_EQ (h.loopStart, 10u);
    EXPECT_EQ (h.loopEnd, 80u);
    EXPECT_EQ (h.sampleRate, 48000u);
    EXPECT_EQ (h.recordedKey, 255);
    EXPECT_EQ (h.pitchCorrection, -7);
    EXPECT_EQ (h.sampleLink, 1);
    EXPECT_EQ (h.sampleType, 0x8004);
    EXPECT_EQ (r.sampleHeaders[1].name, "EOS");

    // Negative amounts survive as signed values.
    Sf2TestWriter n = validWriter();
    n.instruments[0].zones[0].insert (n.instruments[0].zones[0].begin(), Sf2TestWriter::gen (52, -10));
    EXPECT_EQ (read (n, false).instrumentGenerators[0].amount, -10);
}

TEST_F (Sf2ReaderTest, NamesAreLatin1UpToTheFirstZeroAndTrimmed)
{
    struct Case
    {
        std::string field;
        juce::String name;
    };

    const Case cases[] = {
        { "ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOPQRST" },
        { "                    ", "" },
        { "  Caf\xe9  ", juce::String (juce::CharPointer_UTF8 ("Caf\xc3\xa9")) },
        { std::string ("Kick\0junk", 9), "Kick" },
    };

    for (const auto& c : cases)
    {
        auto w = validWriter();
        w.presets[0].name = c.field;
        w.samples[0].name = c.field;
        const auto r = read (w, false);
        ASSERT_TRUE (r.error.isEmpty());
        EXPECT_EQ (r.presetHeaders[0].name, c.name) << c.field;
        EXPECT_EQ (r.sampleHeaders[0].name, c.name) << c.field;
    }
}

TEST_F (Sf2ReaderTest, ChunkIdentifiersAreCaseSensitiveAndRepeatedTablesAppend)
{
    // A lower-case "list" holding a malformed table is not examined.
    auto skipped = validWriter();
    skipped.extraTopLevelChunks = { Sf2TestWriter::chunk ("list", "pdta" + Sf2TestWriter::chunk ("phdr", "bad")) };
    EXPECT_TRUE (read (skipped, false).error.isEmpty());

    // The same under "LIST" is read and fails.
    auto examined = validWriter();
    examined.extraTopLevelChunks = { Sf2TestWriter::list ("pdta", Sf2TestWriter::chunk ("phdr", "bad")) };
    EXPECT_EQ (read (examined, false).error, sf2_texts::presetHeadersMalformed);

    // A second pdta list adds its records after the first one's.
    auto twice = validWriter();
    std::string shdr = std::string ("Extra", 5) + std::string (15, '\0') + std::string (26, '\0');
    twice.extraTopLevelChunks = { Sf2TestWriter::list ("pdta", Sf2TestWriter::chunk ("shdr", shdr)) };
    const auto r = read (twice, false);
    ASSERT_TRUE (r.error.isEmpty());
    ASSERT_EQ (r.sampleHeaders.size(), 3u);
    EXPECT_EQ (r.sampleHeaders[2].name, "Extra");
}

TEST_F (Sf2ReaderTest, TruncatedTablesHoldOnlyWhatTheFileHolds)
{
    // Cut the file inside the sample header table: the walk stops at the end of the file, the table keeps
    // the whole records before the cut, and the stated size allocates nothing beyond it.
    Sf2TestWriter w;
    for (int i = 0; i < 4; ++i)
        w.addSimplePreset ("P" + std::to_string (i), w.addSample ("S" + std::to_string (i), 8));

    const auto bytes = w.build();
    const auto cut = bytes.size() - 46 - 10; // inside the fourth sample header
    folder.file ("cut.sf2").replaceWithData (bytes.data(), cut);

    const auto r = readSf2File (folder.file ("cut.sf2"), true);
    ASSERT_TRUE (r.error.isEmpty()) << r.error;
    EXPECT_EQ (r.sampleHeaders.size(), 3u);
    EXPECT_EQ (r.warnings, sf2_texts::truncatedWarning);
}
} // namespace orvella::engine
