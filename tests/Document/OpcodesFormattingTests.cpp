#include "Document/OpcodesFormatting.h"

#include "../NumericLocale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

using namespace orvella;

// Numbers become the text printf gives in the "C" locale, even in a process whose LC_NUMERIC writes a
// comma: every saved file keeps its bytes, and "-6.021" never becomes "-6,021" (which reads as -6).
TEST (OpcodesFormatting, NumbersAreWrittenAsInTheCLocaleWhateverTheProcessLocale)
{
    std::vector<double> values = { 0.0,     -0.0,   0.5,   -6.0206, 0.0625, 0.0005, 2.5,      1.0e-9,
                                   123.456, 1.0e15, 1.0e300, -1.0e-300, std::numeric_limits<double>::infinity(),
                                   -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN() };
    std::mt19937 random (7);
    std::uniform_real_distribution<double> spread (-20000.0, 20000.0);
    for (int i = 0; i < 2000; ++i)
        values.push_back (spread (random));

    // What printf wrote in the C locale, before any comma locale is set.
    std::vector<std::string> expected;
    for (const auto value : values)
        for (int decimals = 0; decimals <= 9; ++decimals)
        {
            char text[400] = {};
            std::snprintf (text, sizeof (text), "%.*f", decimals, value);
            expected.push_back (text);
        }

    const test::CommaDecimalLocale comma;
    ASSERT_TRUE (comma.active()) << "no comma-decimal locale: install locales-all (scripts/setup)";

    size_t next = 0;
    for (const auto value : values)
        for (int decimals = 0; decimals <= 9; ++decimals)
            ASSERT_EQ (sfz::fixedNotation (value, decimals).toStdString(), expected[next++]) << value << " " << decimals;

    struct Case
    {
        double value;
        int decimals;
        const char* fixed;
        const char* number;
    };
    for (const auto& c : { Case{ -6.0206, 3, "-6.021", "-6.021" }, Case{ 0.5, 3, "0.500", "0.5" },
                           Case{ -0.0001, 3, "-0.000", "0" }, Case{ 1200.0, 6, "1200.000000", "1200" },
                           Case{ std::numeric_limits<double>::quiet_NaN(), 3, "0.000", "0" } })
    {
        SCOPED_TRACE (c.value);
        EXPECT_EQ (sfz::formatFixed (c.value, c.decimals), juce::String (c.fixed));
        EXPECT_EQ (sfz::formatNumber (c.value, c.decimals), juce::String (c.number));
    }
}
