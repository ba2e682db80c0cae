#include "UI/Common/EmbeddedFonts.h"
#include "UI/Common/EnvelopeParameterControl.h"
#include "UI/Common/UiRounding.h"
#include "UI/Common/ValueEditDialog.h"
#include "UI/Common/UiScale.h"
#include "../UiTestKit.h"

using namespace orvella::ui;
using namespace orvella::uitest;

namespace
{
class EnvelopeParameterControlTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        host.setSize (400, 200);
        host.addAndMakeVisible (field);
        field.setBounds (100, 80, 90, 28);
        field.onValueChange = [this] (float v)
        {
            ++changes;
            lastValue = v;
        };
    }

    void TearDown() override { closeOpenValueEditor(); }

    void commitTyped (const juce::String& text) { ASSERT_TRUE (typeIntoValueEditor (field, { 10, 10 }, text)); }

    juce::Component host;
    EnvelopeParameterControl field{ "Attack" };
    int changes = 0;
    float lastValue = -1.0f;
};
} // namespace

TEST_F (EnvelopeParameterControlTest, DraggingUpRaisesTheValueAndStopsAtTheTop)
{
    field.setValue (0.2f, juce::dontSendNotification);
    MouseDriver mouse (field);
    mouse.press ({ 40, 14 });
    mouse.dragTo ({ 40, 14 - 90 });
    EXPECT_NEAR (field.getValue(), 0.7f, 1e-6);
    mouse.dragTo ({ 40, 14 - 200 });
    EXPECT_EQ (field.getValue(), 1.0f);
    const auto atTop = changes;
    mouse.dragTo ({ 40, 14 - 260 });
    EXPECT_EQ (changes, atTop);
    mouse.release();

    field.setDragDistance (0.0f); // at least one pixel
    mouse.press ({ 40, 14 });
    mouse.dragTo ({ 40, 15 });
    EXPECT_EQ (field.getValue(), 0.0f);
    mouse.release();
}

TEST_F (EnvelopeParameterControlTest, DoubleClickResetsToTheDefault)
{
    field.setDefaultValue (0.25f);
    field.setValue (0.8f, juce::dontSendNotification);
    MouseDriver mouse (field);
    mouse.doubleClick ({ 40, 14 });
    EXPECT_EQ (field.getValue(), 0.25f);
    EXPECT_EQ (changes, 1);
    mouse.doubleClick ({ 40, 14 });
    EXPECT_EQ (changes, 1);
}

TEST_F (EnvelopeParameterControlTest, RightClickOpensAPopupOverTheFieldAndBlocksDrags)
{
    field.setValueText ("12 ms");
    field.setValue (0.4f, juce::dontSendNotification);
    MouseDriver mouse (field);
    mouse.rightClick ({ 10, 10 });

    auto* dialog = ValueEditDialog::getOpenDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getEditor().getText(), "12 ms");
    EXPECT_EQ (dialog->getBounds(), juce::Rectangle<int> (100, 81, 90, 26)) << "over the field it edits";
    EXPECT_TRUE (field.isEditing());

    mouse.dragVertically ({ 40, 14 }, 60.0f);
    mouse.doubleClick ({ 40, 14 });
    EXPECT_EQ (field.getValue(), 0.4f);

    dialog->cancel();
    EXPECT_FALSE (field.isEditing());

    field.setTextConverters ([] (float v) { return juce::String (v * 100.0f, 0) + "%"; }, nullptr);
    mouse.rightClick ({ 10, 10 });
    EXPECT_EQ (ValueEditDialog::getOpenDialog()->getEditor().getText(), "40%");
}

TEST_F (EnvelopeParameterControlTest, ASecondRightClickStillBlocksDrags)
{
    field.setValue (0.4f, juce::dontSendNotification);
    MouseDriver mouse (field);
    mouse.rightClick ({ 10, 10 });
    mouse.rightClick ({ 10, 10 }); // replaces the first popup, whose cancel clears the editing flag
    ASSERT_NE (ValueEditDialog::getOpenDialog(), nullptr);
    EXPECT_TRUE (field.isEditing());
    mouse.dragVertically ({ 40, 14 }, 60.0f);
    EXPECT_EQ (field.getValue(), 0.4f);
}

TEST_F (EnvelopeParameterControlTest, CommitAfterTheFieldIsGoneDoesNothing)
{
    auto owned = std::make_unique<EnvelopeParameterControl> ("Decay");
    host.addAndMakeVisible (*owned);
    owned->setBounds (0, 0, 80, 28);
    bool called = false;
    owned->onValueChange = [&] (float) { called = true; };
    MouseDriver (*owned).rightClick ({ 5, 5 });
    auto* dialog = ValueEditDialog::getOpenDialog();
    ASSERT_NE (dialog, nullptr);
    owned.reset();
    dialog->getEditor().setText ("0.5", false);
    dialog->commit();
    EXPECT_FALSE (called);
}

