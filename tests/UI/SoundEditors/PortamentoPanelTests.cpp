#include "UI/Common/SFZLookAndFeel.h"
#include "UI/Common/UiScale.h"
#include "UI/SoundEditors/PortamentoPanel.h"
#include "../UiTestKit.h"

using namespace orvella;
using namespace orvella::ui;
using namespace orvella::uitest;

namespace
{
class PortamentoPanelTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        panel.setSize (1200, 760);
        panel.onStateChange = [this] (const PortamentoControlState& s) { reports.push_back (s); };
    }

    void TearDown() override { closeOpenValueEditor(); }

    void click (juce::Component& c)
    {
        MouseDriver mouse (c);
        mouse.press (c.getLocalBounds().getCentre().toFloat());
        mouse.release();
    }

    PortamentoPanel panel;
    std::vector<PortamentoControlState> reports;
};
} // namespace

TEST_F (PortamentoPanelTest, NewPageShowsDefaults)
{
    EXPECT_EQ (panel.timeKnob.getValueText(), "Off");
    EXPECT_EQ (panel.curveKnob.getValueText(), "Linear");
    EXPECT_EQ (panel.limitKnob.getValueText(), "All");
    EXPECT_EQ (panel.velocityTimeKnob.getValueText(), "0.0%");
    EXPECT_TRUE (panel.retriggerButton.isSelected());
    EXPECT_TRUE (panel.fixedButton.isSelected());
    EXPECT_TRUE (panel.lastButton.isSelected());
    EXPECT_EQ (panel.autoButton.getLabel(), "Start");
    EXPECT_EQ (panel.referenceField.getValueText(), "0.1 ms");
    EXPECT_FALSE (panel.referenceField.isEnabled());
    EXPECT_NEAR (panel.referenceField.getAlpha(), 0.35f, 0.005f);
    EXPECT_EQ (panel.findChildWithID ("portamentoTypeSection"), &panel.typeSection);
    EXPECT_EQ (panel.referenceField.getParentComponent(), &panel.typeGraph);
}

TEST_F (PortamentoPanelTest, SetStateClampsSilently)
{
    struct Case
    {
        float time;
        int limit;
        float reference;
        const char* timeText;
        const char* limitText;
        const char* referenceText;
    };
    const std::vector<Case> cases = {
        { 0.5f, 30, 7.25f, "Mono", "All", "7.3 ms" },
        { 0.00005f, 0, 1234.4f, "Off", "1 st", "1234 ms" },
        { 600.0f, 12, 9000.0f, "500 ms", "12 st", "5000 ms" },
    };
    for (const auto& c : cases)
    {
        PortamentoControlState s;
        s.timeMs = c.time;
        s.limit = c.limit;
        s.referenceMs = c.reference;
        panel.setState (s);
        EXPECT_EQ (panel.timeKnob.getValueText(), c.timeText);
        EXPECT_EQ (panel.limitKnob.getValueText(), c.limitText);
        EXPECT_EQ (panel.referenceField.getValueText(), c.referenceText);
        EXPECT_EQ (panel.limitGraph.getState().limit, panel.getState().limit) << "graphs get the state";
    }
    EXPECT_FLOAT_EQ (panel.getState().timeMs, 500.0f);
    EXPECT_DOUBLE_EQ (panel.timeKnob.getValue(), 501.0);
    EXPECT_TRUE (reports.empty());
}

TEST_F (PortamentoPanelTest, TypedTimes)
{
    struct Case
    {
        const char* typed;
        float timeMs;
        const char* text;
    };
    const std::vector<Case> cases = {
        { "250", 250.0f, "250 ms" }, { "mono", 0.001f, "Mono" }, { "off", 0.0f, "Off" },
        { "0", 0.001f, "Mono" },     { "0.4", 0.001f, "Mono" },
    };
    PortamentoControlState start;
    start.timeMs = 300.0f;
    for (const auto& c : cases)
    {
        panel.setState (start);
        reports.clear();
        ASSERT_TRUE (typeIntoValueEditor (panel.timeKnob.getSlider(),
                                          panel.timeKnob.getLocalBounds().getCentre().toFloat(), c.typed))
            << c.typed;
        ASSERT_FALSE (reports.empty()) << c.typed;
        EXPECT_FLOAT_EQ (reports.back().timeMs, c.timeMs) << c.typed;
        EXPECT_EQ (panel.timeKnob.getValueText(), c.text) << c.typed;
    }
}

TEST_F (PortamentoPanelTest, ChoicesRelabelAndReportOnce)
{
    click (panel.repitchButton);
    ASSERT_EQ (reports.size(), 1u);
    EXPECT_EQ (reports[0].type, 2);
    EXPECT_EQ (panel.autoButton.getLabel(), "Auto");
    EXPECT_EQ (panel.autoButton.getTooltip(), "Re-Pitch: continue from the current sample time.");
    EXPECT_TRUE (panel.repitchButton.isSelected());
    EXPECT_FALSE (panel.retriggerButton.isSelected());

    click (panel.manualButton);
    EXPECT_TRUE (panel.referenceField.isEnabled());
    EXPECT_FLOAT_EQ (panel.referenceField.getAlpha(), 1.0f);
    click (panel.autoButton);
    EXPECT_FALSE (panel.referenceField.isEnabled());

    click (panel.scaledButton);
    click (panel.perNoteButton);
    ASSERT_EQ (reports.size(), 5u);
    EXPECT_EQ (reports.back().mode, 2);
    EXPECT_EQ (reports.back().velocitySource, 3);
    EXPECT_EQ (panel.modeGraph.getState().mode, 2);
}

