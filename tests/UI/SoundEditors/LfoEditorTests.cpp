#include "UI/Common/UiScale.h"
#include "UI/SoundEditors/LfoEditor.h"
#include "UI/SoundEditors/SoundEditorTexts.h"
#include "../UiTestKit.h"

using namespace orvella::ui;
using namespace orvella::uitest;

namespace
{
class LfoEditorTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        editor.setBounds (0, 0, 260, 150);
        editor.onChange = [this] { ++changes; };
        editor.setClock ([this] { return now; });
    }

    void TearDown() override { closeOpenValueEditor(); }

    LfoEditor editor;
    int changes = 0;
    double now = 1000.0;
};

int countCycles (const juce::Path& path, float centreY)
{
    // Each sine cycle passes once from clearly above the centre line to clearly below it.
    int crossings = 0;
    int side = 0;
    for (juce::Path::Iterator it (path); it.next();)
    {
        const int now = it.y1 < centreY - 1.0f ? -1 : (it.y1 > centreY + 1.0f ? 1 : 0);
        if (now != 0)
        {
            if (side == -1 && now == 1)
                ++crossings;
            side = now;
        }
    }
    return crossings;
}
} // namespace

TEST_F (LfoEditorTest, LoadingClampsWithoutNotifying)
{
    EXPECT_EQ (editor.getWaveBox().getText(), "S: Sine");
    EXPECT_EQ (editor.getRateControl().getValueText(), "5.0Hz");

    struct Row
    {
        float rate, delay;
        const char* rateText;
        const char* delayText;
        float storedRate;
    };
    const Row rows[] = {
        { 50.0f, -1.0f, "20Hz", "0ms", 20.0f },
        { 0.0f, 0.25f, "0.01Hz", "250ms", 0.01f },
        { 9.96f, 12.0f, "10.0Hz", "10s", 9.96f },
    };
    for (const auto& row : rows)
    {
        LfoSettings lfo;
        lfo.rate = row.rate;
        lfo.delay = row.delay;
        editor.setSettings (lfo);
        EXPECT_EQ (editor.getRateControl().getValueText(), row.rateText);
        EXPECT_EQ (editor.getDelayControl().getValueText(), row.delayText);
        EXPECT_FLOAT_EQ (editor.getSettings().rate, row.storedRate);
    }
    LfoSettings odd;
    odd.waveformChoice = 42;
    editor.setSettings (odd);
    EXPECT_EQ (editor.getSettings().waveformChoice, 42) << "kept, selecting no item";
    EXPECT_EQ (editor.getWaveBox().getSelectedId(), 0);
    EXPECT_EQ (changes, 0);
}

TEST_F (LfoEditorTest, FreeTriangleIsOneEdit)
{
    editor.getWaveBox().setSelectedId (105, juce::sendNotificationSync);
    EXPECT_EQ (editor.getSettings().waveformChoice, 5);
    EXPECT_TRUE (editor.getSettings().freeRunning);
    EXPECT_EQ (editor.getWaveBox().getText(), "F: Triangle");
    EXPECT_EQ (changes, 1);
    EXPECT_EQ (LfoWaveComboBoxLookAndFeel::stripWaveMenuPrefix ("F: Pulse 25%"), "Pulse 25%");
    EXPECT_EQ (LfoWaveComboBoxLookAndFeel::stripWaveMenuPrefix ("Sync"), "Sync");
}

TEST_F (LfoEditorTest, TypedDelaysFollowTheCurrentUnit)
{
    struct Row
    {
        float current;
        const char* typed;
        float expected;
    };
    const Row rows[] = { { 0.1f, "250", 0.25f }, { 1.5f, "2", 2.0f }, { 0.5f, "2", 0.002f }, { 0.5f, "300 ms", 0.3f } };
    for (const auto& row : rows)
    {
        LfoSettings lfo;
        lfo.delay = row.current;
        editor.setSettings (lfo);
        ASSERT_TRUE (typeIntoValueEditor (editor.getDelayControl(), { 5.0f, 5.0f }, row.typed));
        EXPECT_NEAR (editor.getSettings().delay, row.expected, row.expected * 1e-3f) << row.typed;
    }
}

