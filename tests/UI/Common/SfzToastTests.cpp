#include "UI/Common/SfzToast.h"
#include "UI/Common/UiScale.h"
#include "../UiTestKit.h"

#include <gtest/gtest.h>

using orvella::ui::SfzToast;

TEST (SfzToast, ShowKeepsTheBannerUpAtLeast250Ms)
{
    for (const auto& [duration, interval] : { std::pair{ 0, 250 }, { 100, 250 }, { -5, 250 }, { 2200, 2200 } })
    {
        SfzToast toast;
        EXPECT_FALSE (toast.isVisible());
        toast.show ("Saved", duration);
        EXPECT_TRUE (toast.isVisible()) << duration;
        EXPECT_TRUE (toast.isTimerRunning()) << duration;
        EXPECT_EQ (toast.getTimerInterval(), interval) << duration;

        toast.timerCallback();
        EXPECT_FALSE (toast.isVisible()) << duration;
        EXPECT_FALSE (toast.isTimerRunning()) << duration;
        EXPECT_EQ (toast.getMessage(), "Saved"); // kept after hiding
    }
}

TEST (SfzToast, ASecondShowReplacesTheTextAndRestartsTheTimer)
{
    SfzToast toast;
    toast.show ("First", 2200);
    toast.show ("Second", 3500, true);
    EXPECT_EQ (toast.getMessage(), "Second");
    EXPECT_TRUE (toast.isLarge());
    EXPECT_EQ (toast.getTimerInterval(), 3500);

    toast.timerCallback();
    EXPECT_FALSE (toast.isVisible());
    toast.show ("Second", 2200); // the same text needs another show
    EXPECT_TRUE (toast.isVisible());
    EXPECT_FALSE (toast.isLarge());
    EXPECT_EQ (toast.getTimerInterval(), 2200);
}

TEST (SfzToast, TheRestartedTimerRunsItsFullDuration)
{
    // Real timers: the first show's 250 ms would end the banner early if the second show did not restart it.
    // Late timers only make the banner stay longer, which the last wait allows for.
    SfzToast toast;
    toast.show ("First", 250);
    orvella::uitest::pumpFor (150);
    toast.show ("Second", 400);
    orvella::uitest::pumpFor (200); // 350 ms after the first show
    EXPECT_TRUE (toast.isVisible());
    EXPECT_TRUE (orvella::uitest::pumpUntil ([&toast] { return !toast.isVisible(); }, 3000));
}

namespace
{
class SfzToastPaint : public orvella::uitest::UiTest
{
};
} // namespace

TEST_F (SfzToastPaint, CardIsDarkWithATealOutlineAtEveryScale)
{
    for (const auto scale : orvella::uitest::testScales)
    {
        SfzToast toast;
        setUiScale (toast, scale);
        toast.setBounds (SfzToast::computeBounds ({ 0, 0, 1500, 1006 }, scale, false).withPosition (0, 0));
        toast.show ("Instrument saved.", 2200);
        const auto image = orvella::uitest::paintComponent (toast);
        const auto h = toast.getHeight();
        EXPECT_TRUE (orvella::uitest::coloursNear (image.getPixelAt ((int)(3.0f * scale) + 3, h / 2),
                                                   juce::Colour (0xf5141414), 3))
            << scale;
        const auto outline = image.getPixelAt (toast.getWidth() / 2, 0);
        EXPECT_GT (outline.getGreen(), outline.getRed() + 0x30) << scale;
        orvella::uitest::writeSnapshot (image, "Toast-" + juce::String (scale, 2));
    }
}

TEST_F (SfzToastPaint, ALongMessageStaysOnOneLineUnlessLarge)
{
    const juce::String longText = "The instrument could not be saved because its folder is read-only, choose another";
    auto inkHeight = [&longText] (bool large)
    {
        SfzToast toast;
        toast.setBounds (SfzToast::computeBounds ({ 0, 0, 1500, 1006 }, 1.0f, large).withPosition (0, 0));
        toast.show (longText, 2200, large);
        const auto image = orvella::uitest::paintComponent (toast, 1.0f, juce::Colours::black);
        orvella::uitest::writeSnapshot (image, large ? "Toast-long-large" : "Toast-long");
        // The text's light teal ink, inside the margins.
        return orvella::uitest::boundsWhere (image.getClippedImage (toast.getLocalBounds().reduced (14, 2)),
                                             [] (juce::Colour c) { return c.getGreen() > 0x90; })
            .getHeight();
    };
    const auto normal = inkHeight (false);
    const auto large = inkHeight (true);
    EXPECT_GT (normal, 0);
    EXPECT_LT (normal, 20);    // one line of 14 px text
    EXPECT_GT (large, 2 * 24); // two lines of 32 px text
}

TEST (SfzToast, ClicksReachWhatLiesUnderTheBanner)
{
    juce::Component view, under;
    SfzToast toast;
    view.setBounds (0, 0, 800, 600);
    view.setVisible (true);
    under.setBounds (0, 0, 800, 600);
    view.addAndMakeVisible (under);
    view.addChildComponent (toast);
    toast.setBounds (SfzToast::computeBounds (view.getLocalBounds(), 1.0f, false));
    toast.show ("Saved", 2200);

    ASSERT_TRUE (toast.isVisible());
    EXPECT_EQ (view.getComponentAt (toast.getBounds().getCentre()), &under);
    EXPECT_EQ (view.getIndexOfChildComponent (&toast), 1); // in front, yet transparent to the mouse
}

TEST (SfzToast, BoundsAreCentredAndNarrowedToTheView)
{
    struct Case
    {
        juce::Rectangle<int> view;
        float scale;
        bool large;
        juce::Rectangle<int> expected;
    };
    const Case cases[] = {
        { { 0, 0, 1500, 1006 }, 1.0f, false, { 480, 482, 540, 42 } },
        { { 0, 0, 1500, 1006 }, 1.0f, true, { 270, 443, 960, 120 } },
        { { 0, 0, 400, 300 }, 1.0f, false, { 12, 129, 376, 42 } }, // view less 2 x 12
        { { 0, 0, 750, 503 }, 0.5f, false, { 240, 241, 270, 21 } },
        { { 0, 0, 1125, 755 }, 0.75f, false, { 360, 361, 405, 32 } }, // 31.5 rounds up
        { { 0, 0, 10, 10 }, 2.0f, false, { 5, -37, 1, 84 } },         // never below 1 wide
    };
    for (const auto& c : cases)
        EXPECT_EQ (SfzToast::computeBounds (c.view, c.scale, c.large), c.expected)
            << c.view.toString() << " at " << c.scale;

    EXPECT_EQ (SfzToast::displayDurationMs (false), 2200);
    EXPECT_EQ (SfzToast::displayDurationMs (true), 3500);
}
