#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace orvella::ui
{
// What the sound editors show for their values and how they read typed text back. Pure functions, so the
// knobs, envelope strip, matrix and LFO controls all share one set of rules.

/** "Amp", "Filter" or "Pitch" for the section index 0, 1 or 2 (clamped), as screen readers name them. */
juce::String soundSectionName (int section);

/** "0ms" for 0 or less, whole ms below 1 s, one decimal and "s" below 10 s, whole seconds from 10 s on. */
juce::String timeToText (double seconds);

/** A typed time in seconds: "ms" means milliseconds; otherwise seconds when the text holds an "s" or the
    current value is 1 s or more, else milliseconds. Text without a number reads as 0; no clamping. */
double parseTimeEntry (const juce::String& text, double currentSeconds);

/** The Delay knob's typed text: as parseTimeEntry, but empty text keeps the current value. */
double parseDelayText (const juce::String& text, double currentSeconds);

/** "-inf dB" at or below -120, else one decimal and " dB". */
juce::String volumeToText (double decibels);

/** "C" below half a percent, else the rounded magnitude and "% L" or "% R". */
juce::String panToText (double pan);

/** Below 1000 the rounded value and " Hz", else kHz with one decimal. */
juce::String cutoffToText (double hertz);

/** Typed cutoff in Hz: "khz" or a trailing "k" mean kHz, "hz" means Hz; a bare number is kHz when the
    current value is 1 kHz or more. */
double parseCutoffText (const juce::String& text, double currentHertz);

/** Two decimals and " Q". */
juce::String resonanceToText (double q);

/** The filter's resonance as the SFZ format states it, in decibels (twice the knob's value): one decimal and
    " dB". */
juce::String resonanceDecibelsToText (double knobValue);
/** Typed decibels ("6", "6 dB") as the knob's value, within 0..40 dB; empty text keeps the current one. */
double parseResonanceDecibels (const juce::String& text, double currentKnobValue);

/** Typed semitones: "oct"/"okt" octaves, "cent", a trailing "c" or a magnitude above 120 cents; empty keeps
    the current value. */
double parseSemitoneText (const juce::String& text, double currentSemitones);

/** The pitch-track control's text for its normalised value (0..1 = 0..200 cents per key). */
juce::String pitchTrackToText (double normalised);

/** Typed pitch track as a normalised value; empty text gives nothing. */
std::optional<double> parsePitchTrackText (const juce::String& text);

/** Whole cents of a normalised pitch-track value. */
int pitchTrackCents (double normalised);

/** A level 0..1 as a whole percentage, "75%". */
juce::String percentToText (double level);

/** Typed level: "%" or a number above 1 is a percentage; empty gives nothing; the result is 0..1. */
std::optional<double> parsePercentEntry (const juce::String& text);

/** A curve shape as typed and shown: clamped to -9..9, one decimal, no negative zero. */
juce::String curveValueToText (double shape);

/** Typed curve shape, clamped to -9..9; empty gives nothing. */
std::optional<double> parseCurveEntry (const juce::String& text);

/** A matrix route depth (0..1, 0.5 = none) as a signed percentage. */
juce::String matrixDepthToText (double depth);

/** Typed signed percentage as a route depth 0..1; empty gives nothing. */
std::optional<double> parseMatrixDepthEntry (const juce::String& text);

// ---- LFO values ---------------------------------------------------------------------------------------

/** 0.01 Hz to 20 Hz, logarithmic. */
float lfoNormalisedToRate (float normalised) noexcept;
float lfoRateToNormalised (float hertz) noexcept;
/** 0 at the bottom, then 1 ms to 10 s, logarithmic. */
float lfoNormalisedToTime (float normalised) noexcept;
float lfoTimeToNormalised (float seconds) noexcept;

/** Two decimals below 0.1 Hz, one below 10 Hz, then whole numbers; "Hz" without a space. */
juce::String formatLfoRate (float hertz);
/** The same time text as timeToText. */
juce::String formatLfoTime (float seconds);
/** Typed rate as the control's normalised value; empty gives nothing. */
std::optional<float> parseLfoRate (const juce::String& text);
/** Typed delay or attack as the control's normalised value; empty gives nothing. */
std::optional<float> parseLfoTime (const juce::String& text, bool currentIsSeconds);
} // namespace orvella::ui
