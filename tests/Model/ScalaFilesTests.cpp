#include <gtest/gtest.h>

#include "Model/BuiltInTunings.h"
#include "Model/ScalaFiles.h"
#include "../UniqueTempFolder.h"

#include <cmath>

using namespace orvella;
namespace texts = orvella::scala_texts;

namespace
{
class ScalaFilesTest : public ::testing::Test
{
protected:
    juce::File folder = test::makeUniqueTempFolder ("orvella-scala");

    ~ScalaFilesTest() override { folder.deleteRecursively(); }

    juce::File write (const juce::String& name, const juce::String& text)
    {
        const auto file = folder.getChildFile (name);
        file.replaceWithText (text);
        return file;
    }
};

MicrotuningScale tuningScale (int id)
{
    const auto tuning = *findBuiltInTuning (id);
    MicrotuningScale scale;
    scale.pitchClassCents = tuning.cents;
    scale.degreeCents = tuning.degrees;
    scale.enabled = true;
    return scale;
}

juce::String kbmText (int mapSize, const juce::String& frequency, const juce::String& mapping,
                      const juce::String& formalOctave = "24")
{
    return juce::String (mapSize) + "\n0\n127\n60\n69\n" + frequency + "\n" + formalOctave + "\n" + mapping;
}

juce::String evenDegreeMap()
{
    juce::String map;
    for (int i = 0; i < 12; ++i)
        map << juce::String (2 * i) << "\n";
    return map;
}

const juce::File yoshimiScale ("/usr/share/yoshimi/examples/Microtonal Tuning Demo.scl");
const juce::File yoshimiMap ("/usr/share/yoshimi/examples/Microtonal Keymap Demo.kbm");
} // namespace

