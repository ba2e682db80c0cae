#include "Import/FastLzDecoder.h"

#include "KontaktTestWriter.h"

#include <gtest/gtest.h>

namespace orvella::engine
{
namespace
{
using Bytes = test::KontaktTestWriter::Bytes;
using test::KontaktTestWriter;

std::string decoded (const Bytes& input, size_t maxOutput, bool& ok)
{
    juce::MemoryBlock out;
    ok = decodeFastLz (input.data(), input.size(), maxOutput, out);
    return ok ? std::string (static_cast<const char*> (out.getData()), out.getSize()) : std::string();
}

TEST (FastLzDecoder, DecodesLiteralRunsAndMatchesOfBothLevels)
{
    // A literal run of "abcd" (control 3; the level in the first byte's top bits).
    const Bytes l1Literal = { 0x03, 'a', 'b', 'c', 'd' };
    const Bytes l2Literal = { 0x23, 'a', 'b', 'c', 'd' };

    Bytes longLiteral (100);
    for (size_t i = 0; i < longLiteral.size(); ++i)
        longLiteral[i] = (std::uint8_t) ('A' + i % 26);
    std::string longText (longLiteral.begin(), longLiteral.end());

    // Far distance (level 2): 9000 literal bytes, then a match of 3 at distance 8192 + 5.
    Bytes farInput = KontaktTestWriter::fastLzLiterals (longLiteral, 2);
    Bytes farData = longLiteral;
    {
        Bytes filler (9000 - 100);
        for (size_t i = 0; i < filler.size(); ++i)
            filler[i] = (std::uint8_t) (i * 7);
        farData.insert (farData.end(), filler.begin(), filler.end());
        farInput = KontaktTestWriter::fastLzLiterals (farData, 2);
        farInput.insert (farInput.end(), { 0x3f, 0xff, 0x00, 0x05 }); // length 3, 16-bit distance 5 -> 8197
    }
    std::string farExpected (farData.begin(), farData.end());
    for (int i = 0; i < 3; ++i)
        farExpected.push_back (farExpected[farExpected.size() - 8197]);

    struct Row
    {
        const char* what;
        Bytes input;
        std::string expected;
    };
    const std::vector<Row> rows = {
        { "literal run, level 1", l1Literal, "abcd" },
        { "literal run, level 2", l2Literal, "abcd" },
        { "runs of 32 from the encoder", KontaktTestWriter::fastLzLiterals (longLiteral), longText },
        // Short match: top bits 1 = length 3, distance (0 << 8 | 3) + 1 = 4.
        { "short match", KontaktTestWriter::concat ({ l1Literal, { 0x20, 0x03 } }), "abcdabc" },
        // Top bits 6: length 8; distance 1 overlaps what it writes.
        { "overlapping distance 1", KontaktTestWriter::concat ({ { 0x00, 'x' }, { 0xc0, 0x00 } }), "xxxxxxxxx" },
        // Level 1 long match: 111, a length byte (9 + 11 = 20), then the distance byte.
        { "long match, level 1", KontaktTestWriter::concat ({ l1Literal, { 0xe0, 11, 0x03 } }),
          "abcd" + std::string ("abcdabcdabcdabcdabcd") },
        // Level 2 long match: length bytes chain while 255 (9 + 255 + 2 = 266).
        { "long match chain, level 2", KontaktTestWriter::concat ({ { 0x20, 'y' }, { 0xe0, 255, 2, 0x00 } }),
          std::string (267, 'y') },
        { "far distance, level 2", farInput, farExpected },
    };

    for (const auto& row : rows)
    {
        bool ok = false;
        EXPECT_EQ (decoded (row.input, 1 << 20, ok), row.expected) << row.what;
        EXPECT_TRUE (ok) << row.what;
    }
}

TEST (FastLzDecoder, RefusesDamagedInput)
{
    const Bytes abcd = { 0x03, 'a', 'b', 'c', 'd' };

    struct Row
    {
        const char* what;
        Bytes input;
        size_t maxOutput;
    };
    const std::vector<Row> rows = {
        { "empty input", {}, 100 },
        { "level bits 2", { 0x40, 'a' }, 100 },
        { "level bits 7", { 0xe0, 'a' }, 100 },
        { "literal run past the input", { 0x05, 'a', 'b' }, 100 },
        { "match before the start", KontaktTestWriter::concat ({ abcd, { 0x20, 0x04 } }), 100 },
        { "match distance byte missing", KontaktTestWriter::concat ({ abcd, { 0x20 } }), 100 },
        { "long match length missing", KontaktTestWriter::concat ({ abcd, { 0xe0 } }), 100 },
        { "level 2 length chain cut", { 0x20, 'a', 0xe0, 255, 255 }, 10000 },
        { "level 2 far distance cut", { 0x20, 'a', 0x3f, 0xff, 0x00 }, 10000 },
        { "output past the declared size", KontaktTestWriter::concat ({ abcd, { 0x20, 0x03 } }), 6 },
        { "literal past the declared size", abcd, 3 },
    };

    for (const auto& row : rows)
    {
        bool ok = true;
        decoded (row.input, row.maxOutput, ok);
        EXPECT_FALSE (ok) << row.what;
    }

    // Exactly the declared size is fine.
    bool ok = false;
    EXPECT_EQ (decoded (KontaktTestWriter::concat ({ abcd, { 0x20, 0x03 } }), 7, ok), "abcdabc");
    EXPECT_TRUE (ok);
}
} // namespace
} // namespace orvella::engine
