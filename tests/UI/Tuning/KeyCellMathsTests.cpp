#include <gtest/gtest.h>

#include "UI/Tuning/KeyCellMaths.h"
#include "UI/Tuning/MicrotuningPageLayout.h"

using namespace orvella::ui;

TEST (KeyCellMaths, WholeCentsAndTheirText)
{
    const std::tuple<double, double, const char*> cases[] = {
        { 13.69, 14.0, "+14" },        { -7.0, -7.0, "-7" },       { 0.4, 0.0, "0" },
        { -7.6, -8.0, "-8" },          { -7.5, -8.0, "-8" },       { 7.5, 8.0, "+8" },
        { -1500.0, -1200.0, "-1200" }, { 1e300, 1200.0, "+1200" }, { std::nan (""), 0.0, "0" },
    };
    for (const auto& [input, whole, text] : cases)
    {
        EXPECT_EQ (keyCellWholeCents (input), whole) << input;
        EXPECT_EQ (keyCellValueText (keyCellWholeCents (input)), text) << input;
    }
}

TEST (KeyCellMaths, TenCentsPerNinePixelsUp)
{
    EXPECT_DOUBLE_EQ (keyCellDragValue (0.0, 100, 91), 10.0);
    EXPECT_DOUBLE_EQ (keyCellDragValue (0.0, 100, 190), -100.0);
    EXPECT_DOUBLE_EQ (keyCellDragValue (0.0, 100, 101), -1.1111111111111112);
    EXPECT_EQ (keyCellWholeCents (keyCellDragValue (1190.0, 100, 80)), 1200.0);
}

TEST (KeyCellMaths, TypedTextTakesTheLeadingNumber)
{
    const std::pair<const char*, double> cases[] = {
        { "+25", 25.0 }, { "-7.6", -7.6 }, { "abc", 0.0 }, { " 12 cents", 12.0 }, { "1e999", 0.0 }
    };
    for (const auto& [text, value] : cases)
        EXPECT_DOUBLE_EQ (parseKeyCellText (text), value) << text;
}

TEST (KeyCellMaths, ValueBoxOfWhiteAndBlackKeys)
{
    const auto white = keyCellValueBoxBounds (132, 501, 1.0f, false);
    EXPECT_NEAR (white.getX(), 35.76f, 1e-3f);
    EXPECT_NEAR (white.getY(), 387.25f, 1e-3f);
    EXPECT_NEAR (white.getWidth(), 60.48f, 1e-3f);
    EXPECT_EQ (white.getHeight(), 24.0f);

    const auto black = keyCellValueBoxBounds (82, 351, 1.0f, true);
    EXPECT_NEAR (black.getX(), 16.68f, 1e-3f);
    EXPECT_NEAR (black.getY(), 249.75f, 1e-3f);
    EXPECT_NEAR (black.getWidth(), 48.64f, 1e-3f);

    // A key too short for the preferred place puts the box 6 x scale under the inset.
    EXPECT_EQ (keyCellValueBoxBounds (40, 20, 1.0f, true).getY(), 9.0f);
}

TEST (MicrotuningPageLayout, WorkedLayoutAtThousandByEightHundred)
{
    const auto l = computeMicrotuningPageLayout (1000, 800, 1.0f);
    using R = juce::Rectangle<int>;
    const std::pair<R, R> cases[] = {
        { l.keyLabel, R (18, 44, 92, 18) },        { l.keyChooser, R (18, 62, 92, 28) },
        { l.reset, R (900, 62, 82, 28) },          { l.keyboardArea, R (18, 117, 964, 517) },
        { l.keys[0], R (26, 125, 132, 501) },      { l.keys[1], R (117, 125, 82, 351) },
        { l.keys[11], R (836, 125, 132, 501) },    { l.sclLabel, R (18, 657, 220, 18) },
        { l.tuningChooser, R (18, 675, 220, 28) }, { l.importScl, R (18, 711, 112, 28) },
        { l.exportScl, R (18, 747, 112, 28) },     { l.kbmLabel, R (246, 657, 220, 18) },
        { l.mapChooser, R (246, 675, 220, 28) },   { l.importKbm, R (246, 711, 112, 28) },
    };
    for (const auto& [actual, expected] : cases)
        EXPECT_EQ (actual, expected) << expected.toString();
}

TEST (MicrotuningPageLayout, KeysStayInsideTheKeyboardAtEveryScaleAndSize)
{
    for (const float scale : { 0.5f, 0.75f, 1.0f, 1.25f, 2.0f })
        for (const auto& [w, h] : { std::pair{ 1000, 800 }, std::pair{ 400, 300 }, std::pair{ 60, 40 } })
        {
            SCOPED_TRACE (juce::String (scale) + " " + juce::String (w) + "x" + juce::String (h));
            const auto l = computeMicrotuningPageLayout (w, h, scale);
            EXPECT_GE (l.keyboardArea.getHeight(), 0);
            for (int pc = 0; pc < 12; ++pc)
            {
                EXPECT_GE (l.keys[(size_t)pc].getWidth(), 1);
                if (l.keyboardArea.getHeight() > 0 && l.keyboardArea.getWidth() > 100)
                {
                    EXPECT_TRUE (l.keyboardArea.contains (l.keys[(size_t)pc])) << pc;
                }
            }
            // Black keys shorter than white ones, and over the white key to their left.
            if (l.keyboardArea.getHeight() > 20)
            {
                EXPECT_LT (l.keys[1].getHeight(), l.keys[0].getHeight());
            }
        }
}
