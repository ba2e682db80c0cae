#pragma once

#include "FX/EffectParameters.h"

namespace orvella::fx
{
/** One second-order section, normalised so that a0 = 1. */
struct BiquadCoefficients
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
};

/** The sample rate at which the equaliser curve is drawn. */
constexpr double eqCurveSampleRate = 48000.0;

/** The filter of band 0..5: the first is a low shelf, the last a high shelf, the four between
    are peaks. The same function serves the curve and the equaliser processor, so what the curve
    shows is what plays. The frequency is kept below Nyquist. Real-time safe. */
BiquadCoefficients makeEqBandCoefficients (int bandIndex, double sampleRate, double frequencyHz, double q, double gainDb) noexcept;

/** |H| of a section at a frequency. */
double getBiquadMagnitude (const BiquadCoefficients& coefficients, double frequencyHz, double sampleRate) noexcept;

/** The product of the magnitudes of the bands that are on (output gain excluded). */
double getEqualiserMagnitude (const EqSettings& settings, double frequencyHz, double sampleRate = eqCurveSampleRate) noexcept;

/** The curve's level in dB: 20 log10 of the magnitude, at least -24 dB, 0 when not finite. */
double getEqualiserCurveLevelDb (const EqSettings& settings, double frequencyHz) noexcept;
} // namespace orvella::fx
