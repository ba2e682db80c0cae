#include "UI/Common/SfzPerformanceMeter.h"
#include "UI/Common/UiRounding.h"
#include "UI/Common/UiScale.h"
#include "../UiTestKit.h"

#include <gtest/gtest.h>

#include <limits>

using orvella::ui::SfzPerformanceMeter;

namespace
{
// A meter whose clock the test steps.
struct SteppedMeter
{
    explicit SteppedMeter (int mode)
        : meter (mode == 0 ? "CPU" : "dB", mode)
    {
        meter.setClock ([this] { return now; });
    }

    void levels (double atMs, float left, float right)
    {
        now = atMs;
        meter.setLevels (left, right);
    }

    void load (double atMs, float percent)
    {
        now = atMs;
        meter.setCpuLoad (percent);
    }

    double now = 1000.0;
    SfzPerformanceMeter meter;
};

constexpr auto infinity = std::numeric_limits<float>::infinity();
constexpr auto notANumber = std::numeric_limits<float>::quiet_NaN();
} // namespace

TEST (SfzPerformanceMeter, LevelsAreClampedAndShownWithOneDecimal)
{
    struct Case
    {
        float left, right;
        const char* text;
        float fill;
    };
    const Case cases[] = {
        { notANumber, -infinity, "-inf", 0.0f },
        { infinity, 0.0f, "0.0 dB", 1.0f },
        { 12.0f, -3.0f, "6.0 dB", 1.0f },
        { -80.0f, -70.0f, "-inf", 0.0f },
        { -59.95f, -60.0f, "-inf", 0.0f },
        { -59.9f, -61.0f, "-59.9 dB", 0.1f / 60.0f },
        { -12.34f, -30.0f, "-12.3 dB", 47.66f / 60.0f },
        { -30.0f, -3.0f, "-3.0 dB", 0.95f },
    };
    for (const auto& c : cases)
    {
        SteppedMeter m (1); // the first call shows its input at once
        m.levels (1000.0, c.left, c.right);
        EXPECT_EQ (m.meter.getValueText(), c.text) << c.left << ", " << c.right;
        EXPECT_NEAR (m.meter.getFillFraction(), c.fill, 0.0025f) << c.left << ", " << c.right;
    }
}

TEST (SfzPerformanceMeter, PeakHoldsFor100MsThenFallsAt30DbPerSecond)
{
    SteppedMeter m (1);
    m.levels (967.0, -60.0f, -60.0f);
    m.levels (1000.0, -3.0f, -4.0f); // a rise starts the hold
    m.levels (1050.0, -30.0f, -30.0f);
    EXPECT_EQ (m.meter.getValueText(), "-3.0 dB"); // held

    // Polled every 33 ms from the peak: from 1100 ms on each step drops 30 dB/s x the time since the last poll.
    double t = 1050.0;
    float expectedLeft = -3.0f;
    while (t + 33.0 <= 1300.0)
    {
        t += 33.0;
        m.levels (t, -30.0f, -30.0f);
        if (t >= 1100.0)
            expectedLeft -= 30.0f * 0.033f;
        EXPECT_NEAR (m.meter.getDisplayedLeft(), expectedLeft, 1e-3f) << t;
    }
    EXPECT_NEAR (m.meter.getDisplayedLeft(), -9.0f, 0.75f); // about 200 ms of fall
    EXPECT_NEAR (m.meter.getDisplayedRight(), -10.0f, 0.75f);

    // The fall stops at the input, and a louder input takes over at once.
    m.levels (t + 250.0, -12.0f, -30.0f);
    EXPECT_FLOAT_EQ (m.meter.getDisplayedLeft(), -12.0f);
    m.levels (t + 251.0, -1.0f, -2.0f);
    EXPECT_EQ (m.meter.getValueText(), "-1.0 dB");
}

TEST (SfzPerformanceMeter, ALongSilenceFallsAtMostAQuarterSecondPerCall)
{
    SteppedMeter m (1);
    m.levels (0.0, -3.0f, -3.0f);
    m.levels (10000.0, -60.0f, -60.0f); // 10 s later: one step of at most 0.25 s
    EXPECT_FLOAT_EQ (m.meter.getDisplayedLeft(), -3.0f - 7.5f);
}

TEST (SfzPerformanceMeter, ZeroDbLightsTheOverloadFor1000Ms)
{
    SteppedMeter m (1);
    m.levels (1000.0, -0.01f, -20.0f);
    EXPECT_FALSE (m.meter.isOverloadLit());
    m.levels (2000.0, -20.0f, 0.0f);
    EXPECT_TRUE (m.meter.isOverloadLit());
    m.levels (2999.0, -40.0f, -40.0f);
    EXPECT_TRUE (m.meter.isOverloadLit());
    m.levels (3000.0, -40.0f, -40.0f);
    EXPECT_FALSE (m.meter.isOverloadLit());
}

