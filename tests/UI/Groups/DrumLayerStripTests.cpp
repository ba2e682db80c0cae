#include "UI/Groups/DrumLayerStrip.h"
#include "UI/Common/UiScale.h"

#include "../UiTestKit.h"

using namespace orvella::ui;
using namespace orvella::uitest;

namespace
{
const juce::ModifierKeys left = juce::ModifierKeys::leftButtonModifier;
const juce::ModifierKeys ctrl (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::commandModifier);
const juce::ModifierKeys shift (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);

class DrumLayerStripTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        strip.setClock ([this] { return clockMs; });
        strip.setBounds (0, 0, 120, 300);
        strip.setLayerNames ({ "Kick", "Snare", "Hat", "Tom" });
        strip.onSelectionChanged = [this] (const std::vector<int>& s, int focus)
        { events.push_back ("selection " + juce::String (focus) + " " + juce::String (s.size())); };
        strip.onLayersMoved = [this] (const std::vector<int>& moved, int position)
        {
            movedLayers = moved;
            movedTo = position;
            return acceptMoves;
        };
    }

    // the centre of layer i (rows are 28 high, 35 apart, from y 6 at scale 1)
    static juce::Point<float> layer (int i) { return { 50.0f, 20.0f + 35.0f * (float)i }; }

    double clockMs = 1000.0;
    DrumLayerStrip strip;
    std::vector<juce::String> events;
    std::vector<int> movedLayers;
    int movedTo = -99;
    bool acceptMoves = true;
};
} // namespace

TEST_F (DrumLayerStripTest, DroppingTheFirstLayerPastTheEnd)
{
    strip.setSelectedIndices ({ 0 }, 0);
    MouseDriver mouse (strip);
    mouse.press (layer (0), ctrl);
    mouse.dragTo ({ 50.0f, 200.0f }, ctrl);
    EXPECT_TRUE (strip.getReorderState().active);
    mouse.release();

    EXPECT_EQ (strip.getLayerNames(), juce::StringArray ({ "Snare", "Hat", "Tom", "Kick" }));
    EXPECT_EQ (movedLayers, std::vector<int>{ 0 });
    EXPECT_EQ (movedTo, 3);
    EXPECT_EQ (strip.getSelectedIndices(), std::vector<int>{ 3 }); // the selection moves with the layer
    EXPECT_EQ (strip.getFocusIndex(), 3);
    EXPECT_TRUE (events.empty()); // a drop raises no selection report

    // the boxes slide in from where they were drawn: the dropped one starts near the pointer
    ASSERT_EQ (strip.getReorderState().offsets.size(), 4u);
    EXPECT_FLOAT_EQ (strip.getReorderState().offsets[3], 6.0f + 180.0f - 111.0f);
    EXPECT_FLOAT_EQ (strip.getReorderState().offsets[0], 41.0f - 6.0f);
}

TEST_F (DrumLayerStripTest, RefusedMoveTakesBackNamesAndSelection)
{
    acceptMoves = false;
    strip.setSelectedIndices ({ 0, 2 }, 2);
    MouseDriver mouse (strip);
    mouse.press (layer (0), ctrl);
    mouse.dragTo ({ 50.0f, 200.0f }, ctrl);
    mouse.release();

    EXPECT_EQ (movedLayers, (std::vector<int>{ 0, 2 }));
    EXPECT_EQ (strip.getLayerNames(), juce::StringArray ({ "Kick", "Snare", "Hat", "Tom" }));
    EXPECT_EQ (strip.getSelectedIndices(), (std::vector<int>{ 0, 2 }));
    EXPECT_EQ (strip.getFocusIndex(), 2);
    EXPECT_TRUE (strip.getReorderState().offsets.empty());
}

