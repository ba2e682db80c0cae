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
    EXPECT_NEAR (keyboard().getKeyWidth(), 18.0f, 1e-4f) << "562 / 75 would be 7.5 pixels a key";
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

namespace
{
/** The darkest and lightest pixels of a key's painted area, as grey levels. */
std::pair<float, float> greyRange (const juce::Image& image, juce::Rectangle<int> key)
{
    float darkest = 1.0f, lightest = 0.0f;
    for (int y = key.getY() + 2; y < key.getBottom() - 2; ++y)
        for (int x = key.getX() + 2; x < key.getRight() - 2; ++x)
        {
            const auto level = image.getPixelAt (x, y).getPerceivedBrightness();
            darkest = std::min (darkest, level);
            lightest = std::max (lightest, level);
        }
    return { darkest, lightest };
}
} // namespace

// At 67 to 100 % the 128 keys shared the list's height, a few pixels each, and a missing note's name was
// painted under its grey.
TEST_F (GroupsPanelKeyboardTest, KeysStayReadableAndTheKitsNotesShow)
{
    for (const auto scale : { 0.67f, 1.0f, 1.6f })
    {
        SCOPED_TRACE (scale);
        applyUiScale (panel, scale);
        panel.setBounds (0, 0, (int)(300 * scale), (int)(600 * scale));
        panel.setPlaybackMode (InstrumentPlaybackMode::Drums);
        panel.setAvailableDrumNotes ({ 36, 38, 42, 49 });
        panel.setSelectedNotes ({ 38 }, 38);
        auto& keys = keyboard();

        EXPECT_GE (keys.getRectangleForKey (37).getHeight(), 12.0f * scale * 0.7f - 0.5f) << "a black key's height";
        for (const auto note : { 36, 38, 42, 49 })
            EXPECT_TRUE (keys.getLocalBounds().toFloat().contains (keys.getRectangleForKey (note))) << note;

        const auto image = paintComponent (keys);
        writeSnapshot (image, "DrumKeyboard-readable-" + juce::String (scale));
        // C2 (36) is the kit's, C3 (48) is not: each name stands out from its key.
        for (const auto c : { 36, 48 })
        {
            const auto area = keys.getRectangleForKey (c).getSmallestIntegerContainer();
            ASSERT_TRUE (keys.getLocalBounds().contains (area)) << c;
            const auto [darkest, lightest] = greyRange (image, area);
            EXPECT_GT (lightest - darkest, 0.4f) << "the name of " << c << " against its key";
        }
    }
}
