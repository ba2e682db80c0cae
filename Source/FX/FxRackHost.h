#pragma once

#include "FX/FxRackProcessor.h"

#include <juce_core/juce_core.h>

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace orvella::fx
{
/** The processor's effect racks: Send, Group and Master (indexed by RackType) and one Group rack
    per group key (a group name, a hidden group key, or "note:" and a note number in Drums mode).

    Threads: everything but processGroupRack and areAllSlotsPrepared runs on the message thread or
    a load job; writers of the group-rack map take `writerLock` and hold the spin lock only for the
    moment a map node goes in or out (no allocation under it). The audio thread looks a group rack
    up and runs it under the spin lock, so a rack never leaves the map while it runs; removed racks
    are destroyed afterwards, outside the lock, on the writer's thread. */
class FxRackHost
{
public:
    using GroupFxStates = std::map<juce::String, FxState>;

    FxRackHost();
    ~FxRackHost();

    FxRackProcessor& getRack (RackType rack) noexcept;
    const FxRackProcessor& getRack (RackType rack) const noexcept;

    /** The group's rack, created (prepared for the host's format) when missing; none for an empty key. */
    std::shared_ptr<FxRackProcessor> getOrCreateGroupRack (const juce::String& groupKey);
    /** The group's rack, or none. */
    std::shared_ptr<FxRackProcessor> findGroupRack (const juce::String& groupKey) const;
    /** Keeps exactly the racks of these keys (empty keys skipped), creating the missing ones. */
    void syncGroupRacks (const juce::StringArray& groupKeys);
    int getNumGroupRacks() const;

    /** Applies a state to the Send, Group and Master racks; every per-group rack goes back to default. */
    void applyRackStates (const FxState& state);
    /** The group racks become the map's keys (empty keys skipped), each with its state's Group rack. */
    void setGroupFxStates (const GroupFxStates& states);

    FxState getRackStates() const;
    /** The Send, Group and Master racks' change counts summed: moves whenever getRackStates may have. */
    std::uint64_t getRackStatesChangeCount() const noexcept;
    /** The Group rack of each per-group rack; the other racks of each state are default. */
    GroupFxStates getGroupFxStates() const;

    /** Raises the configuration sequence of every slot, so that all processors are prepared again. */
    void requestPreparationForAllSlots();
    /** The format for every rack, now and for group racks created later; processors follow. */
    void prepare (double sampleRate, int maximumBlockSize, int numChannels);

    /** Any thread, lock-free but for the spin lock: every slot's processor is prepared for its
        current configuration. */
    bool areAllSlotsPrepared() const noexcept;
    /** Waits (polling) until areAllSlotsPrepared or the timeout; for a non-realtime render. */
    bool waitUntilPrepared (int timeoutMilliseconds) const;
    static constexpr int nonRealtimePreparationTimeoutMs = 30000;

    /** Audio thread: runs the group's rack over the range; false when the group has none. */
    bool processGroupRack (const juce::String& groupKey, juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;
    /** The same for the group key with this nameIdOf: the rack is found by index, not by name. */
    bool processGroupRack (int groupKeyId, juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;

private:
    using GroupRackMap = std::map<juce::String, std::shared_ptr<FxRackProcessor>>;

    std::shared_ptr<FxRackProcessor> makeGroupRack() const;

    std::array<std::unique_ptr<FxRackProcessor>, numRackTypes> racks;

    mutable std::mutex writerLock;      // non-audio users of groupRacks, one at a time
    mutable juce::SpinLock groupRackLock; // the audio thread against map changes
    GroupRackMap groupRacks;
    std::vector<FxRackProcessor*> racksByKeyId; // the racks of groupRacks at the nameIdOf their keys

    std::atomic<double> sampleRate { 0.0 };
    std::atomic<int> maximumBlockSize { 0 };
    std::atomic<int> numChannels { 2 };

    JUCE_DECLARE_NON_COPYABLE (FxRackHost)
};
} // namespace orvella::fx
