#include "GroupsPanelTestSupport.h"

#include "UI/Common/UiRounding.h"
#include "UI/Common/UiScale.h"
#include "UI/Groups/ToneReorderDrag.h"

using namespace orvella;
using namespace orvella::ui;
using namespace orvella::uitest;

namespace
{
class ToneReorderDragTest : public GroupsPanelTest
{
protected:
    void SetUp() override
    {
        GroupsPanelTest::SetUp();
        // rows: A (1), B (2) with layers B1 B2, C (3), D (4)
        panel->setInstrumentStructure (
            makeStructure ({ { "A", 1 }, { "B", 2 }, { "C", 3 }, { "D", 4 } },
                           { {}, { makeCopy ("B1", 1, 1, { 1 }), makeCopy ("B2", 1, 2, { 2 }) } }));
        panel->onReorderToneGroups = [this] (const std::vector<int>& keys) -> std::optional<std::vector<int>>
        {
            asked.push_back (keys);
            if (!accept)
                return std::nullopt;
            std::vector<std::pair<juce::String, int>> groups;
            for (int key : keys)
                groups.emplace_back (key == 1 ? "A" : key == 2 ? "B" : key == 3 ? "C" : "D", key);
            std::vector<std::vector<InstrumentStructure::RoundRobinCopy>> copies (groups.size());
            for (size_t i = 0; i < keys.size(); ++i)
                if (keys[i] == 2)
                    copies[i] = { makeCopy ("B1", 1, 1, { 1 }), makeCopy ("B2", 1, 2, { 2 }) };
            panel->setInstrumentStructure (makeStructure (groups, copies)); // the owner rebuilds the rows
            return keys;
        };
    }

    GroupItemComponent& row (int i) { return *panel->getRow (i); }
    int indexOf (const juce::String& name) const
    {
        for (int i = 0; i < panel->getNumRows(); ++i)
            if (panel->getRow (i)->name == name)
                return i;
        return -1;
    }

    /** Mouse events on a row as the desktop sends them: positions are fixed in the list content and given in
        the row's coordinates of the moment, which change once a lifted row follows the pointer. */
    struct Pointer
    {
        GroupItemComponent& target;
        juce::ModifierKeys mods;
        juce::Point<float> downInContent;

        juce::MouseEvent at (juce::Point<float> inContent, bool dragged)
        {
            const auto origin = target.getPosition().toFloat();
            return makeMouseEvent (target, inContent - origin, mods, 1, downInContent - origin, dragged);
        }
        void press() { target.mouseDown (at (downInContent, false)); }
        void moveBy (float dy) { target.mouseDrag (at (downInContent.translated (0.0f, dy), true)); }
        void releaseAt (float dy) { target.mouseUp (at (downInContent.translated (0.0f, dy), dy != 0.0f)); }
    };

    Pointer pointerOn (int rowIndex, juce::ModifierKeys mods)
    {
        auto& target = row (rowIndex);
        return { target, mods, target.getPosition().toFloat() + juce::Point<float> (40.0f, 24.0f) };
    }

    /** Press on a row's middle, moves by the offsets, release (which may delete the row). */
    void gesture (int pressed, juce::ModifierKeys mods, std::vector<float> moves)
    {
        auto pointer = pointerOn (pressed, mods);
        pointer.press();
        for (float dy : moves)
            pointer.moveBy (dy);
        pointer.releaseAt (moves.empty() ? 0.0f : moves.back());
    }

    bool accept = true;
    std::vector<std::vector<int>> asked;
};
} // namespace

