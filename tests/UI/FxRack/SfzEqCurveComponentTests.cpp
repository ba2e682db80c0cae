#include "UI/Common/UiScale.h"
#include "FX/EqualiserCurve.h"
#include "FX/FxProcessorFactory.h"
#include "UI/Common/ValueEditDialog.h"
#include "UI/FxRack/EqCurveGeometry.h"
#include "UI/Common/SFZLookAndFeel.h"
#include "UI/FxRack/SfzEqCurveComponent.h"
#include "../UiTestKit.h"

#include <cmath>
#include <map>

using namespace orvella;
using namespace orvella::ui;
using namespace orvella::uitest;

namespace
{
class EqCurveTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        host.setSize (900, 400);
        host.addAndMakeVisible (curve);
        curve.setBounds (50, 50, 601, 201);
        curve.onParametersChanged = [this] (const float* v)
        {
            ++changes;
            std::copy (v, v + fx::numEffectParameters, last.begin());
        };
    }
    void TearDown() override
    {
        curve.resetParameterEditor (nullptr);
        closeOpenValueEditor();
    }

    juce::Point<float> bandPoint (int band)
    {
        return eqBandPosition (fx::eqSettingsFromParameters (curve.getParameters()).bands[(size_t)band],
                               curve.getWidth(), curve.getHeight());
    }

    juce::Component host;
    SfzEqCurveComponent curve;
    int changes = 0;
    fx::EffectParameterValues last{};
};
} // namespace

TEST_F (EqCurveTest, DraggingABandReachesTheAxisEnds)
{
    MouseDriver mouse (curve);
    mouse.press (bandPoint (2));
    EXPECT_EQ (curve.getSelectedBand(), 2);
    mouse.dragTo ({ -30.0f, -30.0f });
    EXPECT_EQ (last[9], 20.0f);
    EXPECT_EQ (last[10], 24.0f);
    EXPECT_TRUE (curve.isReadoutShown());
    EXPECT_EQ (curve.getReadoutText(), "20Hz  +24.0dB  Q 0.63");
    mouse.release();
    EXPECT_FALSE (curve.isReadoutShown());
}

TEST_F (EqCurveTest, OutBoxDragsDoubleClicksAndWheelChangesQ)
{
    const auto out = eqOutputHandleBounds (curve.getWidth(), curve.getHeight(), 1.0f).getCentre();
    MouseDriver mouse (curve);
    mouse.press (out);
    mouse.dragTo (out.translated (0.0f, -200.0f));
    EXPECT_EQ (last[24], 24.0f);
    mouse.release();
    mouse.doubleClick (out);
    EXPECT_EQ (last[24], 0.0f);

    auto values = curve.getParameters();
    values[7] = 10.0f;
    curve.setParameters (values.data());
    const int before = changes;
    curve.mouseWheelMove (makeMouseEvent (curve, bandPoint (1), {}),
                          juce::MouseWheelDetails{ 0.0f, 1.0f, false, false, false });
    EXPECT_EQ (last[7], 10.0f);
    curve.mouseWheelMove (makeMouseEvent (curve, { 300.0f, 190.0f }, {}),
                          juce::MouseWheelDetails{ 0.0f, 1.0f, false, false, false });
    EXPECT_EQ (changes, before + 1);

    // A band that is off is still dragged and a double-click turns it on at its defaults.
    values = curve.getParameters();
    values[12] = 0.0f;
    values[13] = 3000.0f;
    curve.setParameters (values.data());
    mouse.doubleClick (bandPoint (3));
    EXPECT_EQ (last[12], 1.0f);
    EXPECT_EQ (last[13], 1250.0f);
}

