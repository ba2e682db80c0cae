#include "UI/Common/UiRounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace orvella::ui;

TEST (UiRounding, HalvesAwayFromZeroAndToEven)
{
    struct Case
    {
        double value;
        int awayFromZero;
        int toEven;
    };
    const Case cases[] = {
        { 0.5, 1, 0 },           { 1.5, 2, 2 },
        { 2.5, 3, 2 },           { 3.5, 4, 4 },
        { 16.5, 17, 16 },        { -0.5, -1, 0 },
        { -2.5, -3, -2 },        { 2.4999, 2, 2 },
        { 2.5001, 3, 3 },        { 0.0, 0, 0 },
        { -1.25, -1, -1 },       { 1e12, std::numeric_limits<int>::max(), std::numeric_limits<int>::max() },
        { std::nan (""), 0, 0 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (roundHalfAwayFromZero (c.value), c.awayFromZero) << c.value;
        EXPECT_EQ (roundHalfToEven (c.value), c.toEven) << c.value;
    }
}

TEST (UiRounding, ScaledLengthsAreAtLeastOnePixel)
{
    struct Case
    {
        float length;
        float scale;
        int expected;
    };
    const Case cases[] = {
        { 6.0f, 0.75f, 5 }, // 4.5: juce::roundToInt gives 4
        { 22.0f, 0.75f, 17 }, { 22.0f, 1.25f, 28 }, { 7.0f, 0.5f, 4 }, { 20.0f, 0.67f, 13 },
        { 28.0f, 2.0f, 56 },  { 0.0f, 1.0f, 1 },    { 1.0f, 0.5f, 1 }, { 0.4f, 1.0f, 1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (scaledLength (c.length, c.scale), c.expected) << c.length << " x " << c.scale;
}

TEST (UiRounding, ScaleIsClampedToItsRange)
{
    EXPECT_EQ (clampUiScale (0.1f), 0.5f);
    EXPECT_EQ (clampUiScale (3.0f), 2.0f);
    EXPECT_EQ (clampUiScale (1.25f), 1.25f);
    EXPECT_EQ (clampUiScale (std::nanf ("")), 1.0f);
}
