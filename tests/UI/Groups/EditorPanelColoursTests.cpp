#include "UI/Groups/EditorPanelColours.h"

#include <gtest/gtest.h>

using namespace orvella::ui;

TEST (EditorPanelColours, DimmingPerStateAndKeytrackDimmedTwiceWhenOff)
{
    const juce::Colour amp (0xff7f2a2a), grey (0xff565656), on (0xffcccccc), off (0xff4d4d4d);
    const auto dimmed = dimmedEditorColour (amp);
    EXPECT_FLOAT_EQ (dimmed.getSaturation(), 0.0f);
    EXPECT_EQ (dimmed.getAlpha(), 255);
    EXPECT_NE (dimmed, amp);
    EXPECT_EQ (juce::Colour (0xff523760).brighter (0.12f), juce::Colour (0xff644c71));

    struct Case
    {
        bool enabled, drums;
        juce::Colour section, text, keytrackText, caption, lfo4, keytrack;
    };
    const Case cases[] = {
        { true, false, amp, on, on, juce::Colour (0xff644c71), grey, amp },
        { true, true, amp, on, off, juce::Colour (0xff644c71), grey, dimmed },
        { false, false, dimmed, off, off, off, dimmedEditorColour (grey), dimmedEditorColour (dimmed) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.enabled << c.drums);
        const auto colours = computeEditorPanelColours (c.enabled, c.drums);
        EXPECT_EQ (colours.sections[0], c.section);
        EXPECT_EQ (colours.lfos[0], c.section);
        EXPECT_EQ (colours.text, c.text);
        EXPECT_EQ (colours.keytrackText, c.keytrackText);
        EXPECT_EQ (colours.caption, c.caption);
        EXPECT_EQ (colours.lfos[3], c.lfo4);
        EXPECT_EQ (colours.keytracks[0], c.keytrack);
    }
}
