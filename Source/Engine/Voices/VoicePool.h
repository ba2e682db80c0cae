#pragma once

#include "Engine/Voices/BoundedQueue.h"
#include "Engine/Voices/SamplerVoice.h"
#include "Model/GroupPlaybackState.h"
#include "Model/PlaybackInstrument.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace orvella::engine
{
/** The bank of 160 voices and the MIDI performance state that turn notes into sound.

    The audio thread owns every voice and the performance state and changes them only inside
    renderNextBlock. Calls from other threads (editor keyboard, preview, stops, resets) are
    queued without locks and applied at the start of the next block; the held-key count, the
    sustain flag and the interpolation mode are atomics any thread may read. Instruments the
    voices still play are kept alive by the pool and handed back through a release queue that
    releaseRetiredObjects() empties off the audio thread. */
class VoicePool
{
public:
    static constexpr int numVoices = 160;

    using InstrumentPtr = std::shared_ptr<const PlaybackInstrument>;
    using StatePtr = std::shared_ptr<const GroupPlaybackState>;
    /** Processes one group's summed voices in place, keyed by the group key (Tone) or "note:N"
        (Drums). Called on the audio thread, also with silence for 10 s after a group's last
        voice so that its effect tails ring out. */
    using GroupEffectsCallback =
        std::function<void (const juce::String& routingKey, juce::AudioBuffer<float>& groupAudio)>;

    VoicePool();
    ~VoicePool();

    /** Message thread, while audio is stopped: allocates the per-group buffers. */
    void prepare (double sampleRate, int blockSize, int numChannels);

    /** Audio thread: renders the block split at each MIDI event, adding to buffer and, when
        sendBuses points at four buses, to them. */
    void renderNextBlock (juce::AudioBuffer<float>& buffer, juce::AudioBuffer<float>* const* sendBuses,
                          const juce::MidiBuffer& midi, const InstrumentPtr& instrument, const StatePtr& state,
                          const GroupEffectsCallback& groupEffects);

    // Queued for the audio thread and applied at the start of the next block. The snapshots given
    // are those the engine holds; the voices play the ones of the block that applies the call.
    // noteOn, noteOff and previewRegion come from the message thread and also empty the release
    // queue; the stops and resets may come from any thread, the audio thread included.
    void noteOn (const InstrumentPtr& instrument, const StatePtr& state, int note, int velocity);
    void noteOff (const InstrumentPtr& instrument, const StatePtr& state, int note, int releaseVelocity);
    void previewRegion (const InstrumentPtr& instrument, const StatePtr& state, int regionIndex, int note,
                        int velocity);
    void stopPreviewVoices();
    /** Discards the played-region queue now and resets every voice and the performance state. */
    void resetVoices();
    void stopAllQuickly();
    void resetPerformanceState();
    void stopGroupVoices (const juce::String& groupName);
    /** Empties the round-robin table so that counting starts again. */
    void clearRoundRobin();

    void setInterpolationMode (int mode) noexcept { interpolationMode.store (mode); }
    int getInterpolationMode() const noexcept { return interpolationMode.load(); }
    int getHeldKeyCount() const noexcept { return heldKeyCount.load(); }
    bool isSustainHoldingNotes() const noexcept { return sustainHolding.load(); }
    void setPlayedRegionQueue (PlayedRegionQueue* queue) noexcept { playedRegions = queue; }

    const SamplerVoice& getVoice (int index) const noexcept
    {
        return voices[(size_t)juce::jlimit (0, numVoices - 1, index)];
    }
    int getActiveVoiceCount() const noexcept;

    /** Message thread: drops the instruments the audio thread has finished with. */
    void releaseRetiredObjects();

private:
    enum class CommandType
    {
        noteOn,
        noteOff,
        preview,
        stopPreview,
        reset,
        stopAll,
        resetPerformance,
        stopGroup,
        clearRoundRobin
    };

    struct Command
    {
        CommandType type = CommandType::noteOn;
        int a = 0, b = 0, c = 0;
        std::array<char, 128> name{};
    };

    struct RoundRobinEntry
    {
        int hash = 0;
        int counter = 0;
        bool used = false;
    };

    struct GroupSlot
    {
        const juce::String* key = nullptr;
        std::array<float, 4> sends{};
        int instrumentSlot = -1;
    };

    /** A group whose voices have ended: its effects still get (silent) audio for a while so that
        reverb and delay tails ring out. It keeps its instrument, and so its key, alive. */
    struct GroupTail
    {
        const juce::String* key = nullptr;
        std::array<float, 4> sends{};
        int instrumentSlot = -1;
        std::uint64_t lastActive = 0;
        bool used = false;
    };

    static constexpr double effectTailSeconds = 10.0;

    static constexpr int maxRetained = 32;
    static constexpr int numTails = 8;

    void push (const Command& command);
    void applyCommand (const Command& command);
    void handleMidi (const juce::uint8* data, int size);
    void handleNoteOn (int note, int velocity);
    void handleNoteOff (int note, int velocity);
    void startRegions (int note, int velocity, bool releaseTrigger);
    void startPreview (int regionIndex, int note, int velocity);
    void triggerNote (int regionIndex, int note, int velocity, const GroupRuntimeSettings& settings, bool fromEntry,
                      bool preview, bool ignoresNoteOff, int previousNote);
    const GroupRuntimeSettings* findSettings (const PlaybackRegion& region, int note) const noexcept;
    const juce::String* routingKeyFor (const PlaybackRegion& region, int note) const noexcept;
    bool isGroupDisabled (const PlaybackRegion& region) const noexcept;
    int allocateVoice();
    int retainCurrentInstrument();
    void voiceFinished (int slot);
    void retireUnusedInstruments();
    void resetAll();
    void resetPerformance();
    void renderVoices (int from, int to);
    int slotFor (const SamplerVoice& voice);
    void addEffectTails();
    void noteSoundingGroups();
    void clearEffectTails();
    void finishChunk (juce::AudioBuffer<float>& buffer, juce::AudioBuffer<float>* const* sendBuses, int start, int n,
                      const GroupEffectsCallback& groupEffects);
    double nextRandom() noexcept;
    double portamentoTimeFactor (const GroupRuntimeSettings& settings, int velocity) const noexcept;

    std::array<SamplerVoice, numVoices> voices;
    std::array<SamplerVoice, numTails> tails; // stolen voices fading out
    std::array<bool, numVoices + numTails> wasActive{};

    double sampleRate = 44100.0;
    int blockSize = 512;
    std::array<juce::String, 128> noteKeys;
    std::vector<juce::AudioBuffer<float>> groupBuffers;
    std::vector<GroupSlot> groupSlots;
    std::array<int, numVoices + numTails> voiceSlots{};
    int slotCount = 0, chunkStart = 0;
    std::array<GroupTail, 64> effectTails{};

    PerformanceState performance;
    std::array<bool, 128> heldKeys{};
    std::array<int, 128> noteOnVelocity{};
    std::array<int, 128> noteStack{};
    int noteStackSize = 0;
    bool sustainDown = false;
    int phraseFirstVelocity = 100;
    std::array<RoundRobinEntry, 256> roundRobin{};
    std::uint64_t orderCounter = 0;
    std::uint32_t randomState = 0x12345678u;

    // Snapshots of the block being rendered.
    const InstrumentPtr* currentInstrument = nullptr;
    const GroupPlaybackState* currentState = nullptr;

    std::array<InstrumentPtr, maxRetained> retained;
    std::array<int, maxRetained> retainedVoices{};
    std::array<InstrumentPtr, 64> retired;
    std::array<std::atomic<int>, 64> retiredState{}; // 0 empty, 1 full, 2 being emptied

    BoundedQueue<Command, 512> commands;
    PlayedRegionQueue* playedRegions = nullptr;
    std::atomic<int> interpolationMode{ 0 };
    std::atomic<int> heldKeyCount{ 0 };
    std::atomic<bool> sustainHolding{ false };
};
} // namespace orvella::engine
