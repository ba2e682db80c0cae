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
    wow.setFrequency (wowHertz * controlInterval, sampleRate); // one step per control period
    wow.setPhase (0.0);
    for (auto* smoothed : { &delaySamples[0], &delaySamples[1], &feedback, &warmth, &modulation, &mix })
        smoothed->setCurrentAndTargetValue (smoothed->getTargetValue());
    controlCountdown = 0;
    warmthFilterDb = 1.0f; // not a gain the filters can have: set up on the next block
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
    for (int c = 0; c < 2; ++c)
    {
        const auto& d = delaySamples[c];
        const auto nearest = juce::jmin (d.getCurrentValue(), d.getTargetValue()) - (float) n;
        const auto farthest = juce::jmax (d.getCurrentValue(), d.getTargetValue()) + wowDepthSamples;
        lines[c].prefetch ((int) nearest - 2, juce::jmin ((int) maximumDelaySamples, (int) farthest + 2));
    }

    for (int start = 0; start < n;)
    {
        if (controlCountdown <= 0)
        {
            controlCountdown = controlInterval;
            // The wow is far slower than a control period: a straight line across each traces it.
            // Slightly different wow per side, as two tape heads would have.
            wow.normalise();
            const float wowStart[2] = { wow.getSin(), wow.getSin() * rightWowCos + wow.getCos() * rightWowSin };
            wow.advance();
            const float wowEnd[2] = { wow.getSin(), wow.getSin() * rightWowCos + wow.getCos() * rightWowSin };
            for (int c = 0; c < 2; ++c)
            {
                wowValue[c] = wowStart[c];
                wowSlope[c] = (wowEnd[c] - wowStart[c]) / (float) controlInterval;
            }
            const auto warmthMoving = warmth.isSmoothing();
            const auto highGainDb = -warmth.skip (controlInterval);
            if (warmthMoving || highGainDb != warmthFilterDb)
            {
                warmthFilterDb = highGainDb;
                for (auto& filter : warmthFilters)
                    filter.setup (sampleRate, warmthCornerHertz, dsp::decibelsToGain (highGainDb));
            }
        }

        // The chunk's reads may only reach samples pushed before it, so the shortest delay in the
        // chunk bounds its length; the delays only grow with the wow.
        const auto shortestDelay = juce::jmin (juce::jmin (delaySamples[0].getCurrentValue(), delaySamples[0].getTargetValue()),
                                               juce::jmin (delaySamples[1].getCurrentValue(), delaySamples[1].getTargetValue()));
        const auto chunk = juce::jlimit (1, juce::jmin (n - start, controlCountdown), (int) shortestDelay - 2);
        const auto offset = (float) (controlInterval - controlCountdown);
        controlCountdown -= chunk;

        float depth[controlInterval], fb[controlInterval], m[controlInterval];
        dsp::fillSmoothed (modulation, depth, chunk);
        dsp::fillSmoothed (feedback, fb, chunk);
        dsp::fillSmoothed (mix, m, chunk);

        float shaped[2][controlInterval];
        for (int c = 0; c < 2; ++c)
        {
            float delays[controlInterval];
            dsp::fillSmoothed (delaySamples[c], delays, chunk);
            for (int i = 0; i < chunk; ++i)
            {
                const auto w = wowValue[c] + wowSlope[c] * (offset + (float) i);
                delays[i] = juce::jlimit (2.0f, maximumDelaySamples, delays[i] + depth[i] * wowDepthSamples * 0.5f * (1.0f + w));
            }
            lines[c].readCubicBlock (delays, 0.0f, shaped[c], chunk);
        }

        // Both filters in one loop, so that their recursions overlap.
        float pushed[2][controlInterval];
        auto* l = left + start;
        auto* r = right + start;
        for (int i = 0; i < chunk; ++i)
        {
            const auto shapedLeft = warmthFilters[0].process (shaped[0][i]);
            const auto shapedRight = warmthFilters[1].process (shaped[1][i]);
            pushed[0][i] = dsp::flushDenormal (l[i] + fb[i] * shapedLeft);
            pushed[1][i] = dsp::flushDenormal (r[i] + fb[i] * shapedRight);
            l[i] += m[i] * (shapedLeft - l[i]);
            r[i] += m[i] * (shapedRight - r[i]);
        }
        lines[0].write (pushed[0], chunk);
        lines[1].write (pushed[1], chunk);

        start += chunk;
    }
}
} // namespace orvella::fx
