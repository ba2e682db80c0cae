#include "FX/FxState.h"
#include "FX/EffectParameters.h"

#include <gtest/gtest.h>

#include <cstring>

namespace orvella::fx
{
namespace
{
void expectDefaultSlot (const FxSlotState& slot)
{
    EXPECT_EQ (slot.effectType, EffectType::none);
    EXPECT_TRUE (slot.enabled);
    EXPECT_EQ (slot.amount, 0.0f);
    for (float value : slot.parameters)
        EXPECT_EQ (value, 0.0f);
}

FxState makeDirtyState()
{
    FxState state;
    for (auto& rack : state.racks)
        for (auto& slot : rack)
        {
            slot.effectType = EffectType::compressor;
            slot.enabled = false;
            slot.amount = 0.7f;
            slot.parameters.fill (3.0f);
        }
    return state;
}
} // namespace

TEST (FxState, DefaultAndResetGiveTwelveEmptyEnabledSlots)
{
    const FxState fresh;
    ASSERT_EQ (fresh.racks.size(), 3u);
    for (const auto& rack : fresh.racks)
    {
        ASSERT_EQ (rack.size(), 4u);
        for (const auto& slot : rack)
            expectDefaultSlot (slot);
    }

    auto dirty = makeDirtyState();
    EXPECT_NE (dirty, fresh);
    dirty.reset();
    EXPECT_EQ (dirty, fresh);
    for (const auto& rack : dirty.racks)
        for (const auto& slot : rack)
            expectDefaultSlot (slot);
}

TEST (FxState, RacksAreInSendGroupMasterOrder)
{
    FxState state;
    state.getSlot (RackType::group, 2).amount = 0.5f;
    state.getSlot (RackType::master, 3).effectType = EffectType::delay;

    EXPECT_EQ (state.racks[1][2].amount, 0.5f);
    EXPECT_EQ (state.racks[2][3].effectType, EffectType::delay);
    EXPECT_EQ (&state.getRack (RackType::send), &state.racks[0]);
}

TEST (FxState, SetDefaultReverbFillsOnlyTheFirstSendSlot)
{
    struct Case
    {
        const char* mode;
        float time, damping, modulation;
    };

    // The two playback modes' preset values, including Tone's single-precision neighbours.
    const Case cases[] = {
        { "drums", 1.5f, 0.25f, 0.0f },
        { "tone", 3.3000004291534424f, 0.3499999940395355f, 0.20000000298023224f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode);
        auto state = makeDirtyState();
        state.setDefaultReverb (c.time, c.damping, c.modulation);

        const auto& reverb = state.racks[0][0];
        EXPECT_EQ (reverb.effectType, EffectType::reverb);
        EXPECT_TRUE (reverb.enabled);
        EXPECT_EQ (reverb.amount, 0.2f);

        const float expected[] = { 49.999996185302734f, c.time, c.damping, 0.5f, c.modulation, 100.0f };
        for (int i = 0; i < numEffectParameters; ++i)
        {
            const float want = i < 6 ? expected[i] : 0.0f;
            EXPECT_EQ (std::memcmp (&reverb.parameters[(size_t) i], &want, sizeof (float)), 0) << "parameter " << i;
        }

        for (int rack = 0; rack < numRackTypes; ++rack)
            for (int slot = 0; slot < numSlotsPerRack; ++slot)
                if (rack != 0 || slot != 0)
                    expectDefaultSlot (state.racks[(size_t) rack][(size_t) slot]);
    }
}

TEST (FxState, CopiesCompareEqualAndAreIndependent)
{
    FxState a;
    a.setDefaultReverb (1.5f, 0.25f, 0.0f);
    FxState b = a;
    EXPECT_EQ (a, b);

    b.racks[0][0].parameters[24] = 1.0f;
    EXPECT_NE (a, b);
    EXPECT_EQ (a.racks[0][0].parameters[24], 0.0f);
}
} // namespace orvella::fx
