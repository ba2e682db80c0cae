#include "UI/Editor/DrumKeyboardComponent.h"

#include "../UiTestKit.h"

using namespace orvella::ui;
using namespace orvella::uitest;

namespace
{
const juce::ModifierKeys left = juce::ModifierKeys::leftButtonModifier;
const juce::ModifierKeys ctrl (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::commandModifier);
const juce::ModifierKeys shift (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
const juce::ModifierKeys right = juce::ModifierKeys::rightButtonModifier;

class DrumKeyboardTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        keyboard.setKeyWidth (10.0f);
        keyboard.setBounds (0, 0, 750, 60);
        if (!DesktopWindow::isAvailable())
            GTEST_SKIP() << "needs a display (run under xvfb-run -a)";
        // the keyboard's hit tests need it on a window
        window = std::make_unique<DesktopWindow> (800, 100);
        window->content().addAndMakeVisible (keyboard);
        keyboard.onSelectionChanged = [this] (int focus, const std::vector<int>& notes) {
            reports.push_back ({ focus, notes });
        };
        keyboard.onNoteOn = [this] (int note, float velocity)
        {
            ons.push_back (note);
            velocities.push_back (velocity);
        };
        keyboard.onNoteOff = [this] (int note) { offs.push_back (note); };
    }

    // a point on the key that only that key covers (white keys low down, black keys high up)
    juce::Point<float> on (int note, float along = 0.8f) const
    {
        const auto r = keyboard.getRectangleForKey (note);
        const bool black = juce::MidiMessage::isMidiNoteBlack (note);
        return { r.getCentreX(), r.getY() + r.getHeight() * (black ? std::min (along, 0.5f) : along) };
    }

    void click (int note, juce::ModifierKeys mods)
    {
        MouseDriver mouse (keyboard);
        mouse.press (on (note), mods);
        mouse.release();
    }

    juce::MidiKeyboardState state;
    std::unique_ptr<DesktopWindow> window;
    DrumKeyboardComponent keyboard{ state, juce::KeyboardComponentBase::horizontalKeyboard };

    void TearDown() override
    {
        if (window != nullptr)
            window->content().removeChildComponent (&keyboard);
    }
    std::vector<std::pair<int, std::vector<int>>> reports;
    std::vector<int> ons, offs;
    std::vector<float> velocities;
};
} // namespace

TEST_F (DrumKeyboardTest, ClicksGiveSelectionFocusAndAnchor)
{
    struct Step
    {
        int note;
        juce::ModifierKeys mods;
        std::vector<int> selected;
        int focus, anchor;
    };
    const Step steps[] = {
        { 40, left, { 40 }, 40, 40 },
        { 36, shift, { 36, 37, 38, 39, 40 }, 36, 40 }, // unavailable notes in the range count too
        { 38, ctrl, { 36, 37, 39, 40 }, 36, 38 },      // removed: focus the lowest, anchor the removed note
        { 45, ctrl, { 36, 37, 39, 40, 45 }, 45, 45 },
        { 40, left, { 40 }, 40, 40 },
        { 40, ctrl, { 40 }, 40, 40 }, // the only note stays
        { 43, shift, { 40, 41, 42, 43 }, 43, 40 },
    };
    keyboard.setAvailableNotes ({ 36, 40, 45 });
    for (const auto& s : steps)
    {
        reports.clear();
        click (s.note, s.mods);
        EXPECT_EQ (keyboard.getSelectedNotes(), s.selected) << s.note;
        EXPECT_EQ (keyboard.getFocusNote(), s.focus) << s.note;
        EXPECT_EQ (keyboard.getAnchorNote(), s.anchor) << s.note;
        ASSERT_EQ (reports.size(), 1u) << s.note; // reported even when nothing changed
        EXPECT_EQ (reports[0].second, s.selected);
    }

    keyboard.multiSelectEnabled = false;
    click (50, ctrl);
    EXPECT_EQ (keyboard.getSelectedNotes(), std::vector<int>{ 50 });
}

TEST_F (DrumKeyboardTest, RightClicksSelectWithoutSounding)
{
    std::vector<int> menus;
    keyboard.onKeyRightClicked = [&] (int note, juce::Point<int>) { menus.push_back (note); };
    keyboard.setSelectedNotes ({ 40, 41 }, 41);

    click (41, right); // selected: kept
    EXPECT_EQ (keyboard.getSelectedNotes(), (std::vector<int>{ 40, 41 }));
    EXPECT_TRUE (reports.empty());
    click (50, right); // not selected: alone, reported
    EXPECT_EQ (keyboard.getSelectedNotes(), std::vector<int>{ 50 });
    EXPECT_EQ (reports.size(), 1u);
    EXPECT_EQ (menus, (std::vector<int>{ 41, 50 }));
    EXPECT_TRUE (ons.empty());
    EXPECT_TRUE (offs.empty());
}

