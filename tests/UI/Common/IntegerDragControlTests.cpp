#include "UI/Common/IntegerDragControl.h"
#include "UI/Common/ValueEditDialog.h"
#include "../UiTestKit.h"

#include <limits>

using namespace orvella::ui;
using namespace orvella::uitest;

namespace
{
constexpr int intMax = std::numeric_limits<int>::max();
constexpr int intMin = std::numeric_limits<int>::min();

class IntegerDragControlTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        host.setSize (300, 200);
        host.addAndMakeVisible (field);
        field.setBounds (50, 50, 60, 28);
        field.onValueChange = [this] (int v)
        {
            ++changes;
            lastValue = v;
        };
    }

    void TearDown() override { closeOpenValueEditor(); }

    void commitTyped (const juce::String& text) { ASSERT_TRUE (typeIntoValueEditor (field, { 10, 10 }, text)); }

    juce::Component host;
    IntegerDragControl field;
    int changes = 0;
    int lastValue = 0;
};
} // namespace

TEST (IntegerDragText, ReadsLeadingDigitsAndSaturates)
{
    const std::pair<const char*, int> cases[] = {
        { "12ab", 12 },
        { "ab", 0 },
        { "", 0 },
        { "+7", 7 },
        { "-3x", -3 },
        { "99999999999", intMax },
        { "-99999999999", intMin },
        { "2147483648", intMax },
        { "2147483647", intMax },
        { "-2147483648", intMin },
        { "007", 7 },
        { "--5", 0 },
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ (parseSaturatingInt (text), expected) << text;
}

TEST (IntegerDragText, StepsTruncateTowardZero)
{
    struct Case
    {
        int pixelsUp;
        bool shift;
        int steps;
    };
    for (const auto& c : { Case{ 23, false, 4 }, Case{ 23, true, 1 }, Case{ -4, false, 0 }, Case{ -23, false, -4 },
                           Case{ 13, true, 0 }, Case{ 14, true, 1 }, Case{ 5, false, 1 } })
        EXPECT_EQ (integerDragSteps (c.pixelsUp, c.shift), c.steps) << c.pixelsUp << (c.shift ? " shift" : "");
}

TEST_F (IntegerDragControlTest, DraggingStepsFromTheStartValue)
{
    struct Case
    {
        float pixelsUp;
        bool shift;
        int expected;
    };
    // With Shift, 23 pixels are one step of 14 pixels.
    for (const auto& c : { Case{ 23.0f, false, 14 }, Case{ 23.0f, true, 11 }, Case{ 42.0f, true, 13 },
                           Case{ -4.0f, false, 10 }, Case{ -30.0f, false, 4 } })
    {
        field.setValue (10, juce::dontSendNotification);
        auto mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier |
                                        (c.shift ? juce::ModifierKeys::shiftModifier : 0));
        MouseDriver (field).dragVertically ({ 20, 14 }, c.pixelsUp, mods);
        EXPECT_EQ (field.getValue(), c.expected) << c.pixelsUp;
    }

    // Shift is read on every drag event.
    field.setValue (10, juce::dontSendNotification);
    MouseDriver mouse (field);
    mouse.press ({ 20, 14 });
    mouse.dragTo ({ 20, 14 - 28 }, juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (field.getValue(), 12);
    mouse.dragTo ({ 20, 14 - 28 });
    EXPECT_EQ (field.getValue(), 15);
    mouse.release();
}

TEST_F (IntegerDragControlTest, DraggingUpFromTheTopOfTheRangeStaysThere)
{
    commitTyped ("99999999999");
    EXPECT_EQ (field.getValue(), intMax);
    MouseDriver (field).dragVertically ({ 20, 14 }, 50.0f);
    EXPECT_EQ (field.getValue(), intMax);

    field.setRange (intMin, 0);
    field.setValue (intMin, juce::dontSendNotification);
    MouseDriver (field).dragVertically ({ 20, 14 }, -50.0f);
    EXPECT_EQ (field.getValue(), intMin);
}

TEST_F (IntegerDragControlTest, TypedText)
{
    field.setRange (1, 100);
    struct Case
    {
        const char* typed;
        int expected;
    };
    field.setValue (50, juce::dontSendNotification);
    for (const auto& c : { Case{ "12ab", 12 }, Case{ "ab", 1 }, Case{ "   ", 1 }, Case{ "250", 100 }, Case{ "-7", 1 } })
    {
        commitTyped (c.typed);
        EXPECT_EQ (field.getValue(), c.expected) << c.typed;
    }

    // Spaces only change nothing at all.
    field.setValue (40, juce::dontSendNotification);
    changes = 0;
    commitTyped ("   ");
    EXPECT_EQ (field.getValue(), 40);
    EXPECT_EQ (changes, 0);
}

TEST_F (IntegerDragControlTest, DoubleClickGoesToZeroWithinTheRange)
{
    field.setValue (500, juce::dontSendNotification);
    MouseDriver (field).doubleClick ({ 20, 14 });
    EXPECT_EQ (field.getValue(), 1);

    field.setRange (-5, 5);
    field.setValue (4, juce::dontSendNotification);
    changes = 0;
    MouseDriver (field).doubleClick ({ 20, 14 });
    EXPECT_EQ (field.getValue(), 0);
    EXPECT_EQ (changes, 1);
}

TEST_F (IntegerDragControlTest, MixedFieldOffersItsStoredValue)
{
    field.setValue (7, juce::dontSendNotification);
    field.setMixedValue (true);
    MouseDriver (field).rightClick ({ 10, 10 });
    auto* dialog = ValueEditDialog::getOpenDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getEditor().getText(), "7");
    EXPECT_EQ (dialog->getWidth(), 76);
    changes = 0;
    dialog->commit();
    EXPECT_FALSE (field.isMixedValue());
    EXPECT_EQ (changes, 0); // the same number: no change to report
}

TEST_F (IntegerDragControlTest, DisabledFieldIgnoresTheMouseAndDimsItsOutline)
{
    field.setAccentColour (juce::Colour (0xff523760));
    const auto enabledImage = paintComponent (field);
    field.setEnabled (false);
    const auto disabledImage = paintComponent (field);
    writeSnapshot (paintComponent (field, 2.0f), "IntegerDragControl_Disabled");

    // Column 0 holds half a pixel of the box fill under the full outline stroke.
    const auto expectedAt = [] (juce::uint8 outlineAlpha)
    {
        return juce::Colour (0xff1e1e1e)
            .withAlpha (0.5f)
            .overlaidWith (juce::Colour (0xff523760).withAlpha (outlineAlpha));
    };
    EXPECT_TRUE (coloursNear (enabledImage.getPixelAt (0, 14), expectedAt (140), 4));
    EXPECT_TRUE (coloursNear (disabledImage.getPixelAt (0, 14), expectedAt (112), 4));

    field.setValue (10, juce::dontSendNotification);
    MouseDriver (field).dragVertically ({ 20, 14 }, 50.0f);
    MouseDriver (field).doubleClick ({ 20, 14 });
    MouseDriver (field).rightClick ({ 10, 10 });
    EXPECT_EQ (field.getValue(), 10);
    EXPECT_EQ (ValueEditDialog::getOpenDialog(), nullptr);
}
