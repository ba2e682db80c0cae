#include "UI/Common/EmbeddedFonts.h"
#include "UI/Common/Palette.h"
#include "UI/Common/SFZLookAndFeel.h"
#include "UI/Common/UiScale.h"
#include "../UiTestKit.h"

using namespace orvella::ui;
using namespace orvella::uitest;

namespace
{
class SFZLookAndFeelTest : public UiTest
{
protected:
    SFZLookAndFeel lookAndFeel;
};

juce::Colour centreOf (const juce::Image& image)
{
    return image.getPixelAt (image.getWidth() / 2, image.getHeight() / 4);
}
} // namespace

TEST_F (SFZLookAndFeelTest, ColourTable)
{
    const std::pair<int, juce::uint32> expected[] = {
        { juce::ResizableWindow::backgroundColourId, 0xff141414 },
        { juce::DocumentWindow::textColourId, 0xffcccccc },
        { juce::PopupMenu::backgroundColourId, 0xf2181818 },
        { juce::ComboBox::backgroundColourId, 0xff181818 },
        { juce::PopupMenu::highlightedBackgroundColourId, 0xff008e84 },
        { juce::Label::textColourId, 0xffcccccc },
        { juce::TextButton::textColourOffId, 0xffcccccc },
        { juce::TextButton::textColourOnId, 0xffcccccc },
        { juce::TextButton::buttonColourId, 0xff141414 },
        { juce::TextButton::buttonOnColourId, 0x6b008e84 },
        { juce::ComboBox::textColourId, 0xffcccccc },
        { juce::ComboBox::outlineColourId, 0xb8000000 },
        { juce::ComboBox::arrowColourId, 0xdb7ad6c4 },
        { juce::PopupMenu::textColourId, 0xffcccccc },
        { juce::PopupMenu::highlightedTextColourId, 0xffcccccc },
        { juce::ListBox::backgroundColourId, 0xfa141414 },
        { juce::ListBox::outlineColourId, 0xff000000 },
        { juce::TextEditor::backgroundColourId, 0xff181818 },
        { juce::TextEditor::textColourId, 0xffcccccc },
        { juce::TextEditor::outlineColourId, 0xb8000000 },
        { juce::TextEditor::focusedOutlineColourId, 0xdb008e84 },
        { juce::ToggleButton::textColourId, 0xffcccccc },
    };
    for (const auto& [id, argb] : expected)
        EXPECT_EQ (lookAndFeel.findColour (id).getARGB(), argb) << "colour id 0x" << juce::String::toHexString (id);
    EXPECT_EQ (lookAndFeel.getTypefaceForFont (juce::Font (14.0f, juce::Font::plain)), getMontserratRegularTypeface());
}

TEST_F (SFZLookAndFeelTest, TextButtonFillFollowsItsState)
{
    juce::TextButton button;
    button.setLookAndFeel (&lookAndFeel);
    button.setSize (80, 30);

    const auto normal = juce::Colour (0xff141414);
    struct Case
    {
        juce::Button::ButtonState state;
        juce::Colour expected;
        const char* name;
    };
    const Case cases[] = {
        { juce::Button::buttonNormal, normal, "normal" },
        { juce::Button::buttonOver, juce::Colour (0xff252525), "hover" }, // brighter by 0.08
        { juce::Button::buttonDown, normal.interpolatedWith (palette::teal, 0.3f), "down" },
    };
    for (const auto& c : cases)
    {
        button.setState (c.state);
        const auto image = paintComponent (button);
        EXPECT_TRUE (coloursNear (centreOf (image), c.expected)) << c.name;
        writeSnapshot (paintComponent (button, 2.0f), juce::String ("SFZLookAndFeel_TextButton_") + c.name);
    }

    // A transparent button colour is drawn in the window background, not left see-through.
    button.setState (juce::Button::buttonNormal);
    button.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    EXPECT_TRUE (coloursNear (centreOf (paintComponent (button)), normal));
    button.setLookAndFeel (nullptr);
}

TEST_F (SFZLookAndFeelTest, ScrollbarThumbOpacityFollowsTheMouse)
{
    juce::ScrollBar bar (true);
    const auto track = juce::Colour (0xb8212121);
    struct Case
    {
        bool over, down;
        juce::uint8 alpha;
    };
    for (const auto& c : { Case{ false, false, 148 }, Case{ true, false, 199 }, Case{ true, true, 235 } })
    {
        const auto image =
            paintImage (12, 100,
                        [&] (juce::Graphics& g)
                        { lookAndFeel.drawScrollbar (g, bar, 0, 0, 12, 100, true, 20, 40, c.over, c.down); });
        const auto expected = track.overlaidWith (palette::teal.withAlpha (c.alpha));
        // Two layers blended in premultiplied storage: allow a little more than one layer's rounding.
        EXPECT_TRUE (coloursNear (image.getPixelAt (6, 40), expected, 4)) << (int)c.alpha;
        EXPECT_TRUE (coloursNear (image.getPixelAt (6, 80), track));
    }
}

