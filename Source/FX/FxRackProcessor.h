#pragma once

#include "FX/FxSlotProcessor.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace orvella::fx
{
/** Four effect slots run in order. Group and Master racks run each slot in place when it is
    enabled; a Send rack's slot i turns send bus i into its return (processBus).

    Threads: the setters and queries run on the message thread or a load job; process and
    processBus run on the audio thread only (see FxSlotProcessor). */
class FxRackProcessor
{
public:
    explicit FxRackProcessor (RackType type);

    RackType getType() const noexcept { return type; }

    /** Slot 0..3; other indices are a programming error (asserted, clamped). */
    FxSlotProcessor& getSlot (int slotIndex) noexcept;
    const FxSlotProcessor& getSlot (int slotIndex) const noexcept;

    // Message thread. Slot indices outside 0..3 change nothing.
    void setSlotEffectType (int slotIndex, EffectType type);
    void setSlotEnabled (int slotIndex, bool enabled);
    void setSlotAmount (int slotIndex, float amount);
    /** Writes the 25 values inside the slot's writer count; a changed amplifier model raises the
        slot's configuration sequence. */
    void setSlotParameters (int slotIndex, const float* values);

    void applyRackState (const FxState::Rack& rack);
    FxState::Rack getRackState() const;
    /** Any thread: raised by every setter, applyRackState and resetToDefault; an unchanged count means an
        unchanged rack, without copying its state. */
    std::uint64_t getChangeCount() const noexcept { return changeCount.load (std::memory_order_acquire); }
    /** Every slot back to the default slot (empty, enabled, amount 0, parameters 0). */
    void resetToDefault();
    void requestPreparation();
    void prepare (double sampleRate, int maximumBlockSize, int numChannels);

    /** Any thread: every slot's processor is prepared for its current configuration. */
    bool isPrepared() const noexcept;

    /** Audio thread: a Group or Master rack's four slots in order; nothing for a Send rack. */
    void process (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;

    /** Audio thread, Send rack: the bus of slot i becomes that slot's return, scaled by its amount. */
    void processBus (int slotIndex, juce::AudioBuffer<float>& bus, int startSample, int numSamples) noexcept;

private:
    static bool isValidSlot (int slotIndex) noexcept { return slotIndex >= 0 && slotIndex < numSlotsPerRack; }

    void noteChange() noexcept { changeCount.fetch_add (1, std::memory_order_acq_rel); }

    const RackType type;
    std::array<std::unique_ptr<FxSlotProcessor>, numSlotsPerRack> slots;
    std::atomic<std::uint64_t> changeCount { 0 };

    JUCE_DECLARE_NON_COPYABLE (FxRackProcessor)
};
} // namespace orvella::fx
