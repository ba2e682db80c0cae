#include "UI/Common/Palette.h"
#include "UI/Common/SFZLookAndFeel.h"
#include "UI/Common/SfzHeaderCommandButton.h"
#include "UI/Common/TonewrightEditButton.h"
#include "UI/Common/UiRounding.h"
#include "UI/Common/UiScale.h"
#include "../UiTestKit.h"

using namespace orvella::ui;
using namespace orvella::uitest;

namespace
{
class HeaderButtons : public UiTest
{
};

int brightness (juce::Colour c)
{
    return c.getRed() + c.getGreen() + c.getBlue();
}

// Height of the label's light ink (the bodies are dark).
int labelInkHeight (SfzHeaderCommandButton& button)
{
    return boundsWhere (paintComponent (button), [] (juce::Colour c) { return brightness (c) > 3 * 0x70; }).getHeight();
}
} // namespace

TEST_F (HeaderButtons, LabelFontHeightByLookLabelWidthAndScale)
{
    struct Case
    {
        bool header;
        const char* label;
        int width;
        float scale;
        float height;
    };
    const Case cases[] = {
        { true, "<<", 20, 1.0f, 17.0f },          { true, ">>", 200, 2.0f, 34.0f },
        { true, "Library", 30, 1.0f, 18.0f },     { true, "Settings", 200, 0.5f, 9.0f },
        { true, "Group FX", 57, 1.0f, 12.5f },    { true, "Group FX", 56, 1.0f, 9.0f },
        { true, "Scales", 80, 1.0f, 14.0f },      { true, "Scales", 56, 1.0f, 9.0f },
        { true, "Scales", 70, 1.25f, 11.25f },    { true, "Scales", 71, 1.25f, 17.5f }, // 56 x 1.25 = 70
        { true, "Send FX", 42, 0.75f, 6.75f },    { true, "Send FX", 43, 0.75f, 9.375f },
        { true, "File", 0, 1.0f, 9.0f },          { false, "<<", 10, 1.0f, 19.0f },
        { false, "Re-Trigger", 30, 1.0f, 14.0f }, { false, "One click Load", 300, 2.0f, 28.0f },
        { false, "Library", 300, 1.0f, 14.0f },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (SfzHeaderCommandButton::labelFontHeight (c.header, c.label, c.width, c.scale), c.height)
            << c.label << " " << c.width << " at " << c.scale << (c.header ? " header" : " default");
}

TEST_F (HeaderButtons, AClickIsAPressReleasedInsideOrReturnOrSpace)
{
    enum Step
    {
        pressInside,
        pressRight,
        dragOutside,
        leave,
        enter,
        releaseHere,
        releaseWhereDragged,
        releaseAtRightEdge,
        returnKey,
        spaceKey,
        shiftSpace,
        disable
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        int clicks;
    };
    const Case cases[] = {
        { "press and release inside", { pressInside, releaseHere }, 1 },
        { "any button", { pressRight, releaseHere }, 1 },
        { "release outside", { pressInside, dragOutside, releaseWhereDragged }, 0 },
        { "leave and come back", { pressInside, leave, enter, releaseHere }, 0 },
        { "release on the right edge", { pressInside, releaseAtRightEdge }, 0 },
        { "release without a press", { enter, releaseHere }, 0 },
        { "return", { returnKey }, 1 },
        { "space", { spaceKey }, 1 },
        { "space with shift", { shiftSpace }, 0 },
        { "disabled", { disable, pressInside, releaseHere, returnKey }, 0 },
    };

    for (const auto& c : cases)
    {
        for (const auto tonewright : { false, true })
        {
            SfzHeaderCommandButton command ("File");
            TonewrightEditButton editButton;
            juce::Component& button = tonewright ? static_cast<juce::Component&> (editButton) : command;
            int clicks = 0;
            command.onClick = editButton.onClick = [&clicks] { ++clicks; };
            button.setSize (80, 30);
            button.setVisible (true); // a hidden button ignores the mouse

            MouseDriver mouse (button);
            for (const auto step : c.steps)
            {
                switch (step)
                {
                    case pressInside:
                        mouse.press ({ 40.0f, 15.0f });
                        break;
                    case pressRight:
                        mouse.press ({ 40.0f, 15.0f }, juce::ModifierKeys::rightButtonModifier);
                        break;
                    case dragOutside:
                        mouse.dragTo ({ 120.0f, 15.0f });
                        break;
                    case leave:
                        button.mouseExit (makeMouseEvent (button, { 120.0f, 15.0f }, {}));
                        break;
                    case enter:
                        button.mouseEnter (makeMouseEvent (button, { 40.0f, 15.0f }, {}));
                        break;
                    case releaseHere:
                        button.mouseUp (makeMouseEvent (button, { 40.0f, 15.0f }, {}));
                        break;
                    case releaseWhereDragged:
                        mouse.release();
                        break;
                    case releaseAtRightEdge:
                        button.mouseUp (makeMouseEvent (button, { 80.0f, 15.0f }, {}));
                        break;
                    case returnKey:
                        button.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
                        break;
                    case spaceKey:
                        button.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey));
                        break;
                    case shiftSpace:
                        button.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey, juce::ModifierKeys::shiftModifier, 0));
                        break;
                    case disable:
                        button.setEnabled (false);
                        break;
                }
            }
            EXPECT_EQ (clicks, c.clicks) << c.name << (tonewright ? " (Tonewright)" : "");
        }
    }

    // Without onClick a click only repaints.
    SfzHeaderCommandButton silent ("File");
    silent.setSize (80, 30);
    silent.setVisible (true);
    MouseDriver mouse (silent);
    mouse.press ({ 10.0f, 10.0f });
    mouse.release();
    EXPECT_FALSE (silent.isPressed());
}