TEST_F (LfoEditorTest, PreviewShowsOneToSixCycles)
{
    struct Row
    {
        float rate;
        int cycles;
    };
    for (const auto row : { Row{ 0.01f, 1 }, Row{ 20.0f, 6 } })
    {
        LfoSettings lfo;
        lfo.rate = row.rate;
        const auto geometry = computeLfoPreview (lfo, editor.getPreviewArea(), 1.0f);
        EXPECT_NEAR (geometry.cycles, (float)row.cycles, 1e-4f);
        EXPECT_EQ (countCycles (buildLfoPreviewPath (lfo, geometry), geometry.centreY), row.cycles);
    }

    LfoSettings delayed;
    delayed.delay = 10.0f;
    const auto geometry = computeLfoPreview (delayed, editor.getPreviewArea(), 1.0f);
    EXPECT_NEAR (geometry.startX - geometry.innerLeft, 0.42f * geometry.innerWidth, 1e-3f);
    EXPECT_TRUE (lfoPreviewArea (200, 60, 1.0f).isEmpty() || lfoPreviewArea (200, 60, 1.0f).getHeight() <= 1.0f);
    EXPECT_EQ (lfoWaveValue (4, 0.2), lfoWaveValue (4, 0.4)) << "one random step per half cycle";
    EXPECT_NE (lfoWaveValue (4, 0.2), lfoWaveValue (4, 0.7));
    EXPECT_EQ (lfoWaveValue (99, 0.3), 0.0f);
}

TEST_F (LfoEditorTest, PolarityAnimatesOverItsTimesWithTheInjectedClock)
{
    MouseDriver mouse (editor);
    mouse.press ({ 5.0f, 5.0f }); // the wave box row, outside the preview
    mouse.release();
    EXPECT_EQ (changes, 0);
    mouse.press (editor.getPreviewArea().getCentre(), juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (changes, 0);

    mouse.press (editor.getPreviewArea().getCentre());
    mouse.release();
    EXPECT_FALSE (editor.getSettings().bipolar);
    EXPECT_EQ (changes, 1);
    EXPECT_TRUE (editor.isTimerRunning());

    struct Step
    {
        double at;
        bool pulsing, running;
    };
    float lastMorph = 0.0f;
    for (const auto step : { Step{ 1062.0, true, true }, Step{ 1219.0, true, true }, Step{ 1221.0, false, true },
                             Step{ 1519.0, false, true }, Step{ 1520.0, false, false } })
    {
        now = step.at;
        editor.timerCallback();
        EXPECT_EQ (editor.getAnimation().pulse > 0.0f, step.pulsing) << step.at;
        EXPECT_EQ (editor.isTimerRunning(), step.running) << step.at;
        EXPECT_GE (editor.getAnimation().morph, lastMorph);
        lastMorph = editor.getAnimation().morph;
    }
    EXPECT_FLOAT_EQ (editor.getAnimation().morph, 1.0f);
    EXPECT_NEAR (lfoPulseEnvelope (62.0f / 220.0f), 1.0f, 0.01f) << "the glow peaks near 62 ms";

    for (const auto scale : { 0.75f, 1.0f, 1.5f })
    {
        setUiScale (editor, scale);
        editor.resized(); // as the view lays its controls out again after a change of scale
        const auto image = paintComponent (editor, 1.0f, juce::Colour (0xff101010));
        EXPECT_FALSE (inkBounds (image, juce::Colour (0xff101010)).isEmpty()) << scale;
        if (juce::approximatelyEqual (scale, 1.0f))
            writeSnapshot (image, "LfoEditor");
    }
}
