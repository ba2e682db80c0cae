#include <gtest/gtest.h>

#include "FX/EffectParameters.h"
#include "FX/FxPreparationWorker.h"
#include "FX/FxRackHost.h"
#include "Library/NameIds.h"

#include <cmath>
#include <functional>

using namespace orvella::fx;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;

FxSlotState makeSlot (EffectType type, bool enabled = true, float amount = 0.0f)
{
    FxSlotState slot;
    slot.effectType = type;
    slot.enabled = enabled;
    slot.amount = amount;
    slot.parameters = getDefaultEffectParameters (type);
    return slot;
}

std::int64_t sequenceOf (const FxSlotProcessor& slot)
{
    return slot.getAsyncState().configurationSequence.load();
}

juce::AudioBuffer<float> constant (float value, int length = blockSize)
{
    juce::AudioBuffer<float> buffer (2, length);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), value, length);
    return buffer;
}

// Runs blocks until the slots have taken their prepared processors and every fade has finished.
template <typename ProcessBlock>
void settle (FxRackHost& host, ProcessBlock&& processBlock)
{
    ASSERT_TRUE (host.waitUntilPrepared (10000));
    for (int i = 0; i < 20; ++i)
        processBlock();
}
} // namespace

TEST (FxSlotProcessor, TypeChangesRaiseTheSequenceOnlyWhenTheTypeDiffers)
{
    FxRackProcessor rack (RackType::master);
    auto& slot = rack.getSlot (1);
    const auto start = sequenceOf (slot);

    rack.setSlotEffectType (1, EffectType::reverb);
    EXPECT_EQ (sequenceOf (slot), start + 1);
    rack.setSlotEffectType (1, EffectType::reverb);
    EXPECT_EQ (sequenceOf (slot), start + 1);
    rack.setSlotEffectType (1, EffectType::delay);
    EXPECT_EQ (sequenceOf (slot), start + 2);
    EXPECT_EQ (slot.getAsyncState().effectType.load(), (int) EffectType::delay);

    for (int bad : { -1, 4 })
    {
        rack.setSlotEffectType (bad, EffectType::chorus);
        rack.setSlotAmount (bad, 0.5f);
        rack.setSlotEnabled (bad, false);
    }
    for (int i : { 0, 2, 3 })
        EXPECT_EQ (rack.getSlot (i).getState(), FxSlotState {}) << "slot indices outside 0..3 change nothing";
}

TEST (FxSlotProcessor, OnlyAChangedAmplifierModelAsksForANewProcessor)
{
    struct Case
    {
        EffectType type;
        int index;
        float value;
        bool raises;
    };
    const Case cases[] = {
        { EffectType::amplifier, 0, 2.0f, true },   // another model
        { EffectType::amplifier, 0, 0.4f, false },  // rounds to the same model
        { EffectType::amplifier, 0, 9.0f, true },   // clamped to the last model
        { EffectType::amplifier, 1, 6.0f, false },  // drive is a plain parameter
        { EffectType::reverb, 0, 3.0f, false },     // other effects never
    };

    for (const auto& c : cases)
    {
        FxRackProcessor rack (RackType::group);
        rack.setSlotEffectType (0, c.type);
        auto values = getDefaultEffectParameters (c.type);
        rack.setSlotParameters (0, values.data());
        const auto before = sequenceOf (rack.getSlot (0));

        values[(size_t) c.index] = c.value;
        rack.setSlotParameters (0, values.data());
        EXPECT_EQ (sequenceOf (rack.getSlot (0)), before + (c.raises ? 1 : 0)) << (int) c.type << " " << c.index << " " << c.value;
        EXPECT_EQ (rack.getSlot (0).getState().parameters, values);
    }
}

TEST (FxSlotProcessor, AmountIsClampedAndStatesRoundTrip)
{
    FxRackProcessor rack (RackType::send);
    const std::pair<float, float> amounts[] = { { 1.5f, 1.0f }, { -0.2f, 0.0f }, { 0.25f, 0.25f }, { std::nanf (""), 0.0f } };
    for (auto [given, stored] : amounts)
    {
        rack.setSlotAmount (2, given);
        EXPECT_EQ (rack.getSlot (2).getState().amount, stored) << given;
    }

    FxState::Rack state;
    state[0] = makeSlot (EffectType::chorus, false, 0.3f);
    state[3] = makeSlot (EffectType::equaliser, true, 0.7f);
    rack.applyRackState (state);
    EXPECT_EQ (rack.getRackState(), state);
    rack.resetToDefault();
    EXPECT_EQ (rack.getRackState(), FxState::Rack {});
}