TEST_F (EnvelopeParameterControlTest, TypedText)
{
    struct Case
    {
        const char* typed;
        float expected;
    };
    field.setValue (0.5f, juce::dontSendNotification);
    for (const auto& c : { Case{ "0.3", 0.3f }, Case{ "5", 1.0f }, Case{ "abc", 0.0f }, Case{ "-2", 0.0f } })
    {
        commitTyped (c.typed);
        EXPECT_NEAR (field.getValue(), c.expected, 1e-6) << c.typed;
        EXPECT_FALSE (field.isEditing());
    }

    // A converter that refuses the text leaves the value.
    field.setValue (0.5f, juce::dontSendNotification);
    field.setTextConverters ({},
                             [] (const juce::String& t) -> std::optional<float>
                             {
                                 if (!t.endsWith ("%"))
                                     return std::nullopt;
                                 return t.getFloatValue() / 100.0f;
                             });
    commitTyped ("70");
    EXPECT_EQ (field.getValue(), 0.5f);
    commitTyped ("70%");
    EXPECT_NEAR (field.getValue(), 0.7f, 1e-6);

    // A raw handler gets the text untouched, out of range or not.
    juce::String raw;
    field.setRawTextHandler ({}, [&] (const juce::String& t) { raw = t; });
    commitTyped ("2.5 s");
    EXPECT_EQ (raw, "2.5 s");
    EXPECT_NEAR (field.getValue(), 0.7f, 1e-6);
}

TEST_F (EnvelopeParameterControlTest, ClickModeNeverChangesTheValue)
{
    int clicks = 0;
    field.onClick = [&] { ++clicks; };
    field.setClickMode (true);
    field.setValue (0.3f, juce::dontSendNotification);
    MouseDriver mouse (field);
    mouse.dragVertically ({ 40, 14 }, 80.0f);
    mouse.doubleClick ({ 40, 14 });
    EXPECT_EQ (field.getValue(), 0.3f);
    EXPECT_EQ (clicks, 3); // two presses and the double-click
}

TEST_F (EnvelopeParameterControlTest, MixedUntilPressedAndDisabledIgnoresTheMouse)
{
    field.setMixedValue (true);
    field.setValueText ("3");
    EXPECT_EQ (field.getTextLayout().value.getWidth() > 0, true);
    MouseDriver mouse (field);
    mouse.press ({ 40, 14 });
    mouse.release();
    EXPECT_FALSE (field.isMixedValue());

    applyFieldStyle (field, false, juce::Colours::grey, juce::Colours::grey, juce::Colours::grey);
    field.setValue (0.1f, juce::dontSendNotification);
    mouse.dragVertically ({ 40, 14 }, 90.0f);
    mouse.rightClick ({ 10, 10 });
    EXPECT_EQ (field.getValue(), 0.1f);
    EXPECT_EQ (ValueEditDialog::getOpenDialog(), nullptr);
}

// The caption takes its text's width and a small gap; a value too long for the rest keeps room to be drawn at
// its least squeeze, and only then does the caption give way.
TEST_F (EnvelopeParameterControlTest, CaptionTakesItsTextAndLeavesTheValueRoomToShowWhole)
{
    for (const auto scale : testScales)
    {
        const auto inset = scaledLength (6.0f, scale);
        const auto gap = scaledLength (3.0f, scale);
        const auto shortCaption = computeFieldTextLayout (200, 28, scale, 0, "A", 9.0f, "1.0", 20.0f);
        EXPECT_EQ (shortCaption.caption, juce::Rectangle<int> (inset, 0, 9 + gap, 28)) << scale;
        EXPECT_EQ (shortCaption.value.getRight(), 200 - inset) << scale;

        const auto roomy = computeFieldTextLayout (400, 28, scale, 0, "Release", 50.0f, "1", 8.0f);
        EXPECT_EQ (roomy.caption.getWidth(), 50 + gap) << scale;

        // 80 pixels cannot hold a 300-pixel caption and a 70-pixel value: the value keeps 70 x 0.72.
        const auto crowded = computeFieldTextLayout (80, 28, scale, 0, "Release time", 300.0f, "100 ms", 70.0f);
        EXPECT_EQ (crowded.value.getWidth(), juce::jmin (80 - 2 * inset, 51)) << scale;
        EXPECT_EQ (crowded.caption.getWidth(), juce::jmax (0, 80 - 2 * inset - 51)) << scale;
    }
    EXPECT_EQ (computeFieldTextLayout (100, 28, 1.0f, 1, "", 0.0f, "5", 8.0f).inset, 4);
    EXPECT_EQ (computeFieldTextLayout (100, 28, 0.75f, 0, "", 0.0f, "5", 8.0f).inset, 5); // 4.5 rounds up
    EXPECT_EQ (computeFieldTextLayout (100, 28, 1.0f, 0, "", 0.0f, "5", 8.0f).caption.getWidth(), 0);
}

TEST_F (EnvelopeParameterControlTest, JoinedHalvesHaveSquareInnerCorners)
{
    EnvelopeParameterControl left ("Lo"), right ("Hi");
    left.setSegment (1);
    right.setSegment (2);
    for (auto* half : { &left, &right })
    {
        setUiScale (*half, 2.0f);
        half->setSize (60, 30);
    }
    const auto leftImage = paintComponent (left);
    const auto rightImage = paintComponent (right);
    writeSnapshot (leftImage, "EnvelopeParameterControl_LeftHalf");
    // Outer corners are cut by the curve; inner ones are filled to the edge.
    EXPECT_LT (leftImage.getPixelAt (1, 2).getAlpha(), leftImage.getPixelAt (58, 2).getAlpha());
    EXPECT_LT (rightImage.getPixelAt (58, 2).getAlpha(), rightImage.getPixelAt (1, 2).getAlpha());
    EXPECT_GT (leftImage.getPixelAt (59, 15).getAlpha(), 100);
}