TEST_F (DrumLayerStripTest, ThresholdClicksAndDrags)
{
    struct Case
    {
        const char* what;
        std::vector<int> selected;
        int focus;
        juce::ModifierKeys mods;
        int pressed;
        float dragBy;
        std::vector<int> expectedSelection;
        int expectedFocus;
        bool moved;
    };
    const Case cases[] = {
        { "ctrl click toggles in", { 1 }, 1, ctrl, 3, 0.0f, { 1, 3 }, 3, false },
        { "8 pixels is still a click", { 1 }, 1, ctrl, 3, -8.0f, { 1, 3 }, 3, false },
        { "ctrl click on the focus moves it to the last left", { 0, 1, 3 }, 3, ctrl, 3, 0.0f, { 0, 1 }, 1, false },
        { "ctrl click on the only one empties", { 2 }, 2, ctrl, 2, 0.0f, {}, -1, false },
        { "9 pixels drags an unselected layer alone", { 1, 2 }, 2, ctrl, 3, -9.0f, { 3 }, 3, false },
        { "plain press", { 1, 2 }, 2, left, 0, 0.0f, { 0 }, 0, false },
        { "shift from the anchor", { 1 }, 1, shift, 3, 0.0f, { 1, 2, 3 }, 3, false },
    };
    for (const auto& c : cases)
    {
        strip.setLayerNames ({ "Kick", "Snare", "Hat", "Tom" });
        strip.setSelectedIndices (c.selected, c.focus);
        movedLayers.clear();
        MouseDriver mouse (strip);
        mouse.press (layer (c.pressed), c.mods);
        if (c.dragBy != 0.0f)
            mouse.dragTo (layer (c.pressed).translated (0.0f, c.dragBy), c.mods);
        mouse.release();
        EXPECT_EQ (strip.getSelectedIndices(), c.expectedSelection) << c.what;
        EXPECT_EQ (strip.getFocusIndex(), c.expectedFocus) << c.what;
        EXPECT_EQ (!movedLayers.empty(), c.moved) << c.what; // 9 px up stays in its own slot
    }

    // Shift with neither anchor nor focus selects the clicked layer and anchors there
    strip.setLayerNames ({ "A", "B", "C" });
    strip.setSelectedIndices ({}, -1);
    MouseDriver (strip).press (layer (1), shift);
    EXPECT_EQ (strip.getSelectedIndices(), std::vector<int>{ 1 });
    EXPECT_EQ (strip.getAnchorIndex(), 1);
}

TEST_F (DrumLayerStripTest, NamesAndSelectionsFromTheOwner)
{
    strip.setSelectedIndices ({ 3, -1, 9, 3, 1 }, 7);
    EXPECT_EQ (strip.getSelectedIndices(), (std::vector<int>{ 3, 1 }));
    EXPECT_EQ (strip.getFocusIndex(), 3);

    strip.setLayerNames ({ "Kick", "Snare" });
    EXPECT_EQ (strip.getSelectedIndices(), std::vector<int>{ 1 });
    EXPECT_EQ (strip.getFocusIndex(), -1);

    strip.setLayerNames ({});
    EXPECT_FALSE (strip.isVisible());
    EXPECT_TRUE (events.empty());
}

TEST_F (DrumLayerStripTest, MarqueeStepsWithPauses)
{
    strip.setLayerNames ({ "Kick", "A name far too long for its box" });
    ASSERT_TRUE (strip.hasOverflowingName());
    strip.resetMarquee();

    // the first tick steps, later ones only once 120 ms have passed; 8 steps of pause, then 3 px a step
    for (int step = 0; step < 8; ++step)
    {
        strip.timerCallback();
        clockMs += 60.0;
        strip.timerCallback(); // too early
        clockMs += 60.0;
    }
    EXPECT_EQ (strip.getMarqueePause(), 0);
    EXPECT_EQ (strip.getMarqueeOffset(), 0);
    strip.timerCallback();
    EXPECT_EQ (strip.getMarqueeOffset(), 3);

    for (int guard = 0; guard < 1000 && strip.getMarqueeOffset() != 0; ++guard)
    {
        clockMs += 120.0;
        strip.timerCallback();
    }
    EXPECT_EQ (strip.getMarqueeOffset(), 0);
    EXPECT_EQ (strip.getMarqueePause(), 25); // back at the start, a 3 s pause

    strip.setLayerNames ({ "Kick", "Snare" });
    EXPECT_FALSE (strip.hasOverflowingName());
}

