#include "UI/Common/SFZPanel.h"
#include "UI/Common/UiScale.h"
#include "../UiTestKit.h"

using namespace orvella::ui;
using namespace orvella::uitest;

namespace
{
class SFZPanelTest : public UiTest
{
protected:
    SFZPanel panel{ juce::Colour (0xff141414), juce::Colour (0xff050505), juce::Colour (0xcc464646) };
};
} // namespace

TEST_F (SFZPanelTest, TitleMetricsFollowTheScale)
{
    struct Case
    {
        float scale;
        int inset, titleHeight;
        float fontHeight;
    };
    const Case cases[] = {
        { 0.5f, 4, 11, 9.0f },   { 0.67f, 5, 15, 12.06f }, { 0.75f, 6, 17, 13.5f }, // 16.5 rounds up
        { 1.0f, 8, 22, 18.0f },  { 1.25f, 10, 28, 22.5f },                          // 27.5 rounds up
        { 1.5f, 12, 33, 27.0f }, { 2.0f, 16, 44, 36.0f },  { 0.1f, 4, 11, 9.0f },   { 3.0f, 16, 44, 36.0f }, // clamped
    };
    for (const auto& c : cases)
    {
        setUiScale (panel, c.scale);
        EXPECT_EQ (panel.getTitleInset(), c.inset) << c.scale;
        EXPECT_EQ (panel.getTitleHeight(), c.titleHeight) << c.scale;
        EXPECT_NEAR (panel.getTitleFont().getHeight(), c.fontHeight, 1e-4) << c.scale;
    }

    setUiScale (panel, 3.0f);
    EXPECT_EQ (panel.getScale(), 2.0f);
    setUiScale (panel, 2.5f);
    EXPECT_EQ (panel.getScale(), 2.0f);
}

TEST_F (SFZPanelTest, ReadsItsScaleFromTheNearestScaledAncestor)
{
    juce::Component outer, middle;
    outer.addAndMakeVisible (middle);
    middle.addAndMakeVisible (panel);
    EXPECT_EQ (panel.getTitleHeight(), 22); // nothing scaled: 1

    setUiScale (outer, 1.5f);
    EXPECT_EQ (panel.getTitleHeight(), 33);
    setUiScale (outer, 0.5f); // no copy is kept: a later scale reaches the panel at once
    EXPECT_EQ (panel.getTitleHeight(), 11);

    setUiScale (panel, 2.0f); // a scale of its own wins over its ancestors'
    EXPECT_EQ (panel.getTitleHeight(), 44);
    setUiScale (outer, 1.0f);
    EXPECT_EQ (panel.getScale(), 2.0f);
    middle.removeChildComponent (&panel);
}

TEST_F (SFZPanelTest, GradientIsFlatBelowItsSplit)
{
    panel.setSize (200, 100);
    panel.setGradientColours (juce::Colour (0xff606060), juce::Colour (0xff101010));
    panel.enableGradientBackground();
    const auto image = paintComponent (panel);
    writeSnapshot (image, "SFZPanel_Gradient");

    for (const auto y : { 42, 60, 90 })
        EXPECT_TRUE (coloursNear (image.getPixelAt (100, y), juce::Colour (0xff101010))) << y;
    EXPECT_GT (image.getPixelAt (100, 15).getRed(), 0x20);

    panel.setGradientSplit (0.8f);
    EXPECT_GT (paintComponent (panel).getPixelAt (100, 60).getRed(), 0x14);
}

TEST_F (SFZPanelTest, TitlesDrawWhereTheyBelong)
{
    panel.setSize (300, 120);
    const auto untitled = paintComponent (panel);
    const auto titleRow = juce::Rectangle<int> (10, 9, 280, 20);
    EXPECT_TRUE (inkBounds (untitled.getClippedImage (titleRow), juce::Colour (0xff141414)).isEmpty());
    const auto heightWithoutTitle = panel.getTitleHeight();

    panel.setPanelTitle ("Groups");
    const auto titled = paintComponent (panel);
    const auto titleInk = inkBounds (titled.getClippedImage (titleRow), juce::Colour (0xff141414));
    EXPECT_FALSE (titleInk.isEmpty());
    EXPECT_LT (titleInk.getX(), 10); // top left
    EXPECT_EQ (panel.getTitleHeight(), heightWithoutTitle);
    writeSnapshot (paintComponent (panel, 2.0f), "SFZPanel_Title");
}

TEST_F (SFZPanelTest, SecondaryTitleWithALineBreakTakesTwoLines)
{
    struct Exposed : SFZPanel
    {
        using SFZPanel::secondaryTitleOffset;
        using SFZPanel::SFZPanel;
    };
    Exposed exposed{ juce::Colour (0xff141414), juce::Colour (0xff050505), juce::Colour (0xcc464646) };
    exposed.setSize (300, 120);
    exposed.secondaryTitleOffset = 20;

    const auto inkHeight = [&] (const juce::String& text)
    {
        exposed.setSecondaryTitle (text);
        return inkBounds (paintComponent (exposed).getClippedImage ({ 10, 4, 280, 60 }), juce::Colour (0xff141414))
            .getHeight();
    };
    const auto oneLine = inkHeight ("Amp Filter");
    const auto twoLines = inkHeight ("Amp\nFilter");
    EXPECT_GT (twoLines, oneLine + 8);
    writeSnapshot (paintComponent (exposed, 2.0f), "SFZPanel_SecondaryTwoLines");
}
