#include "UI/FxRack/EqCurveGeometry.h"

#include "FX/EqualiserCurve.h"
#include "UI/Common/UiRounding.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace orvella::ui
{
namespace
{
constexpr float bandDefaults[fx::numEqBands] = { 80.0f, 200.0f, 500.0f, 1250.0f, 3500.0f, 8000.0f };

float axisWidth (int width)
{
    return (float)std::max (0, width - 1);
}
float axisHeight (int height)
{
    return (float)std::max (0, height - 1);
}

// The whole text as one number, or none.
std::optional<double> readWhole (const juce::String& text)
{
    if (!text.containsAnyOf ("0123456789") || !text.containsOnly ("0123456789.+-"))
        return std::nullopt;

    auto s = text.toStdString();
    if (s.size() > 1 && s.front() == '+' && s[1] != '-' && s[1] != '+')
        s.erase (0, 1);

    double value = 0.0;
    const auto [end, code] = std::from_chars (s.data(), s.data() + s.size(), value);
    if (code != std::errc() || end != s.data() + s.size() || !std::isfinite (value))
        return std::nullopt;
    return value;
}

juce::String withoutSuffix (const juce::String& text, const char* suffix, bool& removed)
{
    removed = text.endsWith (suffix);
    return removed ? text.dropLastCharacters ((int)std::strlen (suffix)).trim() : text;
}
} // namespace

double frequencyToProportion (double f)
{
    return std::log (std::clamp (f, 20.0, 20000.0) / 20.0) / std::log (1000.0);
}

double proportionToFrequency (double p)
{
    return 20.0 * std::pow (1000.0, std::clamp (p, 0.0, 1.0));
}

double gainToProportion (double g)
{
    if (!(g >= -24.0))
        return 0.0;
    return (std::min (g, 24.0) + 24.0) / 48.0;
}

float defaultEqBandFrequency (int band)
{
    return bandDefaults[std::clamp (band, 0, fx::numEqBands - 1)];
}

juce::Point<float> eqBandPosition (const fx::EqBandSettings& band, int width, int height)
{
    const auto w = axisWidth (width), h = axisHeight (height);
    return { (float)frequencyToProportion (band.frequencyHz) * w, h - (float)gainToProportion (band.gainDb) * h };
}

juce::Rectangle<float> eqOutputHandleBounds (int width, int, float scale)
{
    const auto boxW = (float)scaledLength (92.0f, scale);
    return { axisWidth (width) - boxW - 4.0f * scale, 4.0f * scale, boxW, (float)scaledLength (27.0f, scale) };
}

int findEqBandAt (const fx::EqSettings& settings, juce::Point<float> point, int width, int height, float scale)
{
    int result = -1;
    float best = 13.0f * scale;
    for (int b = 0; b < fx::numEqBands; ++b)
    {
        const auto distance = point.getDistanceFrom (eqBandPosition (settings.bands[(size_t)b], width, height));
        if (distance <= best)
        {
            result = b;
            best = distance;
        }
    }
    return result;
}

std::pair<float, float> eqDragTarget (juce::Point<float> point, int width, int height)
{
    const auto w = axisWidth (width), h = axisHeight (height);
    const auto frequency = proportionToFrequency (std::clamp (point.x, 0.0f, w) / std::max (1.0f, w));
    const auto up = std::clamp ((h - std::clamp (point.y, 0.0f, h)) / std::max (1.0f, h), 0.0f, 1.0f);
    return { (float)frequency, up * 48.0f - 24.0f };
}

float eqOutputDragGain (float startGainDb, float startY, float currentY, int height)
{
    const auto gain = startGainDb + (startY - currentY) / std::max (1.0f, axisHeight (height)) * 48.0f;
    return std::clamp (gain, -24.0f, 24.0f);
}

juce::String formatEqFrequency (double f, bool compact)
{
    if (f < 1000.0)
    {
        const auto whole = juce::String (roundHalfAwayFromZero (f));
        return compact ? whole : whole + "Hz";
    }

    const auto v = f / 1000.0;
    if (compact && std::abs (v - std::round (v)) <= 0.05)
        return juce::String (roundHalfAwayFromZero (v)) + "k";
    return juce::String (v, v >= 10.0 ? 1 : 2) + "kHz";
}

juce::String formatEqGain (double g)
{
    const auto tenths = std::round (g * 10.0) / 10.0;
    const auto text = juce::String (tenths == 0.0 ? 0.0 : tenths, 1);
    return (tenths > 0.0 ? "+" : "") + text + "dB";
}

juce::String formatEqReadout (const fx::EqBandSettings& band)
{
    return formatEqFrequency (band.frequencyHz, false) + "  " + formatEqGain (band.gainDb) + "  Q " +
           juce::String (band.q, 2);
}

juce::Rectangle<float> eqReadoutBounds (juce::Point<float> anchor, int textLength, int width, int height, float scale)
{
    const auto boxW = std::max ((float)textLength * 6.5f * scale, 92.0f * scale);
    const auto boxH = 20.0f * scale;
    auto place = [] (float v, float limit) { return v < 2.0f ? 2.0f : std::min (v, limit); };
    return { place (anchor.x + 10.0f * scale, (float)width - boxW - 2.0f),
             place (anchor.y - 25.0f * scale, (float)height - boxH - 2.0f), boxW, boxH };
}

float eqFieldProportion (EqField field, double value)
{
    switch (field)
    {
        case EqField::frequency:
            return (float)frequencyToProportion (value);
        case EqField::gain:
            return (float)gainToProportion (value);
        case EqField::q:
        default:
            return (float)std::clamp (std::log (std::clamp (value, 0.2, 10.0) / 0.2) / std::log (50.0), 0.0, 1.0);
    }
}

double eqFieldValue (EqField field, float proportion)
{
    const double p = std::clamp ((double)proportion, 0.0, 1.0);
    switch (field)
    {
        case EqField::frequency:
            return std::round (proportionToFrequency (p));
        case EqField::gain:
            return std::round ((p * 48.0 - 24.0) * 10.0) / 10.0;
        case EqField::q:
        default:
            return std::round (0.2 * std::pow (50.0, p) * 100.0) / 100.0;
    }
}

juce::String eqFieldEditText (EqField field, float proportion)
{
    const double p = std::clamp ((double)proportion, 0.0, 1.0);
    switch (field)
    {
        case EqField::frequency:
            return juce::String (roundHalfAwayFromZero (proportionToFrequency (p)));
        case EqField::gain:
            return juce::String (p * 48.0 - 24.0, 1);
        case EqField::q:
        default:
            return juce::String (0.2 * std::pow (50.0, p), 2);
    }
}

std::optional<float> parseEqFieldText (EqField field, const juce::String& text)
{
    auto t = text.trim().toLowerCase();
    bool removed = false;
    bool kilo = false;

    if (field == EqField::gain)
        t = withoutSuffix (t, "db", removed);
    else if (field == EqField::frequency)
    {
        t = withoutSuffix (t, "hz", removed);
        t = withoutSuffix (t, "k", kilo);
    }

    auto number = readWhole (t);
    if (!number.has_value())
        return std::nullopt;
    if (kilo)
        *number *= 1000.0;
    if (!std::isfinite (*number))
        return std::nullopt;
    return eqFieldProportion (field, *number);
}

std::vector<juce::Point<float>> computeEqCurvePoints (const fx::EqSettings& settings, int width, int height)
{
    const auto w = axisWidth (width), h = axisHeight (height);
    std::vector<juce::Point<float>> points;
    points.reserve ((size_t)numEqCurvePoints);
    for (int k = 0; k < numEqCurvePoints; ++k)
    {
        const double p = (double)k / (double)(numEqCurvePoints - 1);
        const auto level = fx::getEqualiserCurveLevelDb (settings, proportionToFrequency (p));
        points.push_back ({ (float)p * w, h - (float)gainToProportion (level) * h });
    }
    return points;
}
} // namespace orvella::ui
