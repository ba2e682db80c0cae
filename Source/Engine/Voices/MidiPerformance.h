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
    // The same as fractions of full scale, for files Orvella did not write, whose start values may fall
    // between two steps.
    std::array<float, 128> controllerFractions{};
    std::array<int, 128> polyAftertouch{};
    int channelAftertouch = 0;
    double pitchBend = 0.0; // -1..1
    std::uint64_t sampleClock = 0;
    // The format's extended controllers that belong to the keyboard rather than a voice.
    float noteOffVelocity = 0.0f; // of the last note-off, 0..1
    float keysHeld = 0.0f;        // 1 while any key is held
    float alternate = 0.0f;       // 0 and 1 by turns, at each note-on

    /** Sets a controller from a MIDI value (0..127). */
    void setController (int number, int value) noexcept
    {
        controllers[(size_t)number] = value;
        controllerFractions[(size_t)number] = (float)value / 127.0f;
    }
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