TEST (SfzPerformanceMeter, CpuLoadIsPublishedEvery300MsAsARoundedPercentage)
{
    SteppedMeter m (0);
    m.load (0.0, 37.4f); // the first call publishes at once
    EXPECT_EQ (m.meter.getValueText(), "37%");
    EXPECT_NEAR (m.meter.getFillFraction(), 0.374f, 0.0025f);

    // Polls every 33 ms: 40 % until the window closes at 300 ms, then 60 %.
    double t = 0.0;
    int publications = 0;
    juce::String lastText = m.meter.getValueText();
    while (t < 660.0)
    {
        t += 33.0;
        m.load (t, t < 300.0 ? 40.0f : 60.0f);
        if (m.meter.getValueText() != lastText)
        {
            ++publications;
            lastText = m.meter.getValueText();
            EXPECT_GE (t, 300.0 * publications) << lastText;
        }
    }
    EXPECT_EQ (publications, 2);
    EXPECT_EQ (m.meter.getValueText(), "60%");

    // Loads above 100 count as 100, and a mean of 100 is the overload; NaN and negative loads count as 0.
    SteppedMeter red (0);
    red.load (0.0, 150.0f);
    EXPECT_EQ (red.meter.getValueText(), "100%");
    EXPECT_TRUE (red.meter.isOverloadLit());
    red.load (100.0, 100.0f);
    red.load (300.0, 98.0f);
    EXPECT_EQ (red.meter.getValueText(), "99%");
    EXPECT_FALSE (red.meter.isOverloadLit());
    red.load (600.0, notANumber);
    EXPECT_EQ (red.meter.getValueText(), "0%");
    red.load (900.0, -5.0f);
    EXPECT_EQ (red.meter.getValueText(), "0%");
    EXPECT_EQ (red.meter.getFillFraction(), 0.0f);

    SteppedMeter half (0);
    half.load (0.0, 36.5f); // halves round away from zero
    EXPECT_EQ (half.meter.getValueText(), "37%");
}

TEST (SfzPerformanceMeter, StripSitsRightForLoadAndLeftForLevelsWithTicksAtTheirLevels)
{
    struct Case
    {
        int mode, width, height;
        float scale;
        juce::Rectangle<int> readout, well;
        juce::Rectangle<float> inner;
    };
    const Case cases[] = {
        { 0, 40, 100, 1.0f, { 16, 0, 24, 18 }, { 16, 22, 24, 78 }, { 18.0f, 24.0f, 20.0f, 74.0f } },
        { 1, 60, 100, 1.0f, { 0, 0, 48, 18 }, { 0, 22, 48, 78 }, { 2.0f, 24.0f, 44.0f, 74.0f } },
        { 1, 30, 100, 1.0f, { 0, 0, 30, 18 }, { 0, 22, 30, 78 }, { 2.0f, 24.0f, 26.0f, 74.0f } }, // narrow
        { 0, 40, 60, 0.5f, { 28, 0, 12, 9 }, { 28, 11, 12, 49 }, { 29.0f, 12.0f, 10.0f, 47.0f } },
        { 0, 40, 100, 0.75f, { 22, 0, 18, 14 }, { 22, 17, 18, 83 }, { 23.5f, 18.5f, 15.0f, 80.0f } },
        { 1, 120, 200, 2.0f, { 0, 0, 96, 36 }, { 0, 44, 96, 156 }, { 4.0f, 48.0f, 88.0f, 148.0f } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "mode " << c.mode << " " << c.width << "x" << c.height << " at "
                                         << c.scale);
        const auto l = SfzPerformanceMeter::computeLayout (c.mode, c.width, c.height, c.scale);
        EXPECT_EQ (l.readout, c.readout);
        EXPECT_EQ (l.well, c.well);
        EXPECT_EQ (l.inner, c.inner);

        if (c.mode == 1)
        {
            const auto s1 = std::max (c.scale, 1.0f);
            EXPECT_FLOAT_EQ (l.leftBar.getX(), c.inner.getX());
            EXPECT_FLOAT_EQ (l.leftBar.getWidth(), (c.inner.getWidth() - s1) / 2.0f);
            EXPECT_FLOAT_EQ (l.gap.getX(), l.leftBar.getRight());
            EXPECT_FLOAT_EQ (l.rightBar.getX(), l.gap.getRight());
            EXPECT_FLOAT_EQ (l.rightBar.getRight(), c.inner.getRight());
            for (size_t i = 0; i < 3; ++i)
                EXPECT_FLOAT_EQ (l.tickY[i], c.inner.getBottom() - c.inner.getHeight() *
                                                                       (SfzPerformanceMeter::tickLevels[i] + 60.0f) /
                                                                       60.0f);
        }
    }

    // Ticks at -6, -18 and -36 dB, top to bottom, in a 74-pixel bar.
    const auto l = SfzPerformanceMeter::computeLayout (1, 60, 100, 1.0f);
    EXPECT_NEAR (l.tickY[0], 31.4f, 1e-4f);
    EXPECT_NEAR (l.tickY[1], 46.2f, 1e-4f);
    EXPECT_NEAR (l.tickY[2], 68.4f, 1e-4f);

    // Too short for a well below the text, or no size at all.
    EXPECT_TRUE (SfzPerformanceMeter::computeLayout (1, 60, 22, 1.0f).well.isEmpty());
    EXPECT_TRUE (SfzPerformanceMeter::computeLayout (1, 0, 100, 1.0f).readout.isEmpty());
}

