#include "UI/Groups/GroupSettingsControlMapping.h"

#include <gtest/gtest.h>

using namespace orvella;
using namespace orvella::ui;

TEST (GroupSettingsControlMapping, ValuesRoundTripThroughTheirControls)
{
    struct Case
    {
        const char* what;
        float (*toControl) (int);
        int (*fromControl) (float);
        std::vector<std::pair<int, int>> valueAndReadBack;
    };
    const Case cases[] = {
        { "range",
          [] (int n) { return rangeToControl (n); },
          [] (float v) { return controlToRange (v); },
          { { 0, 0 }, { 64, 64 }, { 127, 127 } } },
        { "velocity",
          [] (int n) { return velocityToControl (n); },
          [] (float v) { return controlToVelocity (v); },
          { { 1, 1 }, { 100, 100 }, { 127, 127 }, { 0, 1 }, { 200, 127 } } },
        { "transpose",
          [] (int n) { return transposeToControl (n); },
          [] (float v) { return controlToTranspose (v); },
          { { -24, -24 }, { 0, 0 }, { 7, 7 }, { 24, 24 }, { 30, 24 } } },
        { "cc trigger",
          [] (int n) { return ccTriggerToControl (n); },
          [] (float v) { return controlToCcTrigger (v); },
          { { -5, -1 }, { -1, -1 }, { 0, 0 }, { 64, 64 }, { 127, 127 }, { 400, 127 } } },
        { "curve",
          [] (int n) { return (float)curveToChoiceId (n); },
          [] (float id) { return choiceIdToCurve ((int)id); },
          { { 1, 1 }, { 0, 0 }, { 5, 1 } } },
    };
    for (const auto& c : cases)
        for (const auto& [value, readBack] : c.valueAndReadBack)
        {
            SCOPED_TRACE (::testing::Message() << c.what << " " << value);
            EXPECT_EQ (c.fromControl (c.toControl (value)), readBack);
        }

    EXPECT_FLOAT_EQ (controlToCrossfade (crossfadeToControl (30.0f)), 30.0f);
    EXPECT_EQ (crossfadeToControl (250.0f), 1.0f);
    EXPECT_EQ (controlToRange (std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ (choiceIdOrFirst (0), 1);
    EXPECT_EQ (choiceIdOrFirst (7), 7);
}

TEST (GroupSettingsControlMapping, PortamentoStateIsClampedAndCarried)
{
    struct Case
    {
        int limit;
        float time;
        int expectedLimit;
        float expectedTime;
    };
    for (const auto& c : { Case{ 40, 600.0f, 127, 500.0f }, Case{ 24, -1.0f, 127, 0.0f }, Case{ 23, 10.0f, 23, 10.0f },
                           Case{ 0, 0.0f, 1, 0.0f } })
    {
        PortamentoControlState p;
        p.limit = c.limit;
        p.timeMs = c.time;
        p.type = 5;
        p.curve = -300.0f;
        p.velocityToTime = std::numeric_limits<float>::infinity();
        const auto s = clampPortamentoControlState (p);
        EXPECT_EQ (s.limit, c.expectedLimit);
        EXPECT_EQ (s.timeMs, c.expectedTime);
        EXPECT_EQ (s.type, 2);
        EXPECT_EQ (s.curve, -100.0f);
        EXPECT_EQ (s.velocityToTime, 0.0f);
    }

    GroupPanelState state;
    PortamentoControlState p{ 2, 2, 120.0f, -30.0f, 12, 40.0f, 3, true, 250.0f };
    setPortamentoFields (state, p);
    const auto back = portamentoStateOf (state);
    EXPECT_EQ (back.type, 2);
    EXPECT_EQ (back.mode, 2);
    EXPECT_EQ (back.timeMs, 120.0f);
    EXPECT_EQ (back.curve, -30.0f);
    EXPECT_EQ (back.limit, 12);
    EXPECT_EQ (back.velocityToTime, 40.0f);
    EXPECT_EQ (back.velocitySource, 3);
    EXPECT_TRUE (back.manualReference);
    EXPECT_EQ (back.referenceMs, 250.0f);
}

TEST (GroupSettingsControlMapping, TypedTextsAndShownTexts)
{
    struct Case
    {
        const char* what;
        std::optional<float> (*fromText) (const juce::String&);
        const char* typed;
        std::optional<float> expected;
    };
    const Case cases[] = {
        { "key", keyFromText, "F#3", 54.0f / 127.0f },
        { "key", keyFromText, "200", 1.0f },
        { "key", keyFromText, "-3", 0.0f },
        { "key", keyFromText, "  ", std::nullopt },
        { "key", keyFromText, "nan", std::nullopt },
        { "cc trigger", ccTriggerFromText, "off", 0.0f },
        { "cc trigger", ccTriggerFromText, " OFF ", 0.0f },
        { "cc trigger", ccTriggerFromText, "-", 0.0f },
        { "cc trigger", ccTriggerFromText, "64", 65.0f / 128.0f },
        { "cc trigger", ccTriggerFromText, "300", 1.0f },
        { "cc trigger", ccTriggerFromText, "inf", std::nullopt },
        { "range", rangeFromText, "200", 1.0f },
        { "range", rangeFromText, "64abc", 64.0f / 127.0f },
        { "range", rangeFromText, "abc", 0.0f }, // no leading digits reads as 0
        { "range", rangeFromText, "-Infinity", std::nullopt },
        { "velocity", velocityFromText, "0", 0.0f },
        { "velocity", velocityFromText, "64", 63.0f / 126.0f },
        { "velocity", velocityFromText, "500", 1.0f },
        { "transpose", transposeFromText, "-30", 0.0f },
        { "transpose", transposeFromText, "12", 36.0f / 48.0f },
        { "width", crossfadeFromText, "12.5", 0.125f },
        { "width", crossfadeFromText, "40 %", 0.4f },
        { "width", crossfadeFromText, "abc", std::nullopt },
        { "width", crossfadeFromText, "nan", std::nullopt },
        { "width", crossfadeFromText, "", std::nullopt },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.what << " '" << c.typed << "'");
        const auto value = c.fromText (c.typed);
        ASSERT_EQ (value.has_value(), c.expected.has_value());
        if (value)
        {
            EXPECT_FLOAT_EQ (*value, *c.expected);
        }
    }

    EXPECT_EQ (crossfadeValueText (0.125f), "13%"); // halves away from zero
    EXPECT_EQ (crossfadeValueText (0.3f), "30%");
    EXPECT_EQ (ccTriggerValueText (0.0f), "Off");
    EXPECT_EQ (ccTriggerValueText (65.0f / 128.0f), "64");
    EXPECT_EQ (keyValueText (rangeToControl (60)), "C4");
    EXPECT_EQ (keyValueText (0.0f), "C-1");
    EXPECT_EQ (velocityValueText (0.0f), "1");
    EXPECT_EQ (transposeValueText (0.5f), "0");
    EXPECT_EQ (rangeValueText (1.0f), "127");
}
