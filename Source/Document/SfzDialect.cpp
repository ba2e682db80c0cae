#include "Document/SfzDialect.h"

namespace orvella::sfz
{
bool isOrvellaDialectLine (const juce::String& firstLine)
{
    const auto line = firstLine.trim();
    return line.equalsIgnoreCase (dialect_lines::orvellaTone) || line.equalsIgnoreCase (dialect_lines::orvellaDrums);
}

SfzDialect dialectOfText (const juce::String& text)
{
    // A byte-order mark is not part of the line.
    auto start = text.getCharPointer();
    if (*start == (juce::juce_wchar)0xfeff)
        ++start;

    auto end = start;
    while (!end.isEmpty() && *end != '\n' && *end != '\r')
        ++end;

    return isOrvellaDialectLine (juce::String (start, end)) ? SfzDialect::Orvella : SfzDialect::Standard;
}
} // namespace orvella::sfz