TEST (FxRackHost, GroupRacksFollowTheirKeys)
{
    FxRackHost host;
    EXPECT_EQ (host.getOrCreateGroupRack (""), nullptr);
    const auto a = host.getOrCreateGroupRack ("a");
    EXPECT_EQ (host.getOrCreateGroupRack ("a"), a);
    EXPECT_EQ (a->getType(), RackType::group);

    FxState delayState;
    delayState.getSlot (RackType::group, 0) = makeSlot (EffectType::delay, false);
    delayState.getSlot (RackType::master, 0) = makeSlot (EffectType::reverb); // not a group rack's part
    host.setGroupFxStates ({ { "b", delayState }, { "", delayState }, { "note:36", FxState {} } });

    const auto states = host.getGroupFxStates();
    ASSERT_EQ (states.size(), 2u);
    EXPECT_EQ (host.findGroupRack ("a"), nullptr) << "a group without state is no longer kept";
    FxState expected;
    expected.getSlot (RackType::group, 0) = makeSlot (EffectType::delay, false);
    EXPECT_EQ (states.at ("b"), expected);
    EXPECT_EQ (states.at ("note:36"), FxState {});

    // Rack states reset every group rack but keep it.
    host.applyRackStates (delayState);
    EXPECT_EQ (host.getRackStates(), delayState);
    EXPECT_EQ (host.getGroupFxStates().at ("b"), FxState {});
    EXPECT_EQ (host.getNumGroupRacks(), 2);

    host.syncGroupRacks ({ "note:36", "c" });
    EXPECT_EQ (host.getNumGroupRacks(), 2);
    EXPECT_NE (host.findGroupRack ("c"), nullptr);
    EXPECT_EQ (host.findGroupRack ("b"), nullptr);

    juce::AudioBuffer<float> buffer (2, blockSize);
    EXPECT_FALSE (host.processGroupRack ("b", buffer, 0, blockSize));
    EXPECT_TRUE (host.processGroupRack ("c", buffer, 0, blockSize));

    // By the key's id, as the voices reach them, the same racks are found.
    for (const auto* key : { "b", "c", "note:36", "never a rack" })
        EXPECT_EQ (host.processGroupRack (orvella::nameIdOf (key), buffer, 0, blockSize),
                   host.processGroupRack (key, buffer, 0, blockSize))
            << key;
    EXPECT_FALSE (host.processGroupRack (0, buffer, 0, blockSize));
}

TEST (FxRackHost, PreparationRequestsReachEverySlot)
{
    FxRackHost host;
    host.getOrCreateGroupRack ("g");
    std::vector<std::pair<FxSlotProcessor*, std::int64_t>> before;
    for (int r = 0; r < numRackTypes; ++r)
        for (int s = 0; s < numSlotsPerRack; ++s)
            before.push_back ({ &host.getRack ((RackType) r).getSlot (s), sequenceOf (host.getRack ((RackType) r).getSlot (s)) });
    for (int s = 0; s < numSlotsPerRack; ++s)
        before.push_back ({ &host.findGroupRack ("g")->getSlot (s), sequenceOf (host.findGroupRack ("g")->getSlot (s)) });

    host.requestPreparationForAllSlots();
    for (auto [slot, sequence] : before)
        EXPECT_GT (sequenceOf (*slot), sequence);
}

TEST (FxRackHost, NotPreparedUntilAFormatIsKnownThenReady)
{
    FxRackHost host;
    host.getRack (RackType::master).setSlotEffectType (0, EffectType::reverb);
    FxPreparationWorker::getInstance()->serviceSlots();
    EXPECT_FALSE (host.areAllSlotsPrepared());

    host.prepare (rate, blockSize, 2);
    EXPECT_TRUE (host.waitUntilPrepared (10000));
    host.getOrCreateGroupRack ("late")->setSlotEffectType (2, EffectType::phaser);
    EXPECT_TRUE (host.waitUntilPrepared (10000)) << "a group rack made after prepare gets the host's format";
}

