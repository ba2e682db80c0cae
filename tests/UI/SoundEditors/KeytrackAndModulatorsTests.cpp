#include "UI/SoundEditors/EnvelopeEditor.h"
#include "UI/SoundEditors/KeytrackEditor.h"
#include "UI/SoundEditors/LfoEditor.h"
#include "UI/SoundEditors/ModulationPanel.h"
#include "../UiTestKit.h"

#include <memory>

using namespace orvella::ui;
using namespace orvella::uitest;

namespace
{
class KeytrackAndModulatorsTest : public UiTest
{
protected:
    void TearDown() override { closeOpenValueEditor(); }
};
} // namespace

TEST_F (KeytrackAndModulatorsTest, CentreNotesTypeAsNamesOrNumbers)
{
    struct Row
    {
        const char* typed;
        std::optional<int> note;
    };
    const Row rows[] = { { "D3", 50 }, { "200", 127 }, { "60", 60 }, { "  ", std::nullopt }, { "xyz", 0 } };
    for (const auto& row : rows)
    {
        const auto value = parseCentreNoteText (row.typed);
        ASSERT_EQ (value.has_value(), row.note.has_value()) << row.typed;
        if (value)
        {
            EXPECT_EQ (juce::roundToInt (*value * 127.0f), *row.note) << row.typed;
        }
    }

    KeytrackEditor editor;
    editor.setBounds (0, 0, 200, 120);
    int changes = 0;
    editor.onChange = [&] { ++changes; };
    editor.setCentreNote (0.0f);
    EXPECT_EQ (changes, 0);
    ASSERT_TRUE (typeIntoValueEditor (editor.getCentreControl(), { 5.0f, 5.0f }, "D3"));
    EXPECT_EQ (juce::roundToInt (editor.getCentreNote() * 127.0f), 50);
    EXPECT_EQ (changes, 1);
}

TEST_F (KeytrackAndModulatorsTest, TheTrackingLineRisesToTheRightAndStaysInThePlot)
{
    const auto line = computeKeytrackLine (200, 120, 1.0f, 1.0f, 0.0f);
    // Plot: x0 = y0 = 12, height 120 - 8 - 26 - 4 - 16 = 66.
    EXPECT_FLOAT_EQ (line.centre.x, 12.0f);
    EXPECT_FLOAT_EQ (line.left.y, 45.0f + 66.0f * 0.42f) << "a positive amount starts low";
    EXPECT_LE (line.left.y, 12.0f + 66.0f);
    EXPECT_LT (line.right.y, line.centre.y);
    const auto flat = computeKeytrackLine (200, 120, 1.0f, 0.0f, 0.5f);
    EXPECT_FLOAT_EQ (flat.left.y, flat.right.y);

    KeytrackPanel panel (juce::Colour (0xff565656));
    panel.setBounds (0, 0, 220, 130);
    panel.setVisibleEditor (5);
    EXPECT_EQ (panel.getVisibleEditor(), 2);
    EXPECT_EQ (&panel.getEditor (-1), &panel.getEditor (0));
    KeytrackPanelState state;
    state.centres = { 0.1f, 0.2f, 0.3f };
    state.visibleIndex = 1;
    int changes = 0;
    for (int i = 0; i < 3; ++i)
        panel.getEditor (i).onChange = [&] { ++changes; };
    panel.setValues (state);
    EXPECT_EQ (changes, 0);
    EXPECT_FLOAT_EQ (panel.getValues().centres[2], 0.3f);
    EXPECT_TRUE (panel.getEditor (1).isVisible());
    EXPECT_FALSE (panel.getEditor (0).isVisible());

    panel.getEditor (1).setTrackAmount (0.8f);
    const auto lively = paintComponent (panel);
    panel.setEnabledLook (false);
    EXPECT_FALSE (panel.getEditor (1).isEnabled());
    const auto grey = paintComponent (panel);
    EXPECT_FALSE (imagesNear (lively, grey));
    writeSnapshot (lively, "KeytrackPanel");
}

