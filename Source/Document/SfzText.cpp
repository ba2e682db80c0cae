#include "Document/SfzText.h"

#include <cwctype>
#include <string>
#include <locale>

namespace orvella::sfz::text
{
namespace
{
// The process may run in the "C" locale, which knows only ASCII; Unicode classification comes from C.UTF-8.
const std::ctype<wchar_t>* unicodeCtype()
{
    static const std::ctype<wchar_t>* facet = []() -> const std::ctype<wchar_t>*
    {
        static std::locale locale = []()
        {
            for (auto* name : { "C.UTF-8", "C.utf8", "en_US.UTF-8" })
            {
                try
                {
                    return std::locale (name);
                }
                catch (...)
                {
                }
            }
            return std::locale::classic();
        }();
        return &std::use_facet<std::ctype<wchar_t>> (locale);
    }();
    return facet;
}
} // namespace

bool isWhitespace (juce::juce_wchar c) noexcept
{
    if (c < 128)
        return isAsciiWhitespace ((unsigned char)c);

    return unicodeCtype()->is (std::ctype_base::space, (wchar_t)c);
}

bool isNameCharacter (juce::juce_wchar c) noexcept
{
    if (c < 128)
        return isAsciiNameCharacter ((unsigned char)c);

    return unicodeCtype()->is (std::ctype_base::alnum, (wchar_t)c);
}

juce::juce_wchar toLowerCase (juce::juce_wchar c) noexcept
{
    if (c < 128)
        return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;

    return (juce::juce_wchar)unicodeCtype()->tolower ((wchar_t)c);
}

const char* decodeUtf8 (const char* p, const char* end, juce::juce_wchar& c) noexcept
{
    const auto b0 = (unsigned char)*p;

    if (b0 < 0x80)
    {
        c = b0;
        return p + 1;
    }

    int extra = 0;
    juce::juce_wchar value = 0;

    if ((b0 & 0xe0) == 0xc0)
    {
        extra = 1;
        value = b0 & 0x1f;
    }
    else if ((b0 & 0xf0) == 0xe0)
    {
        extra = 2;
        value = b0 & 0x0f;
    }
    else if ((b0 & 0xf8) == 0xf0)
    {
        extra = 3;
        value = b0 & 0x07;
    }
    else
    {
        c = b0;
        return p + 1;
    }

    if (end - p <= extra)
    {
        c = b0;
        return p + 1;
    }

    for (int i = 1; i <= extra; ++i)
    {
        const auto b = (unsigned char)p[i];

        if ((b & 0xc0) != 0x80)
        {
            c = b0;
            return p + 1;
        }

        value = (value << 6) | (b & 0x3f);
    }

    c = value;
    return p + extra + 1;
}

namespace
{
// Start of the last UTF-8 character before end.
const char* previousCharacter (const char* start, const char* end) noexcept
{
    auto* p = end - 1;
    int steps = 0;

    while (p > start && steps < 3 && ((unsigned char)*p & 0xc0) == 0x80)
    {
        --p;
        ++steps;
    }

    return p;
}
} // namespace

void trimRangeSlowly (const char*& start, const char*& end) noexcept
{
    while (start < end)
    {
        juce::juce_wchar c;
        auto* next = decodeUtf8 (start, end, c);

        if (!isWhitespace (c))
            break;

        start = next;
    }

    while (end > start)
    {
        auto* p = previousCharacter (start, end);
        juce::juce_wchar c;
        decodeUtf8 (p, end, c);

        if (!isWhitespace (c))
            break;

        end = p;
    }
}

juce::String trimmed (const juce::String& s)
{
    auto* start = s.toRawUTF8();
    auto* end = start + utf8Size (s);
    auto* newStart = start;
    auto* newEnd = end;
    trimRange (newStart, newEnd);

    if (newStart == start && newEnd == end)
        return s;

    return juce::String::fromUTF8 (newStart, (int)(newEnd - newStart));
}

juce::String normaliseName (const char* start, const char* end)
{
    trimRange (start, end);

    bool plain = true;

    for (auto* p = start; p < end; ++p)
    {
        const auto b = (unsigned char)*p;

        if (b >= 0x80 || (b >= 'A' && b <= 'Z'))
        {
            plain = false;
            break;
        }
    }

    if (plain)
        return juce::String::fromUTF8 (start, (int)(end - start));

    return lowerCased (start, end);
}

juce::String lowerCased (const char* start, const char* end)
{
    // One pass into a buffer: appending to a juce::String measures the whole string each time.
    std::u32string characters;
    characters.reserve ((size_t)(end - start));

    for (auto* p = start; p < end;)
    {
        juce::juce_wchar c;
        p = decodeUtf8 (p, end, c);
        characters.push_back ((char32_t)toLowerCase (c));
    }

    return juce::String (juce::CharPointer_UTF32 (reinterpret_cast<const juce::juce_wchar*> (characters.c_str())));
}

juce::String normaliseName (const juce::String& s)
{
    auto* start = s.toRawUTF8();
    auto* end = start + utf8Size (s);

    if (start == end)
        return s;

    bool plain = !isAsciiWhitespace ((unsigned char)*start) && !isAsciiWhitespace ((unsigned char)end[-1]);

    for (auto* p = start; plain && p < end; ++p)
    {
        const auto b = (unsigned char)*p;
        plain = b < 0x80 && !(b >= 'A' && b <= 'Z');
    }

    if (plain)
        return s;

    return normaliseName (start, end);
}

juce::String unquote (const juce::String& t)
{
    if (t.isEmpty())
        return t;

    const auto first = t[0];

    if (first != '"' && first != '\'')
        return t;

    auto rest = t.substring (1);

    if (rest.isNotEmpty())
    {
        const auto last = rest.getLastCharacter();

        if (last == '"' || last == '\'')
            rest = rest.dropLastCharacters (1);
    }

    return rest;
}
} // namespace orvella::sfz::text
