#pragma once

#include "UI/Common/Palette.h"

#include "Model/PortamentoControlState.h"

#include <juce_graphics/juce_graphics.h>

namespace orvella::ui
{
/** The state as the portamento page keeps it: types, modes and velocity sources in range, a time between
    0.0001 and 1 ms read as "Mono" (0.001), limits of 24 and above as "All" (127). */
PortamentoControlState clampPortamentoState (PortamentoControlState);

/** 0.1..5000 ms; one decimal below 10, whole from 10 on. */
float roundReferenceMs (float ms);
float normalisedToReferenceMs (float normalised);
float referenceMsToNormalised (float ms);
juce::String formatReferenceMs (float ms);

/** The Time knob runs 0..501: 0 off, 1 mono, v the time v - 1. */
juce::String portamentoTimeKnobText (double knobValue);
double parsePortamentoTimeKnob (const juce::String&);
float portamentoTimeFromKnob (double knobValue);
double portamentoTimeToKnob (float timeMs);

juce::String portamentoCurveText (double value);
double parsePortamentoCurve (const juce::String&);
juce::String portamentoVelocityTimeText (double value);
/** The Limit knob runs 1..24, 24 being "All". */
juce::String portamentoLimitKnobText (double knobValue);
double parsePortamentoLimitKnob (const juce::String&);
int portamentoLimitFromKnob (double knobValue);

/** The mode graph's marker text for an interval of 6, 12 or 24 semitones. */
juce::String portamentoMarkerText (const PortamentoControlState&, int intervalSemitones);

/** The curve that passes through a point of the plot, given as 0..1 fractions of its width and height. */
float curveThroughPlotPoint (float fractionX, float fractionY);

/** The dark rounded frame both portamento graphs and the curve editor stand in. */
juce::Rectangle<float> portamentoFrameBounds (int width, int height);
void drawPortamentoFrame (juce::Graphics&, int width, int height, float scale);

} // namespace orvella::ui
