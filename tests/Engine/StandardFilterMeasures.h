#pragma once

// The format's filter responses computed from their definitions, and what white noise played through
// a voice measures: its level, its spectral centroid and the gain at single frequencies.

#include "StandardSoundRig.h"

#include <juce_dsp/juce_dsp.h>

#include <complex>
#include <functional>

namespace orvella::test
{
enum class TwoPole
{
    lowPass,
    highPass,
    bandPass,
    bandReject
};

/** The format's two-pole filter at `hz` (bilinear, exact at its cutoff): Q is the gain at the cutoff,
    10^(resonance / 20). */
inline std::complex<double> twoPoleResponse (TwoPole type, double hz, double cutoff, double resonanceDb = 0.0)
{
    const auto pi = juce::MathConstants<double>::pi;
    const auto x = std::tan (pi * hz / standardRate) / std::tan (pi * cutoff / standardRate);
    const auto q = std::pow (10.0, resonanceDb / 20.0);
    const std::complex<double> s (0.0, x);
    const auto den = s * s + s / q + 1.0;
    switch (type)
    {
        case TwoPole::lowPass: return 1.0 / den;
        case TwoPole::highPass: return s * s / den;
        case TwoPole::bandPass: return s / q / den;
        case TwoPole::bandReject: return (s * s + 1.0) / den;
    }
    return 1.0;
}

/** The format's 2n-pole filter: n equal two-pole sections. */
inline double cascadeDb (TwoPole type, int sections, double hz, double cutoff, double resonanceDb = 0.0)
{
    return 20.0 * sections * std::log10 (std::abs (twoPoleResponse (type, hz, cutoff, resonanceDb)));
}

enum class EqShape
{
    peak,
    lowShelf,
    highShelf
};

/** The format's EQ band at `hz`: RBJ's peaking EQ or shelf of a gain in dB and a bandwidth in
    octaves between the points at half that gain (bilinear, exact at the band's frequency). */
inline double eqBandDb (EqShape shape, double hz, double frequency, double gainDb, double octaves = 1.0)
{
    const auto pi = juce::MathConstants<double>::pi;
    const std::complex<double> s (0.0, std::tan (pi * hz / standardRate) / std::tan (pi * frequency / standardRate));
    const auto a = std::pow (10.0, gainDb / 40.0);
    const auto q = 1.0 / (2.0 * std::sinh (std::log (2.0) / 2.0 * octaves));
    const auto r = std::sqrt (a) / q;
    std::complex<double> h;
    switch (shape)
    {
        case EqShape::peak: h = (s * s + s * (a / q) + 1.0) / (s * s + s / (a * q) + 1.0); break;
        case EqShape::lowShelf: h = a * (s * s + r * s + a) / (a * s * s + r * s + 1.0); break;
        case EqShape::highShelf: h = a * (a * s * s + r * s + 1.0) / (s * s + r * s + a); break;
    }
    return 20.0 * std::log10 (std::abs (h));
}

/** What white noise through a power response gives: its level against the noise and its centroid
    between 20 Hz and 20 kHz, as the measures below take them. */
struct NoiseFigures
{
    double levelDb = 0.0, centroidHz = 0.0;
};

inline NoiseFigures noiseThrough (const std::function<double (double hz)>& power)
{
    constexpr int steps = 24000;
    double all = 0.0, band = 0.0, weighted = 0.0;
    for (int i = 0; i < steps; ++i)
    {
        const auto hz = (i + 0.5) * standardRate * 0.5 / steps;
        const auto p = power (hz);
        all += p;
        if (hz >= 20.0 && hz <= 20000.0)
            band += p, weighted += p * hz;
    }
    return { 10.0 * std::log10 (all / steps), weighted / band };
}

/** The power-weighted spectral centroid of a channel between two times, 20 Hz to 20 kHz, averaged
    over half-overlapping Hann windows. */
inline double centroidHz (const std::vector<float>& x, double from, double to)
{
    constexpr int order = 13, size = 1 << order;
    juce::dsp::FFT fft (order);
    std::vector<double> power (size / 2, 0.0);
    std::vector<float> data (2 * size);
    for (auto start = (int)(from * standardRate); start + size <= (int)(to * standardRate); start += size / 2)
    {
        std::fill (data.begin(), data.end(), 0.0f);
        for (int i = 0; i < size; ++i)
            data[(size_t)i] = x[(size_t)(start + i)] * (float)(0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * i / size));
        fft.performFrequencyOnlyForwardTransform (data.data());
        for (int bin = 0; bin < size / 2; ++bin)
            power[(size_t)bin] += (double)data[(size_t)bin] * data[(size_t)bin];
    }
    double weighted = 0.0, total = 0.0;
    for (int bin = 1; bin < size / 2; ++bin)
    {
        const auto hz = bin * standardRate / size;
        if (hz >= 20.0 && hz <= 20000.0)
            weighted += hz * power[(size_t)bin], total += power[(size_t)bin];
    }
    return total > 0.0 ? weighted / total : 0.0;
}

/** The gain in dB at `hz` from what went in to what came out, from their cross spectrum over
    half-overlapping Hann windows between two times: steady for noise as for any other input. */
inline double responseDb (const std::vector<float>& in, const std::vector<float>& out, double hz, double from, double to)
{
    constexpr int size = 8192;
    const auto step = std::polar (1.0, -juce::MathConstants<double>::twoPi * hz / standardRate);
    std::complex<double> cross = 0.0;
    double inPower = 0.0;
    const auto end = std::min ((int)(to * standardRate), (int)std::min (in.size(), out.size()));
    for (auto start = (int)(from * standardRate); start + size <= end; start += size / 2)
    {
        std::complex<double> a = 0.0, b = 0.0, turn = 1.0;
        for (int i = 0; i < size; ++i)
        {
            const auto w = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * i / size);
            a += w * (double)in[(size_t)(start + i)] * turn;
            b += w * (double)out[(size_t)(start + i)] * turn;
            turn *= step;
        }
        cross += b * std::conj (a);
        inPower += std::norm (a);
    }
    return inPower > 0.0 ? 20.0 * std::log10 (std::abs (cross) / inPower) : -200.0;
}
} // namespace orvella::test
