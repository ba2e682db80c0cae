#pragma once

#include "FX/EffectParameters.h"

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <vector>

namespace orvella::ui
{
/** The equaliser editor's axes: three decades from 20 Hz to 20 kHz across, +-24 dB up. */
double frequencyToProportion (double frequencyHz);
double proportionToFrequency (double proportion);
double gainToProportion (double gainDb);

/** The default frequency of band 0..5, where a double-click puts it back. */
float defaultEqBandFrequency (int band);
constexpr float defaultEqBandQ = 0.63f;

/** A band's handle centre in a curve of width x height (the axes span width - 1 and height - 1). */
juce::Point<float> eqBandPosition (const fx::EqBandSettings&, int width, int height);

/** The OUT box in the top right corner. */
juce::Rectangle<float> eqOutputHandleBounds (int width, int height, float scale);

/** The band within 13 x scale of the point, the nearest; on equal distance the later band. -1 for none. */
int findEqBandAt (const fx::EqSettings&, juce::Point<float> point, int width, int height, float scale);

/** Frequency and gain of a band dragged to a point, unrounded: left edge 20 Hz, top edge +24 dB. */
std::pair<float, float> eqDragTarget (juce::Point<float> point, int width, int height);

/** The output gain after dragging the OUT box by a vertical distance: 48 dB for the full height. */
float eqOutputDragGain (float startGainDb, float startY, float currentY, int height);

/** "80Hz", "1.25kHz", "12.5kHz"; compact: "80", "1k", "2k", else as not compact. */
juce::String formatEqFrequency (double frequencyHz, bool compact);

/** "+3.5dB", "0.0dB", "-6.0dB". */
juce::String formatEqGain (double gainDb);

/** The band drag readout: "1.25kHz  +3.5dB  Q 0.63". */
juce::String formatEqReadout (const fx::EqBandSettings&);

/** Where the readout box goes for an anchor, kept 2 pixels inside the curve. */
juce::Rectangle<float> eqReadoutBounds (juce::Point<float> anchor, int textLength, int width, int height, float scale);

/** The three fields of the band editor and the output editor's one. */
enum class EqField
{
    frequency,
    gain,
    q
};

/** Field position 0..1 of a value and back (the value rounded to whole hertz, 0.1 dB or 0.01). */
float eqFieldProportion (EqField, double value);
double eqFieldValue (EqField, float proportion);

/** The text a field's value editor starts with: "1500", "3.0", "0.63" (no units). */
juce::String eqFieldEditText (EqField, float proportion);

/** Typed text to a position: "1.5k" and "1500hz" give 1500 Hz (only a removed "k" multiplies by 1000),
    "3 dB" +3 dB; anything but digits, ".", "+" and "-" once the units are gone is refused ("abc", "1e3"). */
std::optional<float> parseEqFieldText (EqField, const juce::String& text);

/** The 241 points of the response curve (output gain excluded), levels clipped to +-24 dB. */
std::vector<juce::Point<float>> computeEqCurvePoints (const fx::EqSettings&, int width, int height);
constexpr int numEqCurvePoints = 241;

/** Frequency labels are drawn only when the curve is at least this tall (times the scale). */
constexpr float eqLabelMinimumHeight = 68.0f;
} // namespace orvella::ui