TEST (FxRackHost, MasterSlotsRunWhenEnabled)
{
    FxRackHost host;
    host.prepare (rate, blockSize, 2);
    FxState state;
    auto compressor = makeSlot (EffectType::compressor);
    compressor.parameters[0] = -40.0f; // threshold
    compressor.parameters[1] = 20.0f;  // ratio
    state.getSlot (RackType::master, 1) = compressor;
    host.applyRackStates (state);

    auto& master = host.getRack (RackType::master);
    auto buffer = constant (0.5f);
    const auto runBlock = [&] {
        buffer = constant (0.5f);
        master.process (buffer, 0, blockSize);
    };
    settle (host, runBlock);
    EXPECT_LT (buffer.getSample (0, blockSize - 1), 0.1f) << "the compressor runs";

    master.setSlotEnabled (1, false);
    for (int i = 0; i < 10; ++i)
        runBlock();
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            ASSERT_EQ (buffer.getSample (c, i), 0.5f) << "a switched-off slot passes the input unchanged";
}

TEST (FxRackHost, SendSlotsReturnTheirBusScaledByAmount)
{
    FxRackHost host;
    host.prepare (rate, blockSize, 2);
    FxState state;
    state.getSlot (RackType::send, 0) = makeSlot (EffectType::none, true, 0.5f);
    state.getSlot (RackType::send, 1) = makeSlot (EffectType::compressor, false, 0.25f); // enabled plays no part
    state.getSlot (RackType::send, 1).parameters[1] = 1.0f;                              // ratio 1: unity
    host.applyRackStates (state);

    auto& send = host.getRack (RackType::send);
    juce::AudioBuffer<float> buses[2];
    const auto runBlock = [&] {
        for (int b = 0; b < 2; ++b)
        {
            buses[b] = constant (0.8f);
            send.processBus (b, buses[b], 0, blockSize);
        }
    };
    settle (host, runBlock);
    EXPECT_FLOAT_EQ (buses[0].getSample (1, blockSize - 1), 0.4f);
    EXPECT_NEAR (buses[1].getSample (0, blockSize - 1), 0.2f, 1.0e-4f);
}

TEST (FxPreparationWorker, RetiredProcessorsAreCollectedForReuse)
{
    constexpr double unusedRate = 47000.0; // a format no other test uses, so its shelf starts empty
    FxRackHost host;
    host.prepare (unusedRate, blockSize, 2);
    auto& master = host.getRack (RackType::master);
    auto buffer = constant (0.0f);
    const auto runBlock = [&] { master.process (buffer, 0, blockSize); };
    auto& worker = *FxPreparationWorker::getInstance();

    master.setSlotEffectType (3, EffectType::chorus);
    settle (host, runBlock);
    master.setSlotEffectType (3, EffectType::delay);
    settle (host, runBlock);
    worker.serviceSlots();
    EXPECT_EQ (master.getSlot (3).getAsyncState().retired.load(), nullptr);
    EXPECT_EQ (worker.getNumRecycled (EffectType::chorus, unusedRate, blockSize), 1);

    master.setSlotEffectType (3, EffectType::chorus); // takes the shelved chorus
    settle (host, runBlock);
    worker.serviceSlots();
    EXPECT_EQ (worker.getNumRecycled (EffectType::chorus, unusedRate, blockSize), 0);
    EXPECT_EQ (worker.getNumRecycled (EffectType::delay, unusedRate, blockSize), 1);
}

