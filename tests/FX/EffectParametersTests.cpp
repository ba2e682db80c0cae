#include "FX/EffectParameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace orvella::fx
{
namespace
{
using Entry = std::pair<std::string, float>;

struct TypeTable
{
    EffectType type;
    std::vector<Entry> entries;
};

std::vector<Entry> equaliserEntries()
{
    const float frequencies[] = { 80.0f, 200.0f, 500.0f, 1250.0f, 3500.0f, 8000.0f };
    std::vector<Entry> entries;
    for (int band = 1; band <= 6; ++band)
    {
        const auto prefix = "eq" + std::to_string (band);
        entries.push_back ({ prefix + "_on", 1.0f });
        entries.push_back ({ prefix + "_freq", frequencies[band - 1] });
        entries.push_back ({ prefix + "_gain", 0.0f });
        entries.push_back ({ prefix + "_q", 0.63f });
    }
    entries.push_back ({ "output", 0.0f });
    return entries;
}

// Identifiers and defaults as stored in instrument files and the defaults file.
std::vector<TypeTable> expectedTables()
{
    return {
        { EffectType::reverb, { { "late_pre", 50.0f }, { "time", 3.3f }, { "damp", 0.35f }, { "diff", 0.7f }, { "mod", 0.3f }, { "mix", 100.0f } } },
        { EffectType::delay, { { "time", 500.0f }, { "difference", 10.0f }, { "feedback", 35.0f }, { "warmth", 3.0f }, { "mod_amt", 0.1f }, { "mix", 100.0f } } },
        { EffectType::equaliser, equaliserEntries() },
        { EffectType::phaser, { { "rate", 1.5f }, { "depth", 0.5f }, { "low", 150.0f }, { "high", 3600.0f }, { "feedback", 0.2f }, { "width", 0.1f } } },
        { EffectType::chorus, { { "rate", 0.4f }, { "depth", 2.5f }, { "delay", 5.0f }, { "phase", 90.0f }, { "warmth", 3.0f }, { "mix", 50.0f } } },
        { EffectType::compressor, { { "threshold", -20.0f }, { "ratio", 3.0f }, { "attack", 2.0f }, { "release", 200.0f }, { "makeup", 0.0f }, { "mix", 100.0f } } },
        { EffectType::amplifier, { { "model", 0.0f }, { "drive", 0.0f }, { "low", 0.0f }, { "mid", 0.0f }, { "high", 0.0f }, { "output", 0.0f } } },
    };
}
} // namespace

TEST (EffectParameters, TablesHoldTheStoredIdentifiersAndDefaults)
{
    for (const auto& expected : expectedTables())
    {
        SCOPED_TRACE ((int) expected.type);
        const auto table = getEffectParameterDescriptors (expected.type);
        ASSERT_EQ (table.size, (int) expected.entries.size());

        const auto defaults = getDefaultEffectParameters (expected.type);
        for (int i = 0; i < numEffectParameters; ++i)
        {
            if (i < table.size)
            {
                EXPECT_EQ (std::string (table[i].identifier), expected.entries[(size_t) i].first) << i;
                EXPECT_EQ (table[i].defaultValue, expected.entries[(size_t) i].second) << i;
                EXPECT_EQ (defaults[(size_t) i], expected.entries[(size_t) i].second) << i;
                EXPECT_EQ (findEffectParameterIndex (expected.type, table[i].identifier), i);
            }
            else
            {
                EXPECT_EQ (defaults[(size_t) i], 0.0f) << i;
            }
        }
    }
}

TEST (EffectParameters, EveryDescriptorIsUsableByTheEditorsAndProcessors)
{
    for (int t = 1; t < numEffectTypes; ++t)
    {
        const auto table = getEffectParameterDescriptors ((EffectType) t);
        for (int i = 0; i < table.size; ++i)
        {
            const auto& d = table[i];
            SCOPED_TRACE (std::to_string (t) + " " + d.identifier);
            EXPECT_LT (d.minimum, d.maximum);
            EXPECT_GE (d.defaultValue, d.minimum);
            EXPECT_LE (d.defaultValue, d.maximum);
            EXPECT_STRNE (d.label, "");
            EXPECT_GE (d.decimals, 0);
            EXPECT_GE ((int) d.unit, 0);
            EXPECT_LE ((int) d.unit, 7);

            if (d.unit == EffectParameterUnit::choice)
            {
                ASSERT_NE (d.choiceNames, nullptr);
                EXPECT_EQ (d.numChoices, (int) (d.maximum - d.minimum) + 1);
            }
            else
            {
                EXPECT_EQ (d.numChoices, 0);
            }

            // A skew centre is either "none" (outside the range) or strictly inside it.
            if (d.skewCentre > d.minimum && d.skewCentre < d.maximum)
            {
                const float skew = std::log (0.5f) / std::log ((d.skewCentre - d.minimum) / (d.maximum - d.minimum));
                EXPECT_TRUE (std::isfinite (skew) && skew > 0.0f);
            }
        }

        for (int i = 0; i < table.size; ++i)
            for (int j = i + 1; j < table.size; ++j)
                EXPECT_STRNE (table[i].identifier, table[j].identifier);
    }
}

TEST (EffectParameters, LabelsAndUnitsShownByTheSlot)
{
    struct Case
    {
        EffectType type;
        int index;
        const char* label;
        EffectParameterUnit unit;
        int decimals;
    };

    using U = EffectParameterUnit;
    const Case cases[] = {
        { EffectType::reverb, 0, "Predelay", U::milliseconds, 0 },
        { EffectType::reverb, 1, "Time", U::seconds, 0 },
        { EffectType::reverb, 2, "Damping", U::percentage, 0 },
        { EffectType::delay, 1, "Stereo", U::milliseconds, 0 },
        { EffectType::delay, 3, "Warmth", U::decibels, 0 },
        { EffectType::phaser, 0, "Rate", U::frequency, 1 },
        { EffectType::phaser, 2, "Low Limit", U::frequency, 0 },
        { EffectType::phaser, 3, "High Limit", U::frequency, 0 },
        { EffectType::chorus, 0, "Rate", U::frequency, 2 },
        { EffectType::chorus, 1, "Depth", U::milliseconds, 2 },
        { EffectType::chorus, 2, "Delay", U::milliseconds, 2 },
        { EffectType::chorus, 3, "Phase", U::plain, 0 },
        { EffectType::chorus, 4, "Warmth", U::plain, 0 },
        { EffectType::compressor, 1, "Ratio", U::plain, 0 },
        { EffectType::compressor, 2, "Attack", U::milliseconds, 1 },
        { EffectType::compressor, 3, "Release", U::milliseconds, 0 },
        { EffectType::amplifier, 0, "Model", U::choice, 0 },
        { EffectType::amplifier, 1, "Input", U::decibels, 0 },
        { EffectType::amplifier, 5, "Output", U::decibels, 0 },
        { EffectType::equaliser, 0, "Band 1 On", U::onOff, 0 },
        { EffectType::equaliser, 21, "Band 6 Freq", U::frequency, 0 },
    };

    for (const auto& c : cases)
    {
        const auto& d = getEffectParameterDescriptors (c.type)[c.index];
        SCOPED_TRACE (d.identifier);
        EXPECT_STREQ (d.label, c.label);
        EXPECT_EQ (d.unit, c.unit);
        EXPECT_EQ (d.decimals, c.decimals);
    }

    const auto& model = getEffectParameterDescriptors (EffectType::amplifier)[0];
    ASSERT_EQ (model.numChoices, 6);
    EXPECT_STREQ (model.choiceNames[0], "Model A");
    EXPECT_STREQ (model.choiceNames[5], "Model F");
}

TEST (EffectParameters, NoneAndUnknownTypesHaveNoTable)
{
    for (int t : { 0, -1, 8, 1000 })
    {
        const auto table = getEffectParameterDescriptors ((EffectType) t);
        EXPECT_TRUE (table.empty()) << t;
        EXPECT_EQ (table.descriptors, nullptr) << t;
        EXPECT_EQ (getDefaultEffectParameters ((EffectType) t), EffectParameterValues {}) << t;
        EXPECT_EQ (findEffectParameterIndex ((EffectType) t, "mix"), -1) << t;
    }
    EXPECT_EQ (effectTypeFromInt (7), EffectType::amplifier);
    EXPECT_EQ (effectTypeFromInt (8), EffectType::none);
    EXPECT_EQ (effectTypeFromInt (-3), EffectType::none);
}

TEST (EffectParameters, EqSettingsOfTheDefaultsMatchTheBandLayout)
{
    const auto settings = eqSettingsFromParameters (getDefaultEffectParameters (EffectType::equaliser));
    const float frequencies[] = { 80.0f, 200.0f, 500.0f, 1250.0f, 3500.0f, 8000.0f };

    for (int band = 0; band < numEqBands; ++band)
    {
        const auto& b = settings.bands[(size_t) band];
        EXPECT_TRUE (b.on);
        EXPECT_EQ (b.frequencyHz, frequencies[band]);
        EXPECT_EQ (b.gainDb, 0.0f);
        EXPECT_EQ (b.q, 0.63f);
    }
    EXPECT_EQ (settings.outputGainDb, 0.0f);
}

TEST (EffectParameters, EqSettingsClampAndReadTheSwitch)
{
    struct Case
    {
        float on, frequency, gain, q, output;
        bool wantOn;
        float wantFrequency, wantGain, wantQ, wantOutput;
    };

    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        { 0.5f, 1000.0f, 6.0f, 2.0f, -3.0f, true, 1000.0f, 6.0f, 2.0f, -3.0f },
        { 0.49f, 5.0f, -40.0f, 0.05f, -30.0f, false, 20.0f, -24.0f, 0.2f, -24.0f },
        { 0.0f, 30000.0f, 40.0f, 50.0f, 30.0f, false, 20000.0f, 24.0f, 10.0f, 24.0f },
        { 3.0f, 20.0f, -24.0f, 10.0f, 24.0f, true, 20.0f, -24.0f, 10.0f, 24.0f },
        // Non-finite values fall back to the band-1 defaults rather than reaching a filter.
        { nan, nan, inf, -inf, nan, true, 80.0f, 0.0f, 0.63f, 0.0f },
    };

    for (const auto& c : cases)
    {
        EffectParameterValues values = getDefaultEffectParameters (EffectType::equaliser);
        values[0] = c.on;
        values[1] = c.frequency;
        values[2] = c.gain;
        values[3] = c.q;
        values[24] = c.output;

        const auto settings = eqSettingsFromParameters (values);
        EXPECT_EQ (settings.bands[0].on, c.wantOn) << c.on;
        EXPECT_EQ (settings.bands[0].frequencyHz, c.wantFrequency);
        EXPECT_EQ (settings.bands[0].gainDb, c.wantGain);
        EXPECT_EQ (settings.bands[0].q, c.wantQ);
        EXPECT_EQ (settings.outputGainDb, c.wantOutput);
        EXPECT_EQ (settings.bands[1].frequencyHz, 200.0f); // neighbours untouched
    }

    // Bands are read in groups of four: band 6's values sit at 20..23.
    EffectParameterValues values = getDefaultEffectParameters (EffectType::equaliser);
    values[20] = 0.0f;
    values[21] = 12000.0f;
    values[22] = -5.0f;
    values[23] = 4.0f;
    const auto band6 = eqSettingsFromParameters (values.data()).bands[5];
    EXPECT_FALSE (band6.on);
    EXPECT_EQ (band6.frequencyHz, 12000.0f);
    EXPECT_EQ (band6.gainDb, -5.0f);
    EXPECT_EQ (band6.q, 4.0f);
}
} // namespace orvella::fx
