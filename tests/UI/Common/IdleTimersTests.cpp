#include "UI/Common/DisplayRefreshRate.h"
#include "UI/Common/FocusCaretTextEditor.h"

#include "../UiTestKit.h"

using namespace orvella::ui;
using namespace orvella::uitest;

namespace
{
int caretsIn (juce::Component& component)
{
    int count = 0;
    for (auto* child : component.getChildren())
        count += (dynamic_cast<juce::CaretComponent*> (child) != nullptr ? 1 : 0) + caretsIn (*child);
    return count;
}
} // namespace

TEST (FocusCaretTextEditor, HasACaretOnlyWhileItHoldsTheFocus)
{
    ORVELLA_REQUIRE_DESKTOP();
    DesktopWindow window (400, 120);
    FocusCaretTextEditor field;
    juce::TextButton other ("Other");
    other.setWantsKeyboardFocus (true);
    field.setBounds (10, 10, 200, 30);
    other.setBounds (10, 60, 100, 30);
    window.content().addAndMakeVisible (field);
    window.content().addAndMakeVisible (other);
    ASSERT_TRUE (window.waitUntilFocused());

    EXPECT_EQ (caretsIn (field), 0) << "an untouched field blinks nothing";

    window.click (field.getBounds().getCentre());
    ASSERT_TRUE (pumpUntil ([&] { return field.hasKeyboardFocus (false); }));
    EXPECT_EQ (caretsIn (field), 1);
    window.pressKey (juce::KeyPress ('a', {}, 'a'));
    window.pressKey (juce::KeyPress ('b', {}, 'b'));
    EXPECT_EQ (field.getText(), "ab");
    EXPECT_EQ (field.getCaretPosition(), 2);

    window.click (other.getBounds().getCentre());
    ASSERT_TRUE (pumpUntil ([&] { return !field.hasKeyboardFocus (false); }));
    EXPECT_EQ (caretsIn (field), 0);

    window.content().removeAllChildren();
}

TEST (DisplayRefreshRate, OnlyDisplaysThatReportNoRateAreGivenSixtyHertz)
{
    auto& displays = const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays());
    const auto saved = displays.displays;

    struct Case
    {
        std::optional<double> reported;
        double expected;
    };
    const Case cases[] = { { std::nullopt, 60.0 }, { 0.0, 60.0 }, { 75.0, 75.0 }, { 144.0, 144.0 }, { 30.0, 30.0 } };

    displays.displays.clear();
    for (const auto& c : cases)
    {
        juce::Displays::Display display;
        display.verticalFrequencyHz = c.reported;
        displays.displays.add (display);
    }
    fillInUnreportedRefreshRates();
    for (int i = 0; i < (int)std::size (cases); ++i)
        EXPECT_EQ (displays.displays[i].verticalFrequencyHz.value_or (-1.0), cases[i].expected) << "case " << i;

    displays.displays = saved;
}
