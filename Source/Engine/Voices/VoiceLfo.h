#pragma once

#include "Engine/Voices/VoiceDsp.h"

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
        random = seed | 1u;
        held = nextRandom();
    }

    /** Moves on n samples at the given frequency; returns the output (0 during the delay). */
    float advance (double frequencyHz, int n) noexcept
    {
        if (delayLeft > 0.0)
        {
            delayLeft -= n;
            return output = 0.0f;
        }
        const auto f = std::clamp (finiteOr (frequencyHz, 5.0), 0.0, 100.0);
        if (f != stepFrequency || n != stepSamples)
        {
            // The frequency rarely changes between updates: the division runs only when it does.
            stepFrequency = f;
            stepSamples = n;
            phaseStep = f * n / rate;
        }
        phase += phaseStep;
        if (phase >= 1.0)
        {
            phase -= std::floor (phase);
            held = nextRandom();
        }
        auto fade = 1.0;
        if (fadeLength > 0.0)
        {
            fadeDone += n;
            fade = std::min (1.0, fadeDone / fadeLength);
        }
        auto v = shape();
        if (!bipolar)
            v = 0.5f * (v + 1.0f);
        return output = v * (float)fade;
    }

    float getOutput() const noexcept { return output; }

private:
    float nextRandom() noexcept
    {
        random = random * 1664525u + 1013904223u;
        return (float)((random >> 8) & 0xffffff) / (float)0x7fffff - 1.0f;
    }

    float shape() const noexcept
    {
        const auto x = (float)phase;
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
    bool bipolar = true;
    double phase = 0.0, rate = 44100.0, delayLeft = 0.0, fadeLength = 0.0, fadeDone = 0.0;
    double stepFrequency = -1.0, phaseStep = 0.0;
    int stepSamples = 0;
    std::uint32_t random = 1;
    float held = 0.0f, output = 0.0f;
};
} // namespace orvella::engine::voices
