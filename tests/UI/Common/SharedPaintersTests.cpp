#include "UI/Common/Palette.h"
#include "UI/Common/SharedPainters.h"
#include "../UiTestKit.h"

using namespace orvella::ui;
using namespace orvella::uitest;

namespace
{
class SharedPainters : public UiTest
{
};

juce::Image glowBorder (juce::Colour highlight, float corner, float thickness = 1.0f)
{
    return paintImage (
        100, 60,
        [&] (juce::Graphics& g) {
            drawGlowBorder (g, { 0, 0, 100, 60 }, juce::Colour (0xff050505), highlight, thickness, corner);
        });
}

float brightness (juce::Colour c)
{
    return c.getBrightness();
}
} // namespace

TEST_F (SharedPainters, GlowBorderBevelsOnlyTheTopAndLeftEdges)
{
    const auto image = glowBorder (juce::Colour (0xcc464646), 8.0f);
    writeSnapshot (paintImage (200, 120,
                               [] (juce::Graphics& g) {
                                   drawDefaultShadedPanel (g, { 10, 10, 180, 100 });
                               }),
                   "SharedPainters_DefaultShadedPanel");

    // The bevel runs 1.5 pixels inside the outline; the bottom and right inner edges get none.
    EXPECT_GT (image.getPixelAt (50, 1).getAlpha(), 100);
    EXPECT_GT (image.getPixelAt (1, 30).getAlpha(), 100);
    EXPECT_EQ (image.getPixelAt (50, 58).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (98, 30).getAlpha(), 0);
    // The top edge fades from 0x50 grey at the left to 0x28 at the right.
    EXPECT_GT (image.getPixelAt (12, 1).getRed(), image.getPixelAt (88, 1).getRed());
}

TEST_F (SharedPainters, GlowBorderUsesOnlyTheHighlightAlpha)
{
    EXPECT_TRUE (
        imagesNear (glowBorder (juce::Colour (0xcc464646), 8.0f), glowBorder (juce::Colour (0xccffffff), 8.0f)));
    EXPECT_FALSE (
        imagesNear (glowBorder (juce::Colour (0xcc464646), 8.0f), glowBorder (juce::Colour (0x40464646), 8.0f)));
}

TEST_F (SharedPainters, GlowBorderWithASmallCornerDrawsOnlyTheOutline)
{
    const auto outlineOnly = paintImage (100, 60,
                                         [] (juce::Graphics& g)
                                         {
                                             g.setColour (juce::Colour (0xff050505));
                                             g.drawRoundedRectangle (0.5f, 0.5f, 99.0f, 59.0f, 1.5f, 1.0f);
                                         });
    EXPECT_TRUE (imagesNear (glowBorder (juce::Colour (0xcc464646), 1.5f), outlineOnly));
    EXPECT_FALSE (imagesNear (glowBorder (juce::Colour (0xcc464646), 3.0f), outlineOnly));
}

TEST_F (SharedPainters, ScrollbarWithoutThumbDrawsTheTrackOnly)
{
    const auto image =
        paintImage (12, 100,
                    [] (juce::Graphics& g) {
                        drawSfzScrollbar (g, 0, 0, 12, 100, true, 20, 0, true, true, palette::teal, palette::lightTeal);
                    });
    EXPECT_EQ (inkBounds (image), juce::Rectangle<int> (1, 1, 10, 98));
    EXPECT_TRUE (coloursNear (image.getPixelAt (6, 40), juce::Colour (0xb8212121)));

    const auto nothing = paintImage (
        12, 100,
        [] (juce::Graphics& g)
        { drawSfzScrollbar (g, 0, 0, 0, 100, true, 20, 40, false, false, palette::teal, palette::lightTeal); });
    EXPECT_TRUE (inkBounds (nothing).isEmpty());
}

TEST_F (SharedPainters, SortBadgeKeepsItsMinimumSize)
{
    struct Case
    {
        float scale;
        int diameter;
        int centreX; // cell right - diameter / 2 - round (6 s)
    };
    for (const auto& c : { Case{ 0.5f, 12, 200 - 6 - 3 }, Case{ 1.0f, 16, 200 - 8 - 6 },
                           Case{ 1.25f, 20, 200 - 10 - 8 }, Case{ 2.0f, 32, 200 - 16 - 12 } })
    {
        const auto image = paintImage (200, 40,
                                       [&] (juce::Graphics& g) {
                                           drawSortIndicator (g, { 0, 0, 200, 40 }, palette::teal, true, c.scale);
                                       });
        const auto ink = inkBounds (image);
        // The badge's outline is centred half a pixel inside it, max (s, 1) wide.
        EXPECT_NEAR (ink.getWidth(), c.diameter - 1.0f + juce::jmax (c.scale, 1.0f), 2.0f) << c.scale;
        EXPECT_NEAR (ink.getCentreX(), c.centreX, 1) << c.scale;
        EXPECT_NEAR (ink.getCentreY(), 20, 1) << c.scale;
    }
}

TEST_F (SharedPainters, GradientPanelIsLitFromBelow)
{
    const auto image = paintImage (200, 100,
                                   [] (juce::Graphics& g) {
                                       drawGradientPanel (g, { 0, 0, 200, 100 }, 0.12f);
                                   });
    writeSnapshot (image, "SharedPainters_GradientPanel");
    const auto lowerMiddle = image.getPixelAt (100, 90);
    EXPECT_GT (brightness (lowerMiddle), brightness (image.getPixelAt (12, 12)));
    EXPECT_GT (brightness (lowerMiddle), brightness (image.getPixelAt (188, 12)));
    EXPECT_GT (brightness (image.getPixelAt (100, 50)), brightness (image.getPixelAt (100, 12)));
}

TEST_F (SharedPainters, ComboBoxAndCaptionStyling)
{
    juce::ComboBox box;
    juce::LookAndFeel_V4 lookAndFeel;
    styleComboBox (box, lookAndFeel);
    EXPECT_EQ (&box.getLookAndFeel(), &lookAndFeel);
    EXPECT_EQ (box.findColour (juce::ComboBox::backgroundColourId).getARGB(), 0xff1e1e1eu);
    EXPECT_EQ (box.findColour (juce::ComboBox::outlineColourId).getARGB(), 0x9e523760u);
    EXPECT_EQ (box.findColour (juce::ComboBox::buttonColourId).getARGB(), 0x47523760u);
    EXPECT_EQ (box.findColour (juce::ComboBox::textColourId).getARGB(), 0xf0ccccccu);
    EXPECT_EQ (box.findColour (juce::ComboBox::arrowColourId).getARGB(), 0u);
    box.setLookAndFeel (nullptr);

    juce::Label label;
    styleFieldLabel (label, "Cutoff", 1.5f);
    EXPECT_EQ (label.getText(), "Cutoff");
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 21.0f);
    EXPECT_TRUE (label.getFont().isBold());
    EXPECT_EQ (label.getJustificationType(), juce::Justification::centred);
    EXPECT_FLOAT_EQ (label.getMinimumHorizontalScale(), 0.72f);
    EXPECT_EQ (label.findColour (juce::Label::textColourId).getARGB(), 0xc7ccccccu);
}
