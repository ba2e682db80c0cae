#pragma once

// Clicks on the keys of an on-screen keyboard, found as a user finds them: by where the key is drawn.

#include <juce_audio_utils/juce_audio_utils.h>

#include <optional>

namespace orvella::uitest
{
/** A point of the keyboard that hits the note's key, however the keyboard is turned; nothing when the key is
    not shown. The keyboard's hit test needs it on a window. */
inline std::optional<juce::Point<float>> pointOnKey (juce::MidiKeyboardComponent& keyboard, int note)
{
    for (int y = 0; y < keyboard.getHeight(); ++y)
        for (int x = 0; x < keyboard.getWidth(); x += 4)
            if (const juce::Point<float> p ((float)x, (float)y); keyboard.getNoteAndVelocityAtPosition (p).note == note)
                return p;
    return std::nullopt;
}
} // namespace orvella::uitest