TEST_F (KeytrackAndModulatorsTest, TheFrameSplitsLfosAndKeyTracking)
{
    LfoSwitcherPanel lfos (juce::Colour (0xff565656));
    KeytrackPanel keytrack (juce::Colour (0xff565656));
    SectionToggleColumn lfoColumn (5, juce::Colour (0xff565656)), keytrackColumn (3, juce::Colour (0xff565656));
    ModulationPanel frame (lfos, keytrack, lfoColumn, keytrackColumn);
    EXPECT_TRUE (lfoColumn.isHorizontal());
    frame.setBounds (0, 0, 300, 400);
    const auto layout = frame.getLayout();
    EXPECT_EQ (lfoColumn.getBounds(), layout.lfoColumn);
    EXPECT_EQ (layout.lfoColumn.getWidth(), 168);
    EXPECT_EQ (layout.lfoColumn.getRight(), layout.content.getRight());
    EXPECT_EQ (layout.keytrackColumn.getWidth(), 100);
    EXPECT_GT (layout.keytrackPanel.getY(), layout.lfoPanel.getBottom());
    EXPECT_EQ (layout.lfoPanel.getY(), layout.lfoColumn.getBottom() + 4);

    frame.setBounds (0, 0, 20, 20);
    EXPECT_TRUE (lfos.getBounds().isEmpty());
    EXPECT_TRUE (keytrackColumn.getBounds().isEmpty());

    lfos.setVisibleEditor (7);
    EXPECT_EQ (lfos.getVisibleEditor(), 4);
    LfoSwitcherState state;
    state.visibleIndex = -2;
    state.lfos[3].rate = 50.0f;
    int changes = 0;
    for (int i = 0; i < 5; ++i)
        lfos.getEditor (i).onChange = [&] { ++changes; };
    lfos.setStates (state);
    EXPECT_EQ (lfos.getVisibleEditor(), 0);
    EXPECT_FLOAT_EQ (lfos.getStates().lfos[3].rate, 20.0f);
    EXPECT_EQ (changes, 0);

    frame.setBounds (0, 0, 320, 420);
    writeSnapshot (paintComponent (frame), "ModulationPanel");

    EditorGearButton gear;
    gear.setBounds (0, 0, 28, 28);
    const auto off = paintComponent (gear);
    gear.setToggleState (true, juce::dontSendNotification);
    const auto on = paintComponent (gear);
    const auto teal = boundsWhere (on, [] (juce::Colour c) { return c.getGreen() > 0x70 && c.getRed() < 0x20; });
    EXPECT_FALSE (teal.isEmpty());
    EXPECT_TRUE (boundsWhere (off, [] (juce::Colour c) { return c.getGreen() > 0x70 && c.getRed() < 0x20; }).isEmpty());
    EXPECT_EQ (gear.getName(), "Region Editor");
}

// An editor holds its accent and text colour once; its own drawing and its fields, which keep no colours of
// their own, repaint with a new one.
TEST_F (KeytrackAndModulatorsTest, EditorsAndTheirFieldsDrawTheColoursSetOnTheEditor)
{
    struct Editor
    {
        const char* name;
        std::unique_ptr<juce::Component> editor;
        std::function<void (juce::Colour)> setAccent, setText;
        EnvelopeParameterControl* field;
    };
    auto envelope = std::make_unique<EnvelopeEditor>();
    auto lfo = std::make_unique<LfoEditor>();
    auto keytrack = std::make_unique<KeytrackEditor>();
    keytrack->setTrackAmount (0.8f);
    Editor editors[] = {
        { "envelope", nullptr, [e = envelope.get()] (juce::Colour c) { e->setAccentColour (c); },
          [e = envelope.get()] (juce::Colour c) { e->setTextColour (c); },
          &envelope->getControl (EnvelopeControl::attack) },
        { "LFO", nullptr, [e = lfo.get()] (juce::Colour c) { e->setAccentColour (c); },
          [e = lfo.get()] (juce::Colour c) { e->setTextColour (c); }, &lfo->getDelayControl() },
        { "key tracking", nullptr, [e = keytrack.get()] (juce::Colour c) { e->setAccentColour (c); },
          [e = keytrack.get()] (juce::Colour c) { e->setTextColour (c); }, &keytrack->getCentreControl() },
    };
    editors[0].editor = std::move (envelope);
    editors[1].editor = std::move (lfo);
    editors[2].editor = std::move (keytrack);

    const auto blue = [] (juce::Colour c) { return c.getBlue() > c.getRed() + 80 && c.getBlue() > c.getGreen() + 80; };
    const auto green = [] (juce::Colour c)
    { return c.getGreen() > c.getRed() + 80 && c.getGreen() > c.getBlue() + 80; };
    for (auto& e : editors)
    {
        SCOPED_TRACE (e.name);
        e.editor->setBounds (0, 0, 260, 180);
        const auto fieldArea = e.field->getBounds();
        const auto graphArea = e.editor->getLocalBounds().withBottom (fieldArea.getY() - 2);
        auto image = paintComponent (*e.editor);
        ASSERT_TRUE (boundsWhere (image, blue).isEmpty());
        ASSERT_TRUE (boundsWhere (image, green).isEmpty());

        e.setAccent (juce::Colours::blue);
        e.setText (juce::Colours::lime);
        image = paintComponent (*e.editor);
        EXPECT_FALSE (boundsWhere (image.getClippedImage (graphArea), blue).isEmpty()) << "its own drawing";
        EXPECT_FALSE (boundsWhere (image.getClippedImage (fieldArea), blue).isEmpty()) << "its field's outline";
        EXPECT_FALSE (boundsWhere (image.getClippedImage (fieldArea), green).isEmpty()) << "its field's texts";
    }
}