TEST_F (PortamentoPanelTest, DisabledPageUpdatesGraphsWithoutReporting)
{
    panel.setControlsEnabled (false);
    PortamentoControlState s;
    s.mode = 2;
    s.timeMs = 120.0f;
    panel.setState (s);
    EXPECT_EQ (panel.modeGraph.getState().timeMs, 120.0f);
    panel.limitKnob.setValue (5.0, juce::sendNotificationSync);
    EXPECT_TRUE (reports.empty());
    EXPECT_EQ (panel.limitGraph.getState().limit, 5) << "the graphs follow even while switched off";
    EXPECT_FALSE (panel.autoButton.isEnabled());
    EXPECT_NEAR (panel.referenceLabel.getAlpha(), 0.35f, 0.005f);
}

TEST_F (PortamentoPanelTest, CurveEditorAndKnobFollowEachOther)
{
    auto& editor = panel.curveEditor;
    const auto plot = editor.getPlotArea();
    MouseDriver mouse (editor);
    mouse.press ({ plot.getX() + 0.8f * plot.getWidth(), plot.getBottom() - 0.2f * plot.getHeight() });
    mouse.release();
    ASSERT_EQ (reports.size(), 1u) << "one report, the knob takes the value silently";
    EXPECT_GT (reports[0].curve, 0.0f);
    EXPECT_NEAR (panel.curveKnob.getValue(), reports[0].curve, 0.051);

    panel.curveKnob.setValue (-40.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (editor.getCurve(), -40.0f);
}

TEST_F (PortamentoPanelTest, NarrowTypeGraphPutsTheCaptionAboveTheRow)
{
    const auto check = [this] (int width, bool captionBeside)
    {
        panel.setSize (width, 760);
        const auto label = panel.referenceLabel.getBounds();
        const auto button = panel.autoButton.getBounds();
        EXPECT_EQ (label.getRight() <= button.getX(), captionBeside) << width;
        EXPECT_EQ (label.getBottom() <= button.getY(), !captionBeside) << width;
    };
    check (1600, true);
    check (900, false);
}

TEST_F (PortamentoPanelTest, Snapshot)
{
    PortamentoControlState s;
    s.type = 2;
    s.mode = 2;
    s.timeMs = 120.0f;
    s.curve = 40.0f;
    s.limit = 12;
    panel.setState (s);
    writeSnapshot (paintComponent (panel, 1.0f, juce::Colour (0xff141414)), "PortamentoPanel");
    panel.setControlsEnabled (false);
    writeSnapshot (paintComponent (panel, 1.0f, juce::Colour (0xff141414)), "PortamentoPanelDisabled");
    panel.setControlsEnabled (true);
    for (float scale : { 0.75f, 1.5f })
    {
        setUiScale (panel, scale);
        panel.setSize (juce::roundToInt (1200 * scale), juce::roundToInt (760 * scale));
        writeSnapshot (paintComponent (panel, 1.0f, juce::Colour (0xff141414)),
                       "PortamentoPanelScale" + juce::String (scale));
        // Every control stays inside its section.
        for (auto* section : { &panel.typeSection, &panel.modeSection, &panel.limitSection, &panel.curveSection })
            for (auto* child : section->getChildren())
                EXPECT_TRUE (section->getLocalBounds().contains (child->getBounds()))
                    << child->getComponentID() << " at " << scale;
    }
}

// The page's choice buttons and graphs draw its accent, greyed with the page; the reference choice keeps its
// own, as it fades instead.
TEST_F (PortamentoPanelTest, ChoicesAndGraphsDrawThePagesAccentButTheReferenceChoiceKeepsItsOwn)
{
    click (panel.repitchButton);
    ASSERT_TRUE (panel.repitchButton.isSelected());
    const auto outline = [] (SfzHeaderCommandButton& b) { return paintComponent (b).getPixelAt (b.getWidth() / 2, 0); };
    const auto saturation = [] (juce::Colour c)
    { return juce::jmax (c.getRed(), c.getGreen(), c.getBlue()) - juce::jmin (c.getRed(), c.getGreen(), c.getBlue()); };

    const auto lively = outline (panel.repitchButton);
    panel.setControlsEnabled (false);
    const auto greyed = outline (panel.repitchButton);
    EXPECT_GT (saturation (lively), saturation (greyed) + 20)
        << lively.toDisplayString (true) << " " << greyed.toDisplayString (true);
    EXPECT_EQ (panel.repitchButton.getAccentColour(), greyedAccent (theme::groupRackAccent));
    EXPECT_EQ (panel.autoButton.getAccentColour(), theme::groupRackAccent);

    panel.setControlsEnabled (true);
    EXPECT_EQ (outline (panel.repitchButton), lively);

    // Re-skinned from above, everything but the reference choice follows.
    panel.setColour (SFZLookAndFeel::accentColourId, juce::Colours::lime);
    const auto green = [] (juce::Colour c)
    { return c.getGreen() > c.getRed() + 80 && c.getGreen() > c.getBlue() + 80; };
    struct Part
    {
        const char* name;
        juce::Component* part;
        bool follows;
    };
    const Part parts[] = {
        { "selected button", &panel.repitchButton, true }, { "curve", &panel.curveEditor, true },
        { "type graph", &panel.typeGraph, true },          { "mode graph", &panel.modeGraph, true },
        { "limit graph", &panel.limitGraph, true },        { "reference choice", &panel.autoButton, false },
    };
    ASSERT_TRUE (panel.autoButton.isSelected());
    for (const auto& p : parts)
        EXPECT_EQ (!boundsWhere (paintComponent (*p.part), green).isEmpty(), p.follows) << p.name;
}
