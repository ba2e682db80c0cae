#pragma once

#include "Engine/Voices/RetainedInstruments.h"
#include "Engine/Voices/SamplerVoice.h"
#include "Engine/Voices/VoiceAllocator.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace orvella::engine
{
/** Sums the voices of each routing (a group, or a drum note) into its own bus for the length of
    a chunk, passes each bus through the group's effects and adds it to the output and the send
    buses. A group's effects keep getting (silent) audio for 10 s after its last voice so that
    reverb and delay tails ring out; such a tail keeps its instrument, and so its key, alive.
    Audio thread, but for prepare. */
class GroupBusMixer
{
public:
    /** Processes one routing's summed voices in place, given its key (the group key in Tone, "note:"
        and the note number in Drums) and the nameIdOf that key, by which racks are found. */
    using GroupEffectsCallback =
        std::function<void (const juce::String& routingKey, int routingId, juce::AudioBuffer<float>& groupAudio)>;
    static constexpr int maxBuses = VoiceAllocator::numSlots; // one per voice and tail at most

    /** Message thread, while audio is stopped. */
    void prepare (double sampleRate, int blockSize);

    /** Starts a chunk that begins at this sample of the block; every voice finds its bus anew. */
    void beginChunk (int start) noexcept;
    /** A new voice in this voice slot: its bus is found again. */
    void forgetVoice (int voiceSlot) noexcept { busOfVoice[(size_t)voiceSlot] = -1; }
    /** Renders the voice of a slot from..to (block samples) into its routing's bus. */
    void renderVoice (int voiceSlot, SamplerVoice& voice, int from, int to, const PerformanceState& performance,
                      int interpolationMode) noexcept;

    /** Ends the chunk of n samples at `start`: effects, output, sends. */
    void finishChunk (juce::AudioBuffer<float>& buffer, juce::AudioBuffer<float>* const* sendBuses, int start, int n,
                      std::uint64_t sampleClock, RetainedInstruments& instruments,
                      const GroupEffectsCallback& groupEffects) noexcept;
    /** Ends every effect tail. */
    void clearTails (RetainedInstruments& instruments) noexcept;

private:
    struct Bus
    {
        const juce::String* key = nullptr;
        int routingId = 0;
        std::array<float, 4> sends{};
        int instrumentSlot = -1;
    };

    struct Tail : Bus
    {
        std::uint64_t lastActive = 0;
        bool used = false;
    };

    int busFor (const SamplerVoice& voice) noexcept;
    void noteSoundingGroups (std::uint64_t sampleClock, RetainedInstruments& instruments) noexcept;
    void addTails (std::uint64_t sampleClock, RetainedInstruments& instruments) noexcept;
    Bus& openBus (const Bus& from) noexcept;

    static constexpr double effectTailSeconds = 10.0;

    double sampleRate = 44100.0;
    std::vector<juce::AudioBuffer<float>> buffers;
    std::array<Bus, maxBuses> buses{};
    std::array<int, maxBuses> busOfVoice{};
    int busCount = 0, chunkStart = 0;
    std::array<Tail, 64> tails{};
};
} // namespace orvella::engine
