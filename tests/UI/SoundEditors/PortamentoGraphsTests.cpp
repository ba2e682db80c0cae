#include "UI/SoundEditors/PortamentoCurveEditor.h"
#include "UI/SoundEditors/PortamentoVisualiser.h"
#include "../UiTestKit.h"

using namespace orvella;
using namespace orvella::ui;
using namespace orvella::uitest;

namespace
{
juce::StringArray markerTexts (const PortamentoVisualiser& graph)
{
    juce::StringArray texts;
    for (const auto& m : graph.getModeMarkers())
        texts.add (m.text);
    return texts;
}
} // namespace

class PortamentoGraphsTest : public UiTest
{
};

TEST_F (PortamentoGraphsTest, ModeGraphMarkers)
{
    struct Case
    {
        int mode;
        float time;
        int width;
        juce::StringArray texts;
    };
    const std::vector<Case> cases = {
        { 1, 120.0f, 500, { "120 ms" } }, { 2, 120.0f, 500, { "60 ms", "120 ms", "240 ms" } },
        { 2, 0.0f, 500, { "Off" } },      { 2, 0.001f, 500, { "Mono", "Mono", "Mono" } },
        { 2, 120.0f, 240, { "240 ms" } },
    };
    PortamentoVisualiser graph (PortamentoVisualiser::modeGraph);
    for (const auto& c : cases)
    {
        graph.setSize (c.width, 260);
        PortamentoControlState s;
        s.mode = c.mode;
        s.timeMs = c.time;
        graph.setState (s);
        EXPECT_EQ (markerTexts (graph), c.texts) << c.mode << " " << c.time << " " << c.width;
    }

    PortamentoControlState scaled;
    scaled.mode = 2;
    scaled.timeMs = 120.0f;
    graph.setSize (500, 260);
    graph.setState (scaled);
    const auto rising = graph.getModeMarkers();
    EXPECT_GT (rising[0].position.y, rising[2].position.y) << "scaled times rise with the interval";
    writeSnapshot (paintComponent (graph), "PortamentoModeGraph");
}

TEST_F (PortamentoGraphsTest, LimitGraphLightsKeysFromTheLeft)
{
    PortamentoVisualiser graph (PortamentoVisualiser::limitGraph);
    graph.setSize (480, 260);
    const auto keys = layoutPortamentoKeys (graph.getInnerArea(), 71);
    ASSERT_EQ (keys.size(), 24u);
    for (int limit : { 1, 12, 127 })
    {
        PortamentoControlState s;
        s.limit = limit;
        graph.setState (s);
        EXPECT_EQ (graph.getLitLimitKeys(), limit == 127 ? 24 : limit);
        const auto image = paintComponent (graph);
        writeSnapshot (image, "PortamentoLimitGraph" + juce::String (limit));
        // The lowest white key (C) is lit in every case; the top B only at All.
        // The keyboard (110 high) is centred 6 px above the middle of the inner area.
        const auto lowered = juce::Point<int> ((int)keys[23].getCentreX(), (int)graph.getInnerArea().getCentreY() + 34);
        EXPECT_EQ (image.getPixelAt (lowered.x, lowered.y).getBrightness() > 0.25f, limit == 127) << limit;
    }
}

TEST_F (PortamentoGraphsTest, TypeGraphDrawsTriggersByType)
{
    PortamentoVisualiser graph (PortamentoVisualiser::typeGraph);
    graph.setSize (520, 300);
    PortamentoControlState s;
    s.timeMs = 120.0f;
    graph.setState (s);
    const auto retrigger = paintComponent (graph);
    s.type = 2;
    graph.setState (s);
    const auto repitch = paintComponent (graph);
    writeSnapshot (retrigger, "PortamentoTypeGraphRetrigger");
    writeSnapshot (repitch, "PortamentoTypeGraphRepitch");
    EXPECT_FALSE (imagesNear (retrigger, repitch));
}

TEST_F (PortamentoGraphsTest, CurveEditorGestures)
{
    PortamentoCurveEditor editor;
    editor.setSize (300, 220);
    std::vector<float> changes;
    editor.onCurveChange = [&] (float v) { changes.push_back (v); };
    const auto plot = editor.getPlotArea();
    const auto at = [&] (float fx, float fy)
    { return juce::Point<float> (plot.getX() + fx * plot.getWidth(), plot.getBottom() - fy * plot.getHeight()); };
    MouseDriver mouse (editor);

    mouse.press (at (0.8f, 0.2f));
    mouse.dragTo (at (0.4f, 0.4f));
    mouse.release();
    ASSERT_EQ (changes.size(), 2u);
    EXPECT_GT (changes[0], 0.0f);
    EXPECT_NEAR (changes[1], 0.0f, 0.01f) << "a point on the diagonal is linear";

    editor.setCurve (55.0f);
    changes.clear();
    mouse.doubleClick (at (0.5f, 0.9f));
    EXPECT_FLOAT_EQ (editor.getCurve(), 0.0f);
    EXPECT_EQ (std::count (changes.begin(), changes.end(), 0.0f), 1) << "reset reported once";
    changes.clear();
    editor.mouseDoubleClick (makeMouseEvent (editor, at (0.5f, 0.5f), juce::ModifierKeys::leftButtonModifier, 2));
    EXPECT_TRUE (changes.empty()) << "already linear";

    editor.setCurve (-300.0f);
    EXPECT_FLOAT_EQ (editor.getCurve(), -100.0f);
    EXPECT_TRUE (changes.empty()) << "setCurve is silent";

    editor.setEnabled (false);
    mouse.press (at (0.8f, 0.2f));
    mouse.release();
    editor.mouseDoubleClick (makeMouseEvent (editor, at (0.5f, 0.5f), juce::ModifierKeys::leftButtonModifier, 2));
    EXPECT_TRUE (changes.empty()) << "switched off";

    editor.setEnabled (true);
    editor.setCurve (0.0f);
    EXPECT_LE (editor.buildCurvePath().getLength(), std::hypot (plot.getWidth(), plot.getHeight()) + 0.01f);
    writeSnapshot (paintComponent (editor), "PortamentoCurveEditor");
}