TEST (ScalaFields, IntegersAreStrict)
{
    const std::pair<const char*, std::optional<int>> cases[] = {
        { "12", 12 },
        { "-3", -3 },
        { "0", 0 },
        { "  7 steps", 7 },
        { "2147483647", 2147483647 },
        { "-2147483648", (int)-2147483648LL },
        { "+5", std::nullopt },
        { "05", std::nullopt },
        { "5.0", std::nullopt },
        { "-0", std::nullopt },
        { "12a", std::nullopt },
        { "2147483648", std::nullopt },
        { "", std::nullopt },
        { "x", std::nullopt },
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ (parseScalaInteger (text), expected) << "'" << text << "'";
}

TEST (ScalaFields, IntervalsAreRatiosOrCentsAndNeverNonFinite)
{
    const std::pair<const char*, std::optional<double>> cases[] = {
        { "3/2", 1200.0 * std::log2 (1.5) },
        { "2/1", 1200.0 },
        { " 5/4  major third", 1200.0 * std::log2 (1.25) },
        { "1.5/1", 1200.0 * std::log2 (1.5) },
        { "701.955", 701.955 },
        { "2", 1200.0 }, // a bare integer is a ratio over 1: the octave
        { "3", 1901.9550008653874 },
        { "2 octave", 1200.0 },
        { "2.", 2.0 },
        { "0", std::nullopt },
        { "-2", std::nullopt },
        { "-3.5", -3.5 },
        { "abc", 0.0 },
        { "7/0", std::nullopt },
        { "0/3", std::nullopt },
        { "-2/1", std::nullopt },
        { "nan", std::nullopt },
        { "NaN", std::nullopt },
        { "inf", std::nullopt },
        { "-infinity", std::nullopt },
        { "1e999", std::nullopt },
        { "1e999/1", std::nullopt },
        { "1/1e-999", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& [text, expected] : cases)
    {
        const auto value = parseScalaInterval (text);
        ASSERT_EQ (value.has_value(), expected.has_value()) << "'" << text << "'";
        if (value)
        {
            EXPECT_NEAR (*value, *expected, 1e-9) << "'" << text << "'";
        }
    }
}

TEST (ScalaFields, FirstTokenKeepsQuotedStretches)
{
    EXPECT_EQ (firstScalaToken ("  100.0 cents"), "100.0");
    EXPECT_EQ (firstScalaToken ("\t3/2\tfifth"), "3/2");
    EXPECT_EQ (firstScalaToken ("\"a b\" c"), "\"a b\"");
    EXPECT_EQ (firstScalaToken ("   "), "");
}

TEST (ScalaFields, CentsAreWrittenWithAPoint)
{
    const std::pair<double, const char*> cases[] = {
        { 100.0, "100.0" },
        { -3.0, "-3.0" },
        { 0.0, "0.0" },
        { 113.69, "113.69" },
        { 1901.9550008653873, "1901.955001" },
        { 99.9999999, "100.0" },
        { 0.5, "0.5" },
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ (formatSclCents (value), text) << value;
}

TEST_F (ScalaFilesTest, TwelveStepScaleGivesOffsetsAgainstEqualTemperament)
{
    const auto file = write ("w.scl", "! w.scl\n!\nSome temperament\n 12\n!\n 90.0\n 192.0\n 294.0\n 390.0\n 498.0\n"
                                      " 588.0\n 696.0\n 792.0\n 888.0\n 996.0\n 1092.0\n 2/1\n");
    MicrotuningScale base;
    base.key = 62;
    const auto result = readSclFile (file, base);

    ASSERT_EQ (result.error, "");
    const std::array<double, 12> offsets{ 0, -10, -8, -6, -10, -2, -12, -4, -8, -12, -4, -8 };
    for (size_t i = 0; i < 12; ++i)
        EXPECT_NEAR (result.scale.pitchClassCents[i], offsets[i], 1e-9) << i;
    ASSERT_EQ (result.scale.degreeCents.size(), 13u);
    EXPECT_NEAR (result.scale.degreeCents.back(), 1200.0, 1e-9);
    EXPECT_EQ (result.scale.key, 62);
    EXPECT_TRUE (result.scale.enabled);
    EXPECT_FALSE (result.scale.perNote);
}

TEST_F (ScalaFilesTest, OtherStepCountsTakeTheNearestDegreeAndTheEarlierOnATie)
{
    const auto file = write ("five.scl", "Pentatonic\n5\n200.0\n400.0\n700.0\n900.0\n2/1\n");
    MicrotuningScale base;
    base.perNote = true;
    base.noteCents.fill (3.0);
    const auto result = readSclFile (file, base);

    ASSERT_EQ (result.error, "");
    const std::array<double, 12> offsets{ 0, -100, 0, -100, 0, -100, 100, 0, -100, 0, -100, 100 };
    for (size_t i = 0; i < 12; ++i)
        EXPECT_NEAR (result.scale.pitchClassCents[i], offsets[i], 1e-9) << i;
    EXPECT_EQ (result.scale.degreeCents, (std::vector<double>{ 0, 200, 400, 700, 900, 1200 }));
    EXPECT_FALSE (result.scale.perNote);
    EXPECT_EQ (result.scale.noteCents[60], 0.0);
}

TEST_F (ScalaFilesTest, SclErrorsComeInOrderAndLeaveTheBaseScale)
{
    const std::pair<const char*, juce::String> cases[] = {
        { "", texts::sclTooFewLines },
        { "desc\n12\n", texts::sclTooFewLines },
        { "! only comments\n!\n\n   \n", texts::sclTooFewLines },
        { "desc\n0\n100.0\n", texts::sclInvalidCount },
        { "desc\nthree\n100.0\n", texts::sclInvalidCount },
        { "desc\n+3\n100.0\n200.0\n300.0\n", texts::sclInvalidCount },
        { "desc\n3\n100.0\n200.0\n", texts::sclEndedEarly },
        { "desc\n2147483647\n100.0\n", texts::sclEndedEarly },
        { "desc\n2\n100.0\n7/0\n", texts::sclInvalidInterval },
        { "desc\n2\nnan\n2/1\n", texts::sclInvalidInterval },
        { "desc\n2\n1e999\n2/1\n", texts::sclInvalidInterval },
        { "desc\n2\n100.0\ninf\n", texts::sclInvalidInterval },
    };

    MicrotuningScale base;
    base.pitchClassCents[3] = 7.0;
    base.degreeCents = { 0.0, 1200.0 };
    for (const auto& [text, error] : cases)
    {
        const auto result = readSclFile (write ("bad.scl", text), base);
        EXPECT_EQ (result.error, error) << text;
        EXPECT_EQ (result.scale.pitchClassCents[3], 7.0);
        EXPECT_EQ (result.scale.degreeCents, base.degreeCents);
    }

    EXPECT_EQ (readSclFile (folder.getChildFile ("missing.scl"), base).error, texts::sclTooFewLines);
    EXPECT_EQ (readSclFile (folder, base).error, texts::sclTooFewLines);
    EXPECT_EQ (readSclFile (juce::File(), base).error, texts::sclTooFewLines);
}

TEST_F (ScalaFilesTest, FilesAboveOneMebibyteAreNotRead)
{
    juce::String padding;
    padding << "desc\n2\n100.0\n2/1\n" << juce::String::repeatedString ("!", (int)maxScalaFileBytes);
    const auto result = readSclFile (write ("huge.scl", padding), MicrotuningScale{});
    EXPECT_EQ (result.error, texts::sclTooFewLines);

    EXPECT_EQ (readSclFile (write ("small.scl", "desc\n2\n100.0\n2/1\n"), MicrotuningScale{}).error, "");
}

// Scala's own reading: the first line that is no comment is the description, even when it is empty; a
// pitch with a point is cents, one with a slash a ratio, a bare integer the ratio over 1; what follows a
// pitch on its line is ignored.
TEST_F (ScalaFilesTest, ScalesReadAsTheScalaFormatDefinesThem)
{
    struct Case
    {
        const char* what;
        const char* text;
        std::vector<double> degrees; // empty: refused
    };
    const double fifth = 701.95500086538743; // 1200 log2 (3/2)
    const double twelfth = 1901.9550008653874; // 1200 log2 (3)
    const Case cases[] = {
        { "bare octave", "! fifths.scl\n!\nFifth and octave\n 2\n!\n 3/2\n 2\n", { 0.0, fifth, 1200.0 } },
        { "bare twelfth", "Tritave\n2\n701.955\n3\n", { 0.0, 701.955, twelfth } },
        { "empty description", "! empty.scl\n!\n\n 2\n!\n 701.955\n 2/1\n", { 0.0, 701.955, 1200.0 } },
        { "blank description", "   \n2\n3/2\n2\n", { 0.0, fifth, 1200.0 } },
        { "trailing comments", "Commented\n2 ! two degrees\n701.955 ! fifth\n2/1 octave\n", { 0.0, 701.955, 1200.0 } },
        { "count as description", "! no description\n2\n100.0\n2/1\n", {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto result = readSclFile (write ("case.scl", c.text), MicrotuningScale{});
        if (c.degrees.empty())
        {
            EXPECT_NE (result.error, "");
            continue;
        }
        ASSERT_EQ (result.error, "");
        ASSERT_EQ (result.scale.degreeCents.size(), c.degrees.size());
        for (size_t i = 0; i < c.degrees.size(); ++i)
            EXPECT_NEAR (result.scale.degreeCents[i], c.degrees[i], 1.0e-9) << i;
    }
}

TEST_F (ScalaFilesTest, LineEndsAndUtf16AreRead)
{
    EXPECT_EQ (readScalaLines (write ("a.scl", "d\r\n2\r\n100.0 ! c\r2/1")),
               (juce::StringArray{ "d", "2", "100.0", "2/1" }));

    const auto file = folder.getChildFile ("u16.scl");
    file.replaceWithText ("d\n2\n100.0\n2/1\n", true, true);
    EXPECT_EQ (readSclFile (file, MicrotuningScale{}).scale.degreeCents, (std::vector<double>{ 0, 100, 1200 }));
}

TEST_F (ScalaFilesTest, KeyboardMapOverA24StepScaleKeepsEqualTemperamentAndShiftsTheReference)
{
    const auto base = tuningScale (9);
    for (const auto& [frequency, expected] :
         { std::pair{ "440.0", 0.0 }, std::pair{ "432", 1200.0 * std::log2 (432.0 / 440.0) } })
    {
        const auto result = readKbmFile (write ("even.kbm", kbmText (12, frequency, evenDegreeMap())), base);
        ASSERT_EQ (result.error, "");
        EXPECT_TRUE (result.scale.perNote);
        EXPECT_EQ (result.scale.key, 60);
        for (int n = 0; n < 128; ++n)
            EXPECT_NEAR (result.scale.noteCents[(size_t)n], expected, 1e-9) << n;
    }
    EXPECT_NEAR (1200.0 * std::log2 (432.0 / 440.0), -31.77, 0.005);
}

TEST_F (ScalaFilesTest, UnmappedKeysStayAtTheEqualTemperedDistanceFromTheMiddleNote)
{
    auto map = evenDegreeMap().replace ("\n6\n", "\nx\n").replace ("\n8\n", "\nX\n");
    const auto result = readKbmFile (write ("x.kbm", kbmText (12, "440", map)), tuningScale (9));
    ASSERT_EQ (result.error, "");
    // Positions 3 and 4 (notes 63, 64 and their repeats) are unmapped: 100 cents a key from 60,
    // which is where the mapped degrees put them anyway in this 24-step scale.
    for (int n : { 63, 64, 75, 51 })
        EXPECT_NEAR (result.scale.noteCents[(size_t)n], 0.0, 1e-9) << n;
}

TEST_F (ScalaFilesTest, KeyboardMapErrorsComeInOrder)
{
    const auto base = tuningScale (5);
    const std::pair<juce::String, juce::String> cases[] = {
        { "12\n0\n127\n", texts::kbmNoMiddleNote },
        { "12\n0\n127\nmiddle\n69\n440\n12\n", texts::kbmInvalidMiddleNote },
        { "12\n0\n127\n60\n69\n440\n", texts::kbmTooFewFields },
        { kbmText (0, "440", "0\n"), texts::kbmInvalidFields },
        { kbmText (1025, "440", "0\n"), texts::kbmInvalidFields },
        { kbmText (2147483647, "440", "0\n"), texts::kbmInvalidFields },
        { kbmText (12, "0", "0\n"), texts::kbmInvalidFields },
        { kbmText (12, "-440", "0\n"), texts::kbmInvalidFields },
        { kbmText (12, "nan", "0\n"), texts::kbmInvalidFields },
        { kbmText (12, "inf", "0\n"), texts::kbmInvalidFields },
        { kbmText (12, "1e999", "0\n"), texts::kbmInvalidFields },
        { kbmText (12, "440", "0\n", "12.0"), texts::kbmInvalidFields },
        { "12\n0\n+127\n60\n69\n440\n12\n", texts::kbmInvalidFields },
    };
    for (const auto& [text, error] : cases)
    {
        const auto result = readKbmFile (write ("bad.kbm", text), base);
        EXPECT_EQ (result.error, error) << text;
        EXPECT_FALSE (result.scale.perNote);
    }

    EXPECT_EQ (readKbmFile (write ("ok.kbm", kbmText (1024, "440", "0\n")), base).error, "");
}

TEST_F (ScalaFilesTest, KeyboardMapNeedsAScaleFirst)
{
    const auto file = write ("m.kbm", kbmText (12, "440", evenDegreeMap()));
    EXPECT_EQ (readKbmFile (file, MicrotuningScale{}).error, texts::kbmNeedsScale);

    // Equal temperament from the table is inactive but a 13-entry list: still refused. The
    // 25-entry quarter-tone list is a scale of its own and is accepted.
    EXPECT_EQ (readKbmFile (file, tuningScale (1)).error, texts::kbmNeedsScale);
    EXPECT_EQ (readKbmFile (file, tuningScale (9)).error, "");
}

TEST_F (ScalaFilesTest, ExtremeHeaderIntegersGiveFiniteOffsets)
{
    const juce::String text =
        "12\n-2147483648\n2147483647\n-2147483648\n2147483647\n440\n2147483647\n2147483647\n-2147483648\n";
    const auto result = readKbmFile (write ("extreme.kbm", text), tuningScale (5));
    ASSERT_EQ (result.error, "");
    EXPECT_EQ (result.scale.key, 0);
    for (int n = 0; n < 128; ++n)
        ASSERT_TRUE (std::isfinite (result.scale.noteCents[(size_t)n])) << n;
}

TEST_F (ScalaFilesTest, WerckmeisterExportIsExactAndReadsBack)
{
    const auto file = folder.getChildFile ("werck.scl");
    juce::String error = "stale";
    ASSERT_TRUE (writeSclFile (file, tuningScale (5), &error));
    EXPECT_EQ (error, "");

    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    EXPECT_EQ (
        bytes.toString(),
        "! werck.scl\r\n! Exported from Orvella\r\nOrvella microtuning\r\n12\r\n!\r\n 90.0\r\n 192.0\r\n 294.0\r\n"
        " 396.0\r\n 500.0\r\n 590.0\r\n 698.0\r\n 792.0\r\n 894.0\r\n 996.0\r\n 1098.0\r\n 1200.0\r\n");

    const auto read = readSclFile (file, MicrotuningScale{});
    ASSERT_EQ (read.error, "");
    EXPECT_EQ (read.scale.pitchClassCents, tuningScale (5).pitchClassCents);
    EXPECT_EQ (read.scale.degreeCents, tuningScale (5).degreeCents);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"),
               1);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1); // no temporary left
}

TEST_F (ScalaFilesTest, ScalesWithoutDegreesExportTwelveSteps)
{
    MicrotuningScale plain;
    ASSERT_TRUE (writeSclFile (folder.getChildFile ("plain.scl"), plain));
    const auto lines = readScalaLines (folder.getChildFile ("plain.scl"));
    ASSERT_EQ (lines.size(), 14);
    EXPECT_EQ (lines[1], "12");
    for (int i = 1; i <= 12; ++i)
        EXPECT_EQ (lines[i + 1], juce::String (100 * i) + ".0");

    // A per-note scale exports the offsets of the twelve keys from its key.
    MicrotuningScale perNote;
    perNote.perNote = perNote.enabled = true;
    perNote.key = 62;
    perNote.noteCents[62] = 5.0;
    perNote.noteCents[63] = 20.0;
    ASSERT_TRUE (writeSclFile (folder.getChildFile ("note.scl"), perNote));
    const auto noteLines = readScalaLines (folder.getChildFile ("note.scl"));
    EXPECT_EQ (noteLines[2], "115.0");
    EXPECT_EQ (noteLines[3], "195.0");
}

TEST_F (ScalaFilesTest, WriteThenReadKeepsEveryDegreeWithinAMillionthOfACent)
{
    for (const auto& tuning : getBuiltInTunings())
    {
        const auto file = folder.getChildFile ("round.scl");
        ASSERT_TRUE (writeSclFile (file, tuningScale (tuning.id)));
        const auto read = readSclFile (file, MicrotuningScale{});
        ASSERT_EQ (read.error, "") << tuning.name;
        ASSERT_EQ (read.scale.degreeCents.size(), tuning.degrees.size()) << tuning.name;
        for (size_t i = 0; i < tuning.degrees.size(); ++i)
            EXPECT_NEAR (read.scale.degreeCents[i], tuning.degrees[i], 1e-6) << tuning.name << " " << i;
    }
}

TEST_F (ScalaFilesTest, WriteFailuresAreReported)
{
    juce::String error;
    EXPECT_FALSE (writeSclFile (juce::File(), MicrotuningScale{}, &error));
    EXPECT_EQ (error, texts::sclNoExportFile);

    EXPECT_FALSE (writeSclFile (folder.getChildFile ("no/such/folder/x.scl"), MicrotuningScale{}, &error));
    EXPECT_EQ (error, texts::sclWriteFailed);
}

TEST (ScalaRealFiles, MeantoneScaleWithRatiosDecimalsAndComments)
{
    if (!yoshimiScale.existsAsFile())
        GTEST_SKIP() << "yoshimi-data is not installed";

    const auto result = readSclFile (yoshimiScale, MicrotuningScale{});
    ASSERT_EQ (result.error, "");
    ASSERT_EQ (result.scale.degreeCents.size(), 13u);
    EXPECT_NEAR (result.scale.degreeCents[1], 76.049, 1e-9);
    EXPECT_NEAR (result.scale.degreeCents[4], 1200.0 * std::log2 (1.25), 1e-9);
    EXPECT_NEAR (result.scale.degreeCents[8], 1200.0 * std::log2 (25.0 / 16.0), 1e-9);
    EXPECT_NEAR (result.scale.pitchClassCents[1], 76.049 - 100.0, 1e-9);
    EXPECT_NEAR (result.scale.pitchClassCents[7], 696.57843 - 700.0, 1e-9);
    EXPECT_NEAR (result.scale.pitchClassCents[11], 1082.89214 - 1100.0, 1e-9);
    EXPECT_TRUE (result.scale.enabled);
}

TEST (ScalaRealFiles, KeyboardMapWithUnmappedKeysAnd432HzReference)
{
    if (!yoshimiScale.existsAsFile() || !yoshimiMap.existsAsFile())
        GTEST_SKIP() << "yoshimi-data is not installed";

    const auto scale = readSclFile (yoshimiScale, MicrotuningScale{});
    const auto result = readKbmFile (yoshimiMap, scale.scale);
    ASSERT_EQ (result.error, "");
    EXPECT_TRUE (result.scale.perNote);
    EXPECT_EQ (result.scale.key, 60);

    const auto shift = 1200.0 * std::log2 (432.0 / 440.0);
    const auto reference = 889.73529; // note 69 is degree 9
    const auto& cents = result.scale.noteCents;
    EXPECT_NEAR (cents[69], shift, 1e-9);
    EXPECT_NEAR (cents[60], 0.0 - reference + shift + 900.0, 1e-9);
    EXPECT_NEAR (cents[64], 400.0 - reference + shift + 500.0, 1e-9); // "x": equal-tempered from 60
    EXPECT_NEAR (cents[68], 800.0 - reference + shift + 100.0, 1e-9); // "x"
    EXPECT_NEAR (cents[72], 1200.0 - reference + shift - 300.0, 1e-9);
    EXPECT_NEAR (cents[57], -1200.0 + reference - reference + shift + 1200.0, 1e-9);
}