TEST_F (DrumKeyboardTest, EveryNoteOnGetsExactlyOneNoteOff)
{
    MouseDriver mouse (keyboard);
    mouse.press (on (40), left);
    mouse.dragTo (on (41), left);
    mouse.dragTo (on (41, 0.5f), left); // same key: nothing new
    mouse.dragTo (on (43), left);
    mouse.release();
    EXPECT_EQ (ons, (std::vector<int>{ 40, 41, 43 }));
    EXPECT_EQ (offs, ons);
    EXPECT_EQ (keyboard.getSelectedNotes(), std::vector<int>{ 43 }); // the selection followed the drag
    EXPECT_EQ (keyboard.getPressedNote(), -1);

    ons.clear();
    offs.clear();
    mouse.press (on (60), left);
    keyboard.mouseExit (makeMouseEvent (keyboard, { 900.0f, 30.0f }, left));
    keyboard.mouseUp (makeMouseEvent (keyboard, { 900.0f, 30.0f }, left));
    EXPECT_EQ (ons, std::vector<int>{ 60 });
    EXPECT_EQ (offs, std::vector<int>{ 60 });
    EXPECT_FALSE (state.isNoteOnForChannels (0xffff, 60));
}

TEST_F (DrumKeyboardTest, VelocitiesStayWithinMidiRange)
{
    for (float along : { 0.001f, 0.005f, 0.3f, 0.99f, 1.0f })
    {
        MouseDriver mouse (keyboard);
        const auto r = keyboard.getRectangleForKey (60);
        mouse.press ({ r.getCentreX(), std::min (r.getBottom() - 0.6f, r.getY() + r.getHeight() * along) }, left);
        mouse.release();
    }
    ASSERT_EQ (velocities.size(), 5u);
    for (float v : velocities)
    {
        EXPECT_GE (juce::roundToInt (v * 127.0f), 1);
        EXPECT_LE (juce::roundToInt (v * 127.0f), 127);
    }
    EXPECT_FLOAT_EQ (velocities.front(), 1.0f / 127.0f);
}

TEST_F (DrumKeyboardTest, SetSelectedNotesAndSelectNote)
{
    keyboard.setSelectedNotes ({ 40, 36, 40 }, 60);
    EXPECT_EQ (keyboard.getSelectedNotes(), (std::vector<int>{ 36, 40 }));
    EXPECT_EQ (keyboard.getFocusNote(), 40);
    keyboard.setSelectedNotes ({}, 200);
    EXPECT_EQ (keyboard.getSelectedNotes(), std::vector<int>{ 127 });
    EXPECT_EQ (keyboard.getFocusNote(), 127);
    EXPECT_TRUE (reports.empty());

    keyboard.selectNote (127, true);
    EXPECT_TRUE (reports.empty()); // already the single note
    keyboard.selectNote (-5, true);
    EXPECT_EQ (reports.size(), 1u);
    EXPECT_EQ (keyboard.getFocusNote(), 0);
}

TEST_F (DrumKeyboardTest, PaintsGreyedAndSelectedKeys)
{
    keyboard.setAvailableNotes ({ 36, 38, 60 });
    keyboard.setSelectedNotes ({ 60, 62 }, 60);
    const auto image = paintComponent (keyboard);
    writeSnapshot (image, "DrumKeyboard");

    const auto at = [&] (int note) { return image.getPixelAt ((int)on (note).x, (int)on (note).y); };
    const auto availableWhite = at (36), missingWhite = at (40), selected = at (60), selectedMissing = at (62);
    EXPECT_GT (availableWhite.getBrightness(), missingWhite.getBrightness() + 0.2f);
    EXPECT_GT (selected.getBlue(), selected.getGreen() + 20);
    EXPECT_GT (selectedMissing.getBlue(), selectedMissing.getGreen() + 20); // the tint goes over a greyed key
}

TEST_F (DrumKeyboardTest, TheListKeyboardIsVerticalAndSpansEveryNote)
{
    auto made = makeDrumListKeyboard (state);
    auto& component = made->getKeyboardComponent();
    EXPECT_EQ (component.getOrientation(), juce::KeyboardComponentBase::verticalKeyboardFacingLeft);
    EXPECT_EQ (component.getRangeStart(), 0);
    EXPECT_EQ (component.getRangeEnd(), 127);
    EXPECT_EQ (made->getFocusNote(), 60);
    EXPECT_EQ (made->getSelectedNotes(), std::vector<int>{ 60 });
}

TEST_F (DrumKeyboardTest, KeysAreWatchedOftenOnlyWhileTheyMoveAndShow)
{
    std::uint32_t time = 1000;
    keyboard.setClock ([&time] { return time; });
    const auto tick = [&] (std::uint32_t ms)
    {
        time += ms;
        keyboard.timerCallback();
        return keyboard.getKeyTimerIntervalMs();
    };

    EXPECT_EQ (tick (50), 50) << "just shown";
    EXPECT_EQ (tick (2100), 250) << "nothing moved for two seconds";

    // A note from MIDI lights its key at the next look, and the keyboard watches closely again.
    state.noteOn (1, 38, 0.8f);
    EXPECT_EQ (tick (250), 50);
    EXPECT_TRUE (keyboard.isShowing());
    EXPECT_EQ (tick (5000), 50) << "a held key keeps it watching";
    state.noteOff (1, 38, 0.0f);
    EXPECT_EQ (tick (50), 50);
    EXPECT_EQ (tick (2100), 250);

    // A click on a key needs no wait for the next look.
    MouseDriver mouse (keyboard);
    mouse.press (on (60), left);
    EXPECT_EQ (keyboard.getKeyTimerIntervalMs(), 50);
    mouse.release();

    window->content().setVisible (false);
    EXPECT_EQ (tick (50), 1000) << "not on screen";
    window->content().setVisible (true);
    keyboard.setVisible (false);
    keyboard.setVisible (true);
    EXPECT_EQ (keyboard.getKeyTimerIntervalMs(), 50) << "shown again";
}
