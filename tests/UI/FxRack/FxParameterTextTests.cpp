#include <gtest/gtest.h>

#include "UI/FxRack/FxParameterText.h"

#include <cmath>

using namespace orvella;
using namespace orvella::ui;
using fx::EffectType;

namespace
{
const fx::EffectParameterDescriptor& descriptor (EffectType type, int index)
{
    return fx::getEffectParameterDescriptors (type)[index];
}
} // namespace

TEST (FxParameterText, ValuesShowInTheirUnits)
{
    struct Case
    {
        EffectType type;
        int index;
        float value;
        const char* text;
    };
    const Case cases[] = {
        { EffectType::reverb, 2, 0.35f, "35%" }, // 0..1 percentage
        { EffectType::reverb, 5, 35.0f, "35%" }, // 0..100 percentage
        { EffectType::reverb, 0, 50.0f, "50ms" },      { EffectType::reverb, 1, 3.3f, "3.30s" },
        { EffectType::phaser, 3, 3600.0f, "3.6k" }, // compact frequency
        { EffectType::phaser, 2, 150.0f, "150" },      { EffectType::phaser, 0, 1.5f, "1.5Hz" },
        { EffectType::chorus, 0, 0.4f, "0.40Hz" },     { EffectType::chorus, 1, 2.5f, "2.50ms" },
        { EffectType::chorus, 3, 90.0f, "90.00" },     { EffectType::compressor, 0, -20.0f, "-20.0dB" },
        { EffectType::compressor, 2, 2.0f, "2.0ms" },  { EffectType::equaliser, 0, 0.5f, "On" },
        { EffectType::equaliser, 0, 0.49f, "Off" },    { EffectType::amplifier, 0, 2.0f, "Model C" },
        { EffectType::amplifier, 0, 9.0f, "Model F" }, { EffectType::amplifier, 0, -3.0f, "Model A" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (formatParameterValue (descriptor (c.type, c.index), c.value), c.text) << c.text;
}

TEST (FxParameterText, TypedTextGivesTheValueThroughThePosition)
{
    struct Case
    {
        EffectType type;
        int index;
        const char* text;
        float value;
    };
    const Case cases[] = {
        { EffectType::reverb, 2, "35", 0.35f },       { EffectType::reverb, 2, "35%", 0.35f },
        { EffectType::reverb, 5, "35", 35.0f },       { EffectType::phaser, 3, "3.6k", 3600.0f },
        { EffectType::phaser, 3, "3.6kHz", 3600.0f }, { EffectType::phaser, 3, "3600", 3600.0f },
        { EffectType::phaser, 2, "150 Hz", 150.0f },  { EffectType::reverb, 0, "120ms", 120.0f },
        { EffectType::reverb, 1, "2.5s", 2.5f },      { EffectType::compressor, 0, "-12 dB", -12.0f },
        { EffectType::equaliser, 0, "off", 0.0f },    { EffectType::equaliser, 0, "Yes", 1.0f },
        { EffectType::reverb, 5, "500", 100.0f },     { EffectType::amplifier, 0, "3", 3.0f },
    };
    for (const auto& c : cases)
    {
        const auto& d = descriptor (c.type, c.index);
        const auto position = parseParameterText (d, c.text);
        ASSERT_TRUE (position.has_value()) << c.text;
        EXPECT_NEAR (proportionToParameter (d, *position), c.value, std::abs (c.value) * 1e-4f + 1e-4f) << c.text;
    }

    for (const auto* refused : { "", "   ", "%", "ms", "1e999" })
        EXPECT_FALSE (parseParameterText (descriptor (EffectType::reverb, 0), refused).has_value()) << refused;
}

TEST (FxParameterText, SkewedRangesPutTheCentreAtHalfTravelAndRoundTrip)
{
    for (int type = 1; type < fx::numEffectTypes; ++type)
    {
        const auto table = fx::getEffectParameterDescriptors ((EffectType)type);
        for (const auto& d : table)
        {
            SCOPED_TRACE (d.label);
            if (d.minimum < d.skewCentre && d.skewCentre < d.maximum)
            {
                EXPECT_NEAR (parameterToProportion (d, d.skewCentre), 0.5f, 1e-4f);
            }
            const auto back = proportionToParameter (d, parameterToProportion (d, d.defaultValue));
            EXPECT_NEAR (back, d.defaultValue, (d.maximum - d.minimum) * 1e-4f);
            EXPECT_EQ (parameterToProportion (d, d.maximum + 1000.0f), 1.0f);
            EXPECT_EQ (parameterToProportion (d, d.minimum - 1000.0f), 0.0f);
        }
    }
}

TEST (FxParameterText, AmountTextAndTyping)
{
    EXPECT_EQ (formatAmountText (0.0f), "0%");
    EXPECT_EQ (formatAmountText (0.256f), "26%");
    EXPECT_EQ (parseAmountText ("25"), 0.25f);
    EXPECT_EQ (parseAmountText (" 25 % "), 0.25f);
    EXPECT_EQ (parseAmountText ("250"), 1.0f);
    EXPECT_EQ (parseAmountText ("-5"), 0.0f);
    EXPECT_FALSE (parseAmountText ("  ").has_value());
    EXPECT_FALSE (parseAmountText ("%").has_value());
}
