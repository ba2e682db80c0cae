#include "FX/EqualiserCurve.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <complex>

namespace orvella::fx
{
BiquadCoefficients makeEqBandCoefficients (int bandIndex, double sampleRate, double frequencyHz, double q, double gainDb) noexcept
{
    if (! (sampleRate > 0.0))
        sampleRate = eqCurveSampleRate;

    const auto frequency = juce::jlimit (2.0, sampleRate * 0.49, std::isfinite (frequencyHz) ? frequencyHz : 1000.0);
    const auto safeQ = juce::jlimit (0.01, 100.0, std::isfinite (q) ? q : 0.63);
    const auto safeGain = std::isfinite (gainDb) ? juce::jlimit (-99.0, 99.0, gainDb) : 0.0;
    const auto gainFactor = std::pow (10.0, safeGain / 20.0);

    using Array = juce::dsp::IIR::ArrayCoefficients<double>;
    const auto c = bandIndex <= 0                ? Array::makeLowShelf (sampleRate, frequency, safeQ, gainFactor)
                   : bandIndex >= numEqBands - 1 ? Array::makeHighShelf (sampleRate, frequency, safeQ, gainFactor)
                                                 : Array::makePeakFilter (sampleRate, frequency, safeQ, gainFactor);

    const auto a0 = c[3];
    return { c[0] / a0, c[1] / a0, c[2] / a0, c[4] / a0, c[5] / a0 };
}

double getBiquadMagnitude (const BiquadCoefficients& c, double frequencyHz, double sampleRate) noexcept
{
    const auto w = juce::MathConstants<double>::twoPi * frequencyHz / sampleRate;
    const std::complex<double> z1 = std::polar (1.0, -w);
    const auto z2 = z1 * z1;
    const auto numerator = c.b0 + c.b1 * z1 + c.b2 * z2;
    const auto denominator = 1.0 + c.a1 * z1 + c.a2 * z2;
    return std::abs (numerator) / std::abs (denominator);
}

double getEqualiserMagnitude (const EqSettings& settings, double frequencyHz, double sampleRate) noexcept
{
    double magnitude = 1.0;
    for (int b = 0; b < numEqBands; ++b)
    {
        const auto& band = settings.bands[(size_t) b];
        if (band.on)
            magnitude *= getBiquadMagnitude (makeEqBandCoefficients (b, sampleRate, band.frequencyHz, band.q, band.gainDb), frequencyHz, sampleRate);
    }
    return magnitude;
}

double getEqualiserCurveLevelDb (const EqSettings& settings, double frequencyHz) noexcept
{
    const auto magnitude = getEqualiserMagnitude (settings, frequencyHz);
    if (! std::isfinite (magnitude))
        return 0.0;
    if (magnitude <= 0.0)
        return -24.0;
    const auto level = 20.0 * std::log10 (magnitude);
    return std::isfinite (level) ? juce::jmax (-24.0, level) : 0.0;
}
} // namespace orvella::fx