TEST_F (HeaderButtons, ScaleIsClampedToTheUiRange)
{
    SfzHeaderCommandButton button ("File");
    TonewrightEditButton editButton;
    for (const auto& [set, stored] : { std::pair{ 5.0f, 2.0f }, { 0.1f, 0.5f }, { 1.25f, 1.25f } })
    {
        setUiScale (button, set);
        setUiScale (editButton, set);
        EXPECT_FLOAT_EQ (button.getScale(), stored);
        EXPECT_FLOAT_EQ (editButton.getScale(), stored);
    }
}

TEST_F (HeaderButtons, HeaderLabelsWithASpaceWrapOntoTwoLines)
{
    for (const auto scale : testScales)
    {
        SfzHeaderCommandButton twoWords ("Group FX"), oneWord ("Scales");
        for (auto* b : { &twoWords, &oneWord })
        {
            b->setHeaderStyle();
            setUiScale (*b, scale);
            b->setSize (scaledLength (90.0f, scale), scaledLength (44.0f, scale));
        }
        EXPECT_GT (labelInkHeight (twoWords), labelInkHeight (oneWord) * 3 / 2) << scale;

        // The default look never wraps.
        SfzHeaderCommandButton plain ("Group FX");
        setUiScale (plain, scale);
        plain.setSize (scaledLength (90.0f, scale), scaledLength (44.0f, scale));
        EXPECT_LT (labelInkHeight (plain), labelInkHeight (twoWords) * 3 / 4) << scale;
    }
}

TEST_F (HeaderButtons, SelectedAndHoveredLooks)
{
    for (const auto scale : testScales)
    {
        SCOPED_TRACE (testing::Message() << "scale " << scale);
        const auto w = scaledLength (90.0f, scale);
        const auto h = scaledLength (30.0f, scale);

        // Default look: the accent outline while selected, a black one otherwise.
        SfzHeaderCommandButton key ("On");
        setUiScale (key, scale);
        key.setSize (w, h);
        key.setVisible (true);
        const auto plain = paintComponent (key);
        key.setSelected (true);
        const auto selected = paintComponent (key);
        const auto outline = selected.getPixelAt (w / 2, 0);
        EXPECT_GT (outline.getGreen(), outline.getRed() + 0x30) << outline.toDisplayString (true);
        EXPECT_LT (brightness (plain.getPixelAt (w / 2, 0)), 3 * 0x10);

        // Unselected, the bevel along the top brightens on hover.
        key.setSelected (false);
        static_cast<juce::Component&> (key).mouseEnter (makeMouseEvent (key, { 5.0f, 5.0f }, {}));
        const auto hovered = paintComponent (key);
        const auto bevelY = (int)(1.5f * std::max (1.0f, scale));
        EXPECT_GT (brightness (hovered.getPixelAt (w / 3, bevelY)), brightness (plain.getPixelAt (w / 3, bevelY)));

        // Header look: selected tints the body towards the accent.
        SfzHeaderCommandButton tab ("Send FX");
        tab.setHeaderStyle();
        setUiScale (tab, scale);
        tab.setSize (w, h);
        const auto idle = paintComponent (tab);
        tab.setSelected (true);
        const auto current = paintComponent (tab);
        const juce::Point<int> body (w - scaledLength (6.0f, scale), h / 2);
        EXPECT_GT (current.getPixelAt (body.x, body.y).getGreen(), idle.getPixelAt (body.x, body.y).getGreen());

        tab.setHighlighted (true);
        writeSnapshot (paintComponent (tab), "HeaderCommandButton-tab-" + juce::String (scale, 2));
        key.setSelected (true);
        writeSnapshot (paintComponent (key), "HeaderCommandButton-key-" + juce::String (scale, 2));
    }
}

