#include "SoundEditorTexts.h"

#include "../Common/UiRounding.h"

#include <cmath>

namespace orvella::ui
{
namespace
{
juce::String oneDecimal (double value)
{
    // Values that round to zero would otherwise read "-0.0".
    if (std::abs (value) < 0.05)
        value = 0.0;
    return juce::String (value, 1);
}

juce::String compact (const juce::String& text)
{
    return text.trim().toLowerCase().removeCharacters (" ");
}
} // namespace

juce::String soundSectionName (int section)
{
    const char* const names[] = { "Amp", "Filter", "Pitch" };
    return names[juce::jlimit (0, 2, section)];
}

juce::String timeToText (double seconds)
{
    if (!(seconds > 0.0))
        return "0ms";
    if (seconds < 1.0)
        return juce::String (roundHalfAwayFromZero (seconds * 1000.0)) + "ms";
    if (seconds < 10.0)
        return oneDecimal (seconds) + "s";
    return juce::String (roundHalfAwayFromZero (seconds)) + "s";
}

double parseTimeEntry (const juce::String& text, double currentSeconds)
{
    const auto lowered = text.trim().toLowerCase();
    const auto number = lowered.getDoubleValue();
    if (lowered.contains ("ms"))
        return number / 1000.0;
    if (lowered.contains ("s") || currentSeconds >= 1.0)
        return number;
    return number / 1000.0;
}

double parseDelayText (const juce::String& text, double currentSeconds)
{
    if (text.trim().isEmpty())
        return currentSeconds;
    return parseTimeEntry (text, currentSeconds);
}

juce::String volumeToText (double decibels)
{
    if (decibels <= -120.0)
        return "-inf dB";
    return oneDecimal (decibels) + " dB";
}

juce::String panToText (double pan)
{
    const auto magnitude = std::abs (pan);
    if (magnitude < 0.5)
        return "C";
    return juce::String (roundHalfAwayFromZero (magnitude)) + (pan < 0.0 ? "% L" : "% R");
}

juce::String cutoffToText (double hertz)
{
    if (hertz < 1000.0)
        return juce::String (roundHalfAwayFromZero (hertz)) + " Hz";
    return oneDecimal (hertz / 1000.0) + " kHz";
}

double parseCutoffText (const juce::String& text, double currentHertz)
{
    const auto cleaned = compact (text);
    if (cleaned.isEmpty())
        return currentHertz;
    const auto number = cleaned.getDoubleValue();
    if (cleaned.contains ("khz") || cleaned.endsWithChar ('k'))
        return number * 1000.0;
    if (cleaned.contains ("hz"))
        return number;
    return currentHertz >= 1000.0 ? number * 1000.0 : number;
}

juce::String resonanceToText (double q)
{
    return juce::String (q, 2) + " Q";
}

juce::String resonanceDecibelsToText (double knobValue)
{
    return juce::String (2.0 * knobValue, 1) + " dB";
}

double parseResonanceDecibels (const juce::String& text, double currentKnobValue)
{
    const auto cleaned = text.trim();
    if (cleaned.isEmpty())
        return currentKnobValue;
    return juce::jlimit (0.0, 40.0, cleaned.getDoubleValue()) / 2.0;
}

double parseSemitoneText (const juce::String& text, double currentSemitones)
{
    const auto cleaned = compact (text);
    if (cleaned.isEmpty())
        return currentSemitones;
    const auto number = cleaned.getDoubleValue();
    if (cleaned.contains ("oct") || cleaned.contains ("okt"))
        return number * 12.0;
    if (cleaned.contains ("cent") || cleaned.endsWithChar ('c') || std::abs (number) > 120.0)
        return number / 100.0;
    return number;
}

int pitchTrackCents (double normalised)
{
    return roundHalfAwayFromZero (juce::jlimit (0.0, 1.0, normalised) * 200.0);
}

juce::String pitchTrackToText (double normalised)
{
    const auto cents = pitchTrackCents (normalised);
    if (cents == 0)
        return "Fixed";
    if (cents == 100)
        return "Normal";
    return juce::String (cents);
}

std::optional<double> parsePitchTrackText (const juce::String& text)
{
    const auto lowered = text.trim().toLowerCase();
    if (lowered.isEmpty())
        return std::nullopt;
    if (lowered == "fixed")
        return 0.0;
    if (lowered == "normal")
        return 0.5;
    const auto cents = lowered.removeCharacters ("% c/keycentspernote").getDoubleValue();
    return juce::jlimit (0.0, 200.0, cents) / 200.0;
}

juce::String percentToText (double level)
{
    return juce::String (roundHalfAwayFromZero (juce::jlimit (0.0, 1.0, level) * 100.0)) + "%";
}

std::optional<double> parsePercentEntry (const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return std::nullopt;
    auto x = trimmed.getDoubleValue();
    if (trimmed.containsChar ('%') || x > 1.0)
        x /= 100.0;
    return juce::jlimit (0.0, 1.0, x);
}

juce::String curveValueToText (double shape)
{
    auto value = juce::jlimit (-9.0, 9.0, shape);
    if (std::abs (value) < 5.0e-5)
        value = 0.0;
    return oneDecimal (value);
}

std::optional<double> parseCurveEntry (const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return std::nullopt;
    return juce::jlimit (-9.0, 9.0, trimmed.getDoubleValue());
}

juce::String matrixDepthToText (double depth)
{
    return juce::String (roundHalfAwayFromZero (juce::jlimit (0.0, 1.0, depth) * 200.0 - 100.0)) + "%";
}

std::optional<double> parseMatrixDepthEntry (const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return std::nullopt;
    return (juce::jlimit (-100.0, 100.0, trimmed.getDoubleValue()) + 100.0) / 200.0;
}

float lfoNormalisedToRate (float normalised) noexcept
{
    return 0.01f * std::pow (2000.0f, juce::jlimit (0.0f, 1.0f, normalised));
}

float lfoRateToNormalised (float hertz) noexcept
{
    const auto f = juce::jlimit (0.01f, 20.0f, std::isfinite (hertz) ? hertz : 0.01f);
    return juce::jlimit (0.0f, 1.0f, std::log (f / 0.01f) / std::log (2000.0f));
}

float lfoNormalisedToTime (float normalised) noexcept
{
    if (!(normalised > 0.0f))
        return 0.0f;
    return 0.001f * std::pow (10000.0f, juce::jmin (normalised, 1.0f));
}

float lfoTimeToNormalised (float seconds) noexcept
{
    if (!(seconds > 0.0f))
        return 0.0f;
    return juce::jlimit (0.0f, 1.0f, std::log (juce::jmin (seconds, 10.0f) / 0.001f) / std::log (10000.0f));
}

juce::String formatLfoRate (float hertz)
{
    const auto f = juce::jlimit (0.01f, 20.0f, std::isfinite (hertz) ? hertz : 0.01f);
    if (f < 0.1f)
        return juce::String (f, 2) + "Hz";
    if (f < 10.0f)
        return juce::String (f, 1) + "Hz";
    return juce::String (roundHalfAwayFromZero (f)) + "Hz";
}

juce::String formatLfoTime (float seconds)
{
    return timeToText (seconds);
}

std::optional<float> parseLfoRate (const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return std::nullopt;
    return lfoRateToNormalised (trimmed.getFloatValue());
}

std::optional<float> parseLfoTime (const juce::String& text, bool currentIsSeconds)
{
    if (text.trim().isEmpty())
        return std::nullopt;
    return lfoTimeToNormalised ((float)parseTimeEntry (text, currentIsSeconds ? 1.0 : 0.0));
}
} // namespace orvella::ui
