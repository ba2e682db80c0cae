#include "UI/Common/SFZKnob.h"
#include "UI/Common/SFZLookAndFeel.h"
#include "UI/Common/UiScale.h"
#include "UI/Common/ValueEditDialog.h"
#include "../UiTestKit.h"

#include <cmath>

using namespace orvella::ui;
using namespace orvella::uitest;

namespace
{
juce::String panText (double v)
{
    if (std::abs (v) < 0.5)
        return "C";
    return juce::String (juce::roundToInt (std::abs (v))) + (v < 0 ? " L" : " R");
}

class SFZKnobTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        host.setSize (400, 300);
        host.addAndMakeVisible (knob);
        knob.setBounds (100, 50, 120, 140);
        knob.onValueChange = [this] { ++changes; };
    }

    void TearDown() override { closeOpenValueEditor(); }

    void makePanKnob()
    {
        knob.getSlider().setRange (-100.0, 100.0, 1.0);
        knob.setValueToTextFunction (panText);
        knob.setBipolar (true);
    }

    void commitTyped (const juce::String& text)
    {
        ASSERT_TRUE (typeIntoValueEditor (knob.getSlider(), { 60, 100 }, text));
    }

    // Alpha of the knob drawn at scale 2 at an angle (degrees, 0 at twelve o'clock) and a distance from the ring.
    int alphaAt (const juce::Image& image, float degrees, float offset)
    {
        const auto layout = knob.getLayout();
        const auto a = juce::degreesToRadians (degrees);
        const auto r = layout.radius + offset;
        return image
            .getPixelAt (juce::roundToInt (layout.centre.x + r * std::sin (a)),
                         juce::roundToInt (layout.centre.y - r * std::cos (a)))
            .getAlpha();
    }

    juce::Component host;
    SFZKnob knob;
    int changes = 0;
};

bool lit (int alpha)
{
    return alpha > 230;
}
bool dark (int alpha)
{
    return alpha > 40 && alpha < 170;
}
} // namespace

TEST (SFZKnobLayout, SizesFollowTheScale)
{
    struct Case
    {
        float width, height, scale;
        float diameter;
        juce::Rectangle<int> label, value;
    };
    const Case cases[] = {
        { 60, 100, 0.5f, 60, { 0, 42, 60, 8 }, { 0, 66, 60, 9 } },
        { 60, 100, 0.75f, 60, { 0, 37, 60, 12 }, { 0, 58, 60, 14 } },
        { 48, 41, 0.75f, 23, { 13, 8, 23, 12 }, { 13, 10, 23, 14 } }, // left 12.5 rounds up
        { 60, 100, 1.0f, 60, { 0, 33, 60, 16 }, { 0, 51, 60, 18 } },
        { 60, 100, 1.25f, 60, { 0, 29, 60, 20 }, { 0, 44, 60, 23 } }, // strip 22.5 rounds up
        { 60, 100, 2.0f, 52, { 4, 16, 52, 32 }, { 4, 18, 52, 36 } },
    };
    for (const auto& c : cases)
    {
        const auto layout = computeKnobLayout (c.width, c.height, c.scale);
        EXPECT_FLOAT_EQ (layout.diameter, c.diameter) << c.scale;
        EXPECT_EQ (layout.label, c.label) << c.width << "x" << c.height << " at " << c.scale;
        EXPECT_EQ (layout.valueText, c.value) << c.width << "x" << c.height << " at " << c.scale;
    }
}

TEST_F (SFZKnobTest, ScaleIsClampedBeforeTheLayout)
{
    for (const auto& [asked, used] : { std::pair{ 0.1f, 0.5f }, std::pair{ 3.0f, 2.0f }, std::pair{ 1.25f, 1.25f } })
    {
        setUiScale (knob, asked);
        EXPECT_EQ (findUiScale (knob), used);
        EXPECT_EQ (knob.getLayout().valueText, computeKnobLayout (120.0f, 140.0f, used).valueText) << asked;
    }
}

