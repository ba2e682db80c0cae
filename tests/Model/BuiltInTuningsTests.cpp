#include <gtest/gtest.h>

#include "Model/BuiltInTunings.h"

using namespace orvella;

TEST (BuiltInTunings, TwentyNamesAndIdsInOrder)
{
    const char* names[] = { "Equal Temperament 12-TET",
                            "Pythagorean Tuning",
                            "Just Intonation Major",
                            "Quarter-comma Meantone",
                            "Werckmeister III",
                            "Kirnberger III",
                            "Vallotti",
                            "Young Temperament",
                            "Arabic 24-TET / Quarter Tone",
                            "Bohlen-Pierce",
                            "Arabic Maqam Rast 12-note",
                            "Arabic Maqam Bayati 12-note",
                            "Arabic Maqam Hijaz 12-note",
                            "Arabic Maqam Saba 12-note",
                            "Turkish Makam Hicaz 12-note",
                            "Turkish Makam Ussak 12-note",
                            "Turkish Makam Segah 12-note",
                            "Israeli Ahava Rabbah 12-note",
                            "Israeli Misheberakh 12-note",
                            "Persian Dastgah Shur 12-note" };

    const auto& table = getBuiltInTunings();
    ASSERT_EQ (table.size(), 20u);
    for (size_t i = 0; i < table.size(); ++i)
    {
        SCOPED_TRACE (names[i]);
        EXPECT_EQ (table[i].id, (int)i + 1);
        EXPECT_STREQ (table[i].name, names[i]);
        EXPECT_EQ (table[i].cents[0], 0.0);
        ASSERT_FALSE (table[i].degrees.empty());
        EXPECT_EQ (table[i].degrees.front(), 0.0);
        // Only the quarter-tone and Bohlen-Pierce lists leave the twelve-key map.
        const size_t expectedDegrees = i == 8 ? 25u : (i == 9 ? 14u : 13u);
        EXPECT_EQ (table[i].degrees.size(), expectedDegrees);
    }
}

TEST (BuiltInTunings, DegreeListsFollowTheOffsetsOrTheEqualDivisions)
{
    const std::vector<double> werckmeister{ 0, 90, 192, 294, 396, 500, 590, 698, 792, 894, 996, 1098, 1200 };
    EXPECT_EQ (findBuiltInTuning (5)->degrees, werckmeister);

    const auto equal = findBuiltInTuning (1)->degrees;
    for (size_t i = 0; i < equal.size(); ++i)
        EXPECT_DOUBLE_EQ (equal[i], 100.0 * (double)i);

    const auto quarterTone = findBuiltInTuning (9)->degrees;
    EXPECT_DOUBLE_EQ (quarterTone[1], 50.0);
    EXPECT_DOUBLE_EQ (quarterTone.back(), 1200.0);

    const auto bohlenPierce = findBuiltInTuning (10)->degrees;
    EXPECT_EQ (bohlenPierce.back(), 1901.9550008653873);
    EXPECT_DOUBLE_EQ (bohlenPierce[1], 1901.9550008653873 / 13.0);

    EXPECT_FALSE (findBuiltInTuning (0).has_value());
    EXPECT_FALSE (findBuiltInTuning (21).has_value());
}

TEST (BuiltInTunings, NameLookupIsExact)
{
    const std::pair<const char*, int> cases[] = {
        { "Equal", 1 },     { "Equal Temperament 12-TET", 1 }, { "Vallotti", 7 },
        { "vallotti", 0 },  { "Bohlen-Pierce", 10 },           { "", 0 },
        { "Vallotti ", 0 },
    };
    for (const auto& [name, id] : cases)
        EXPECT_EQ (findBuiltInTuningIdByName (name), id) << name;
}
