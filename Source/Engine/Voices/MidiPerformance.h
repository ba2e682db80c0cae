#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace orvella::engine
{
/** The MIDI state the voices read their controller sources from. Audio thread. */
struct PerformanceState
{
    std::array<int, 128> controllers{};
    std::array<int, 128> polyAftertouch{};
    int channelAftertouch = 0;
    double pitchBend = 0.0; // -1..1
    std::uint64_t sampleClock = 0;
};

/** The keys held, the sustain pedal and the controller state of the MIDI being played. The
    audio thread changes it; the held-key count is an atomic any thread may read. */
class MidiPerformance
{
public:
    /** Audio thread. A key pressed while held only takes the new velocity. */
    void press (int note, int velocity) noexcept;
    /** Audio thread: false when the key was not held. */
    bool release (int note) noexcept;
    /** Audio thread: clears the keys, the pedal and the controllers. */
    void reset() noexcept;

    bool isHeld (int note) const noexcept { return heldKeys[(size_t)note]; }
    int getHeldCount() const noexcept { return noteStackSize; }
    /** The key held before the last one pressed, or -1. */
    int getPreviousHeldNote() const noexcept;
    int getVelocity (int note) const noexcept { return noteOnVelocity[(size_t)note]; }
    /** The velocity of the first key of the phrase of keys now held. */
    int getPhraseFirstVelocity() const noexcept { return phraseFirstVelocity; }

    /** Any thread. */
    int getHeldKeyCount() const noexcept { return heldKeyCount.load(); }

    PerformanceState state;
    bool sustainDown = false;

private:
    std::array<bool, 128> heldKeys{};
    std::array<int, 128> noteOnVelocity{};
    std::array<int, 128> noteStack{};
    int noteStackSize = 0;
    int phraseFirstVelocity = 100;
    std::atomic<int> heldKeyCount{ 0 };
};
} // namespace orvella::engine
