#include "LfoPreview.h"

#include "../Common/UiRounding.h"
#include "SoundEditorTexts.h"

#include <cmath>

namespace orvella::ui
{
juce::String lfoWaveName (int waveId)
{
    static const char* const names[] = { "Sine",     "Saw",       "Square",    "Random S&H",
                                         "Triangle", "Pulse 75%", "Pulse 25%", "Pulse 12.5%" };
    return waveId >= 1 && waveId <= 8 ? juce::String (names[waveId - 1]) : juce::String();
}

int lfoWaveItemId (int waveId, bool freeRunning) noexcept
{
    return waveId + (freeRunning ? 100 : 0);
}

bool isSteppedLfoWave (int waveId) noexcept
{
    return waveId == 3 || waveId == 4 || waveId >= 6;
}

float lfoRandomStepValue (juce::int64 step) noexcept
{
    auto h = (juce::uint32) (step + 1) * 0x9E3779B9u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    return (float)(h >> 8) / 16777216.0f * 2.0f - 1.0f;
}

float lfoWaveValue (int waveId, double phase) noexcept
{
    if (waveId == 4)
        return lfoRandomStepValue ((juce::int64)std::floor (2.0 * phase));
    const auto p = phase - std::floor (phase);
    switch (waveId)
    {
        case 1:
            return (float)std::sin (juce::MathConstants<double>::twoPi * p);
        case 2:
            return (float)(1.0 - 2.0 * p);
        case 3:
            return p < 0.5 ? 1.0f : -1.0f;
        case 5:
            return (float)(p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p);
        case 6:
            return p < 0.75 ? 1.0f : -1.0f;
        case 7:
            return p < 0.25 ? 1.0f : -1.0f;
        case 8:
            return p < 0.125 ? 1.0f : -1.0f;
        default:
            return 0.0f;
    }
}

float easeInOutCubic (float x) noexcept
{
    if (x < 0.0f)
        return 0.0f;
    x = juce::jmin (x, 1.0f);
    if (x < 0.5f)
        return 4.0f * x * x * x;
    const auto r = 2.0f - 2.0f * x;
    return 1.0f - r * r * r / 2.0f;
}

float lfoPulseEnvelope (float x) noexcept
{
    if (x < 0.0f)
        return 0.0f;
    x = juce::jmin (x, 1.0f);
    if (x < 0.28f)
        return easeInOutCubic (x / 0.28f);
    return 1.0f - easeInOutCubic ((x - 0.28f) / 0.72f);
}

juce::Rectangle<float> lfoPreviewArea (int width, int height, float scale) noexcept
{
    const auto s = clampUiScale (scale);
    auto area = juce::Rectangle<float> (4.0f * s, 4.0f * s, juce::jmax (0.0f, (float)width - 8.0f * s),
                                        juce::jmax (0.0f, (float)height - 8.0f * s));
    area.removeFromTop (juce::jmin (area.getHeight(), 26.0f * s));
    area.removeFromTop (juce::jmin (area.getHeight(), 4.0f * s));
    area.removeFromBottom (juce::jmin (area.getHeight(), 26.0f * s));
    area.removeFromBottom (juce::jmin (area.getHeight(), 4.0f * s));
    return area;
}

LfoPreviewGeometry computeLfoPreview (const LfoSettings& lfo, juce::Rectangle<float> preview, float scale) noexcept
{
    const auto s = clampUiScale (scale);
    LfoPreviewGeometry g;
    g.innerLeft = preview.getX() + 5.0f * s;
    g.innerWidth = juce::jmax (0.0f, preview.getWidth() - 10.0f * s);
    g.innerTop = preview.getY() + 6.0f * s;
    g.innerHeight = juce::jmax (0.0f, preview.getHeight() - 12.0f * s);
    g.centreY = g.innerTop + g.innerHeight / 2.0f;
    g.amplitude = 0.43f * g.innerHeight;
    g.delayWidth = lfoTimeToNormalised (lfo.delay) * g.innerWidth * 0.42f;
    g.startX = juce::jlimit (g.innerLeft, g.innerLeft + g.innerWidth, g.innerLeft + g.delayWidth);
    g.spanWidth = juce::jmax (1.0f, g.innerLeft + g.innerWidth - g.startX);
    g.attackWidth = lfoTimeToNormalised (lfo.attack) * g.spanWidth * 0.72f;
    g.segments = juce::jmax (64, roundHalfAwayFromZero (1.5 * g.spanWidth));
    g.cycles = 1.0f + 5.0f * lfoRateToNormalised (lfo.rate);
    return g;
}

float lfoZeroLineY (const LfoPreviewGeometry& g, float morph, float scale) noexcept
{
    const auto s = clampUiScale (scale);
    return g.centreY + (g.innerTop + g.innerHeight - 3.0f * s - g.centreY) * juce::jlimit (0.0f, 1.0f, morph);
}

juce::Path buildLfoPreviewPath (const LfoSettings& lfo, const LfoPreviewGeometry& g)
{
    const auto sample = [&] (double phase, float x)
    {
        const auto fade = g.attackWidth <= 1.0f ? 1.0f : juce::jlimit (0.0f, 1.0f, (x - g.startX) / g.attackWidth);
        return g.centreY - lfoWaveValue (lfo.waveformChoice, phase) * g.amplitude * fade;
    };
    const bool stepped = isSteppedLfoWave (lfo.waveformChoice);
    juce::Path path;
    int k = 0;
    float previousY = g.centreY;
    if (g.delayWidth > 0.5f || g.attackWidth > 1.0f)
    {
        path.startNewSubPath (g.innerLeft, g.centreY);
        if (g.delayWidth > 0.5f)
            path.lineTo (g.startX, g.centreY);
    }
    else
    {
        previousY = sample (0.0, g.startX);
        path.startNewSubPath (g.startX, previousY);
        k = 1;
    }
    for (; k <= g.segments; ++k)
    {
        const auto t = (double)k / g.segments;
        const auto x = g.startX + (float)t * g.spanWidth;
        const auto y = sample (t * g.cycles, x);
        if (stepped && k > 0 && std::abs (y - previousY) > 1.0f)
            path.lineTo (x, previousY);
        path.lineTo (x, y);
        previousY = y;
    }
    return path;
}

void LfoPolarityAnimation::snapTo (bool bipolar) noexcept
{
    morph = start = target = bipolar ? 0.0f : 1.0f;
    pulse = 0.0f;
}

void LfoPolarityAnimation::begin (bool nowBipolar, double nowMs) noexcept
{
    start = morph;
    target = nowBipolar ? 0.0f : 1.0f;
    pulse = 0.0f;
    morphStartMs = pulseStartMs = nowMs;
}

bool LfoPolarityAnimation::advance (double nowMs) noexcept
{
    const auto m = (float)((nowMs - morphStartMs) / morphMs);
    morph = m >= 1.0f ? target : start + (target - start) * easeInOutCubic (m);
    const auto q = (float)((nowMs - pulseStartMs) / pulseMs);
    pulse = q >= 1.0f ? 0.0f : lfoPulseEnvelope (q);
    return !(m >= 1.0f && q >= 1.0f);
}
} // namespace orvella::ui
