#include "UI/SoundEditors/PortamentoRules.h"
#include "UI/Common/Palette.h"

#include "Model/PortamentoCurve.h"

#include <algorithm>
#include <cmath>

namespace orvella::ui
{
PortamentoControlState clampPortamentoState (PortamentoControlState s)
{
    s.type = std::clamp (s.type, 1, 2);
    s.mode = std::clamp (s.mode, 1, 2);
    s.timeMs = clampPortamentoTime (std::isfinite (s.timeMs) ? s.timeMs : 0.0f);
    if (s.timeMs > 0.0001f && s.timeMs < 1.0f)
        s.timeMs = 0.001f;
    s.curve = clampPortamentoCurve (std::isfinite (s.curve) ? s.curve : 0.0f);
    s.velocityToTime = std::clamp (std::isfinite (s.velocityToTime) ? s.velocityToTime : 0.0f, -100.0f, 100.0f);
    s.limit = normalisePortamentoLimit (s.limit);
    s.velocitySource = std::clamp (s.velocitySource, 1, 3);
    s.referenceMs = roundReferenceMs (s.referenceMs);
    return s;
}

float roundReferenceMs (float ms)
{
    if (!(ms >= 0.1f))
        return 0.1f;
    ms = std::min (ms, 5000.0f);
    return ms < 10.0f ? std::round (ms * 10.0f) / 10.0f : std::round (ms);
}

float normalisedToReferenceMs (float normalised)
{
    const float v = std::clamp (std::isfinite (normalised) ? normalised : 0.0f, 0.0f, 1.0f);
    return roundReferenceMs (0.1f * std::pow (50000.0f, v));
}

float referenceMsToNormalised (float ms)
{
    return std::clamp (std::log (roundReferenceMs (ms) / 0.1f) / std::log (50000.0f), 0.0f, 1.0f);
}

juce::String formatReferenceMs (float ms)
{
    const float r = roundReferenceMs (ms);
    return (r < 10.0f ? juce::String (r, 1) : juce::String (juce::roundToInt (r))) + " ms";
}

juce::String portamentoTimeKnobText (double v)
{
    if (v < 0.5)
        return "Off";
    if (v < 1.5)
        return "Mono";
    return juce::String ((juce::int64)std::llround (v) - 1) + " ms";
}

double parsePortamentoTimeKnob (const juce::String& typed)
{
    const auto t = typed.trim();
    if (t.equalsIgnoreCase ("Off"))
        return 0.0;
    if (t.equalsIgnoreCase ("Mono"))
        return 1.0;
    const double n = t.getDoubleValue();
    return n < 1.0 ? 1.0 : 1.0 + std::round (n);
}

float portamentoTimeFromKnob (double v)
{
    if (v < 0.5)
        return 0.0f;
    if (v < 1.5)
        return 0.001f;
    return static_cast<float> (v - 1.0);
}

double portamentoTimeToKnob (float timeMs)
{
    if (timeMs <= 0.0001f)
        return 0.0;
    if (timeMs < 1.0f)
        return 1.0;
    return timeMs + 1.0;
}

juce::String portamentoCurveText (double v)
{
    return std::abs (v) < 0.05 ? juce::String ("Linear") : juce::String (v, 1);
}

double parsePortamentoCurve (const juce::String& typed)
{
    const auto t = typed.trim();
    return t.equalsIgnoreCase ("Linear") ? 0.0 : t.getDoubleValue();
}

juce::String portamentoVelocityTimeText (double v)
{
    return (v > 0.0 ? "+" : "") + juce::String (v, 1) + "%";
}

juce::String portamentoLimitKnobText (double v)
{
    const int whole = (int)std::llround (v);
    return whole >= 24 ? juce::String ("All") : juce::String (whole) + " st";
}

double parsePortamentoLimitKnob (const juce::String& typed)
{
    const auto t = typed.trim();
    return t.equalsIgnoreCase ("All") ? 24.0 : t.getDoubleValue();
}

int portamentoLimitFromKnob (double v)
{
    const int whole = (int)std::llround (std::clamp (v, 1.0, 24.0));
    return whole == 24 ? 127 : whole;
}

juce::String portamentoMarkerText (const PortamentoControlState& s, int interval)
{
    if (s.timeMs <= 0.0001f)
        return "Off";
    if (s.timeMs < 1.0f)
        return "Mono";
    const float t = glideTimeForInterval (s.timeMs, (float)interval, s.mode == 2);
    const int decimals = t < 0.001f ? 6 : (t < 1.0f ? 3 : (std::abs (t - std::round (t)) >= 0.05f ? 1 : 0));
    return (decimals == 0 ? juce::String (juce::roundToInt (t)) : juce::String (t, decimals)) + " ms";
}

float curveThroughPlotPoint (float fractionX, float fractionY)
{
    const float tx = std::clamp (fractionX, 0.01f, 0.99f);
    const float ty = std::clamp (fractionY, 0.01f, 0.99f);
    return std::clamp (100.0f * std::log (std::log (ty) / std::log (tx)) / std::log (4.0f), -100.0f, 100.0f);
}

juce::Rectangle<float> portamentoFrameBounds (int width, int height)
{
    return { 0.5f, 0.5f, std::max (0.0f, (float)width - 1.0f), std::max (0.0f, (float)height - 1.0f) };
}

void drawPortamentoFrame (juce::Graphics& g, int width, int height, float scale)
{
    const auto frame = portamentoFrameBounds (width, height);
    g.setColour (palette::graphBackground);
    g.fillRoundedRectangle (frame, 8.0f * scale);
    g.setColour (juce::Colours::black);
    g.drawRoundedRectangle (frame, 8.0f * scale, 1.0f);
}

} // namespace orvella::ui
