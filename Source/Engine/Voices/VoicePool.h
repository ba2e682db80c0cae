#pragma once

#include "Engine/Voices/BoundedQueue.h"
#include "Engine/Voices/GroupBusMixer.h"
#include "Engine/Voices/MidiPerformance.h"
#include "Engine/Voices/RetainedInstruments.h"
#include "Engine/Voices/VoiceAllocator.h"
#include "Model/PlaybackSnapshot.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace orvella::engine
{
/** Turns notes into sound: picks the regions a note plays from the published snapshot's tables,
    starts voices through the allocator and mixes them through the group buses.

    The audio thread owns the voices and the performance state and changes them only inside
    renderNextBlock. Calls from other threads (editor keyboard, preview, stops, resets) are
    queued without locks and applied at the start of the next block; the held-key count, the
    sustain flag and the interpolation mode are atomics any thread may read. Instruments the
    voices still play are kept alive by the pool and handed back through a release queue that
    releaseRetiredObjects() empties off the audio thread. */
class VoicePool
{
public:
    static constexpr int numVoices = VoiceAllocator::numVoices;

    using GroupEffectsCallback = GroupBusMixer::GroupEffectsCallback;

    VoicePool();
    ~VoicePool();

    /** Message thread, while audio is stopped: allocates the per-group buffers. */
    void prepare (double sampleRate, int blockSize);

    /** Audio thread: renders the block split at each MIDI event, adding to buffer and, when
        sendBuses points at four buses, to them. The playback snapshot may be null. */
    void renderNextBlock (juce::AudioBuffer<float>& buffer, juce::AudioBuffer<float>* const* sendBuses,
                          const juce::MidiBuffer& midi, const PlaybackSnapshotPtr& playback,
                          const GroupEffectsCallback& groupEffects) noexcept;

    // Queued for the audio thread and applied at the start of the next block, to the snapshot of
    // that block. noteOn, noteOff, previewRegion and stopGroupVoices come from the message thread
    // and also empty the release queue; the other stops and the resets may come from any thread,
    // the audio thread included.
    void noteOn (int note, int velocity);
    void noteOff (int note);
    /** Starts one region as a preview voice; an index outside the regions does nothing. */
    void previewRegion (int regionIndex, int note, int velocity);
    void stopPreviewVoices() noexcept;
    /** Discards the played-region queue now and resets every voice and the performance state. */
    void resetVoices() noexcept;
    void stopAllQuickly() noexcept;
    void resetPerformanceState() noexcept;
    /** Fast-stops the voices whose group key or label equals the name, ignoring case. */
    void stopGroupVoices (const juce::String& groupName);
    /** Empties the round-robin table so that counting starts again. */
    void clearRoundRobin() noexcept;

    void setInterpolationMode (int mode) noexcept { interpolationMode.store (mode); }
    int getInterpolationMode() const noexcept { return interpolationMode.load(); }
    int getHeldKeyCount() const noexcept { return performance.getHeldKeyCount(); }
    bool isSustainHoldingNotes() const noexcept { return sustainHolding.load(); }
    void setPlayedRegionQueue (PlayedRegionQueue* queue) noexcept { playedRegions = queue; }

    const SamplerVoice& getVoice (int index) const noexcept
    {
        return allocator.voice (juce::jlimit (0, numVoices - 1, index));
    }
    int getActiveVoiceCount() const noexcept { return allocator.getActiveVoiceCount(); }

    /** Message thread: drops the instruments the audio thread has finished with; returns how many. */
    int releaseRetiredObjects();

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
        int note = 0;
        int velocity = 0;
        int regionIndex = -1;
        int groupMatchId = 0; // stopGroup: the name's id under the group-name rule
    };

    struct RoundRobinEntry
    {
        int family = 0;
        int counter = 0;
        bool used = false;
    };

    /** What starts regions: a note-on, a note-off, or (files Orvella did not write) the sustain pedal
        lifted after the note-off of a key whose release regions it held back. */
    enum class TriggerEvent
    {
        noteOn,
        noteOff,
        pedalUp
    };

    void push (const Command& command) noexcept;
    void applyCommand (const Command& command) noexcept;
    void handleMidi (const juce::uint8* data, int size) noexcept;
    void handleNoteOn (int note, int velocity, int channel) noexcept;
    void handleNoteOff (int note, int channel) noexcept;
    /** The note-off of a key already shifted by the note offset. */
    void releaseNote (int note, int channel) noexcept;
    void startRegions (int note, int velocity, TriggerEvent event, int channel, int previousNoteOn) noexcept;
    bool standardConditionsPass (const StandardPlayback& playback, int channel, int previousNoteOn) const noexcept;
    void chokeGroup (std::int64_t group, std::uint64_t order) noexcept;
    /** The format's note polyphony: a region about to start on a key that already sounds its limit of
        voices in its polyphony group releases one of them (with self-masking, the softest no louder
        than the new note). */
    void limitNotePolyphony (const StandardPlayback& playback, int note, int velocity, bool releaseTrigger) noexcept;
    /** Where a region of a file Orvella did not write stands in its own round robin: the note-ons its
        key range has had before this one (at a release, before the last one). */
    std::uint32_t standardSequenceStep (const PlaybackRegion& region, bool releaseTrigger) const noexcept;
    /** The voices the pedal on this controller holds (the sustain pedal, or a region's sustain_cc)
        end, unless their key or the sostenuto pedal still holds them. */
    void sustainPedalUp (int controller = 64) noexcept;
    /** Whether the sustain pedal holds a voice's note once its key is up. */
    bool sustainHolds (const SamplerVoice& voice) const noexcept;
    /** A file Orvella did not write: what a controller moving from `before` to `value` does beyond
        its routes: starting regions (on_loccN) and the pedals of its regions (sustain_cc, sostenuto). */
    void standardControllerMoved (int controller, int before, int value, int channel) noexcept;
    void startControllerRegions (int controller, int before, int value, int channel) noexcept;
    void resetStandardState() noexcept;
    /** A file Orvella did not write moves its keys by its note offset, so every incoming note shifts the other
        way; false when the shifted note lies outside the keyboard. */
    bool shiftIncomingNote (int& note) const noexcept;
    void startPreview (int regionIndex, int note, int velocity) noexcept;
    void triggerNote (int regionIndex, int note, int velocity, const GroupRuntimeSettings& settings, bool fromEntry,
                      bool preview, bool ignoresNoteOff, int previousNote) noexcept;
    RoundRobinEntry& roundRobinEntry (int family) noexcept;
    int retainCurrentInstrument() noexcept;
    void resetAll() noexcept;
    void resetPerformance() noexcept;
    void renderVoices (int from, int to) noexcept;
    double nextRandom() noexcept;
    double portamentoTimeFactor (const GroupRuntimeSettings& settings, int velocity) const noexcept;

    VoiceAllocator allocator;
    GroupBusMixer mixer;
    MidiPerformance performance;
    RetainedInstruments instruments;

    double sampleRate = 44100.0;
    int blockSize = 512;
    std::array<juce::String, 128> noteKeys;

    std::array<RoundRobinEntry, 256> roundRobin{};
    // A file Orvella did not write counts round robins per region, each over the note-ons of its own
    // key range: the note-ons of the keys below each key, so that a range's count is one difference.
    std::array<std::uint32_t, 129> noteOnsBelow{};
    std::uint64_t orderCounter = 0;
    std::uint32_t randomState = 0x12345678u;

    const PlaybackSnapshot* current = nullptr; // the snapshot of the block being rendered

    // The format's playback state of a file Orvella did not write.
    bool standardInForce = false; // the last block's instrument was such a file
    int lastSwitch = -1;          // the sw_last key in force
    int lastNoteOn = -1;
    int program = 0;              // the last program change, for loprog..hiprog
    int pedalFrom = 0;            // CC64 before the move that lets held-back release regions start
    std::array<std::uint8_t, 128> noteChannels{};
    std::array<std::uint8_t, 128> heldBackReleases{}; // note-off velocity of a release held by the pedal
    std::array<std::uint64_t, 128> noteOnClock{};      // the sample clock of each key's last note-on
    std::uint64_t eventClock = 0;                     // of the MIDI event being handled
    double triggerHeldSeconds = 0.0;                  // of the release regions being started

    BoundedQueue<Command, 512> commands;
    PlayedRegionQueue* playedRegions = nullptr;
    std::atomic<int> interpolationMode{ 0 };
    std::atomic<bool> sustainHolding{ false };
};
} // namespace orvella::engine