TEST_F (SFZLookAndFeelTest, ToggleBoxFollowsTheButtonSize)
{
    juce::ToggleButton toggle;
    toggle.setLookAndFeel (&lookAndFeel);
    struct Case
    {
        int width, height;
        juce::Rectangle<int> box; // the tick box as drawn (its outline included)
    };
    for (const auto& c : { Case{ 100, 24, { 4, 4, 16, 16 } }, Case{ 20, 24, { 4, 4, 12, 16 } }, Case{ 100, 8, {} } })
    {
        toggle.setSize (c.width, c.height);
        const auto ink = inkBounds (paintComponent (toggle));
        EXPECT_EQ (ink, c.box) << c.width << " x " << c.height;
    }
    toggle.setLookAndFeel (nullptr);
}

TEST_F (SFZLookAndFeelTest, TitleBarShowsEveryWindowNameButTheMainWindows)
{
    for (const auto* name : { "Orvella", "Audio Settings" })
    {
        juce::DocumentWindow window (name, juce::Colours::black, 0, false);
        const auto image =
            paintImage (300, 30,
                        [&] (juce::Graphics& g)
                        { lookAndFeel.drawDocumentWindowTitleBar (window, g, 300, 30, 0, 300, nullptr, true); });
        const auto ink = inkBounds (image.getClippedImage ({ 0, 0, 300, 28 }), juce::Colour (0xff242424));
        EXPECT_EQ (ink.isEmpty(), juce::String (name) == "Orvella") << name;
    }
}

TEST_F (SFZLookAndFeelTest, TitleBarButtonsSitInARow)
{
    juce::DocumentWindow window ("w", juce::Colours::black, 0, false);
    juce::TextButton minimise, maximise, close;

    lookAndFeel.positionDocumentWindowButtons (window, 10, 2, 500, 30, &minimise, &maximise, &close, false);
    EXPECT_EQ (close.getBounds(), juce::Rectangle<int> (478, 2, 32, 32));
    EXPECT_EQ (maximise.getX(), 446);
    EXPECT_EQ (minimise.getX(), 414);

    lookAndFeel.positionDocumentWindowButtons (window, 10, 2, 500, 30, &minimise, &maximise, &close, true);
    EXPECT_EQ (close.getX(), 10);
    EXPECT_EQ (minimise.getX(), 42);
    EXPECT_EQ (maximise.getX(), 74);

    // A missing button leaves no gap.
    lookAndFeel.positionDocumentWindowButtons (window, 10, 2, 500, 30, &minimise, nullptr, &close, false);
    EXPECT_EQ (minimise.getX(), 446);

    std::unique_ptr<juce::Button> made (lookAndFeel.createDocumentWindowButton (juce::DocumentWindow::closeButton));
    EXPECT_EQ (made->getName(), "Window control");
}

TEST_F (SFZLookAndFeelTest, ButtonAndChooserFontsShrinkWithTheirHeight)
{
    juce::TextButton button;
    juce::ComboBox box;
    struct Case
    {
        int height;
        float buttonFont, boxFont;
    };
    for (const auto& c : { Case{ 20, 9.6f, 11.2f }, Case{ 26, 12.48f, 14.0f }, Case{ 40, 14.0f, 14.0f } })
    {
        const auto buttonFont = lookAndFeel.getTextButtonFont (button, c.height);
        EXPECT_FLOAT_EQ (buttonFont.getHeight(), c.buttonFont);
        EXPECT_TRUE (buttonFont.isBold());
        box.setSize (100, c.height);
        EXPECT_FLOAT_EQ (lookAndFeel.getComboBoxFont (box).getHeight(), c.boxFont);
        EXPECT_EQ (lookAndFeel.getComboBoxFont (box).getTypefaceName(), "Montserrat");
    }
}

TEST_F (SFZLookAndFeelTest, PortamentoToggleCornerFollowsTheScaleOfItsPanel)
{
    juce::Component panel;
    juce::TextButton button;
    button.setLookAndFeel (&lookAndFeel);
    button.setComponentID (SFZLookAndFeel::portamentoToggleId);
    button.setSize (80, 30);
    panel.addAndMakeVisible (button);

    // At the panel's scale 0.5 (corner 2) the corner pixel is nearly covered; at 2 (corner 8) it lies outside
    // the rounded shape. Nobody hands the button or the look-and-feel the scale.
    setUiScale (panel, 0.5f);
    const auto atScaleHalf = paintComponent (button);
    setUiScale (panel, 2.0f);
    const auto atScaleTwo = paintComponent (button);
    EXPECT_GT (atScaleHalf.getPixelAt (1, 2).getAlpha(), 150);
    EXPECT_LT (atScaleTwo.getPixelAt (1, 2).getAlpha(), 40);

    // Off, the shading runs from 0x282828 at the top to 0x141414 at the bottom.
    EXPECT_GT (atScaleTwo.getPixelAt (40, 4).getRed(), atScaleTwo.getPixelAt (40, 26).getRed());
    button.setToggleState (true, juce::dontSendNotification);
    button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff2a517f));
    EXPECT_TRUE (coloursNear (paintComponent (button).getPixelAt (40, 20), juce::Colour (0xff2a517f), 3));
    button.setLookAndFeel (nullptr);
}
