#pragma once

#include "Engine/Voices/VoiceDsp.h"

#include <limits>

namespace orvella::engine::voices
{
/** One LFO evaluated at control rate. Waveforms: 0 sine, 1 saw, 2 and 3 square, 4 triangle,
    5/6/7 pulse 75/25/12.5 %, 8 random sample and hold. Audio thread. */
class Lfo
{
public:
    void start (int newWaveform, bool isBipolar, double startPhase, double delaySeconds, double fadeSeconds,
                double sampleRate, std::uint32_t seed) noexcept
    {
        waveform = newWaveform;
        bipolar = isBipolar;
        phase = startPhase - std::floor (startPhase);
        rate = sampleRate;
        delayLeft = std::clamp (finiteOr (delaySeconds, 0.0), 0.0, 60.0) * sampleRate;
        fadeLength = std::clamp (finiteOr (fadeSeconds, 0.0), 0.0, 60.0) * sampleRate;
        fadeDone = 0.0;
        stepFrequency = -1.0;
        frequencyIn = std::numeric_limits<double>::quiet_NaN();
        steady = false;
        random = seed | 1u;
        held = nextRandom();
    }

    /** Moves on n samples at the given frequency; returns the output (0 during the delay). */
    float advance (double frequencyHz, int n) noexcept
    {
        // Past the delay and the fade, at the frequency and length of the last update: the usual
        // case, which needs neither the clamp nor the fade.
        if (steady && frequencyHz == frequencyIn && n == stepSamples)
            return output = nextShape();
        if (delayLeft > 0.0)
        {
            delayLeft -= n;
            return output = 0.0f;
        }
        // The frequency rarely changes between updates: the clamp and the division run only when it
        // does (a NaN never equals the last one, so it always takes the clamp).
        if (frequencyHz != frequencyIn || n != stepSamples)
        {
            frequencyIn = frequencyHz;
            const auto f = std::clamp (finiteOr (frequencyHz, 5.0), 0.0, 100.0);
            if (f != stepFrequency || n != stepSamples)
            {
                stepFrequency = f;
                stepSamples = n;
                phaseStep = f * n / rate;
            }
        }
        auto v = nextShape();
        // Without a fade, or once it is over, the level is v times exactly 1.
        if (fadeLength > 0.0)
        {
            fadeDone += n;
            v *= (float)std::min (1.0, fadeDone / fadeLength);
        }
        steady = fadeLength <= 0.0 || fadeDone >= fadeLength;
        return output = v;
    }

    float getOutput() const noexcept { return output; }

private:
    float nextShape() noexcept
    {
        phase += phaseStep;
        if (phase >= 1.0)
        {
            phase -= std::floor (phase);
            held = nextRandom();
        }
        const auto v = shape();
        return bipolar ? v : 0.5f * (v + 1.0f);
    }

    float nextRandom() noexcept
    {
        random = random * 1664525u + 1013904223u;
        return (float)((random >> 8) & 0xffffff) / (float)0x7fffff - 1.0f;
    }

    float shape() const noexcept
    {
        const auto x = (float)phase;
        if (waveform == 0) // the usual shape, before the switch's table
            return fastSinCycle (x);
        const auto pulse = [x] (float duty) { return x < duty ? 1.0f : -1.0f; };
        switch (waveform)
        {
            case 1:
                return 2.0f * x - 1.0f;
            case 2:
            case 3:
                return pulse (0.5f);
            case 4:
                return x < 0.5f ? 4.0f * x - 1.0f : 3.0f - 4.0f * x;
            case 5:
                return pulse (0.75f);
            case 6:
                return pulse (0.25f);
            case 7:
                return pulse (0.125f);
            case 8:
                return held;
            default:
                return fastSinCycle (x);
        }
    }

    int waveform = 0;
    bool bipolar = true, steady = false; // steady: past the delay and the fade
    double phase = 0.0, rate = 44100.0, delayLeft = 0.0, fadeLength = 0.0, fadeDone = 0.0;
    double stepFrequency = -1.0, phaseStep = 0.0, frequencyIn = std::numeric_limits<double>::quiet_NaN();
    int stepSamples = 0;
    std::uint32_t random = 1;
    float held = 0.0f, output = 0.0f;
};
} // namespace orvella::engine::voices
