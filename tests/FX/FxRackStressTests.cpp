#include <gtest/gtest.h>

#include "FX/EffectParameters.h"
#include "FX/FxPreparationWorker.h"
#include "FX/FxRackHost.h"
#include "Library/NameIds.h"

#include <atomic>
#include <cmath>
#include <map>
#include <random>
#include <thread>

using namespace orvella::fx;

namespace
{
constexpr int blockSize = 128;
const juce::StringArray groupKeys { "g0", "g1", "g2", "g3", "note:36", "note:38" };

EffectParameterValues randomParameters (EffectType type, std::mt19937& random)
{
    auto values = getDefaultEffectParameters (type);
    const auto table = getEffectParameterDescriptors (type);
    for (int i = 0; i < table.size; ++i)
    {
        // Mostly inside the range, sometimes far outside it or not a number at all.
        const auto pick = std::uniform_int_distribution<int> (0, 19) (random);
        const auto t = std::uniform_real_distribution<float> (0.0f, 1.0f) (random);
        values[(size_t) i] = pick == 0 ? std::nanf ("") : pick == 1 ? 1.0e9f : table[i].minimum + t * (table[i].maximum - table[i].minimum);
    }
    return values;
}
} // namespace

// The message thread rewrites slots while the render thread plays every rack and the worker
// prepares: no crash, no leak, nothing a sanitizer objects to, and the audio stays finite.
TEST (FxRackStress, SlotsChangeWhileRenderingAndPreparing)
{
    FxRackHost host;
    host.prepare (48000.0, blockSize, 2);
    for (const auto& key : groupKeys)
        host.getOrCreateGroupRack (key);

    std::atomic<bool> done { false };
    std::atomic<bool> allFinite { true };
    std::atomic<int> blocks { 0 };

    std::map<juce::String, int> keyIds;
    for (const auto& key : groupKeys)
        keyIds[key] = orvella::nameIdOf (key);

    std::thread render ([&] {
        juce::AudioBuffer<float> output (2, blockSize), group (2, blockSize), bus (2, blockSize);
        std::mt19937 random (3);
        std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
        while (! done.load())
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    output.setSample (c, i, noise (random));

            for (const auto& key : groupKeys)
            {
                group.makeCopyOf (output, true);
                // Every other block by the key's id, as the voices reach their racks.
                const auto processed = blocks.load() % 2 == 0 ? host.processGroupRack (key, group, 0, blockSize)
                                                               : host.processGroupRack (keyIds.at (key), group, 0, blockSize);
                if (processed)
                    output.addFrom (0, 0, group, 0, 0, blockSize);
            }
            host.getRack (RackType::master).process (output, 0, blockSize);
            for (int s = 0; s < numSlotsPerRack; ++s)
            {
                bus.makeCopyOf (output, true);
                host.getRack (RackType::send).processBus (s, bus, 0, blockSize);
                output.addFrom (1, 0, bus, 1, 0, blockSize);
            }

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    if (! std::isfinite (output.getSample (c, i)))
                        allFinite = false;
            ++blocks;
        }
    });

    std::mt19937 random (1);
    const auto pickInt = [&random] (int low, int high) { return std::uniform_int_distribution<int> (low, high) (random); };

    for (int step = 0; step < 4000; ++step)
    {
        // Every few edits the render thread gets to play a block, so that edits land between blocks.
        if (step % 4 == 0)
            for (const auto seen = blocks.load(); blocks.load() == seen;)
                std::this_thread::yield();

        const auto rackType = (RackType) pickInt (0, numRackTypes - 1);
        const auto slot = pickInt (0, numSlotsPerRack - 1);
        // Group-rack edits go to a per-group rack half of the time, as the editor's callbacks do.
        auto groupRack = rackType == RackType::group && pickInt (0, 1) == 0 ? host.getOrCreateGroupRack (groupKeys[pickInt (0, groupKeys.size() - 1)]) : nullptr;
        auto& rack = groupRack != nullptr ? *groupRack : host.getRack (rackType);
        const auto type = (EffectType) pickInt (0, numEffectTypes - 1);

        switch (pickInt (0, 9))
        {
            case 0:
            case 1:
                rack.setSlotEffectType (slot, type);
                rack.setSlotParameters (slot, getDefaultEffectParameters (type).data());
                break;
            case 2:
            case 3:
            {
                const auto values = randomParameters ((EffectType) rack.getSlot (slot).getAsyncState().effectType.load(), random);
                rack.setSlotParameters (slot, values.data());
                break;
            }
            case 4: rack.setSlotEnabled (slot, pickInt (0, 1) == 1); break;
            case 5: rack.setSlotAmount (slot, (float) pickInt (-10, 120) / 100.0f); break;
            case 6:
            {
                juce::StringArray keys;
                for (const auto& key : groupKeys)
                    if (pickInt (0, 2) > 0)
                        keys.add (key);
                host.syncGroupRacks (keys);
                break;
            }
            case 7:
            {
                auto states = host.getGroupFxStates();
                if (! states.empty())
                    states.begin()->second.getSlot (RackType::group, slot) = host.getRack (RackType::master).getSlot (slot).getState();
                states["note:38"] = FxState {};
                host.setGroupFxStates (states);
                break;
            }
            case 8:
            {
                auto state = host.getRackStates();
                state.getSlot (rackType, slot).effectType = type;
                host.applyRackStates (state);
                break;
            }
            default:
                if (pickInt (0, 9) == 0)
                    host.requestPreparationForAllSlots();
                juce::ignoreUnused (host.areAllSlotsPrepared());
                break;
        }
    }

    EXPECT_TRUE (host.waitUntilPrepared (FxRackHost::nonRealtimePreparationTimeoutMs));
    done = true;
    render.join();
    EXPECT_TRUE (allFinite.load());
    EXPECT_GT (blocks.load(), 0);
}

// Whole hosts come and go while the worker is busy with their slots: a slot that has gone is
// never touched again.
TEST (FxRackStress, HostsDestroyedWhileTheirSlotsArePrepared)
{
    for (int round = 0; round < 150; ++round)
    {
        FxRackHost host;
        host.prepare (44100.0 + 100.0 * (round % 3), 256, 2);
        for (int r = 0; r < numRackTypes; ++r)
            for (int s = 0; s < numSlotsPerRack; ++s)
                host.getRack ((RackType) r).setSlotEffectType (s, (EffectType) (1 + (round + r + s) % (numEffectTypes - 1)));
        host.getOrCreateGroupRack ("g")->setSlotEffectType (0, EffectType::reverb);

        if (round % 2 == 0)
        {
            juce::AudioBuffer<float> buffer (2, 256);
            buffer.clear();
            host.getRack (RackType::master).process (buffer, 0, 256);
        }
        // Vary how far the worker got before the host goes.
        std::this_thread::sleep_for (std::chrono::microseconds ((round * 37) % 700));
    }
    FxPreparationWorker::getInstance()->serviceSlots();
    SUCCEED();
}