TEST_F (EqCurveTest, DisabledCurveIgnoresTheMouseAndClosesItsEditor)
{
    curve.openParameterEditor (0, bandPoint (0));
    ASSERT_NE (curve.getParameterEditor(), nullptr);
    curve.setEnabled (false);
    EXPECT_EQ (curve.getParameterEditor(), nullptr);

    MouseDriver mouse (curve);
    mouse.press (bandPoint (2));
    mouse.dragTo ({ 0.0f, 0.0f });
    EXPECT_EQ (changes, 0);
}

TEST_F (EqCurveTest, BandEditorCommitsTypedValuesRounded)
{
    juce::Point<int> menuAt{ -1, -1 };
    curve.onContextMenuRequested = [&] (juce::Point<int> p) { menuAt = p; };

    MouseDriver mouse (curve);
    mouse.rightClick (bandPoint (3));
    auto* editor = curve.getParameterEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getParentComponent(), &host);
    EXPECT_EQ (editor->getNumFields(), 3);
    EXPECT_EQ (editor->getField (0).getValueText(), "1.25kHz");

    // The prefilled frequency committed as it is keeps the frequency.
    ASSERT_TRUE (typeIntoValueEditor (editor->getField (0), { 5, 5 }, "1250"));
    EXPECT_EQ (curve.getParameters()[13], 1250.0f);
    ASSERT_TRUE (typeIntoValueEditor (editor->getField (0), { 5, 5 }, "1.5k"));
    EXPECT_EQ (last[13], 1500.0f);
    ASSERT_TRUE (typeIntoValueEditor (editor->getField (1), { 5, 5 }, "3 dB"));
    EXPECT_EQ (last[14], 3.0f);
    EXPECT_EQ (editor->getField (1).getValueText(), "+3.0dB");
    const int before = changes;
    ASSERT_TRUE (typeIntoValueEditor (editor->getField (0), { 5, 5 }, "1e3"));
    EXPECT_EQ (changes, before);

    mouse.rightClick ({ 300.0f, 190.0f });
    EXPECT_EQ (curve.getParameterEditor(), nullptr);
    EXPECT_NE (menuAt, juce::Point<int> (-1, -1));

    // The OUT box opens the one-field output editor.
    mouse.rightClick (eqOutputHandleBounds (curve.getWidth(), curve.getHeight(), 1.0f).getCentre());
    ASSERT_NE (curve.getParameterEditor(), nullptr);
    EXPECT_EQ (curve.getParameterEditor()->getNumFields(), 1);
    setUiScale (host, 1.5f);
    curve.resized(); // as the view lays its controls out again after a change of scale
    EXPECT_EQ (curve.getParameterEditor(), nullptr);
}

TEST_F (EqCurveTest, EscapeDismissesTheEditorOnTheNextTurn)
{
    curve.openParameterEditor (1, bandPoint (1));
    auto* editor = curve.getParameterEditor();
    ASSERT_NE (editor, nullptr);
    editor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_FALSE (editor->isVisible());
    EXPECT_TRUE (pumpUntil ([this] { return curve.getParameterEditor() == nullptr; }));
}

TEST_F (EqCurveTest, PaintsWithAndWithoutLabelsAtEveryScale)
{
    auto values = curve.getParameters();
    values[6] = 12.0f;
    values[10] = -9.0f;
    curve.setParameters (values.data());
    curve.setAccentColour (juce::Colour (0xffff8c42));
    for (const float scale : testScales)
    {
        setUiScale (curve, scale);
        for (const int height : { 201, 60 })
        {
            curve.setSize (601, height);
            const auto image = paintComponent (curve);
            EXPECT_EQ (image.getPixelAt (300, 1).getAlpha(), 255);
            if (scale == 1.0f)
                writeSnapshot (image, "EqCurve-" + juce::String (height));
        }
    }
    // Below 68 x scale of axis height (the height less one pixel) no label is drawn: the bottom strip
    // holds grid and background only.
    setUiScale (curve, 1.0f);
    curve.setParameters (fx::getDefaultEffectParameters (fx::EffectType::equaliser).data());
    curve.setSize (601, 68);
    const auto low = paintComponent (curve);
    curve.setSize (601, 69);
    const auto high = paintComponent (curve);
    auto bright = [] (const juce::Image& img, int y0)
    {
        int count = 0;
        for (int y = y0; y < img.getHeight(); ++y)
            for (int x = 150; x < 450; ++x)
                if (img.getPixelAt (x, y).getBrightness() > 0.3f)
                    ++count;
        return count;
    };
    EXPECT_EQ (bright (low, 52), 0);
    EXPECT_GT (bright (high, 53), 0);
}

