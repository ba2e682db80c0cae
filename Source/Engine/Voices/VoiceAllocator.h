#pragma once

#include "Engine/Voices/RetainedInstruments.h"
#include "Engine/Voices/SamplerVoice.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace orvella::engine
{
/** The 160 voices and the 8 tails that stolen voices fade out in, and the rules that decide which
    voice a note gets: a free one, else a stolen one (released voices first, then the oldest),
    after the overlap, exclusive-group and polyphony rules have stopped the voices they stop.

    Voices live in slots; a stolen voice moves to a tail by swapping the two slots' places, so
    nothing is copied. Audio thread, except the reads marked otherwise. */
class VoiceAllocator
{
public:
    static constexpr int numVoices = 160;
    static constexpr int numTails = 8;
    static constexpr int numSlots = numVoices + numTails;

    VoiceAllocator() noexcept;

    /** Voice 0..159 (any thread may read isActive and the public fields). */
    SamplerVoice& voice (int index) noexcept
    {
        return slots[slotOfVoice[(size_t)index].load (std::memory_order_relaxed)];
    }
    const SamplerVoice& voice (int index) const noexcept
    {
        return slots[slotOfVoice[(size_t)index].load (std::memory_order_relaxed)];
    }
    /** Slot 0..167 holding a voice or a tail; slots keep their number while their voice plays. */
    SamplerVoice& slot (int index) noexcept { return slots[(size_t)index]; }
    int slotOf (int voiceIndex) const noexcept
    {
        return slotOfVoice[(size_t)voiceIndex].load (std::memory_order_relaxed);
    }
    /** The slot of voice i below numVoices, else of tail i - numVoices: the order voices render in. */
    int slotAt (int i) const noexcept { return i < numVoices ? slotOf (i) : slotOfTail[(size_t)(i - numVoices)]; }

    template <typename Function> void forEachVoice (Function&& function) noexcept
    {
        for (int i = 0; i < numVoices; ++i)
            function (voice (i));
    }

    /** Stops what a note about to start under these settings displaces: older voices of the
        exclusive group (0: none), of its key and routing under the overlap rule, and the oldest
        voices of its routing beyond the polyphony. */
    void makeRoom (const GroupRuntimeSettings& settings, int exclusiveGroup, int note, int routingId,
                   std::uint64_t order) noexcept;

    /** The voice a new note takes, stealing when none is free; -1 when none can be had. Voices
        and tails that have ended since the last collectEnded hand back their instrument first. */
    int allocate (RetainedInstruments& instruments) noexcept;
    /** Marks a started voice so that its end hands back its instrument. */
    void noteStarted (int voiceIndex) noexcept { wasActive[(size_t)slotOf (voiceIndex)] = true; }
    /** Hands back the instruments of the voices and tails that have ended. */
    void collectEnded (RetainedInstruments& instruments) noexcept;

    /** Silences every voice and tail at once. */
    void killAll() noexcept;
    int getActiveVoiceCount() const noexcept;

private:
    void handBack (int slotIndex, RetainedInstruments& instruments) noexcept;

    std::array<SamplerVoice, numSlots> slots;
    std::array<std::atomic<std::uint8_t>, numVoices> slotOfVoice;
    std::array<std::uint8_t, numTails> slotOfTail{};
    std::array<bool, numSlots> wasActive{};
};
} // namespace orvella::engine
