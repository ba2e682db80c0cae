#include "UI/Editor/DrumKeyboardComponent.h"
#include "UI/Common/UiScale.h"
#include "UI/Groups/GroupsPanel.h"

#include "../KeyboardClicks.h"
#include "../UiTestKit.h"

// The groups panel with the editor's keyboard, as the editor builds it.

using namespace orvella;
using namespace orvella::ui;
using namespace orvella::uitest;

namespace
{
class GroupsPanelKeyboardTest : public UiTest
{
protected:
    GroupsPanel panel{ makeDrumListKeyboard };
    DrumKeyboardComponent& keyboard() { return static_cast<DrumKeyboardComponent&> (*panel.getDrumKeyboard()); }
};
} // namespace

TEST_F (GroupsPanelKeyboardTest, DrumControlsAreLaidOutInTheBody)
{
    panel.setBounds (0, 0, 300, 600);
    panel.setPlaybackMode (InstrumentPlaybackMode::Drums);
    EXPECT_TRUE (keyboard().isVisible());
    EXPECT_EQ (keyboard().getBounds(), juce::Rectangle<int> (200, 30, 92, 562));
    EXPECT_NEAR (keyboard().getKeyWidth(), 562.0f / 75.0f, 1e-4f);
    EXPECT_EQ (panel.getDrumLayerStrip().getBounds(), juce::Rectangle<int> (44, 30, 115, 562));
    EXPECT_EQ (panel.getSendCaption (0).getBounds(), juce::Rectangle<int> (18, 358, 74, 18));
    EXPECT_EQ (panel.getSendKnob (0).getBounds(), juce::Rectangle<int> (18, 378, 74, 28));
    EXPECT_EQ (panel.getSendKnob (3).getBounds(), juce::Rectangle<int> (18, 558, 74, 28));
    EXPECT_EQ (keyboard().findColour (juce::MidiKeyboardComponent::whiteNoteColourId), juce::Colour (0xffe6e6e0));

    for (float scale : { 0.5f, 1.0f, 2.0f })
    {
        applyUiScale (panel, scale);
        panel.setBounds (0, 0, (int)(300 * scale), (int)(600 * scale));
        panel.setDrumLayerNames ({ "Kick", "Snare top", "A very long layer name" });
        writeSnapshot (paintComponent (panel), "GroupsPanel-drums-" + juce::String (scale));
    }
    panel.setPlaybackMode (InstrumentPlaybackMode::Tone);
    EXPECT_FALSE (keyboard().isVisible());
    EXPECT_TRUE (keyboard().getBounds().isEmpty());
}

TEST_F (GroupsPanelKeyboardTest, KeyboardReportsReachThePanelsCallbacks)
{
    ORVELLA_REQUIRE_DESKTOP(); // the keyboard's hit tests need it on a window
    DesktopWindow window (300, 600);
    window.content().addAndMakeVisible (panel);
    panel.setBounds (0, 0, 300, 600);
    panel.setPlaybackMode (InstrumentPlaybackMode::Drums);
    std::vector<juce::String> events;
    panel.onDrumNoteSelected = [&] (int note) { events.push_back ("note " + juce::String (note)); };
    panel.onDrumNotePlayed = [&] (int note, float) { events.push_back ("on " + juce::String (note)); };
    panel.onDrumNoteReleased = [&] (int note) { events.push_back ("off " + juce::String (note)); };
    const auto click = [this] (int note, juce::ModifierKeys mods)
    {
        const auto at = pointOnKey (keyboard(), note);
        ASSERT_TRUE (at.has_value()) << note;
        MouseDriver mouse (keyboard());
        mouse.press (*at, mods);
        mouse.release();
    };
    const auto left = juce::ModifierKeys::leftButtonModifier;

    // without onDrumNotesSelected the selection reaches onDrumNoteSelected with the focus only
    click (36, left);
    events.clear();
    click (40, left | juce::ModifierKeys::commandModifier);
    EXPECT_EQ (keyboard().getSelectedNotes(), (std::vector<int>{ 36, 40 }));
    EXPECT_EQ (events, (std::vector<juce::String>{ "note 40", "on 40", "off 40" }));

    std::vector<int> selected;
    panel.onDrumNotesSelected = [&] (int, const std::vector<int>& notes) { selected = notes; };
    click (37, left);
    click (36, left | juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (selected, (std::vector<int>{ 36, 37 }));
    window.content().removeChildComponent (&panel);

    panel.setSelectedNotes ({ 40, 36, 40 }, 60);
    EXPECT_EQ (keyboard().getSelectedNotes(), (std::vector<int>{ 36, 40 }));
    EXPECT_EQ (keyboard().getFocusNote(), 40);
    EXPECT_EQ (panel.buildDrumNoteMenu (36).front().text, "Copy Notes");
    panel.setSelectedNotes ({}, 200);
    EXPECT_EQ (keyboard().getSelectedNotes(), std::vector<int>{ 127 });
    EXPECT_EQ (panel.buildDrumNoteMenu (36).front().text, "Copy Note");

    panel.setAvailableDrumNotes ({ 36 });
    EXPECT_TRUE (keyboard().isNoteAvailable (36));
    EXPECT_FALSE (keyboard().isNoteAvailable (37));
}
