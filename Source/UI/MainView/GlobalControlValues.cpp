#include "UI/MainView/GlobalControlValues.h"

#include "UI/Common/UiRounding.h"

#include <cmath>

namespace orvella::ui
{
namespace
{
double clampFinite (double value, double low, double high, double fallback) noexcept
{
    if (!std::isfinite (value))
        return fallback;
    return juce::jlimit (low, high, value);
}

float unit (float value) noexcept
{
    return static_cast<float> (clampFinite (value, 0.0, 1.0, 0.0));
}

// The number a typed text reads as, or nothing when that is not finite.
std::optional<double> finiteNumber (const juce::String& text)
{
    const auto number = text.getDoubleValue();
    if (!std::isfinite (number))
        return std::nullopt;
    return number;
}

// The leading integer read the C way: optional sign, then digits, the rest ignored; no digits is 0.
int leadingInteger (const juce::String& text)
{
    auto p = text.getCharPointer();
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = (p.getAndAdvance() == '-');
    long long magnitude = 0;
    while (p.isDigit())
    {
        magnitude = std::min<long long> (magnitude * 10 + (p.getAndAdvance() - '0'), 1000000);
    }
    return static_cast<int> (negative ? -magnitude : magnitude);
}
} // namespace

double volumeDbOfValue (float value) noexcept
{
    return static_cast<double> (unit (value)) * 102.0 - 96.0;
}

double panOfValue (float value) noexcept
{
    return static_cast<double> (unit (value)) * 200.0 - 100.0;
}

int pitchBendSemitonesOfValue (float value) noexcept
{
    return roundHalfAwayFromZero (clampFinite (static_cast<double> (value) * 12.0, 0.0, 12.0, 0.0));
}

float valueOfVolumeDb (double volumeDb) noexcept
{
    return static_cast<float> ((clampFinite (volumeDb, -96.0, 6.0, 0.0) + 96.0) / 102.0);
}

float valueOfPan (double pan) noexcept
{
    return static_cast<float> ((clampFinite (pan, -100.0, 100.0, 0.0) + 100.0) / 200.0);
}

float valueOfPitchBendSemitones (double semitones) noexcept
{
    return static_cast<float> (clampFinite (semitones, 0.0, 12.0, 0.0) / 12.0);
}

juce::String formatVolumeText (double volumeDb)
{
    if (!(volumeDb > -95.9)) // not a number reads as silence too
        return "-inf";
    auto tenths = std::round (std::min (volumeDb, 6.0) * 10.0) / 10.0;
    if (tenths == 0.0)
        tenths = 0.0; // no "-0.0"
    return juce::String (tenths, 1) + "dB";
}

juce::String formatPanText (double pan)
{
    const auto clamped = clampFinite (pan, -100.0, 100.0, 0.0);
    if (std::abs (clamped) < 0.5)
        return "C";
    return juce::String (roundHalfAwayFromZero (std::abs (clamped))) + (clamped < 0.0 ? "L" : "R");
}

juce::String formatPitchBendEditText (float value, bool isDown)
{
    const auto semitones = pitchBendSemitonesOfValue (value);
    return (isDown && semitones > 0 ? "-" : "") + juce::String (semitones);
}

juce::String formatPitchBendText (float value, bool isDown)
{
    return formatPitchBendEditText (value, isDown) + "st";
}

std::optional<float> parseVolumeText (const juce::String& typed)
{
    const auto text = typed.trim();
    if (text.isEmpty())
        return std::nullopt;
    if (text.containsIgnoreCase ("inf"))
        return 0.0f;
    const auto number = finiteNumber (text.removeCharacters ("dDBb "));
    if (!number)
        return std::nullopt;
    return valueOfVolumeDb (*number);
}

std::optional<float> parsePanText (const juce::String& typed)
{
    const auto text = typed.trim();
    if (text.isEmpty())
        return std::nullopt;
    const auto cleaned = text.removeCharacters (" %").toUpperCase();
    if (cleaned == "C" || cleaned == "CENTER" || cleaned == "CENTRE")
        return 0.5f;

    const auto endsWith = [&cleaned] (juce::juce_wchar side)
    { return cleaned.isNotEmpty() && (cleaned[0] == side || cleaned.getLastCharacter() == side); };
    const bool left = endsWith ('L');
    const bool right = endsWith ('R');
    const auto number = finiteNumber (cleaned.removeCharacters ("LR"));
    if (!number)
        return std::nullopt;

    auto pan = *number;
    if (left)
        pan = -std::abs (pan);
    else if (right)
        pan = std::abs (pan);
    return valueOfPan (pan);
}

std::optional<float> parsePitchBendText (const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty() || !finiteNumber (trimmed))
        return std::nullopt;
    return valueOfPitchBendSemitones (std::abs (leadingInteger (trimmed)));
}

float volumeValueOfController (int controllerValue) noexcept
{
    return static_cast<float> (juce::jlimit (0, 127, controllerValue)) / 127.0f;
}

double panOfController (int controllerValue) noexcept
{
    const auto value = juce::jlimit (0, 127, controllerValue);
    if (value == 64)
        return 0.0;
    if (value > 64)
        return (value - 64) * 100.0 / 63.0;
    return value * 100.0 / 64.0 - 100.0;
}
} // namespace orvella::ui