TEST_F (ToneReorderDragTest, GesturesGiveOrderSelectionAndFocus)
{
    // block tops: A 4, B 56 (with B1 108 and B2 160), C 212, D 264; rows 48 high, 52 apart
    struct Case
    {
        const char* what;
        std::vector<int> selected;
        int focus;
        int pressed;
        juce::ModifierKeys mods;
        std::vector<float> moves;
        std::vector<std::vector<int>> asked;
        std::vector<juce::String> order;
        std::vector<juce::String> selectedNames;
        juce::String focusName;
    };
    const Case cases[] = {
        { "8 px is a Ctrl click: toggles",
          { 0 },
          0,
          4,
          ctrl,
          { 8.0f },
          {},
          { "A", "B", "B1", "B2", "C", "D" },
          { "A", "C" },
          "C" },
        { "9 px drags, dropped in place",
          { 4 },
          4,
          4,
          ctrl,
          { 9.0f },
          {},
          { "A", "B", "B1", "B2", "C", "D" },
          { "C" },
          "C" },
        { "a pressed unselected row joins the selection",
          { 0 },
          0,
          4,
          ctrl,
          { 9.0f },
          { { 2, 1, 3, 4 } },
          { "B", "B1", "B2", "A", "C", "D" },
          { "A", "C" },
          "A" },
        { "A below C",
          { 0 },
          0,
          0,
          ctrl,
          { 30.0f, 220.0f },
          { { 2, 3, 1, 4 } },
          { "B", "B1", "B2", "C", "A", "D" },
          { "A" },
          "A" },
        { "a layer row moves its block",
          { 2 },
          2,
          2,
          ctrl,
          { -60.0f, -110.0f },
          { { 2, 1, 3, 4 } },
          { "B", "B1", "B2", "A", "C", "D" },
          { "B" },
          "B" },
        { "unselected press drags the selection too",
          { 0, 4 },
          4,
          5,
          ctrl,
          { -30.0f, -250.0f },
          { { 1, 3, 4, 2 } },
          { "A", "C", "D", "B", "B1", "B2" },
          { "A", "C", "D" },
          "C" },
        { "Shift press is a click",
          { 0 },
          0,
          4,
          juce::ModifierKeys (ctrl.getRawFlags() | juce::ModifierKeys::shiftModifier),
          { 100.0f },
          {},
          { "A", "B", "B1", "B2", "C", "D" },
          { "A", "B", "B1", "B2", "C" },
          "C" },
        { "plain press never drags",
          { 0 },
          0,
          4,
          left,
          { 100.0f },
          {},
          { "A", "B", "B1", "B2", "C", "D" },
          { "C" },
          "C" },
    };
    for (const auto& c : cases)
    {
        SetUp();
        panel->setSelection (c.selected, c.focus);
        gesture (c.pressed, c.mods, c.moves);
        EXPECT_EQ (asked, c.asked) << c.what;
        EXPECT_EQ (rowNames (*panel), c.order) << c.what;
        std::vector<juce::String> selectedNames;
        for (int i : panel->getSelection().selected)
            selectedNames.push_back (row (i).name);
        EXPECT_EQ (selectedNames, c.selectedNames) << c.what;
        EXPECT_EQ (row (panel->getSelection().focus).name, c.focusName) << c.what;
        asked.clear();
    }
}

TEST_F (ToneReorderDragTest, InsertionIndexFollowsThePointer)
{
    auto pointer = pointerOn (0, ctrl);
    pointer.press();
    pointer.moveBy (9.0f);
    ASSERT_NE (panel->getToneDrag(), nullptr);
    auto& reorder = panel->getToneDrag()->reorder;
    EXPECT_TRUE (reorder.active);
    ASSERT_EQ (reorder.rows.size(), 4u); // blocks, not rows
    EXPECT_EQ (reorder.rows[1].getY(), 56);
    EXPECT_EQ (reorder.rows[1].getHeight(), 152); // B with its two layers
    pointer.moveBy (160.0f);                      // pointer at 28 + 160 = 188, past B's middle (56 + 76)
    EXPECT_EQ (reorder.insertionIndex, 2);
    EXPECT_NEAR (row (0).getAlpha(), 0.88f, 0.005f);
    EXPECT_EQ (row (0).getY(), 4 + 160);
    EXPECT_EQ (row (4).getY(), 212); // the others stay put; the marker shows the drop
    writeSnapshot (paintComponent (*panel), "GroupsPanel-dragging");
    pointer.releaseAt (160.0f);
}

