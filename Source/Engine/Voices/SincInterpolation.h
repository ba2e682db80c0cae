#pragma once

#include <array>

namespace orvella::engine::voices
{
/** The sample reader of the high-quality setting for files Orvella did not write: a 32-point
    Kaiser-windowed sinc, flat within a tenth of a dB up to 0.445 of the sample's rate (so 18 kHz
    played from a 44.1 kHz sample at 48 kHz) at any position between two frames. The table holds the
    taps for 512 positions; a read blends the two nearest. Built once, before any voice reads it. */
struct SincTable
{
    static constexpr int taps = 32;
    static constexpr int before = 15; // taps before the frame the position lies after
    static constexpr int positions = 512;

    SincTable();

    /** The interpolated value from the 32 frames around a position: frames[0] is the frame 15 before
        the one the position lies after, t (0..1) how far past that frame it lies. Audio thread. */
    float read (const float* frames, float t) const noexcept
    {
        const auto scaled = t * (float)positions;
        auto row = (int)scaled;
        row = row < 0 ? 0 : (row >= positions ? positions - 1 : row);
        const auto blend = scaled - (float)row;
        const auto* a = coefficients.data() + row * taps;
        const auto* b = a + taps;
        float first = 0.0f, second = 0.0f;
        for (int k = 0; k < taps; ++k)
        {
            first += a[k] * frames[k];
            second += b[k] * frames[k];
        }
        return first + (second - first) * blend;
    }

    std::array<float, (positions + 1) * taps> coefficients{};
};

/** The one table; the voice pool builds it on the message thread before the audio thread reads. */
const SincTable& sincTable() noexcept;
} // namespace orvella::engine::voices