TEST (EqCurveResponse, DrawnCurveMatchesTheProcessorsMeasuredResponse)
{
    auto values = fx::getDefaultEffectParameters (fx::EffectType::equaliser);
    values[1] = 60.0f, values[2] = 9.0f, values[3] = 0.9f;
    values[5] = 180.0f, values[6] = -12.0f, values[7] = 2.5f;
    values[9] = 700.0f, values[10] = 6.0f;
    values[16] = 0.0f; // band 5 off
    values[21] = 9000.0f, values[22] = 4.0f;
    const auto settings = fx::eqSettingsFromParameters (values);

    constexpr double rate = fx::eqCurveSampleRate;
    auto processor = fx::createFxProcessor (fx::EffectType::equaliser);
    processor->prepare (rate, 512, 2);
    processor->applyParameters (values);

    const int width = 241, height = 4801; // 0.01 dB per pixel
    const auto points = computeEqCurvePoints (settings, width, height);

    for (int i = 0; i < 20; ++i)
    {
        const int k = 3 + i * 12;
        const double hz = proportionToFrequency (k / 240.0);
        const double drawnDb = (height - 1 - points[(size_t)k].y) / (height - 1) * 48.0 - 24.0;

        const int length = (int)(0.5 * rate);
        juce::AudioBuffer<float> buffer (2, length);
        for (int n = 0; n < length; ++n)
            buffer.setSample (0, n, 0.25f * (float)std::sin (juce::MathConstants<double>::twoPi * hz * n / rate)),
                buffer.setSample (1, n, buffer.getSample (0, n));
        processor->reset();
        for (int start = 0; start < length; start += 512)
            processor->process (buffer, start, std::min (512, length - start));
        const auto rms = buffer.getRMSLevel (0, (int)(0.3 * rate), (int)(0.2 * rate));
        const double measuredDb = 20.0 * std::log10 (rms / (0.25 * std::sqrt (0.5)));

        EXPECT_NEAR (drawnDb, measuredDb, 0.2) << hz << " Hz";
    }
}

TEST_F (EqCurveTest, APressOutsideDismissesTheBandEditorAndAPressInsideKeepsIt)
{
    // The editor listens to the whole desktop; here the presses it would hear are handed to it directly.
    curve.openParameterEditor (2, bandPoint (2));
    auto* editor = curve.getParameterEditor();
    ASSERT_NE (editor, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return editor->isListening(); }));

    editor->mouseDown (makeMouseEvent (editor->getField (1), { 3.0f, 3.0f }, juce::ModifierKeys::leftButtonModifier));
    editor->mouseDown (makeMouseEvent (*editor, { 3.0f, 3.0f }, juce::ModifierKeys::leftButtonModifier));
    pumpFor (20);
    ASSERT_EQ (curve.getParameterEditor(), editor);
    EXPECT_TRUE (editor->isVisible());

    juce::Component elsewhere;
    host.addAndMakeVisible (elsewhere);
    elsewhere.setBounds (700, 300, 50, 50);
    editor->mouseDown (makeMouseEvent (elsewhere, { 3.0f, 3.0f }, juce::ModifierKeys::leftButtonModifier));
    EXPECT_FALSE (editor->isVisible());
    EXPECT_TRUE (pumpUntil ([&] { return curve.getParameterEditor() == nullptr; }));
}