TEST_F (ToneReorderDragTest, RefusalRestoresTheSavedSelection)
{
    accept = false;
    panel->setSelection ({ 4, 5 }, 5);
    gesture (0, ctrl, { 30.0f, 250.0f });
    EXPECT_EQ (asked.size(), 1u);
    EXPECT_EQ (rowNames (*panel), (std::vector<juce::String>{ "A", "B", "B1", "B2", "C", "D" }));
    EXPECT_EQ (panel->getSelection().selected, (std::vector<int>{ 4, 5 }));
    EXPECT_EQ (panel->getSelection().focus, 5);
    EXPECT_EQ (panel->getToneDrag(), nullptr);
    for (int i = 0; i < panel->getNumRows(); ++i)
        EXPECT_FLOAT_EQ (row (i).getAlpha(), 1.0f);
    EXPECT_EQ (row (0).getY(), 4);
}

TEST_F (ToneReorderDragTest, WithoutAnOwnerThePanelReordersItself)
{
    panel->onReorderToneGroups = nullptr;
    panel->setSelection ({ 1 }, 1);
    gesture (1, ctrl, { 30.0f, 250.0f });
    EXPECT_EQ (rowNames (*panel), (std::vector<juce::String>{ "A", "C", "D", "B", "B1", "B2" }));
}

TEST_F (ToneReorderDragTest, SettleAnimationEasesIntoPlace)
{
    gesture (0, ctrl, { 30.0f, 220.0f }); // A dropped at 4 + 220 = 224, lands after C at 212
    auto* drag = panel->getToneDrag();
    ASSERT_NE (drag, nullptr);
    EXPECT_TRUE (drag->isTimerRunning());
    auto& a = row (indexOf ("A"));
    const int target = 212, start = 224;
    const std::pair<double, float> steps[] = {
        { 0.0, 0.0f }, { 45.0, 0.0625f }, { 90.0, 0.5f }, { 180.0, 1.0f }, { 200.0, 1.0f }
    };
    const double dropMs = clockMs;
    for (const auto& [ms, eased] : steps)
    {
        clockMs = dropMs + ms;
        drag->timerCallback();
        EXPECT_EQ (a.getY(), target + roundHalfToEven ((1.0f - eased) * (float)(start - target))) << ms;
    }
    EXPECT_FALSE (drag->isTimerRunning());
    EXPECT_EQ (panel->getToneDrag(), drag); // stays installed, idle, until the next press
    EXPECT_FALSE (drag->isDragging());
}

TEST_F (ToneReorderDragTest, AutoScrollNearTheEdges)
{
    for (int i = 0; i < 30; ++i)
        panel->addGroupItem (false, {}, true, 0, 0, false, 0, 0, false, 0);
    struct Case
    {
        float scale;
        int pointerBelowTop, expectedStep;
    };
    const Case cases[] = { { 1.0f, 10, -16 }, { 0.5f, 10, -8 }, { 1.0f, 100, 0 }, { 2.0f, 50, -32 } };
    for (const auto& c : cases)
    {
        applyUiScale (*panel, c.scale);
        auto& viewport = panel->getListViewport();
        viewport.setViewPosition (0, 300);
        const int before = viewport.getViewPositionY();
        auto pointer = pointerOn (8, ctrl);
        pointer.press();
        pointer.moveBy (30.0f);
        auto* drag = panel->getToneDrag();
        ASSERT_NE (drag, nullptr);
        drag->lastScreenPosition =
            panel->localPointToGlobal (juce::Point<int> (50, viewport.getY() + c.pointerBelowTop));
        drag->timerCallback();
        EXPECT_EQ (viewport.getViewPositionY() - before, c.expectedStep) << c.scale << " " << c.pointerBelowTop;
        pointer.releaseAt (30.0f);
    }
}
