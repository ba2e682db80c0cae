#include "Document/OpcodesFormatting.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace orvella::sfz
{
juce::String fixedNotation (double value, int decimals)
{
    // std::to_chars writes what printf writes in the "C" locale, whatever locale the host process has set:
    // a comma-decimal locale must never turn "-6.021" into "-6,021", which reads back as -6.
    decimals = juce::jlimit (0, 17, decimals);
    std::array<char, 400> buffer{}; // the largest double has 309 digits before the point
    const auto [end, code] =
        std::to_chars (buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, decimals);
    if (code != std::errc())
        return "0";
    return juce::String (buffer.data(), (size_t)(end - buffer.data()));
}

juce::String formatFixed (double value, int decimals)
{
    return fixedNotation (std::isfinite (value) ? value : 0.0, decimals);
}

juce::String formatNumber (double value, int decimals)
{
    auto text = formatFixed (value, decimals);

    if (text.containsChar ('.'))
    {
        text = text.trimCharactersAtEnd ("0");
        text = text.trimCharactersAtEnd (".");
    }

    if (text.isEmpty() || text == "-0")
        return "0";

    return text;
}

juce::String unquoteOpcodeValue (const juce::String& text)
{
    auto value = text.trim();

    if (value.startsWithChar ('"') || value.startsWithChar ('\''))
    {
        value = value.substring (1);

        if (value.endsWithChar ('"') || value.endsWithChar ('\''))
            value = value.dropLastCharacters (1);
    }

    return value;
}

bool isSignedIntegerText (const juce::String& text)
{
    return text.isNotEmpty() && text.containsOnly ("0123456789-+");
}

double roundHalfAway (double value)
{
    return std::round (value);
}

float toFloat (double value)
{
    constexpr auto limit = (double)std::numeric_limits<float>::max();
    return (float)juce::jlimit (-limit, limit, value);
}

juce::String twoDigits (int number)
{
    // Opcode readers build names from these hundreds of times per section: share the texts.
    static const auto table = []
    {
        std::array<juce::String, 100> texts;
        for (int i = 0; i < 100; ++i)
            texts[(size_t)i] = juce::String (i).paddedLeft ('0', 2);
        return texts;
    }();

    if (number >= 0 && number < 100)
        return table[(size_t)number];

    return juce::String (number).paddedLeft ('0', 2);
}
} // namespace orvella::sfz