TEST_F (HeaderButtons, TonewrightLayoutShrinksTheCaptionBeforeTheIcon)
{
    struct Case
    {
        int width, height;
        float scale;
        juce::Rectangle<int> icon, caption;
    };
    const Case cases[] = {
        { 200, 40, 1.0f, { 8, 7, 26, 26 }, { 42, 0, 150, 40 } },
        { 49, 40, 1.0f, { 8, 7, 26, 26 }, { 41, 0, 0, 40 } },    // narrower than 3p + box: no caption
        { 30, 40, 1.0f, { 2, 7, 26, 26 }, { 22, 0, 0, 40 } },    // narrower than 2p + box: the icon overflows evenly
        { 200, 20, 1.0f, { 8, 3, 14, 14 }, { 30, 0, 162, 20 } }, // short: the box leaves 6 px
        { 400, 80, 2.0f, { 16, 14, 52, 52 }, { 84, 0, 300, 80 } },
        { 150, 30, 0.75f, { 6, 5, 20, 20 }, { 32, 0, 112, 30 } },
        { 100, 4, 1.0f, { 8, 1, 1, 1 }, { 17, 0, 75, 4 } },
    };
    for (const auto& c : cases)
    {
        const auto l = TonewrightEditButton::computeLayout (c.width, c.height, c.scale);
        EXPECT_EQ (l.icon, c.icon) << c.width << "x" << c.height << " at " << c.scale;
        EXPECT_EQ (l.caption, c.caption) << c.width << "x" << c.height << " at " << c.scale;
    }

    TonewrightEditButton button;
    EXPECT_TRUE (button.hasIcon());
    for (const auto scale : testScales)
    {
        setUiScale (button, scale);
        button.setSize (scaledLength (230.0f, scale), scaledLength (40.0f, scale));
        const auto image = paintComponent (button);
        writeSnapshot (image, "TonewrightEditButton-" + juce::String (scale, 2));
    }
}

// A selected button draws the accent and label colour of the nearest component that set them, its own first;
// with none set anywhere, teal.
TEST_F (HeaderButtons, ColoursComeFromTheNearestComponentThatSetsThem)
{
    // outer, inner, button
    using Place = std::function<void (juce::Component&, juce::Component&, SfzHeaderCommandButton&)>;
    const juce::Colour accent (0xffc04070), text (0xffe0c040), other (0xff4070c0);
    const auto paintPlaced = [] (bool header, const Place& place)
    {
        juce::Component outer, inner;
        SfzHeaderCommandButton button ("Scaled");
        if (header)
            button.setHeaderStyle();
        for (auto* c : { &outer, &inner, static_cast<juce::Component*> (&button) })
            c->setSize (90, 30);
        outer.addAndMakeVisible (inner);
        inner.addAndMakeVisible (button);
        button.setSelected (true);
        place (outer, inner, button);
        return paintComponent (outer);
    };
    const auto setBoth = [] (juce::Component& c, juce::Colour a, juce::Colour t)
    {
        c.setColour (SFZLookAndFeel::accentColourId, a);
        c.setColour (SFZLookAndFeel::controlTextColourId, t);
    };

    for (const auto header : { false, true })
    {
        SCOPED_TRACE (header ? "header look" : "default look");
        const auto onItself = paintPlaced (header,
                                           [&] (auto&, auto&, auto& b)
                                           {
                                               b.setAccentColour (accent);
                                               b.setSelectedTextColour (text);
                                           });
        const auto fromTwoUp = paintPlaced (header, [&] (auto& o, auto&, auto&) { setBoth (o, accent, text); });
        const auto nearerWins = paintPlaced (header,
                                             [&] (auto& o, auto& i, auto&)
                                             {
                                                 setBoth (o, other, other);
                                                 setBoth (i, accent, text);
                                             });
        const auto ownWins = paintPlaced (header,
                                          [&] (auto& o, auto&, auto& b)
                                          {
                                              setBoth (o, other, other);
                                              b.setAccentColour (accent);
                                              b.setSelectedTextColour (text);
                                          });
        const auto noneSet = paintPlaced (header, [] (auto&, auto&, auto&) {});
        const auto teal = paintPlaced (header,
                                       [] (auto&, auto&, auto& b)
                                       {
                                           b.setAccentColour (palette::teal);
                                           b.setSelectedTextColour (palette::lightTeal);
                                       });
        EXPECT_FALSE (imagesNear (onItself, noneSet, 0));
        EXPECT_TRUE (imagesNear (fromTwoUp, onItself, 0));
        EXPECT_TRUE (imagesNear (nearerWins, onItself, 0));
        EXPECT_TRUE (imagesNear (ownWins, onItself, 0));
        EXPECT_TRUE (imagesNear (noneSet, teal, 0));
    }
}
