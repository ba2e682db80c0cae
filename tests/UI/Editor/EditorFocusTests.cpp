#include "EditorTestRig.h"

#include "UI/SoundEditors/ModulationMatrixEditor.h"

#include <gtest/gtest.h>

using namespace orvella;
using namespace orvella::ui::testing;

// The keyboard focus as a user meets it: Tab reads the window in order, and the control that holds the focus
// shows a ring in the accent colour.

namespace
{
struct FocusFixture
{
    explicit FocusFixture (int percent = 100)
    {
        juce::String error;
        loaded = rig.openGroupedTone (error);
        rig.editor->setInterfaceSizePercent (percent);
        rig.window.content().setSize (rig.editor->getWidth(), rig.editor->getHeight());
        // The pointer rests on the window, as a user's does: with no window manager the keys follow it.
        juce::Desktop::setMousePosition (rig.window.content().localPointToGlobal (juce::Point<int> { 2, 2 }));
        uitest::pumpFor (20);
        focused = rig.window.waitUntilFocused();
        // A click on the window's background gives the view the focus, as after any click between panels.
        rig.click (rig.view(), { 2, 2 });
        uitest::pumpFor (20);
    }

    ~FocusFixture()
    {
        // The screen is shared: the next test's window must find the pointer where it was.
        juce::Desktop::setMousePosition (pointerAtStart);
        uitest::pumpFor (10);
    }

    juce::Component* tab (bool forwards = true)
    {
        rig.window.pressKey (juce::KeyPress (juce::KeyPress::tabKey,
                                             forwards ? juce::ModifierKeys() : juce::ModifierKeys::shiftModifier, 0));
        // The view takes back a focus the window system hands to the window; that may take a moment.
        auto& view = rig.view();
        uitest::pumpUntil ([&view] { return view.isParentOf (juce::Component::getCurrentlyFocusedComponent()); }, 300);
        return juce::Component::getCurrentlyFocusedComponent();
    }

    /** Where a control lies as the window reads: 0 header row, 1 group list, 2 editor panel, 3 matrices,
        4 modulators. */
    int area (juce::Component& c)
    {
        auto& view = rig.view();
        const auto inside = [&c] (juce::Component* a) { return a != nullptr && a->isParentOf (&c); };
        if (inside (&view.getGroupsPanel()))
            return 1;
        if (inside (view.getEditorPanel().getModulationPanel()))
            return 4;
        if (c.findParentComponentOfClass<ui::ModulationMatrixEditor>() != nullptr)
            return 3;
        if (view.getLocalArea (&c, c.getLocalBounds()).getCentreY() < view.getEditorPanel().getY())
            return 0;
        return 2;
    }

    /** The colour just outside the middle of each edge of the control, as the window draws it. */
    std::vector<juce::Colour> ringColours (juce::Component& c)
    {
        const auto image = uitest::paintComponent (*rig.editor);
        const auto bounds = rig.editor->getLocalArea (&c, c.getLocalBounds());
        const auto t = rig.view().getFocusRing().getThickness();
        const auto out = (t + 1) / 2;
        return { image.getPixelAt (bounds.getCentreX(), bounds.getY() - out),
                 image.getPixelAt (bounds.getCentreX(), bounds.getBottom() - 1 + out),
                 image.getPixelAt (bounds.getX() - out, bounds.getCentreY()),
                 image.getPixelAt (bounds.getRight() - 1 + out, bounds.getCentreY()) };
    }

    const juce::Point<int> pointerAtStart = juce::Desktop::getMousePosition();
    WindowedEditorRig rig;
    bool loaded = false, focused = false;
};

bool isRingColour (juce::Colour c)
{
    const auto ring = ui::palette::focusRing;
    return std::abs (c.getRed() - ring.getRed()) < 40 && std::abs (c.getGreen() - ring.getGreen()) < 40 &&
           std::abs (c.getBlue() - ring.getBlue()) < 40;
}

juce::String describe (juce::Component* c)
{
    if (c == nullptr)
        return "nothing";
    auto name = c->getTitle().isNotEmpty() ? c->getTitle() : c->getName();
    if (auto* parent = c->getParentComponent(); name.isEmpty() && parent != nullptr)
        name = "in " + describe (parent);
    return name + " at " + c->getScreenBounds().toString();
}
} // namespace

TEST (EditorFocus, TabReadsHeaderGroupListEditorPanelMatricesAndShiftTabGoesBack)
{
    ORVELLA_REQUIRE_DESKTOP();
    FocusFixture f;
    ASSERT_TRUE (f.loaded);
    ASSERT_TRUE (f.focused);

    std::vector<juce::Component*> order;
    for (auto* c = f.tab(); c != nullptr && (order.empty() || c != order.front()) && order.size() < 400; c = f.tab())
        order.push_back (c);
    ASSERT_GT (order.size(), 40u);
    EXPECT_EQ (order.front(), &f.rig.view().getHeaderButton ("Scales")) << describe (order.front());

    std::array<int, 5> visited{};
    for (size_t i = 0; i < order.size(); ++i)
    {
        ++visited[static_cast<size_t> (f.area (*order[i]))];
        if (i > 0)
        {
            EXPECT_LE (f.area (*order[i - 1]), f.area (*order[i]))
                << describe (order[i - 1]) << " then " << describe (order[i]);
        }
    }
    for (size_t a = 0; a < visited.size(); ++a)
        EXPECT_GT (visited[a], 0) << "area " << a << " never reached";

    // Back the same way from the first control: the last, then each one before it.
    for (auto i = order.size(); i-- > 0;)
        ASSERT_EQ (f.tab (false), order[i]) << i;
}

class EditorFocusRing : public ::testing::TestWithParam<int>
{
};

TEST_P (EditorFocusRing, TheFocusedControlShowsARingInTheAccentColourUntilAClick)
{
    ORVELLA_REQUIRE_DESKTOP();
    FocusFixture f (GetParam());
    ASSERT_TRUE (f.loaded);
    ASSERT_TRUE (f.focused);

    // One control of each area, reached by Tab: a header button, a group row, an editor toggle, a matrix
    // chooser, a modulator control.
    std::array<juce::Component*, 5> firstOf{};
    for (int press = 0; press < 400 && firstOf.back() == nullptr; ++press)
    {
        auto* c = f.tab();
        ASSERT_NE (c, nullptr);
        auto& first = firstOf[static_cast<size_t> (f.area (*c))];
        if (first != nullptr)
            continue;
        first = c;
        SCOPED_TRACE (describe (c));
        for (const auto colour : f.ringColours (*c))
            EXPECT_TRUE (isRingColour (colour)) << colour.toDisplayString (false);
        uitest::writeSnapshot (uitest::paintComponent (*f.rig.editor),
                               "EditorFocus-" + juce::String (GetParam()) + "-" + juce::String (f.area (*c)));
    }
    ASSERT_NE (firstOf.back(), nullptr);

    // A click elsewhere takes the ring away with the focus it moved.
    auto& focused = *firstOf.back();
    f.rig.click (f.rig.view(), { 2, 2 });
    uitest::pumpFor (20);
    for (const auto colour : f.ringColours (focused))
        EXPECT_FALSE (isRingColour (colour)) << colour.toDisplayString (false);
}

INSTANTIATE_TEST_SUITE_P (Sizes, EditorFocusRing, ::testing::Values (67, 100, 160));
