#include "Engine/Voices/MidiPerformance.h"

namespace orvella::engine
{
void MidiPerformance::press (int note, int velocity) noexcept
{
    if (!heldKeys[(size_t)note])
    {
        if (noteStackSize == 0)
            phraseFirstVelocity = velocity;
        heldKeys[(size_t)note] = true;
        noteStack[(size_t)noteStackSize++] = note;
        heldKeyCount.store (noteStackSize);
        state.keysHeld = 1.0f;
    }
    noteOnVelocity[(size_t)note] = velocity;
}

bool MidiPerformance::release (int note) noexcept
{
    if (!heldKeys[(size_t)note])
        return false;
    heldKeys[(size_t)note] = false;
    int w = 0;
    for (int i = 0; i < noteStackSize; ++i)
        if (noteStack[(size_t)i] != note)
            noteStack[(size_t)w++] = noteStack[(size_t)i];
    noteStackSize = w;
    heldKeyCount.store (noteStackSize);
    state.keysHeld = noteStackSize > 0 ? 1.0f : 0.0f;
    return true;
}

int MidiPerformance::getPreviousHeldNote() const noexcept
{
    return noteStackSize > 1 ? noteStack[(size_t)noteStackSize - 2] : -1;
}

void MidiPerformance::reset() noexcept
{
    heldKeys = {};
    noteOnVelocity = {};
    noteStackSize = 0;
    sustainDown = false;
    state.controllers = {};
    state.controllerFractions = {};
    state.polyAftertouch = {};
    state.noteOffVelocity = state.keysHeld = state.alternate = 0.0f;
    state.channelAftertouch = 0;
    state.pitchBend = 0.0;
    heldKeyCount.store (0);
}
} // namespace orvella::engine
