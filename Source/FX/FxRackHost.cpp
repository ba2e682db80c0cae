#include "FX/FxRackHost.h"

#include "FX/FxPreparationWorker.h"
#include "Library/NameIds.h"

#include <thread>
#include <vector>

namespace orvella::fx
{
FxRackHost::FxRackHost()
{
    for (int r = 0; r < numRackTypes; ++r)
        racks[(size_t) r] = std::make_unique<FxRackProcessor> ((RackType) r);
}

FxRackHost::~FxRackHost() = default;

FxRackProcessor& FxRackHost::getRack (RackType rack) noexcept
{
    return *racks[(size_t) rackTypeFromInt ((int) rack)];
}

const FxRackProcessor& FxRackHost::getRack (RackType rack) const noexcept
{
    return *racks[(size_t) rackTypeFromInt ((int) rack)];
}

std::shared_ptr<FxRackProcessor> FxRackHost::makeGroupRack() const
{
    auto rack = std::make_shared<FxRackProcessor> (RackType::group);
    const auto rate = sampleRate.load();
    if (rate > 0.0)
        rack->prepare (rate, maximumBlockSize.load(), numChannels.load());
    return rack;
}

std::shared_ptr<FxRackProcessor> FxRackHost::getOrCreateGroupRack (const juce::String& groupKey)
{
    if (groupKey.isEmpty())
        return {};

    const std::lock_guard<std::mutex> writer (writerLock);
    if (const auto found = groupRacks.find (groupKey); found != groupRacks.end())
        return found->second;

    // The node (and a longer index when needed) is built outside the spin lock; only the
    // insertion and the swap happen under it.
    GroupRackMap staging;
    const auto rack = staging.emplace (groupKey, makeGroupRack()).first->second;
    auto node = staging.extract (groupKey);
    const auto id = (size_t) nameIdOf (groupKey);
    std::vector<FxRackProcessor*> longer;
    if (id >= racksByKeyId.size())
    {
        longer = racksByKeyId;
        longer.resize (id + 1 + id / 2, nullptr);
    }
    {
        const juce::SpinLock::ScopedLockType lock (groupRackLock);
        groupRacks.insert (std::move (node));
        if (! longer.empty())
            racksByKeyId.swap (longer);
        racksByKeyId[id] = rack.get();
    }
    return rack;
}

std::shared_ptr<FxRackProcessor> FxRackHost::findGroupRack (const juce::String& groupKey) const
{
    const juce::SpinLock::ScopedLockType lock (groupRackLock);
    const auto found = groupRacks.find (groupKey);
    return found != groupRacks.end() ? found->second : nullptr;
}

void FxRackHost::syncGroupRacks (const juce::StringArray& groupKeys)
{
    for (const auto& key : groupKeys)
        getOrCreateGroupRack (key);

    std::vector<GroupRackMap::node_type> removed;
    {
        const std::lock_guard<std::mutex> writer (writerLock);
        std::vector<juce::String> leaving;
        for (const auto& [key, rack] : groupRacks)
            if (! groupKeys.contains (key))
                leaving.push_back (key);

        removed.reserve (leaving.size());
        for (const auto& key : leaving)
        {
            const auto id = (size_t) nameIdOf (key);
            const juce::SpinLock::ScopedLockType lock (groupRackLock);
            removed.push_back (groupRacks.extract (key));
            if (id < racksByKeyId.size())
                racksByKeyId[id] = nullptr;
        }
    }
    // The removed racks (and their slots and processors) are destroyed here, off the audio thread.
}

int FxRackHost::getNumGroupRacks() const
{
    const juce::SpinLock::ScopedLockType lock (groupRackLock);
    return (int) groupRacks.size();
}

void FxRackHost::applyRackStates (const FxState& state)
{
    for (int r = 0; r < numRackTypes; ++r)
        racks[(size_t) r]->applyRackState (state.racks[(size_t) r]);

    const std::lock_guard<std::mutex> writer (writerLock);
    for (auto& [key, rack] : groupRacks)
        rack->resetToDefault();
}

void FxRackHost::setGroupFxStates (const GroupFxStates& states)
{
    juce::StringArray keys;
    for (const auto& [key, state] : states)
        if (key.isNotEmpty())
            keys.add (key);

    syncGroupRacks (keys);

    const std::lock_guard<std::mutex> writer (writerLock);
    for (auto& [key, rack] : groupRacks)
    {
        const auto found = states.find (key);
        if (found != states.end())
            rack->applyRackState (found->second.getRack (RackType::group));
        else
            rack->resetToDefault();
    }
}

FxState FxRackHost::getRackStates() const
{
    FxState state;
    for (int r = 0; r < numRackTypes; ++r)
        state.racks[(size_t) r] = racks[(size_t) r]->getRackState();
    return state;
}

std::uint64_t FxRackHost::getRackStatesChangeCount() const noexcept
{
    std::uint64_t count = 0;
    for (const auto& rack : racks)
        count += rack->getChangeCount();
    return count;
}

FxRackHost::GroupFxStates FxRackHost::getGroupFxStates() const
{
    GroupFxStates states;
    const std::lock_guard<std::mutex> writer (writerLock);
    for (const auto& [key, rack] : groupRacks)
    {
        FxState state;
        state.getRack (RackType::group) = rack->getRackState();
        states.emplace (key, state);
    }
    return states;
}

void FxRackHost::requestPreparationForAllSlots()
{
    for (auto& rack : racks)
        rack->requestPreparation();

    const std::lock_guard<std::mutex> writer (writerLock);
    for (auto& [key, rack] : groupRacks)
        rack->requestPreparation();
}

void FxRackHost::prepare (double newSampleRate, int newMaximumBlockSize, int newNumChannels)
{
    sampleRate.store (newSampleRate);
    maximumBlockSize.store (newMaximumBlockSize);
    numChannels.store (newNumChannels);

    for (auto& rack : racks)
        rack->prepare (newSampleRate, newMaximumBlockSize, newNumChannels);

    const std::lock_guard<std::mutex> writer (writerLock);
    for (auto& [key, rack] : groupRacks)
        rack->prepare (newSampleRate, newMaximumBlockSize, newNumChannels);
}

bool FxRackHost::areAllSlotsPrepared() const noexcept
{
    for (auto& rack : racks)
        if (! rack->isPrepared())
            return false;

    const juce::SpinLock::ScopedLockType lock (groupRackLock);
    for (const auto& [key, rack] : groupRacks)
        if (! rack->isPrepared())
            return false;
    return true;
}

bool FxRackHost::waitUntilPrepared (int timeoutMilliseconds) const
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMilliseconds;
    while (! areAllSlotsPrepared())
    {
        if (juce::Time::getMillisecondCounterHiRes() >= deadline)
            return false;
        if (auto* worker = FxPreparationWorker::getInstanceWithoutCreating())
            worker->notify();
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return true;
}

bool FxRackHost::processGroupRack (const juce::String& groupKey, juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    const juce::SpinLock::ScopedLockType lock (groupRackLock);
    const auto found = groupRacks.find (groupKey);
    if (found == groupRacks.end())
        return false;
    found->second->process (buffer, startSample, numSamples);
    return true;
}

bool FxRackHost::processGroupRack (int groupKeyId, juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    const juce::SpinLock::ScopedLockType lock (groupRackLock);
    if (groupKeyId <= 0 || (size_t) groupKeyId >= racksByKeyId.size() || racksByKeyId[(size_t) groupKeyId] == nullptr)
        return false;
    racksByKeyId[(size_t) groupKeyId]->process (buffer, startSample, numSamples);
    return true;
}
} // namespace orvella::fx
