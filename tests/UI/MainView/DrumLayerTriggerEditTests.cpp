#include "UI/MainView/DrumLayerTriggerEdit.h"

#include <gtest/gtest.h>

using namespace orvella;
using namespace orvella::ui;
using Change = GroupSettingsPanel::DrumCcChange;

namespace
{
RegionEditState trigger (int cc, int low, int high, float percent = 30.0f)
{
    RegionEditState r;
    r.regionIndex = 0;
    r.ccNumber = cc;
    r.ccLow = low;
    r.ccHigh = high;
    r.crossfade.percent = percent;
    return r;
}

GroupPanelState panelWith (int cc, int low, int high, float percent = 30.0f)
{
    GroupPanelState p;
    p.ccNumber = cc;
    p.ccLow = low;
    p.ccHigh = high;
    p.ccCrossfadePercent = percent;
    return p;
}
} // namespace

TEST (DrumLayerTriggerEdit, ValuesAreSetOrMovedAndTheRangeRepaired)
{
    const Change ccOnly{ true, false, false, false, false }, lowOnly{ false, true, false, false, false },
        highOnly{ false, false, true, false, false }, both{ false, true, true, false, false },
        percentOnly{ false, false, false, false, true };
    struct Case
    {
        const char* what;
        RegionEditState region, reference;
        GroupPanelState panel;
        Change change;
        bool relative;
        int cc, low, high;
        float percent;
    };
    const Case cases[] = {
        { "set the controller", trigger (1, 0, 63), trigger (1, 0, 63), panelWith (11, 0, 63), ccOnly, false, 11, 0, 63,
          30.0f },
        { "high lowered below low takes low down", trigger (1, 40, 80), trigger (1, 40, 80), panelWith (1, 40, 20),
          highOnly, false, 1, 20, 20, 30.0f },
        { "low raised above high takes high up", trigger (1, 10, 50), trigger (1, 10, 50), panelWith (1, 90, 50),
          lowOnly, false, 1, 90, 90, 30.0f },
        { "both crossing swap", trigger (1, 10, 50), trigger (1, 10, 50), panelWith (1, 70, 30), both, false, 1, 30, 70,
          30.0f },
        { "relative keeps the layer's distance", trigger (5, 20, 60), trigger (1, 0, 40), panelWith (3, 10, 40),
          Change{ true, true, false, false, false }, true, 7, 30, 60, 30.0f },
        { "relative stays inside the ranges", trigger (120, 100, 127), trigger (1, 0, 100), panelWith (20, 50, 127),
          Change{ true, true, true, false, false }, true, 127, 127, 127, 30.0f },
        { "relative controller stops at none", trigger (2, 0, 127), trigger (10, 0, 127), panelWith (0, 0, 127), ccOnly,
          true, -1, 0, 127, 30.0f },
        { "relative amount", trigger (1, 0, 127, 50.0f), trigger (1, 0, 127, 30.0f), panelWith (1, 0, 127, 40.0f),
          percentOnly, true, 1, 0, 127, 60.0f },
    };
    for (const auto& c : cases)
    {
        const auto result = editLayerTrigger (c.region, c.panel, c.reference, c.change, c.relative);
        ASSERT_TRUE (result.has_value()) << c.what;
        EXPECT_EQ (result->ccNumber, c.cc) << c.what;
        EXPECT_EQ (result->ccLow, c.low) << c.what;
        EXPECT_EQ (result->ccHigh, c.high) << c.what;
        EXPECT_FLOAT_EQ (result->crossfade.percent, c.percent) << c.what;
    }

    // Nothing moves: relative with the panel at the reference, or an amount within the tolerance.
    EXPECT_FALSE (editLayerTrigger (trigger (4, 10, 20), panelWith (1, 0, 127), trigger (1, 0, 127), both, true));
    EXPECT_FALSE (editLayerTrigger (trigger (1, 0, 127, 30.0f), panelWith (1, 0, 127, 30.00005f), trigger (1, 0, 127),
                                    percentOnly, false));
    // A new amount drops the fixed fade zones; other edits keep them.
    auto zoned = trigger (1, 0, 127, 30.0f);
    zoned.crossfade.fadeIn = { true, 0, 20 };
    zoned.crossfade.fadeOut = { true, 100, 127 };
    const auto widened = editLayerTrigger (zoned, panelWith (1, 0, 127, 50.0f), zoned, percentOnly, false);
    ASSERT_TRUE (widened);
    EXPECT_FALSE (widened->crossfade.fadeIn.enabled || widened->crossfade.fadeOut.enabled);
    const auto moved = editLayerTrigger (zoned, panelWith (7, 0, 127), zoned, ccOnly, false);
    ASSERT_TRUE (moved);
    EXPECT_TRUE (moved->crossfade.fadeIn.enabled && moved->crossfade.fadeOut.enabled);

    // The shape is set, never moved.
    auto panel = panelWith (1, 0, 127);
    panel.ccCrossfadeCurve = 0;
    const auto shaped = editLayerTrigger (trigger (1, 0, 127), panel, trigger (1, 0, 127),
                                          Change{ false, false, false, true, false }, true);
    ASSERT_TRUE (shaped);
    EXPECT_EQ (shaped->crossfade.curve, CrossfadeCurve::Gain);
}

TEST (DrumLayerTriggerEdit, DifferingLayersShowAsMixed)
{
    const auto reference = trigger (1, 0, 63, 30.0f);
    const auto none = compareLayerTriggers (reference, { trigger (1, 0, 63, 30.00005f), reference });
    EXPECT_FALSE (none.ccNumber || none.ccLow || none.ccHigh || none.crossfadeCurve || none.crossfadePercent);

    auto other = trigger (1, 64, 63, 30.001f);
    other.crossfade.curve = CrossfadeCurve::Gain;
    const auto mixed = compareLayerTriggers (reference, { reference, other });
    EXPECT_FALSE (mixed.ccNumber);
    EXPECT_TRUE (mixed.ccLow);
    EXPECT_FALSE (mixed.ccHigh);
    EXPECT_TRUE (mixed.crossfadeCurve);
    EXPECT_TRUE (mixed.crossfadePercent);
}
