#include "Document/SfzValueParsers.h"

#include <gtest/gtest.h>

#include <limits>

using namespace orvella::sfz;

TEST (SfzValueParsers, ParseInteger)
{
    const std::pair<const char*, std::optional<int>> cases[] = {
        { "42", 42 },
        { "\"42\"", 42 },
        { " -7 ", -7 },
        { "'+3'", 3 },
        { "1.5", {} },
        { "-", 0 },
        { "5-", 5 },
        { "+-1", 0 },
        { "", {} },
        { "\"\"", {} },
        { "12a", {} },
        { "\" 4\"", {} },
        { "99999999999", std::numeric_limits<int>::max() },
        { "-99999999999", std::numeric_limits<int>::min() },
    };

    for (const auto& [text, expected] : cases)
        EXPECT_EQ (parseInteger (text), expected) << text;
}

TEST (SfzValueParsers, ParseDouble)
{
    const std::pair<const char*, std::optional<double>> cases[] = {
        { "0.25", 0.25 }, { "'0.25'", 0.25 }, { "-1e3", -1000.0 }, { "abc", 0.0 },
        { "", {} },       { "\"\"", {} },     { " 7 ", 7.0 },      { "3dB", 3.0 },
    };

    for (const auto& [text, expected] : cases)
        EXPECT_EQ (parseDouble (text), expected) << text;

    EXPECT_TRUE (std::isinf (*parseDouble ("INF")));
    EXPECT_TRUE (std::isnan (*parseDouble ("nan")));
}

TEST (SfzValueParsers, ParseNoteNumber)
{
    const std::pair<const char*, std::optional<int>> cases[] = {
        { "60", 60 },
        { "200", 127 },
        { "-5", 0 },
        { "c4", 60 },
        { "C4", 60 },
        { "C-1", 0 },
        { "A4", 69 },
        { "Bb3", 58 },
        { "bb3", 58 },
        { "Cb4", 59 },
        { "B#3", 60 },
        { "d#4", 63 },
        { "D#", 15 },
        { "G9", 127 },
        { "G10", 127 },
        { "Cb-1", 0 },
        { "\"e2\"", 40 },
        { "C", {} },
        { "H4", {} },
        { "C4x", {} },
        { "", {} },
        { "+5", {} },
        { "C 4", {} },
        { "5-3", 5 },
        { "C99999999999", 127 },
        { "C-99999999999", 0 },
    };

    for (const auto& [text, expected] : cases)
        EXPECT_EQ (parseNoteNumber (text), expected) << text;
}

TEST (SfzValueParsers, NormaliseCutoff)
{
    const std::pair<double, double> cases[] = {
        { 0.5, 10010.0 },
        { 1.0, 20000.0 },
        { 0.0, 20.0 },
        { 10.0, 20.0 },
        { 25000.0, 20000.0 },
        { -3.0, 20.0 },
        { 440.0, 440.0 },
        { std::numeric_limits<double>::infinity(), 20000.0 },
        { -std::numeric_limits<double>::infinity(), 20000.0 },
        { std::numeric_limits<double>::quiet_NaN(), 20000.0 },
    };

    for (const auto& [value, expected] : cases)
        EXPECT_DOUBLE_EQ (normaliseCutoff (value), expected) << value;
}
