#include "FX/Processors/DelayFxProcessor.h"

#include "FX/EffectParameters.h"

#include <cmath>

namespace orvella::fx
{
namespace
{
constexpr double wowHertz = 0.55;
constexpr double maximumWowMilliseconds = 4.0;
constexpr double warmthCornerHertz = 2500.0;
} // namespace

DelayFxProcessor::DelayFxProcessor() : FxProcessorBase (EffectType::delay) {}

void DelayFxProcessor::prepareEffect()
{
    const auto descriptors = getEffectParameterDescriptors (EffectType::delay);
    const auto longestTime = descriptors[0].maximum + juce::jmax (0.0f, descriptors[1].maximum);
    maximumDelaySamples = (float) ((longestTime + maximumWowMilliseconds) * 0.001 * sampleRate);
    for (auto& line : lines)
        line.prepare ((int) std::ceil (maximumDelaySamples) + 8);

    for (auto& d : delaySamples)
        d.reset (sampleRate, 0.3);
    for (auto* smoothed : { &feedback, &warmth, &modulation, &mix })
        smoothed->reset (sampleRate, smoothingSeconds);
}

void DelayFxProcessor::resetEffect()
{
    for (auto& line : lines)
        line.clear();
    for (auto& filter : warmthFilters)
        filter.reset();
    wow.setFrequency (wowHertz, sampleRate);
    wow.setPhase (0.0);
    for (auto* smoothed : { &delaySamples[0], &delaySamples[1], &feedback, &warmth, &modulation, &mix })
        smoothed->setCurrentAndTargetValue (smoothed->getTargetValue());
    controlCountdown = 0;
}

void DelayFxProcessor::parametersChanged()
{
    const auto time = parameter (0);
    const auto msToSamples = (float) (0.001 * sampleRate);
    delaySamples[0].setTargetValue (juce::jmax (2.0f, time * msToSamples));
    delaySamples[1].setTargetValue (juce::jmax (2.0f, (time + parameter (1)) * msToSamples));
    feedback.setTargetValue (juce::jlimit (0.0f, maximumFeedback, parameter (2) * 0.01f));
    warmth.setTargetValue (juce::jmax (0.0f, parameter (3)));
    modulation.setTargetValue (juce::jlimit (0.0f, 1.0f, parameter (4)));
    mix.setTargetValue (juce::jlimit (0.0f, 1.0f, parameter (5) * 0.01f));
}

void DelayFxProcessor::processStereo (float* left, float* right, int n)
{
    const auto rightWowCos = (float) std::cos (1.3), rightWowSin = (float) std::sin (1.3);
    const auto wowDepthSamples = (float) (maximumWowMilliseconds * 0.001 * sampleRate);
    float* channels[2] = { left, right };

    for (int s = 0; s < n; ++s)
    {
        if (--controlCountdown <= 0)
        {
            controlCountdown = controlInterval;
            wow.normalise();
            const auto highGain = dsp::decibelsToGain (-warmth.skip (controlInterval));
            for (auto& filter : warmthFilters)
                filter.setup (sampleRate, warmthCornerHertz, highGain);
        }

        // Slightly different wow per side, as two tape heads would have.
        const auto wowLeft = wow.getSin();
        const auto wowRight = wow.getSin() * rightWowCos + wow.getCos() * rightWowSin;
        wow.advance();
        const auto depth = modulation.getNextValue() * wowDepthSamples;
        const auto fb = feedback.getNextValue();
        const auto m = mix.getNextValue();
        const float wows[2] = { wowLeft, wowRight };

        for (int c = 0; c < 2; ++c)
        {
            const auto dry = channels[c][s];
            const auto delay = juce::jlimit (2.0f, maximumDelaySamples, delaySamples[c].getNextValue() + depth * 0.5f * (1.0f + wows[c]));
            const auto echo = lines[c].readCubic (delay);
            const auto shaped = warmthFilters[c].process (echo);
            lines[c].push (dsp::flushDenormal (dry + fb * shaped));
            channels[c][s] = dry + m * (shaped - dry);
        }
    }
}
} // namespace orvella::fx
