#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace orvella::sfz
{
/** The same text as name.toUpperCase(), which names are folded with to match ignoring case. The
    ASCII names files mostly hold are folded byte by byte: toUpperCase rebuilds a string a
    character at a time, and instruments of thousands of groups fold each name several times. */
inline juce::String upperCaseName (const juce::String& name)
{
    const auto* text = name.toRawUTF8();
    bool hasLower = false;
    size_t length = 0;

    for (; text[length] != 0; ++length)
    {
        const auto c = (unsigned char)text[length];
        if (c >= 0x80)
            return name.toUpperCase();
        hasLower = hasLower || (c >= 'a' && c <= 'z');
    }

    if (!hasLower)
        return name;

    std::string folded (text, length);
    for (auto& c : folded)
        if (c >= 'a' && c <= 'z')
            c = (char)(c - 'a' + 'A');
    return juce::String::fromUTF8 (folded.data(), (int)length);
}
} // namespace orvella::sfz
