#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstring>

// Character rules shared by the document, the reader and the value parsers. Non-ASCII characters are
// classified by Unicode (as SFZ files made on Windows expect), not by the C locale of the process.
namespace orvella::sfz::text
{
bool isWhitespace (juce::juce_wchar c) noexcept;
bool isNameCharacter (juce::juce_wchar c) noexcept; // letter, digit, '_' or '-'
juce::juce_wchar toLowerCase (juce::juce_wchar c) noexcept;

/** The UTF-8 size of a string; juce::String::getNumBytesAsUTF8 decodes every character to find it. */
inline size_t utf8Size (const juce::String& s) noexcept
{
    return std::strlen (s.toRawUTF8());
}

inline bool isAsciiWhitespace (unsigned char c) noexcept
{
    return c == ' ' || (c >= 9 && c <= 13);
}

inline bool isAsciiNameCharacter (unsigned char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

/** Decodes one UTF-8 character at p (p < end) and returns the position after it; malformed bytes read as one
    character each. */
const char* decodeUtf8 (const char* p, const char* end, juce::juce_wchar& c) noexcept;

/** Trims white space (by the rule above) from both ends of a UTF-8 range. */
void trimRangeSlowly (const char*& start, const char*& end) noexcept;

inline void trimRange (const char*& start, const char*& end) noexcept
{
    while (start < end && isAsciiWhitespace ((unsigned char)*start))
        ++start;

    while (end > start && isAsciiWhitespace ((unsigned char)end[-1]))
        --end;

    // Only text that starts or ends outside ASCII can hold other white space at its ends.
    if (start < end && (((unsigned char)*start) >= 0x80 || ((unsigned char)end[-1]) >= 0x80))
        trimRangeSlowly (start, end);
}

/** Trims a string by the rule above; returns the same string when nothing needs trimming. */
juce::String trimmed (const juce::String& s);

/** Trims and lower-cases; returns the same string when it already is in that form. */
juce::String normaliseName (const juce::String& s);

/** The same for a raw UTF-8 range (the reader's fast path). */
juce::String normaliseName (const char* start, const char* end);

/** A UTF-8 range lower-cased by the rule above, untrimmed; linear in its length. */
juce::String lowerCased (const char* start, const char* end);

/** Drops a leading double quote or apostrophe and then a trailing one (only after a leading one). */
juce::String unquote (const juce::String& trimmedText);
} // namespace orvella::sfz::text
