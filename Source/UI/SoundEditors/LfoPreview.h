#pragma once

#include "../../Model/GroupSoundSettings.h"

#include <juce_graphics/juce_graphics.h>

namespace orvella::ui
{
// The LFO editor's wave vocabulary, preview curve and polarity animation as pure functions.

using LfoSettings = GroupSoundSettings::EditorLfo;

/** "Sine", "Saw", "Square", "Random S&H", "Triangle", "Pulse 75%", "Pulse 25%", "Pulse 12.5%" for 1..8. */
juce::String lfoWaveName (int waveId);
/** The chooser item of a wave: the id, plus 100 when free-running. */
int lfoWaveItemId (int waveId, bool freeRunning) noexcept;
/** Waves drawn with vertical edges. */
bool isSteppedLfoWave (int waveId) noexcept;

/** The value of step k of the random wave, -1..1, the same on every call. */
float lfoRandomStepValue (juce::int64 step) noexcept;
/** A wave's value at a phase in cycles; 0 for unknown waves. */
float lfoWaveValue (int waveId, double phase) noexcept;

float easeInOutCubic (float x) noexcept;
/** The glow after a polarity click: a quick rise over 28 % of its time, a slower fall. */
float lfoPulseEnvelope (float x) noexcept;

/** Where the preview sits in an editor of the size. */
juce::Rectangle<float> lfoPreviewArea (int width, int height, float scale) noexcept;

/** The preview curve's geometry for the settings inside a preview rectangle. */
struct LfoPreviewGeometry
{
    float innerLeft = 0, innerTop = 0, innerWidth = 0, innerHeight = 0;
    float centreY = 0, amplitude = 0;
    float delayWidth = 0, startX = 0, spanWidth = 1, attackWidth = 0;
    int segments = 64;
    float cycles = 1;
};

LfoPreviewGeometry computeLfoPreview (const LfoSettings&, juce::Rectangle<float> preview, float scale) noexcept;

/** The y of the zero line for a polarity morph (0 bipolar, 1 unipolar). */
float lfoZeroLineY (const LfoPreviewGeometry&, float morph, float scale) noexcept;

juce::Path buildLfoPreviewPath (const LfoSettings&, const LfoPreviewGeometry&);

/** The polarity morph and glow, driven by a clock in milliseconds. */
struct LfoPolarityAnimation
{
    static constexpr double morphMs = 520.0, pulseMs = 220.0;

    float morph = 0.0f, start = 0.0f, target = 0.0f, pulse = 0.0f;
    double morphStartMs = 0.0, pulseStartMs = 0.0;

    void snapTo (bool bipolar) noexcept;
    void begin (bool nowBipolar, double nowMs) noexcept;
    /** Returns whether the animation is still running. */
    bool advance (double nowMs) noexcept;
};
} // namespace orvella::ui
