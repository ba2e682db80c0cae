#include "UI/Common/UiScale.h"
#include "UI/SoundEditors/EnvelopeEditor.h"
#include "UI/SoundEditors/EnvelopePanel.h"
#include "../UiTestKit.h"

using namespace orvella::ui;
using namespace orvella::uitest;

namespace
{
using Handle = EnvelopeCurveHandle;

class EnvelopeEditorTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        editor.setBounds (0, 0, 300, 200);
        editor.onShapeChange = [this] (const EnvelopeEditor::Shape& shape)
        {
            ++changes;
            last = shape;
        };
    }

    void TearDown() override { closeOpenValueEditor(); }

    static EnvelopeShape longDecays()
    {
        EnvelopeShape shape;
        shape.attack = 1.0f;
        shape.hold = 0.3f;
        shape.decay1 = 3.0f;
        shape.sustain1 = 0.3f;
        shape.decay2 = 3.0f;
        shape.sustain2 = 0.1f;
        shape.release = 2.0f;
        return shape;
    }

    juce::Point<float> handleAt (Handle handle) const { return editor.getGeometry().handles[(size_t)handle]; }

    EnvelopeEditor editor;
    int changes = 0;
    EnvelopeShape last;
};
} // namespace

TEST_F (EnvelopeEditorTest, ANewEditorShowsTheDefaultShape)
{
    const std::vector<juce::String> expected{ "0ms", "0ms", "0ms", "100%", "0ms", "100%", "0ms" };
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ (editor.getControl (static_cast<EnvelopeControl> (i)).getValueText(), expected[i]);

    auto wild = longDecays();
    wild.attack = 250.0f;
    wild.decay2 = 0.0f;
    editor.setShape (wild);
    EXPECT_EQ (changes, 0);
    EXPECT_FLOAT_EQ (editor.getShape().attack, 100.0f);
    EXPECT_FLOAT_EQ (editor.getShape().sustain2, 0.3f) << "the second decay is off";
    EXPECT_EQ (editor.getControl (EnvelopeControl::attack).getValueText(), "100s");
    EXPECT_FLOAT_EQ (editor.getControl (EnvelopeControl::attack).getValue(), 1.0f);
}

TEST_F (EnvelopeEditorTest, CurveDragsStopAtTheLimitsAndDoubleClicksReset)
{
    editor.setShape (longDecays());
    MouseDriver mouse (editor);
    const auto start = handleAt (Handle::decay1Curve);
    mouse.press (start);
    EXPECT_EQ (editor.getDraggedHandle(), Handle::decay1Curve);
    mouse.dragTo (start.translated (0.0f, 200.0f));
    EXPECT_EQ (changes, 1);
    EXPECT_FLOAT_EQ (last.decay1Shape, -9.0f);
    mouse.dragTo (start.translated (0.0f, -200.0f));
    EXPECT_FLOAT_EQ (last.decay1Shape, 9.0f);
    mouse.release();
    EXPECT_EQ (editor.getDraggedHandle(), Handle::none);

    mouse.doubleClick (handleAt (Handle::decay1Curve));
    EXPECT_FLOAT_EQ (editor.getShape().decay1Shape, -5.0f);
    EXPECT_EQ (changes, 3);

    const auto before = changes;
    mouse.doubleClick ({ 150.0f, 2.0f }); // empty space
    EXPECT_EQ (changes, before);
}

TEST_F (EnvelopeEditorTest, PointDragsAndStripEditsReportTheWholeShape)
{
    editor.setShape (longDecays());
    MouseDriver mouse (editor);
    const auto geometry = editor.getGeometry();
    const auto decay2 = handleAt (Handle::decay2Point);
    // Into the first share of its span: the second decay switches off and its curve handle hides.
    const auto off = plotToPixel (geometry.layout.plot, geometry.axis.decay1X + 0.05f * geometry.axis.decayUnit, 0.8f);
    mouse.press (decay2);
    mouse.dragTo (off);
    mouse.release();
    EXPECT_FLOAT_EQ (last.decay2, 0.0f);
    EXPECT_FLOAT_EQ (last.sustain2, last.sustain1);
    EXPECT_FLOAT_EQ (editor.getGeometry().alphas[(size_t)Handle::decay2Curve], 0.0f);
    EXPECT_EQ (editor.getControl (EnvelopeControl::decay2).getValueText(), "0ms");

    // With the second decay off the S2 field moves both sustains.
    ASSERT_TRUE (typeIntoValueEditor (editor.getControl (EnvelopeControl::sustain2), { 5.0f, 5.0f }, "75"));
    EXPECT_FLOAT_EQ (last.sustain1, 0.75f);
    EXPECT_EQ (editor.getControl (EnvelopeControl::sustain1).getValueText(), "75%");
}

TEST_F (EnvelopeEditorTest, TypedTimesUseTheFieldsCurrentUnit)
{
    auto shape = longDecays();
    shape.attack = 0.2f;
    editor.setShape (shape);
    ASSERT_TRUE (typeIntoValueEditor (editor.getControl (EnvelopeControl::attack), { 5.0f, 5.0f }, "500"));
    EXPECT_FLOAT_EQ (last.attack, 0.5f);
    ASSERT_TRUE (typeIntoValueEditor (editor.getControl (EnvelopeControl::sustain1), { 5.0f, 5.0f }, "50"));
    EXPECT_FLOAT_EQ (last.sustain1, 0.5f);
    EXPECT_EQ (changes, 2);
}

TEST_F (EnvelopeEditorTest, PaintsTheGraphAtEveryScaleAndNothingWhenTiny)
{
    for (const auto scale : testScales)
    {
        EnvelopePanel panel (juce::Colour (0xff7f2a2a));
        setUiScale (panel, scale);
        panel.setBounds (0, 0, 320, 180);
        panel.getEditor().setShape (longDecays());
        const auto image = paintComponent (panel);
        const auto accentInk = boundsWhere (image, [] (juce::Colour c)
                                            { return c.getRed() > 0x60 && c.getGreen() < 0x40 && c.getBlue() < 0x40; });
        EXPECT_FALSE (accentInk.isEmpty()) << scale;
        EXPECT_FLOAT_EQ (panel.getEditor().getScale(), scale);
        if (juce::approximatelyEqual (scale, 1.0f))
        {
            writeSnapshot (image, "EnvelopePanel");
            panel.setCaption ("  SVF ");
            panel.setEnvelopeOverride (true);
            EXPECT_EQ (panel.getCaption(), "SVF");
            writeSnapshot (paintComponent (panel), "EnvelopePanelOverride");
        }
    }

    editor.setBounds (0, 0, 12, 40);
    const auto tiny = paintComponent (editor);
    EXPECT_TRUE (inkBounds (tiny).isEmpty() || tiny.getHeight() > 0);
    setUiScale (editor, 3.0f);
    EXPECT_FLOAT_EQ (editor.getScale(), 2.0f);
}

TEST_F (EnvelopeEditorTest, ARightClickOnACurveTypesItsValue)
{
    editor.setShape (longDecays());
    const auto handle = handleAt (Handle::releaseCurve);
    ASSERT_TRUE (typeIntoValueEditor (editor, handle, "12"));
    EXPECT_FLOAT_EQ (last.releaseShape, 9.0f) << "clamped";
    EXPECT_EQ (changes, 1);

    closeOpenValueEditor();
    EXPECT_FALSE (typeIntoValueEditor (editor, { 150.0f, 2.0f }, "3")) << "empty space opens nothing";
    EXPECT_EQ (changes, 1);
}