TEST_F (SFZKnobTest, ScaleAndAccentComeFromTheNearestComponentThatSetsThem)
{
    // outer > panel > knob; 0 and transparent mean "not set".
    const auto none = juce::Colours::transparentBlack;
    const juce::Colour red{ 0xffd03030 }, blue{ 0xff3050d0 }, green{ 0xff30c060 };
    struct Case
    {
        const char* name;
        float outerScale, panelScale;
        juce::Colour outerAccent, panelAccent, knobAccent;
        float scale;
        juce::Colour accent;
    };
    const Case cases[] = {
        { "nothing set", 0.0f, 0.0f, none, none, none, 1.0f, palette::knobAccent },
        { "from the top", 1.6f, 0.0f, red, none, none, 1.6f, red },
        { "the panel wins", 1.6f, 0.67f, red, blue, none, 0.67f, blue },
        { "the knob's own accent wins", 0.0f, 2.0f, red, blue, green, 2.0f, green },
    };
    for (const auto& c : cases)
    {
        juce::Component outer, panel;
        SFZKnob k;
        outer.setSize (300, 300);
        panel.setSize (300, 300);
        k.setBounds (0, 0, 240, 280);
        outer.addAndMakeVisible (panel);
        panel.addAndMakeVisible (k);
        if (c.outerScale > 0.0f)
            setUiScale (outer, c.outerScale);
        if (c.panelScale > 0.0f)
            setUiScale (panel, c.panelScale);
        for (auto [component, colour] : { std::pair<juce::Component*, juce::Colour>{ &outer, c.outerAccent },
                                          { &panel, c.panelAccent },
                                          { &k, c.knobAccent } })
            if (!colour.isTransparent())
                component->setColour (SFZLookAndFeel::accentColourId, colour);
        k.setValue (k.getSlider().getMaximum(), juce::dontSendNotification);

        EXPECT_EQ (k.getLayout().valueText, computeKnobLayout (240.0f, 280.0f, c.scale).valueText) << c.name;
        const auto image = paintComponent (k);
        const auto layout = k.getLayout();
        const auto onTheArc = image.getPixelAt (juce::roundToInt (layout.centre.x - layout.radius),
                                                juce::roundToInt (layout.centre.y));
        EXPECT_TRUE (coloursNear (onTheArc, c.accent, 12)) << c.name << ": " << onTheArc.toDisplayString (true);
    }
}

TEST_F (SFZKnobTest, ArcsAreLitWhereTheValueIs)
{
    setUiScale (knob, 2.0f);
    knob.setValueToTextFunction ([] (double v) { return juce::String (v, 2); });
    struct Case
    {
        const char* name;
        double start, end, value;
        bool bipolar, mixed;
        std::vector<float> litAngles, darkAngles;
    };
    const Case cases[] = {
        { "unipolar quarter", 0.0, 1.0, 0.25, false, false, { -125.0f, -80.0f }, { -30.0f, 0.0f, 90.0f } },
        { "bipolar half right", -100.0, 100.0, 50.0, true, false, { 10.0f, 60.0f }, { -60.0f, 90.0f } },
        { "bipolar centre", -100.0, 100.0, 0.0, true, false, {}, { -60.0f, 0.0f, 60.0f } },
        { "bipolar off without the flag", -100.0, 100.0, 0.0, false, false, { -125.0f, -10.0f }, { 60.0f } },
        { "mixed", 0.0, 1.0, 0.25, false, true, { -125.0f, 0.0f, 125.0f }, {} },
    };
    for (const auto& c : cases)
    {
        knob.getSlider().setRange (c.start, c.end, 0.0);
        knob.setBipolar (c.bipolar);
        knob.setMixedValue (c.mixed);
        knob.setValue (c.value, juce::dontSendNotification);
        const auto image = paintComponent (knob);
        writeSnapshot (image, juce::String ("SFZKnob_") + c.name);
        for (const auto angle : c.litAngles)
            EXPECT_TRUE (lit (alphaAt (image, angle, 4.0f))) << c.name << " at " << angle;
        for (const auto angle : c.darkAngles)
        {
            EXPECT_TRUE (dark (alphaAt (image, angle, 0.0f))) << c.name << " at " << angle;
            EXPECT_EQ (alphaAt (image, angle, 4.0f), 0) << c.name << " at " << angle;
        }
    }
}

