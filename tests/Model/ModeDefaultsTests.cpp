#include "FX/EffectParameters.h"
#include "Model/ModeDefaults.h"
#include "SettingsExpectations.h"

#include <gtest/gtest.h>

using orvella::GroupRuntimeSettings;
using orvella::ModeDefaults;
using namespace orvella::fx;

namespace
{
constexpr float justBelowFifth = 0.19999998807907104f;
constexpr float justBelowHalf = 0.4999999701976776f;

void expectDefaultReverbRacks (const FxState& state, float time, float damping, float modulation)
{
    const auto& slot = state.getSlot (RackType::send, 0);
    EXPECT_EQ (slot.effectType, EffectType::reverb);
    EXPECT_TRUE (slot.enabled);
    EXPECT_EQ (slot.amount, 0.20000000298023224f);
    EXPECT_EQ (slot.parameters[0], 49.999996185302734f);
    EXPECT_EQ (slot.parameters[1], time);
    EXPECT_EQ (slot.parameters[2], damping);
    EXPECT_EQ (slot.parameters[3], 0.5f);
    EXPECT_EQ (slot.parameters[4], modulation);
    EXPECT_EQ (slot.parameters[5], 100.0f);
    for (int p = 6; p < numEffectParameters; ++p)
        EXPECT_EQ (slot.parameters[(size_t)p], 0.0f) << p;

    for (int rack = 0; rack < numRackTypes; ++rack)
        for (int i = 0; i < numSlotsPerRack; ++i)
        {
            if (rack == 0 && i == 0)
                continue;
            EXPECT_EQ (state.getSlot ((RackType)rack, i), FxSlotState{}) << rack << "/" << i;
        }
}

/** Ampl., filter 1 and filter 2 envelopes as the mode table sets them; the rest stays built-in. */
void setEnvelope (GroupRuntimeSettings::Envelope& e, double decay1, double release)
{
    e.decay1 = decay1;
    e.release = release;
}
} // namespace

TEST (ModeDefaults, DefaultConstructionIsEmptyWhateverTheMode)
{
    const ModeDefaults defaults;
    orvella::test::expectSettingsEq (defaults.globalSettings, GroupRuntimeSettings{});
    orvella::test::expectSettingsEq (defaults.groupSettings, GroupRuntimeSettings{});
    FxState empty;
    empty.reset();
    EXPECT_EQ (defaults.fxState, empty);
    EXPECT_TRUE (defaults.drumNoteSends.empty());
}

TEST (ModeDefaults, ToneHoldsItsTableValues)
{
    for (int mode : { 0, 2, -1 })
    {
        SCOPED_TRACE (mode);
        const ModeDefaults tone (mode);

        GroupRuntimeSettings expected;
        expected.volumeDb = -6.0;
        expected.ampEnvelopeOverride = true;
        expected.filterEnvelopeOverride = true;
        setEnvelope (expected.ampEnvelope, 12.53598594665527, 0.0767168253660202);
        setEnvelope (expected.filterEnvelopes[0], 7.293570995330811, 0.0767168253660202);
        setEnvelope (expected.filterEnvelopes[1], 7.293572902679443, 0.0767168253660202);
        expected.filters[0].type = orvella::FilterType::LowPass2;
        expected.filters[0].cutoff = 350.0;
        expected.filters[0].depth = 3600.0;
        expected.ampMatrix[0] = { orvella::ModulationSource::Velocity, orvella::ModulationDestination::Volume,
                                  0.4950000047683716 };
        expected.filter1Matrix[0] = { orvella::ModulationSource::Velocity,
                                      orvella::ModulationDestination::Filter1EnvelopeDepth, 1.0 };
        expected.pitchMatrix[0] = { orvella::ModulationSource::ModWheel, orvella::ModulationDestination::Lfo3Depth,
                                    0.04666674137115479 };
        expected.pitchMatrix[1] = { orvella::ModulationSource::ChannelAftertouch,
                                    orvella::ModulationDestination::Lfo3Depth, 0.04666674137115479 };

        orvella::test::expectSettingsEq (tone.groupSettings, expected);
        orvella::test::expectSettingsEq (tone.globalSettings, GroupRuntimeSettings{});
        expectDefaultReverbRacks (tone.fxState, 3.3000004291534424f, 0.3499999940395355f, 0.20000000298023224f);
        EXPECT_TRUE (tone.drumNoteSends.empty());
    }
}

TEST (ModeDefaults, DrumsHoldsItsTableValuesAndNoteSends)
{
    const ModeDefaults drums (1);

    GroupRuntimeSettings expected;
    expected.trigger = orvella::TriggerMode::OneShot;
    expected.sends = { justBelowFifth, 0.0f, 0.0f, 0.0f };
    expected.ampEnvelopeOverride = true;
    expected.filterEnvelopeOverride = true;
    setEnvelope (expected.ampEnvelope, 1.0, 0.05000000074505806);
    setEnvelope (expected.filterEnvelopes[0], 1.031670570373535, 0.04997594282031059);
    expected.filters[0].type = orvella::FilterType::LowPass2;
    expected.filters[0].cutoff = 500.0;
    expected.filters[0].depth = 3600.0;
    expected.ampMatrix[0] = { orvella::ModulationSource::Velocity, orvella::ModulationDestination::Volume, 1.0 };
    expected.filter1Matrix[0] = { orvella::ModulationSource::Velocity,
                                  orvella::ModulationDestination::Filter1EnvelopeDepth, 1.0 };

    orvella::test::expectSettingsEq (drums.groupSettings, expected);
    orvella::test::expectSettingsEq (drums.globalSettings, GroupRuntimeSettings{});
    expectDefaultReverbRacks (drums.fxState, 1.5f, 0.25f, 0.0f);

    // The note send table, written out as ranges of first-send levels.
    struct Span
    {
        int first, last;
        float level;
    };
    const Span table[] = { { 0, 34, justBelowFifth },  { 35, 36, 0.0f },           { 37, 38, 1.0f },
                           { 39, 39, justBelowHalf },  { 40, 41, 1.0f },           { 42, 42, justBelowFifth },
                           { 43, 43, 1.0f },           { 44, 44, justBelowFifth }, { 45, 45, 1.0f },
                           { 46, 46, justBelowFifth }, { 47, 48, 1.0f },           { 49, 49, justBelowFifth },
                           { 50, 50, 1.0f },           { 51, 55, justBelowFifth }, { 56, 56, justBelowHalf },
                           { 57, 59, justBelowFifth }, { 60, 127, justBelowHalf } };

    ASSERT_EQ (drums.drumNoteSends.size(), 128u);
    for (const auto& span : table)
        for (int note = span.first; note <= span.last; ++note)
        {
            const auto& sends = drums.drumNoteSends.at (note);
            EXPECT_EQ (sends[0], span.level) << note;
            EXPECT_EQ (sends[1], 0.0f) << note;
            EXPECT_EQ (sends[2], 0.0f) << note;
            EXPECT_EQ (sends[3], 0.0f) << note;
        }
}
