#include "UI/FxRack/FxParameterText.h"

#include "UI/Common/UiRounding.h"

#include <algorithm>
#include <cmath>

namespace orvella::ui
{
namespace
{
using Unit = fx::EffectParameterUnit;

juce::String decimals (double value, int places)
{
    return juce::String (value, places);
}

float clampToRange (const fx::EffectParameterDescriptor& d, float value)
{
    return std::clamp (value, std::min (d.minimum, d.maximum), std::max (d.minimum, d.maximum));
}

bool isSkewed (const fx::EffectParameterDescriptor& d)
{
    return d.minimum < d.skewCentre && d.skewCentre < d.maximum;
}

double skewOf (const fx::EffectParameterDescriptor& d)
{
    return std::log (0.5) / std::log ((double)(d.skewCentre - d.minimum) / (double)(d.maximum - d.minimum));
}

juce::String dropTrailing (juce::String text, const char* characters)
{
    while (text.isNotEmpty() && juce::String (characters).containsChar (text.getLastCharacter()))
        text = text.dropLastCharacters (1);
    return text;
}
} // namespace

juce::String formatParameterValue (const fx::EffectParameterDescriptor& d, float value)
{
    const double x = value;
    switch (d.unit)
    {
        case Unit::percentage:
            return juce::String (roundHalfAwayFromZero (d.maximum <= 1.0f ? x * 100.0 : x)) + "%";
        case Unit::frequency:
            if (d.decimals > 0)
                return decimals (x, d.decimals) + "Hz";
            if (x < 1000.0)
                return juce::String (roundHalfAwayFromZero (x));
            return decimals (x / 1000.0, 1) + "k";
        case Unit::milliseconds:
            if (d.decimals > 0)
                return decimals (x, d.decimals) + "ms";
            return juce::String (roundHalfAwayFromZero (x)) + "ms";
        case Unit::seconds:
            return decimals (x, 2) + "s";
        case Unit::decibels:
            return decimals (x, 1) + "dB";
        case Unit::onOff:
            return x >= 0.5 ? "On" : "Off";
        case Unit::choice:
        {
            const int count = std::max (0, d.numChoices);
            const int index = count > 0 ? std::clamp (roundHalfAwayFromZero (x), 0, count - 1) : 0;
            if (d.choiceNames != nullptr && count > 0)
                return d.choiceNames[index];
            return juce::String (index);
        }
        case Unit::plain:
        default:
            return decimals (x, 2);
    }
}

std::optional<float> parseParameterText (const fx::EffectParameterDescriptor& d, const juce::String& text)
{
    auto t = text.trim().toLowerCase();

    if (d.unit == Unit::onOff)
    {
        if (t == "on" || t == "true" || t == "yes")
            return 1.0f;
        if (t == "off" || t == "false" || t == "no")
            return 0.0f;
    }

    const bool hadK = t.containsChar ('k');
    auto number = dropTrailing (t, "%");
    number = dropTrailing (number, "hz");
    number = dropTrailing (number, "db");
    number = dropTrailing (number, "ms");
    number = dropTrailing (number, "s");
    number = number.trim();
    if (number.isEmpty())
        return std::nullopt;

    double value = number.getDoubleValue();
    if (!std::isfinite (value))
        return std::nullopt;
    if (hadK && d.unit == Unit::frequency)
        value *= 1000.0;
    if (d.unit == Unit::percentage && d.maximum <= 1.0f)
        value /= 100.0;

    return parameterToProportion (d, (float)value);
}

float parameterToProportion (const fx::EffectParameterDescriptor& d, float value)
{
    const float a = d.minimum, b = d.maximum;
    if (!std::isfinite (value))
        value = d.defaultValue;
    const float x = clampToRange (d, value);

    if (d.unit == Unit::onOff)
        return x >= 0.5f ? 1.0f : 0.0f;
    if (b <= a)
        return 0.0f;
    if (d.unit == Unit::choice)
        return std::clamp ((float)(std::round (x) - a) / (b - a), 0.0f, 1.0f);

    const float linear = (x - a) / (b - a);
    if (isSkewed (d))
        return std::clamp ((float)std::pow ((double)linear, skewOf (d)), 0.0f, 1.0f);
    return std::clamp (linear, 0.0f, 1.0f);
}

float proportionToParameter (const fx::EffectParameterDescriptor& d, float proportion)
{
    const float a = d.minimum, b = d.maximum;
    const float p = std::isfinite (proportion) ? std::clamp (proportion, 0.0f, 1.0f) : 0.0f;

    if (d.unit == Unit::onOff)
        return p >= 0.5f ? 1.0f : 0.0f;
    if (d.unit == Unit::choice)
        return (float)std::round (a + (b - a) * p);
    if (isSkewed (d))
        return clampToRange (d, (float)(a + (b - a) * std::pow ((double)p, 1.0 / skewOf (d))));
    return clampToRange (d, a + (b - a) * p);
}

juce::String formatAmountText (float amount)
{
    return juce::String (roundHalfAwayFromZero ((double)amount * 100.0)) + "%";
}

std::optional<float> parseAmountText (const juce::String& text)
{
    auto t = text.trim();
    if (t.endsWithChar ('%'))
        t = t.dropLastCharacters (1).trim();
    if (t.isEmpty())
        return std::nullopt;

    const auto value = t.getDoubleValue() / 100.0;
    if (!std::isfinite (value))
        return std::nullopt;
    return (float)std::clamp (value, 0.0, 1.0);
}
} // namespace orvella::ui