namespace
{
class SfzPerformanceMeterPaint : public orvella::uitest::UiTest
{
};

juce::Colour pixelIn (const juce::Image& image, juce::Rectangle<float> bar, float fractionFromBottom)
{
    const auto centre = bar.getCentre();
    return image.getPixelAt ((int)centre.x, (int)(bar.getBottom() - bar.getHeight() * fractionFromBottom));
}
} // namespace

TEST_F (SfzPerformanceMeterPaint, BarsAreGreenLowRedHighAndFlatRedWhenOverloaded)
{
    for (const auto scale : orvella::uitest::testScales)
    {
        SCOPED_TRACE (testing::Message() << "scale " << scale);
        SteppedMeter m (1);
        m.meter.setCompactLayout();
        setUiScale (m.meter, scale);
        m.meter.setSize (orvella::ui::scaledLength (60.0f, scale), orvella::ui::scaledLength (160.0f, scale));
        const auto l =
            SfzPerformanceMeter::computeLayout (1, m.meter.getWidth(), m.meter.getHeight(), m.meter.getScale());

        m.levels (0.0, -1.0f, -30.0f); // left bar almost full, right bar half
        const auto image = orvella::uitest::paintComponent (m.meter, 1.0f, juce::Colours::black);
        const auto low = pixelIn (image, l.leftBar, 0.2f);
        const auto high = pixelIn (image, l.leftBar, 0.97f);
        EXPECT_GT (low.getGreen(), low.getRed() + 0x30) << low.toDisplayString (true);
        EXPECT_GT (high.getRed(), high.getGreen() + 0x30) << high.toDisplayString (true);
        EXPECT_LT (pixelIn (image, l.rightBar, 0.75f).getGreen(), 0x40); // above -30 dB the right well is empty
        orvella::uitest::writeSnapshot (image, "PerformanceMeter-levels-" + juce::String (scale, 2));

        m.levels (10.0, 0.0f, -30.0f);
        ASSERT_TRUE (m.meter.isOverloadLit());
        const auto overloaded = orvella::uitest::paintComponent (m.meter, 1.0f, juce::Colours::black);
        const auto overloadLow = pixelIn (overloaded, l.leftBar, 0.2f);
        EXPECT_GT (overloadLow.getRed(), overloadLow.getGreen() + 0x30) << overloadLow.toDisplayString (true);
        EXPECT_TRUE (orvella::uitest::coloursNear (overloadLow, pixelIn (overloaded, l.leftBar, 0.55f), 6));
    }
}

TEST_F (SfzPerformanceMeterPaint, CpuBarTurnsRedFromAMeanOf100)
{
    for (const auto scale : { 0.75f, 1.0f, 2.0f })
    {
        SteppedMeter m (0);
        m.meter.setCompactLayout();
        setUiScale (m.meter, scale);
        m.meter.setSize (orvella::ui::scaledLength (40.0f, scale), orvella::ui::scaledLength (160.0f, scale));
        const auto inner =
            SfzPerformanceMeter::computeLayout (0, m.meter.getWidth(), m.meter.getHeight(), m.meter.getScale()).inner;

        m.load (0.0, 60.0f);
        const auto normal = orvella::uitest::paintComponent (m.meter, 1.0f, juce::Colours::black);
        const auto bottom = pixelIn (normal, inner, 0.05f);
        EXPECT_GT (bottom.getBlue(), bottom.getRed() + 0x20) << scale;      // blue at the bottom
        EXPECT_LT (pixelIn (normal, inner, 0.8f).getBlue(), 0x40) << scale; // nothing above 60 %

        m.load (300.0, 150.0f);
        const auto red = orvella::uitest::paintComponent (m.meter, 1.0f, juce::Colours::black);
        const auto redBottom = pixelIn (red, inner, 0.05f);
        EXPECT_GT (redBottom.getRed(), redBottom.getBlue() + 0x30) << scale;
        orvella::uitest::writeSnapshot (red, "PerformanceMeter-cpu-" + juce::String (scale, 2));
    }
}
