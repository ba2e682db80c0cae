#pragma once

// The voice pool the engine plays through. Until the voices are in the build, a silent pool with
// the same interface keeps the engine buildable and testable: it follows held keys and the sustain
// pedal from the MIDI it is given and drains the played-region queue on reset.

#if __has_include("Engine/Voices/VoicePool.h")
#include "Engine/Voices/VoicePool.h"
#else
#include "Engine/GroupPlaybackState.h"
#include "Engine/PlaybackInstrument.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace orvella::engine
{
/** Region indices that have just started to sound, from the audio thread to the editor. A bounded
    lock-free queue with a sequence number per cell; a push into a full queue is dropped. */
class PlayedRegionQueue
{
public:
    static constexpr int capacity = 4096;

    PlayedRegionQueue() noexcept
    {
        for (int i = 0; i < capacity; ++i)
        {
            cells[(size_t)i].sequence.store (i, std::memory_order_relaxed);
            cells[(size_t)i].value = -1;
        }
    }

    bool push (int value) noexcept
    {
        auto position = enqueuePosition.load (std::memory_order_relaxed);
        for (;;)
        {
            auto& cell = cells[(size_t)(position % capacity)];
            const auto sequence = cell.sequence.load (std::memory_order_acquire);
            if (sequence == position)
            {
                if (enqueuePosition.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
                {
                    cell.value = value;
                    cell.sequence.store (position + 1, std::memory_order_release);
                    return true;
                }
            }
            else if (sequence < position)
                return false;
            else
                position = enqueuePosition.load (std::memory_order_relaxed);
        }
    }

    bool pop (int& value) noexcept
    {
        auto position = dequeuePosition.load (std::memory_order_relaxed);
        for (;;)
        {
            auto& cell = cells[(size_t)(position % capacity)];
            const auto sequence = cell.sequence.load (std::memory_order_acquire);
            if (sequence == position + 1)
            {
                if (dequeuePosition.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
                {
                    value = cell.value;
                    cell.sequence.store (position + capacity, std::memory_order_release);
                    return true;
                }
            }
            else if (sequence < position + 1)
                return false;
            else
                position = dequeuePosition.load (std::memory_order_relaxed);
        }
    }

    void discardAll() noexcept
    {
        int ignored = 0;
        while (pop (ignored))
        {
        }
    }

private:
    struct Cell
    {
        std::atomic<std::int64_t> sequence{ 0 };
        int value = -1;
    };

    std::array<Cell, capacity> cells;
    std::atomic<std::int64_t> enqueuePosition{ 0 };
    std::atomic<std::int64_t> dequeuePosition{ 0 };
};

class VoicePool
{
public:
    using InstrumentPtr = std::shared_ptr<const PlaybackInstrument>;
    using StatePtr = std::shared_ptr<const GroupPlaybackState>;
    using GroupEffectsCallback = std::function<void (const juce::String&, juce::AudioBuffer<float>&)>;

    void prepare (double, int, int) {}

    void renderNextBlock (juce::AudioBuffer<float>&, juce::AudioBuffer<float>* const*, const juce::MidiBuffer& midi,
                          const InstrumentPtr&, const StatePtr&, const GroupEffectsCallback&)
    {
        if (resetRequested.exchange (false))
        {
            held = {};
            sustainDown = false;
            sounding = {};
        }

        for (const auto metadata : midi)
        {
            const auto message = metadata.getMessage();
            const auto note = message.getNoteNumber();
            if (message.isNoteOn())
                held[(size_t)note] = sounding[(size_t)note] = true;
            else if (message.isNoteOff())
            {
                held[(size_t)note] = false;
                if (!sustainDown)
                    sounding[(size_t)note] = false;
            }
            else if (message.isSustainPedalOn())
                sustainDown = true;
            else if (message.isSustainPedalOff())
            {
                sustainDown = false;
                sounding = held;
            }
        }

        int count = 0;
        bool sustained = false;
        for (size_t n = 0; n < 128; ++n)
        {
            count += held[n] ? 1 : 0;
            sustained = sustained || (sounding[n] && !held[n]);
        }
        heldKeyCount.store (count);
        sustainHolding.store (sustained);
    }

    void noteOn (const InstrumentPtr&, const StatePtr&, int, int) {}
    void noteOff (const InstrumentPtr&, const StatePtr&, int, int) {}
    void previewRegion (const InstrumentPtr&, const StatePtr&, int, int, int) {}
    void stopPreviewVoices() {}
    void resetVoices()
    {
        if (playedRegions != nullptr)
            playedRegions->discardAll();
        resetRequested.store (true);
    }
    void stopAllQuickly() { resetRequested.store (true); }
    void resetPerformanceState() { resetRequested.store (true); }
    void stopGroupVoices (const juce::String&) {}
    void clearRoundRobin() {}
    void setInterpolationMode (int mode) noexcept { interpolationMode.store (mode); }
    int getInterpolationMode() const noexcept { return interpolationMode.load(); }
    int getHeldKeyCount() const noexcept { return heldKeyCount.load(); }
    bool isSustainHoldingNotes() const noexcept { return sustainHolding.load(); }
    void setPlayedRegionQueue (PlayedRegionQueue* queue) noexcept { playedRegions = queue; }
    void releaseRetiredObjects() {}

private:
    // Audio thread only.
    std::array<bool, 128> held{}, sounding{};
    bool sustainDown = false;

    std::atomic<bool> resetRequested{ false };
    PlayedRegionQueue* playedRegions = nullptr;
    std::atomic<int> interpolationMode{ 0 };
    std::atomic<int> heldKeyCount{ 0 };
    std::atomic<bool> sustainHolding{ false };
};
} // namespace orvella::engine
#endif
