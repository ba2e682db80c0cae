#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace orvella::ui
{
/** Where the microtuning page puts its controls and its twelve keys (index = pitch class C..B). */
struct MicrotuningPageLayout
{
    juce::Rectangle<int> keyLabel, keyChooser, reset;
    juce::Rectangle<int> keyboardArea;
    std::array<juce::Rectangle<int>, 12> keys;
    juce::Rectangle<int> sclLabel, tuningChooser, importScl, exportScl;
    juce::Rectangle<int> kbmLabel, mapChooser, importKbm;
};

/** The page layout for a page of width x height at a scale. */
MicrotuningPageLayout computeMicrotuningPageLayout (int width, int height, float scale);

/** True for the pitch classes of the black keys: C#, D#, F#, G#, A#. */
bool isBlackPitchClass (int pitchClass);
} // namespace orvella::ui