// A reader finds each band's handle and the OUT box by name and values, over the handle a click finds, and its
// press opens the exact fields as a right-click does; a disabled curve opens nothing.
TEST_F (EqCurveTest, AReaderFindsTheHandlesAndItsPressOpensTheirFields)
{
    ORVELLA_REQUIRE_DESKTOP();
    DesktopWindow window (900, 400);
    window.content().addAndMakeVisible (host);
    ASSERT_TRUE (pumpUntil ([this] { return curve.isShowing(); }));
    auto* reader = curve.getAccessibilityHandler();
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->getTitle(), "Equaliser");

    std::map<juce::String, juce::AccessibilityHandler*> byTitle;
    for (auto* child : reader->getChildren())
        byTitle[child->getTitle()] = child;
    ASSERT_EQ (byTitle.size(), (size_t)fx::numEqBands + 1);

    const auto s = fx::eqSettingsFromParameters (curve.getParameters());
    for (int b = 0; b < fx::numEqBands; ++b)
    {
        auto* handle = byTitle.at ("Band " + juce::String (b + 1));
        ASSERT_NE (handle->getValueInterface(), nullptr);
        EXPECT_EQ (handle->getValueInterface()->getCurrentValueAsString(), formatEqReadout (s.bands[(size_t)b]));
        const auto centre = handle->getComponent().getBounds().getCentre().toFloat();
        EXPECT_EQ (findEqBandAt (s, centre, curve.getWidth(), curve.getHeight(), 1.0f), b);
    }

    EXPECT_TRUE (byTitle.at ("Band 3")->getActions().invoke (juce::AccessibilityActionType::press));
    ASSERT_NE (curve.getParameterEditor(), nullptr);
    EXPECT_EQ (curve.getParameterEditor()->getBand(), 2);
    EXPECT_EQ (curve.getSelectedBand(), 2);

    EXPECT_TRUE (byTitle.at ("Output")->getActions().invoke (juce::AccessibilityActionType::press));
    ASSERT_NE (curve.getParameterEditor(), nullptr);
    EXPECT_EQ (curve.getParameterEditor()->getBand(), -1);
    EXPECT_EQ (byTitle.at ("Output")->getValueInterface()->getCurrentValueAsString(),
               "OUT " + formatEqGain (s.outputGainDb));

    // The handles follow the values.
    auto moved = curve.getParameters();
    moved[1] = 5000.0f; // band 1: {on, frequency, gain, Q}
    curve.setParameters (moved.data());
    const auto centre = byTitle.at ("Band 1")->getComponent().getBounds().getCentre().toFloat();
    EXPECT_EQ (findEqBandAt (fx::eqSettingsFromParameters (curve.getParameters()), centre, curve.getWidth(),
                             curve.getHeight(), 1.0f),
               0);

    curve.resetParameterEditor (nullptr);
    curve.setEnabled (false);
    byTitle.at ("Band 2")->getActions().invoke (juce::AccessibilityActionType::press);
    EXPECT_EQ (curve.getParameterEditor(), nullptr);
}

// The band editor lives on the top-level component, away from the curve: its fields still take the curve's accent,
// and a new accent reaches an open editor.
TEST_F (EqCurveTest, TheBandEditorsFieldsTakeTheCurvesAccent)
{
    curve.setAccentColour (juce::Colours::orange);
    curve.openParameterEditor (1, bandPoint (1));
    auto* editor = curve.getParameterEditor();
    ASSERT_NE (editor, nullptr);
    for (int i = 0; i < editor->getNumFields(); ++i)
        EXPECT_EQ (editor->getField (i).findColour (SFZLookAndFeel::fieldAccentColourId, true), juce::Colours::orange);

    curve.setAccentColour (juce::Colours::teal);
    for (int i = 0; i < editor->getNumFields(); ++i)
        EXPECT_EQ (editor->getField (i).findColour (SFZLookAndFeel::fieldAccentColourId, true), juce::Colours::teal);
}
