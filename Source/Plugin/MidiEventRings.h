#pragma once

#include "Library/LibrarySettings.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <vector>

namespace orvella
{
/** A note played on the MIDI input, reported to the editor. */
struct NoteEvent
{
    int note = 0;
    bool isNoteOn = false;
};

/** A volume (7) or pan (10) controller from the MIDI input. */
struct ControllerEvent
{
    int controller = 0;
    int value = 0;
};

/** A program change with the bank select in force on its channel. */
using ProgramChangeEvent = library_settings::ProgramChangeAddress;

/** A bounded single-producer, single-consumer hand-over from the audio thread to the editor.
    push never blocks or allocates and drops the event when the ring is full; drain hands the
    events over in the order they were pushed. One producer thread and one consumer thread. */
template <typename Event, int capacity> class EventRing
{
public:
    static_assert (capacity > 0 && (capacity & (capacity - 1)) == 0, "wrapping counts need a power of two");

    /** Audio thread. False when the ring was full and the event was dropped. */
    bool push (const Event& event) noexcept
    {
        const auto write = writeCount.load (std::memory_order_relaxed);
        if (write - readCount.load (std::memory_order_acquire) >= (uint32_t)capacity)
            return false;

        cells[write % (uint32_t)capacity] = event;
        writeCount.store (write + 1, std::memory_order_release);
        return true;
    }

    /** Consumer thread: every waiting event, oldest first. */
    std::vector<Event> drain()
    {
        std::vector<Event> events;
        auto read = readCount.load (std::memory_order_relaxed);
        const auto write = writeCount.load (std::memory_order_acquire);
        events.reserve (write - read);

        for (; read != write; ++read)
            events.push_back (cells[read % (uint32_t)capacity]);

        readCount.store (read, std::memory_order_release);
        return events;
    }

private:
    std::array<Event, (size_t)capacity> cells{};
    // Running counts (wrapping): their difference is the number of waiting events.
    std::atomic<uint32_t> writeCount{ 0 };
    std::atomic<uint32_t> readCount{ 0 };
};

/** What the editor learns of the MIDI input: notes, volume and pan, and program changes with
    the bank select of their channel. The audio thread writes, the editor drains every poll. */
class MidiEventRings
{
public:
    static constexpr int noteCapacity = 256;
    static constexpr int controllerCapacity = 256;
    static constexpr int programChangeCapacity = 64;

    /** Audio thread: reports the block's events; keeps the bank select of each channel across
        blocks. Returns true when the block held any note-on. */
    bool readBlock (const juce::MidiBuffer& midi) noexcept
    {
        bool sawNoteOn = false;
        for (const auto metadata : midi)
        {
            const auto message = metadata.getMessage();
            const auto channel = juce::jlimit (0, 15, message.getChannel() - 1);

            if (message.isNoteOn())
            {
                sawNoteOn = true;
                notes.push ({ message.getNoteNumber(), true });
            }
            else if (message.isNoteOff())
            {
                notes.push ({ message.getNoteNumber(), false });
            }
            else if (message.isController())
            {
                const auto number = message.getControllerNumber();
                const auto value = message.getControllerValue();
                if (number == 0)
                    bankMsb[(size_t)channel] = value;
                else if (number == 32)
                    bankLsb[(size_t)channel] = value;
                else if (number == 7 || number == 10)
                    controllers.push ({ number, value });
            }
            else if (message.isProgramChange())
            {
                programChanges.push (
                    { bankMsb[(size_t)channel], bankLsb[(size_t)channel], message.getProgramChangeNumber() });
            }
        }
        return sawNoteOn;
    }

    EventRing<NoteEvent, noteCapacity> notes;
    EventRing<ControllerEvent, controllerCapacity> controllers;
    EventRing<ProgramChangeEvent, programChangeCapacity> programChanges;

private:
    std::array<int, 16> bankMsb{};
    std::array<int, 16> bankLsb{};
};
} // namespace orvella
