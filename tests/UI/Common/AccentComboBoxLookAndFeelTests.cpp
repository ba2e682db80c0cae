#include "UI/Common/AccentComboBoxLookAndFeel.h"
#include "UI/Common/Palette.h"
#include "../UiTestKit.h"

using namespace orvella::ui;
using namespace orvella::uitest;

namespace
{
class AccentComboBoxLookAndFeelTest : public UiTest
{
protected:
    AccentComboBoxLookAndFeel lookAndFeel;
};
} // namespace

TEST_F (AccentComboBoxLookAndFeelTest, MenuSizesFollowTheScale)
{
    struct Case
    {
        float scale;
        int itemHeight, separatorHeight, border, sineWidth;
        float fontHeight;
    };
    const Case cases[] = {
        { 0.5f, 24, 6, 2, 59, 7.0f },   { 0.67f, 24, 6, 3, 79, 9.38f },  { 0.75f, 24, 6, 3, 89, 10.5f },
        { 1.0f, 28, 6, 4, 118, 14.0f }, { 1.25f, 35, 8, 5, 148, 17.5f }, // 147.5 and 7.5 round up
        { 1.5f, 42, 9, 6, 177, 21.0f }, { 2.0f, 56, 12, 8, 236, 28.0f }, // 4 x 8.5 s + 34 s = 136 < 236
        { 0.1f, 24, 6, 2, 59, 7.0f },   { 3.0f, 56, 12, 8, 236, 28.0f }, // clamped
    };
    for (const auto& c : cases)
    {
        lookAndFeel.setScale (c.scale);
        int width = 0, height = 0;
        lookAndFeel.getIdealPopupMenuItemSize ("Sine", false, 20, width, height);
        EXPECT_EQ (height, c.itemHeight) << c.scale;
        EXPECT_EQ (width, c.sineWidth) << c.scale;
        lookAndFeel.getIdealPopupMenuItemSize ({}, true, 20, width, height);
        EXPECT_EQ (width, 1);
        EXPECT_EQ (height, c.separatorHeight) << c.scale;
        EXPECT_EQ (lookAndFeel.getPopupMenuBorderSize(), c.border) << c.scale;
        EXPECT_NEAR (lookAndFeel.getPopupMenuFont().getHeight(), c.fontHeight, 1e-4) << c.scale;
        EXPECT_TRUE (lookAndFeel.getPopupMenuFont().isBold());
    }

    // A long item is as wide as its characters ask.
    lookAndFeel.setScale (1.0f);
    int width = 0, height = 0;
    lookAndFeel.getIdealPopupMenuItemSize ("Sample and hold", false, 20, width, height);
    EXPECT_EQ (width, 128 + 34);
}

TEST_F (AccentComboBoxLookAndFeelTest, AccentTintsChoosersAndMenus)
{
    EXPECT_EQ (lookAndFeel.getAccentColour(), palette::pitchAccent);
    lookAndFeel.setAccentColour (juce::Colour (0xff7f2a2a));
    const std::pair<int, juce::uint32> expected[] = {
        { juce::ComboBox::backgroundColourId, 0xff1e1e1e },
        { juce::ComboBox::outlineColourId, 0x9e7f2a2a },
        { juce::ComboBox::buttonColourId, 0x387f2a2a },
        { juce::ComboBox::arrowColourId, 0x00000000 },
        { juce::ComboBox::textColourId, 0xf0cccccc },
        { juce::PopupMenu::backgroundColourId, 0xf7181818 },
        { juce::PopupMenu::highlightedBackgroundColourId, 0xad7f2a2a },
        { juce::PopupMenu::textColourId, 0xf0cccccc },
        { juce::PopupMenu::highlightedTextColourId, 0xffcccccc },
    };
    for (const auto& [id, argb] : expected)
        EXPECT_EQ (lookAndFeel.findColour (id).getARGB(), argb) << "colour id 0x" << juce::String::toHexString (id);
}

TEST_F (AccentComboBoxLookAndFeelTest, ChooserTextIsNeverSqueezed)
{
    lookAndFeel.setScale (0.5f);
    juce::ComboBox box;
    box.setSize (120, 30);
    juce::Label label;
    lookAndFeel.positionComboBoxText (box, label);
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (1, 1, 118, 28));
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 7.0f); // min (30 x 0.58, 14 s)
    EXPECT_EQ (label.getMinimumHorizontalScale(), 1.0f);
    EXPECT_EQ (label.getJustificationType(), juce::Justification::centred);
}

TEST_F (AccentComboBoxLookAndFeelTest, TickedInactiveItemUsesTheAccentAtReducedAlpha)
{
    lookAndFeel.setAccentColour (juce::Colour (0xff7f2a2a));
    const auto drawItem = [&] (bool active, bool highlighted, bool ticked)
    {
        return paintImage (160, 28,
                           [&] (juce::Graphics& g)
                           {
                               lookAndFeel.drawPopupMenuItem (g, { 0, 0, 160, 28 }, false, active, highlighted, ticked,
                                                              false, "MMMMMMMM", {}, nullptr, nullptr);
                           });
    };
    // The most opaque text pixel carries the text colour's alpha.
    const auto strongest = [] (const juce::Image& image)
    {
        juce::Colour best;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > best.getAlpha())
                    best = image.getPixelAt (x, y);
        return best;
    };
    const auto inactiveTicked = strongest (drawItem (false, false, true));
    EXPECT_NEAR (inactiveTicked.getAlpha(), 107, 3); // 255 x 0.42
    EXPECT_TRUE (coloursNear (inactiveTicked.withAlpha ((juce::uint8)255), juce::Colour (0xff7f2a2a), 3));

    const auto activeTicked = strongest (drawItem (true, false, true));
    EXPECT_GT (activeTicked.getAlpha(), 250);

    // A highlighted active item is filled with the menu highlight.
    const auto lit = drawItem (true, true, false);
    EXPECT_TRUE (coloursNear (lit.getPixelAt (6, 4), juce::Colour (0xad7f2a2a), 3));
    writeSnapshot (lit, "AccentComboBoxLookAndFeel_HighlightedItem");
}
