#include "UI/Common/SFZLookAndFeel.h"
#include "UI/Common/UiScale.h"
#include "UI/SoundEditors/FilterOptionToggle.h"
#include "../UiTestKit.h"

using namespace orvella::ui;
using namespace orvella::uitest;

namespace
{
class FilterOptionToggleTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        toggle.setOptions (filter_options::types());
        toggle.setBounds (0, 0, 90, 24);
        toggle.onChange = [this] { ++changes; };
    }

    FilterOptionToggle toggle;
    int changes = 0;
};
} // namespace

TEST_F (FilterOptionToggleTest, ClicksSelectEnabledCellsOnlyAndNotifyOnChange)
{
    MouseDriver mouse (toggle);
    toggle.setOptionEnabled (filter_options::highPass, false);

    mouse.press ({ 45.0f, 12.0f }); // the disabled HP cell
    mouse.release();
    EXPECT_EQ (toggle.getSelectedId(), filter_options::lowPass);
    EXPECT_EQ (changes, 0);

    mouse.press ({ 80.0f, 12.0f });  // BP
    mouse.dragTo ({ 45.0f, 12.0f }); // over the disabled cell: BP stays
    mouse.release();
    EXPECT_EQ (toggle.getSelectedId(), filter_options::bandPass);
    EXPECT_EQ (changes, 1) << "pressing, dragging and releasing on one cell notify once";

    mouse.press ({ 200.0f, 12.0f }); // beyond the right edge counts as the last cell
    mouse.release();
    EXPECT_EQ (changes, 1);
}

TEST_F (FilterOptionToggleTest, LoadingOptionsAndIdsNeverNotifies)
{
    toggle.setSelectedId (filter_options::bandPass, false);
    toggle.setOptions (filter_options::slopes()); // the selected id is gone: the first option
    EXPECT_EQ (toggle.getSelectedId(), 12);
    toggle.setSelectedId (99, false);
    EXPECT_EQ (toggle.getSelectedId(), 12);
    toggle.setSelectedId (24, true);
    EXPECT_EQ (changes, 1);
    toggle.setSelectedId (24, true);
    EXPECT_EQ (changes, 1);

    FilterOptionToggle empty;
    empty.setSelectedId (5, true);
    EXPECT_EQ (empty.getSelectedId(), 5) << "an empty list keeps any id";
}

TEST_F (FilterOptionToggleTest, BandPassOnlyWithTheTwelveDecibelSlope)
{
    struct Row
    {
        int type, slope, kept;
        bool bandPass;
    };
    const Row rows[] = {
        { 2, 24, 0, false },
        { 2, 12, 2, true },
        { 1, 24, 1, false },
        { 0, 12, 0, true },
    };
    for (const auto& row : rows)
    {
        EXPECT_EQ (filter_options::typeForSlope (row.type, row.slope), row.kept);
        EXPECT_EQ (filter_options::bandPassAvailable (row.slope), row.bandPass);
    }
    EXPECT_EQ (filter_options::slopeIdFor (17.6), 24);
    EXPECT_EQ (filter_options::slopeIdFor (17.4), 12);
}

TEST_F (FilterOptionToggleTest, CellsLabelsAndLooks)
{
    const auto middle = toggle.getCellBounds (1);
    EXPECT_NEAR (middle.getX(), 2.0f + 86.0f / 3.0f, 1e-4f);
    EXPECT_NEAR (middle.getWidth(), 86.0f / 3.0f, 1e-4f);
    EXPECT_EQ (middle.getY(), 2.0f);
    EXPECT_EQ (middle.getHeight(), 20.0f);
    EXPECT_EQ (toggle.getCellBounds (9), toggle.getCellBounds (2));
    struct Row
    {
        float scale, height;
    };
    for (const auto row : { Row{ 0.5f, 9.0f }, Row{ 1.0f, 12.0f }, Row{ 2.0f, 16.0f } })
    {
        setUiScale (toggle, row.scale);
        EXPECT_FLOAT_EQ (toggle.getLabelHeight(), row.height);
    }
    setUiScale (toggle, 1.0f);

    const auto lively = paintComponent (toggle);
    toggle.setDimmed (true);
    const auto dimmed = paintComponent (toggle);
    EXPECT_FALSE (imagesNear (lively, dimmed)) << "dimming greys the highlight and labels";
    writeSnapshot (lively, "FilterOptionToggle");
    writeSnapshot (dimmed, "FilterOptionToggleDimmed");

    toggle.setInteractive (false);
    bool self = true, children = true;
    toggle.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
}

// The labels take the nearest component's text colour; one set on the switch wins.
TEST_F (FilterOptionToggleTest, LabelsTakeTheNearestTextColourUnlessTheSwitchHasItsOwn)
{
    juce::Component holder;
    holder.setSize (90, 24);
    holder.addAndMakeVisible (toggle);
    const auto tinted = [&] (std::function<bool (juce::Colour)> test)
    { return !boundsWhere (paintComponent (holder), std::move (test)).isEmpty(); };
    const auto green = [] (juce::Colour c)
    { return c.getGreen() > c.getRed() + 60 && c.getGreen() > c.getBlue() + 60; };
    const auto magenta = [] (juce::Colour c)
    { return c.getRed() > c.getGreen() + 60 && c.getBlue() > c.getGreen() + 60; };

    ASSERT_FALSE (tinted (green));
    holder.setColour (SFZLookAndFeel::controlTextColourId, juce::Colours::lime);
    EXPECT_TRUE (tinted (green)) << "from the holder";
    toggle.setTextColour (juce::Colours::magenta);
    EXPECT_TRUE (tinted (magenta)) << "its own";
    EXPECT_FALSE (tinted (green)) << "its own wins";
}