TEST_F (SFZKnobTest, DimmedKnobUsesReducedAlpha)
{
    setUiScale (knob, 2.0f);
    knob.setValue (1.0, juce::dontSendNotification);
    knob.setDimmed (true, false);
    const auto image = paintComponent (knob);
    writeSnapshot (image, "SFZKnob_dimmed");
    EXPECT_NEAR (alphaAt (image, -60.0f, 4.0f), 97, 2); // 0.38 of the accent's alpha
    EXPECT_NEAR (alphaAt (image, 0.0f, 0.0f), 124, 8);  // the value arc over the dimmed track
}

TEST_F (SFZKnobTest, ValueTexts)
{
    knob.getSlider().setRange (0.0, 1.0, 0.0);
    struct Case
    {
        double value;
        bool mixed, dimmed, showOff;
        const char* expected;
    };
    const Case cases[] = {
        { 0.125, false, false, false, "13%" }, // halves away from zero
        { 0.25, false, false, false, "25%" },  { 0.5, false, false, false, "50%" }, { 0.5, true, false, false, "MUL" },
        { 0.5, false, true, true, "Off" },     { 0.5, false, true, false, "50%" },  { 0.5, true, true, true, "MUL" },
    };
    for (const auto& c : cases)
    {
        knob.setValue (c.value, juce::dontSendNotification);
        knob.setMixedValue (c.mixed);
        knob.setDimmed (c.dimmed, c.showOff);
        EXPECT_EQ (knob.getValueText(), c.expected) << c.value;
    }
}

