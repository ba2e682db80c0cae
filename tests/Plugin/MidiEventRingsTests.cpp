#include "Plugin/MidiEventRings.h"

#include <gtest/gtest.h>

#include <thread>

namespace orvella
{
TEST (MidiEventRings, FullRingDropsNewEventsAndDrainsInOrder)
{
    EventRing<ControllerEvent, 256> ring;
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ (ring.push ({ 7, i }), i < 256) << i;

    const auto events = ring.drain();
    ASSERT_EQ (events.size(), 256u);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ (events[(size_t)i].value, i);

    EXPECT_TRUE (ring.drain().empty());
    EXPECT_TRUE (ring.push ({ 10, 5 }));
    ASSERT_EQ (ring.drain().size(), 1u);
}

TEST (MidiEventRings, BlockIsSortedIntoNotesControllersAndProgramChanges)
{
    MidiEventRings rings;
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (2, 0, 3), 0);  // bank MSB, channel 2
    midi.addEvent (juce::MidiMessage::controllerEvent (2, 32, 9), 1); // bank LSB, channel 2
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), 2);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 90), 3);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 64), 4); // modulation: not reported
    midi.addEvent (juce::MidiMessage::programChange (2, 5), 5);
    midi.addEvent (juce::MidiMessage::programChange (1, 6), 6); // channel 1 has no bank select
    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 7);
    midi.addEvent (juce::MidiMessage::noteOn (1, 61, (juce::uint8)0), 8); // velocity 0 is a note-off
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 10, 20), 9);

    EXPECT_TRUE (rings.readBlock (midi));

    const auto notes = rings.notes.drain();
    ASSERT_EQ (notes.size(), 3u);
    EXPECT_TRUE (notes[0].note == 60 && notes[0].isNoteOn);
    EXPECT_TRUE (notes[1].note == 60 && !notes[1].isNoteOn);
    EXPECT_TRUE (notes[2].note == 61 && !notes[2].isNoteOn);

    const auto controllers = rings.controllers.drain();
    ASSERT_EQ (controllers.size(), 2u);
    EXPECT_TRUE (controllers[0].controller == 7 && controllers[0].value == 90);
    EXPECT_TRUE (controllers[1].controller == 10 && controllers[1].value == 20);

    const auto programs = rings.programChanges.drain();
    ASSERT_EQ (programs.size(), 2u);
    EXPECT_EQ (programs[0], (ProgramChangeEvent{ 3, 9, 5 }));
    EXPECT_EQ (programs[1], (ProgramChangeEvent{ 0, 0, 6 }));

    // The bank select of a channel stays in force for later blocks.
    juce::MidiBuffer later;
    later.addEvent (juce::MidiMessage::programChange (2, 7), 0);
    EXPECT_FALSE (rings.readBlock (later));
    const auto laterPrograms = rings.programChanges.drain();
    ASSERT_EQ (laterPrograms.size(), 1u);
    EXPECT_EQ (laterPrograms[0], (ProgramChangeEvent{ 3, 9, 7 }));
}

TEST (MidiEventRingsStress, ProducerAndConsumerKeepOrderWithoutLoss)
{
    EventRing<NoteEvent, 64> ring;
    constexpr int total = 200000;
    std::thread producer (
        [&]
        {
            for (int i = 0; i < total;)
                if (ring.push ({ i, (i & 1) != 0 }))
                    ++i;
        });

    int expected = 0;
    while (expected < total)
        for (const auto& event : ring.drain())
        {
            ASSERT_EQ (event.note, expected);
            ++expected;
        }

    producer.join();
}
} // namespace orvella