TEST_F (DrumLayerStripTest, TimerRunsOnlyWhileSomethingMoves)
{
    ORVELLA_REQUIRE_DESKTOP();
    DesktopWindow window (200, 320);
    window.content().addAndMakeVisible (strip);
    ASSERT_TRUE (pumpUntil ([this] { return strip.isShowing(); }));
    strip.updateAnimationTimer();
    EXPECT_FALSE (strip.isTimerRunning());

    MouseDriver mouse (strip);
    mouse.press (layer (0), ctrl);
    mouse.dragTo ({ 50.0f, 200.0f }, ctrl);
    mouse.release();
    EXPECT_TRUE (strip.isTimerRunning());
    EXPECT_EQ (strip.getTimerInterval(), 16);

    clockMs += 179.0;
    strip.timerCallback();
    EXPECT_TRUE (strip.isTimerRunning());
    clockMs += 1.0;
    strip.timerCallback();
    EXPECT_FALSE (strip.isTimerRunning());

    strip.setLayerNames ({ "Kick", "A name far too long for its box" });
    EXPECT_TRUE (strip.isTimerRunning());
    EXPECT_EQ (strip.getTimerInterval(), 120);
    strip.setLayerNames ({});
    EXPECT_FALSE (strip.isTimerRunning());
}

TEST_F (DrumLayerStripTest, PaintedDuringAndAfterADrag)
{
    for (float scale : { 0.5f, 1.0f, 2.0f })
    {
        setUiScale (strip, scale);
        strip.setBounds (0, 0, (int)(120 * scale), (int)(300 * scale));
        strip.setLayerNames ({ "Kick", "Snare", "Hat", "Tom" });
        strip.setSelectedIndices ({ 1 }, 1);
        const auto still = paintComponent (strip);
        writeSnapshot (still, "DrumLayerStrip-" + juce::String (scale));
        // each layer box has ink
        for (int i = 0; i < 4; ++i)
            EXPECT_FALSE (inkBounds (still.getClippedImage (strip.rowBounds (i))).isEmpty()) << i;

        MouseDriver mouse (strip);
        const auto from = strip.rowBounds (0).getCentre().toFloat();
        mouse.press (from, ctrl);
        mouse.dragTo (from.translated (0.0f, 60.0f * scale), ctrl);
        writeSnapshot (paintComponent (strip), "DrumLayerStrip-dragging-" + juce::String (scale));
        mouse.release();
    }
}

// The strip paints its layers itself; a reader finds them as items of a list, and clicks still reach the strip.
TEST_F (DrumLayerStripTest, AReaderFindsTheLayersAndItsPressSelectsOne)
{
    ORVELLA_REQUIRE_DESKTOP();
    DesktopWindow window (200, 320);
    window.content().addAndMakeVisible (strip);
    ASSERT_TRUE (pumpUntil ([this] { return strip.isShowing(); }));
    strip.setSelectedIndices ({ 1 }, 1);

    auto* list = strip.getAccessibilityHandler();
    ASSERT_NE (list, nullptr);
    EXPECT_EQ (list->getRole(), juce::AccessibilityRole::list);
    EXPECT_EQ (list->getTitle(), "Drum Layers");
    const auto read = [list]
    {
        juce::StringArray items;
        for (auto* item : list->getChildren())
            items.add (item->getTitle() + (item->getCurrentState().isSelected() ? " (selected)" : ""));
        return items.joinIntoString (", ");
    };
    ASSERT_EQ (read(), "Kick, Snare (selected), Hat, Tom");

    ASSERT_TRUE (list->getChildren()[2]->getActions().invoke (juce::AccessibilityActionType::press));
    EXPECT_EQ (read(), "Kick, Snare, Hat (selected), Tom");
    EXPECT_EQ (events, (std::vector<juce::String>{ "selection 2 1" }));

    // A click through the window lands on the strip, not on the reader's stand-in.
    window.click (layer (3).toInt());
    EXPECT_EQ (read(), "Kick, Snare, Hat, Tom (selected)");

    strip.setLayerNames ({ "Kick" });
    EXPECT_EQ (read(), "Kick");
}