TEST_F (SFZKnobTest, ShiftDragOnAMixedKnobShowsTheRelativeAmount)
{
    makePanKnob();
    knob.setValue (0.0, juce::dontSendNotification);
    knob.setMixedValue (true);
    MouseDriver mouse (knob.getSlider());

    mouse.press ({ 60, 60 }, juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
    EXPECT_TRUE (SFZKnob::isRelativeDragActive());
    EXPECT_EQ (knob.getValueText(), "MUL");
    mouse.dragTo ({ 60, -90 }, juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (knob.getValueText(), "MUL +30");
    mouse.dragTo ({ 60, 210 }, juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (knob.getValueText(), "MUL -30");
    mouse.release();
    EXPECT_FALSE (SFZKnob::isRelativeDragActive());
    EXPECT_TRUE (knob.isMixedValue());
    EXPECT_EQ (knob.getValueText(), "MUL");

    // A plain press takes the knob out of the mixed state and is no relative drag.
    mouse.press ({ 60, 60 });
    EXPECT_FALSE (knob.isMixedValue());
    EXPECT_FALSE (SFZKnob::isRelativeDragActive());
    mouse.release();
}

TEST (SFZKnobText, RelativeDragTextDropsSignAndSide)
{
    const auto percent = [] (double v) { return formatKnobPercent (v); };
    EXPECT_EQ (makeRelativeDragText (0.0, percent), "MUL");
    EXPECT_EQ (makeRelativeDragText (0.25, percent), "MUL +25%");
    EXPECT_EQ (makeRelativeDragText (-30.0, panText), "MUL -30");
    EXPECT_EQ (makeRelativeDragText (12.0, [] (double v) { return "+" + juce::String (v) + " st"; }), "MUL +12 st");
}

TEST_F (SFZKnobTest, TypedTextWithoutAConverter)
{
    struct Case
    {
        double start, end;
        const char* typed;
        double expected;
    };
    const Case cases[] = {
        { -100, 100, "c", 0.0 },     { -100, 100, "30 l", -30.0 }, { -100, 100, "30 L", -30.0 },
        { -100, 100, "30 r", 30.0 }, { -100, 100, "+45", 45.0 },   { 0, 1, "30 L", 1.0 }, // standard text, clamped
        { 0, 1, "0.4", 0.4 },        { -100, 100, "abc", 0.0 },
    };
    for (const auto& c : cases)
    {
        knob.getSlider().setRange (c.start, c.end, 0.0);
        knob.setValue (c.start + (c.end - c.start) * 0.9, juce::dontSendNotification);
        commitTyped (c.typed);
        EXPECT_NEAR (knob.getValue(), c.expected, 1e-9) << c.typed << " on " << c.start << ".." << c.end;
    }

    // An empty text changes nothing; an owner's converter gets the text and the shown value.
    knob.getSlider().setRange (0.0, 1.0, 0.0);
    knob.setValue (0.3, juce::dontSendNotification);
    commitTyped ("   ");
    EXPECT_DOUBLE_EQ (knob.getValue(), 0.3);
    knob.setTextToValueFunction ([] (const juce::String& t, double shown) { return shown + t.getDoubleValue(); });
    commitTyped ("0.2");
    EXPECT_NEAR (knob.getValue(), 0.5, 1e-9);
}

TEST_F (SFZKnobTest, DoubleClickGoesToZeroWithinTheRange)
{
    struct Case
    {
        double start, end, expected;
    };
    for (const auto& c : { Case{ 20.0, 20000.0, 20.0 }, Case{ -12.0, 12.0, 0.0 }, Case{ -10.0, -2.0, -2.0 } })
    {
        knob.getSlider().setRange (c.start, c.end, 0.0);
        knob.setValue (c.start + (c.end - c.start) * 0.7, juce::dontSendNotification);
        changes = 0;
        MouseDriver (knob.getSlider()).doubleClick ({ 60, 60 });
        EXPECT_DOUBLE_EQ (knob.getValue(), c.expected) << c.start;
        EXPECT_GE (changes, 1);
    }
}

TEST_F (SFZKnobTest, RightClickOpensTheValueEditorWithoutMovingTheKnob)
{
    knob.setLabel ("Cutoff");
    knob.setValue (0.42, juce::dontSendNotification);
    changes = 0;
    MouseDriver (knob.getSlider()).rightClick ({ 60, 100 });

    auto* dialog = ValueEditDialog::getOpenDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_DOUBLE_EQ (knob.getValue(), 0.42);
    EXPECT_EQ (changes, 0);
    EXPECT_EQ (dialog->getEditor().getText(), "42%");
    EXPECT_EQ (dialog->getEditor().getHighlightedRegion(), juce::Range<int> (0, 3));
    EXPECT_FALSE (dialog->isMovePrompt());

    // Over the value text, which lies in the ring's opening.
    const auto valueText = host.getLocalArea (&knob, knob.getLayout().valueText);
    EXPECT_EQ (dialog->getBounds().getCentre(), valueText.getCentre());
    EXPECT_EQ (dialog->getWidth(), juce::jlimit (76, 220, valueText.getWidth()));
    EXPECT_EQ (dialog->getHeight(), 26);
}

TEST_F (SFZKnobTest, DisplayRangeHoldsTypedValuesBeyondTheDragRange)
{
    knob.getSlider().setRange (-12.0, 12.0, 0.0);
    knob.setValueToTextFunction ([] (double v) { return juce::String (v, 1); });
    knob.setDisplayRange (-120.0, 120.0);
    knob.setValue (0.0, juce::dontSendNotification);

    changes = 0;
    commitTyped ("48");
    EXPECT_DOUBLE_EQ (knob.getValue(), 48.0);
    EXPECT_DOUBLE_EQ (knob.getSlider().getValue(), 12.0); // the arc stands at its end
    EXPECT_EQ (knob.getValueText(), "48.0");
    EXPECT_EQ (changes, 1);

    // Typing beyond the display range clamps to it; a second value at the slider's end still notifies.
    commitTyped ("500");
    EXPECT_DOUBLE_EQ (knob.getValue(), 120.0);
    EXPECT_EQ (changes, 2);

    // The next drag starts from the slider's end and the held value is gone.
    MouseDriver mouse (knob.getSlider());
    mouse.press ({ 60, 60 });
    mouse.dragTo ({ 60, 60 + 250 });
    mouse.release();
    EXPECT_DOUBLE_EQ (knob.getValue(), 12.0 - 24.0 * 0.25);

    knob.setDisplayRange (5.0, 5.0); // b <= a switches it off
    knob.setValue (48.0, juce::dontSendNotification);
    EXPECT_DOUBLE_EQ (knob.getValue(), 12.0);
}

TEST_F (SFZKnobTest, ValueEditorCallbacksOutlivingTheKnobDoNothing)
{
    auto owned = std::make_unique<SFZKnob>();
    host.addAndMakeVisible (*owned);
    owned->setBounds (0, 0, 60, 80);
    owned->showValueEditor();
    auto* dialog = ValueEditDialog::getOpenDialog();
    ASSERT_NE (dialog, nullptr);
    owned.reset();
    dialog->getEditor().setText ("0.5", false);
    dialog->commit();
    EXPECT_EQ (ValueEditDialog::getOpenDialog(), nullptr);
}
