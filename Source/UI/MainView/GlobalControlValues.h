#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace orvella::ui
{
// The header's four global controls hold a normalised value v in 0..1: Volume v x 102 - 96 dB, Pan
// v x 200 - 100, and the two pitch-bend ranges round (v x 12) semitones. These convert between v, what it
// means, the texts the controls show and the texts the user types. A typed text that reads as a number
// that is not finite ("nan", "inf" where infinity means nothing) gives no value, so a control never holds NaN.

/** 96 / 102: 0 dB, the Volume control's start and double-click value. */
constexpr float volumeZeroDbValue = 96.0f / 102.0f;
/** 2 / 12: two semitones, where both pitch-bend controls start. */
constexpr float pitchBendStartValue = 2.0f / 12.0f;

double volumeDbOfValue (float value) noexcept;
double panOfValue (float value) noexcept;
int pitchBendSemitonesOfValue (float value) noexcept;

/** The inverses, their inputs clamped first (-96..6 dB, -100..100, 0..12 semitones); not finite gives the
    neutral value (0 dB, centre, 0 semitones). */
float valueOfVolumeDb (double volumeDb) noexcept;
float valueOfPan (double pan) noexcept;
float valueOfPitchBendSemitones (double semitones) noexcept;

/** "-inf" at or below -95.9 dB, else the dB value (at most 6) with one decimal and "dB": "0.0dB", "-6.0dB". */
juce::String formatVolumeText (double volumeDb);
/** "C" within half a step of the centre, else the rounded amount with "L" or "R": "50L", "100R". */
juce::String formatPanText (double pan);
/** What the pitch-bend control shows: "2st" up; "-2st" or "0st" down. */
juce::String formatPitchBendText (float value, bool isDown);
/** The value editor's starting text of a pitch-bend control: "2", "-2" down, "0". */
juce::String formatPitchBendEditText (float value, bool isDown);

/** Empty: no value; any "inf": v = 0; else the number without "dB" and spaces. */
std::optional<float> parseVolumeText (const juce::String&);
/** Empty: no value; "C", "CENTER", "CENTRE": the centre; a leading or trailing L (left wins) or R sets the
    side; "%" and spaces ignored; a bare number is taken with its sign. */
std::optional<float> parsePanText (const juce::String&);
/** Empty: no value; else the leading integer (sign ignored, no digits = 0), at most 12 semitones. */
std::optional<float> parsePitchBendText (const juce::String&);

/** MIDI controller 7 (volume) and 10 (pan), values clamped to 0..127: 127 is +6 dB, 64 the centre. */
float volumeValueOfController (int controllerValue) noexcept;
double panOfController (int controllerValue) noexcept;
} // namespace orvella::ui
