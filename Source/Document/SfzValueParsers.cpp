#include "Document/SfzValueParsers.h"

#include "Document/SfzText.h"

#include <cmath>
#include <limits>

namespace orvella::sfz
{
namespace
{
juce::String unquoted (const juce::String& t)
{
    return text::unquote (text::trimmed (t));
}

bool onlyCharacters (const juce::String& t, const char* allowed)
{
    return t.containsOnly (allowed);
}

// atoi with saturation instead of undefined overflow.
long long readAtoi (const juce::String& t)
{
    auto p = t.getCharPointer();

    while (text::isWhitespace (*p))
        ++p;

    bool negative = false;

    if (*p == '-' || *p == '+')
    {
        negative = (*p == '-');
        ++p;
    }

    long long value = 0;
    constexpr long long limit = (long long)std::numeric_limits<int>::max() + 1;

    for (; *p >= '0' && *p <= '9'; ++p)
        value = std::min (limit, value * 10 + (*p - '0'));

    value = negative ? -value : value;
    return juce::jlimit ((long long)std::numeric_limits<int>::min(), (long long)std::numeric_limits<int>::max(), value);
}

int clampNote (long long note)
{
    return (int)juce::jlimit (0LL, 127LL, note);
}
} // namespace

std::optional<int> parseInteger (const juce::String& textIn)
{
    const auto t = unquoted (textIn);

    if (t.isEmpty() || !onlyCharacters (t, "0123456789-+"))
        return std::nullopt;

    return (int)readAtoi (t);
}

std::optional<double> parseDouble (const juce::String& textIn)
{
    const auto t = unquoted (textIn);

    if (t.isEmpty())
        return std::nullopt;

    return t.getDoubleValue();
}

std::optional<double> parseFiniteDouble (const juce::String* text)
{
    if (text == nullptr)
        return std::nullopt;
    const auto value = parseDouble (*text);
    return value && std::isfinite (*value) ? value : std::nullopt;
}

std::optional<int> parseNoteNumber (const juce::String& textIn)
{
    const auto t = unquoted (textIn);

    if (t.isEmpty())
        return std::nullopt;

    if (onlyCharacters (t, "0123456789-"))
        return clampNote (readAtoi (t));

    const auto upper = t.toUpperCase();

    if (upper.length() < 2)
        return std::nullopt;

    static constexpr int pitchClasses[] = { 9, 11, 0, 2, 4, 5, 7 }; // A B C D E F G
    const auto letter = upper[0];

    if (letter < 'A' || letter > 'G')
        return std::nullopt;

    long long pitchClass = pitchClasses[letter - 'A'];
    int octaveStart = 1;

    if (upper[1] == '#')
    {
        ++pitchClass;
        octaveStart = 2;
    }
    else if (upper[1] == 'B')
    {
        --pitchClass;
        octaveStart = 2;
    }

    const auto octave = upper.substring (octaveStart);

    if (!onlyCharacters (octave, "0123456789-"))
        return std::nullopt;

    return clampNote (pitchClass + 12 * readAtoi (octave) + 12);
}

double normaliseCutoff (double value)
{
    if (!std::isfinite (value))
        return 20000.0;

    if (value >= 0.0 && value <= 1.0)
        return 20.0 + value * 19980.0;

    return juce::jlimit (20.0, 20000.0, value);
}
} // namespace orvella::sfz