TEST (FxSlotProcessor, AnIdleEffectSleepsOnlyAfterItsLongestEcho)
{
    FxRackHost host;
    host.prepare (rate, blockSize, 2);
    auto slot = makeSlot (EffectType::delay);
    slot.parameters = { 2000.0f, 100.0f, 0.0f, 0.0f, 0.0f, 100.0f }; // left 2 s, right 2.1 s, one echo
    FxState state;
    state.getSlot (RackType::master, 0) = slot;
    host.applyRackStates (state);

    auto& master = host.getRack (RackType::master);
    juce::AudioBuffer<float> buffer (2, blockSize);
    const auto silence = [&] { buffer.clear(); master.process (buffer, 0, blockSize); };
    settle (host, silence);

    // An impulse after the effect has slept long enough: both echoes still come, after 2 s of silence.
    for (int i = 0; i < (int) (3.0 * rate / blockSize); ++i)
        silence();

    for (int round = 0; round < 2; ++round)
    {
        float echoes[2] = { 0.0f, 0.0f };
        int echoAt[2] = { -1, -1 };
        for (int b = 0; b < (int) (2.4 * rate / blockSize); ++b)
        {
            buffer.clear();
            if (b == 0)
                buffer.setSample (0, 0, 1.0f), buffer.setSample (1, 0, 1.0f);
            master.process (buffer, 0, blockSize);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    if (b > 0 && std::abs (buffer.getSample (c, i)) > echoes[c])
                        echoes[c] = std::abs (buffer.getSample (c, i)), echoAt[c] = b * blockSize + i;
        }
        EXPECT_NEAR (echoes[0], 1.0f, 1.0e-3f) << round;
        EXPECT_NEAR (echoes[1], 1.0f, 1.0e-3f) << round;
        EXPECT_EQ (echoAt[0], 96000) << round;
        EXPECT_EQ (echoAt[1], 100800) << round;
    }
}

// Changing a running slot's effect, or switching it, crossfades: a tone through the slot never
// gets a step, however the processors are swapped underneath.
TEST (FxSlotProcessor, SwapsAndSwitchesDoNotClick)
{
    FxRackHost host;
    host.prepare (rate, blockSize, 2);
    auto& master = host.getRack (RackType::master);

    int64_t sampleIndex = 0;
    float largestStep = 0.0f, previous[2] = { 0.0f, 0.0f }, beforePrevious[2] = { 0.0f, 0.0f };
    const auto runBlock = [&] {
        juce::AudioBuffer<float> buffer (2, blockSize);
        for (int i = 0; i < blockSize; ++i, ++sampleIndex)
            for (int c = 0; c < 2; ++c)
                buffer.setSample (c, i, 0.25f * (float) std::sin (juce::MathConstants<double>::twoPi * 110.0 * (double) sampleIndex / rate));
        master.process (buffer, 0, blockSize);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
            {
                const auto y = buffer.getSample (c, i);
                if (sampleIndex > 2 * blockSize)
                    largestStep = juce::jmax (largestStep, std::abs (y - 2.0f * previous[c] + beforePrevious[c]));
                beforePrevious[c] = previous[c];
                previous[c] = y;
            }
    };

    const std::function<void()> changes[] = {
        [&] { master.setSlotEffectType (0, EffectType::compressor); master.setSlotParameters (0, getDefaultEffectParameters (EffectType::compressor).data()); },
        [&] { master.setSlotEffectType (0, EffectType::equaliser); auto v = getDefaultEffectParameters (EffectType::equaliser); v[2] = 18.0f; master.setSlotParameters (0, v.data()); },
        [&] { master.setSlotEnabled (0, false); },
        [&] { master.setSlotEnabled (0, true); },
        [&] { master.setSlotEffectType (0, EffectType::chorus); master.setSlotParameters (0, getDefaultEffectParameters (EffectType::chorus).data()); },
        [&] { master.setSlotEffectType (0, EffectType::none); },
    };
    for (const auto& change : changes)
    {
        change();
        ASSERT_TRUE (host.waitUntilPrepared (10000));
        for (int i = 0; i < 40; ++i)
            runBlock();
    }
    // A 110 Hz tone at 0.25 has second differences of about 5e-5; a step would be far above.
    EXPECT_LT (largestStep, 0.01f);
}

TEST (FxPreparationWorker, AnUnknownEffectNumberLeavesTheSlotTransparent)
{
    FxRackHost host;
    host.prepare (rate, blockSize, 2);
    auto& slot = host.getRack (RackType::master).getSlot (0);
    slot.getAsyncState().effectType.exchange (42); // as a careless caller of the raw state could
    slot.requestPreparation();
    ASSERT_TRUE (host.waitUntilPrepared (10000));

    auto buffer = constant (0.5f);
    for (int i = 0; i < 10; ++i)
    {
        buffer = constant (0.5f);
        host.getRack (RackType::master).process (buffer, 0, blockSize);
    }
    EXPECT_EQ (buffer.getSample (0, blockSize - 1), 0.5f);
    EXPECT_EQ (slot.getState().effectType, EffectType::none);
}
