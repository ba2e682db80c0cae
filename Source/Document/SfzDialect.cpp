#include "Document/SfzDialect.h"

#include "Library/LibraryFileAccess.h"

#include <cstring>

namespace orvella::sfz
{
namespace
{
constexpr int leadingLines = 8;
// Eight comment lines fit many times over; a longer head is not a comment block Orvella wrote.
constexpr size_t headBytes = 64 * 1024;

SfzFileMark markOfLine (const juce::String& line)
{
    SfzFileMark mark;
    if (line.containsIgnoreCase ("Orvella: Drums"))
        mark.layout = SfzMarkedLayout::drums;
    else if (line.containsIgnoreCase ("Orvella: Tone"))
        mark.layout = SfzMarkedLayout::tone;
    else
        return mark;

    if (line.equalsIgnoreCase (dialect_lines::orvellaTone) || line.equalsIgnoreCase (dialect_lines::orvellaDrums))
        mark.dialect = SfzDialect::Orvella;
    return mark;
}

SfzFileMark markOfHead (const char* p, const char* end)
{
    if (end - p >= 3 && std::memcmp (p, "\xEF\xBB\xBF", 3) == 0)
        p += 3;

    for (int line = 0; line < leadingLines && p < end; ++line)
    {
        auto* lineEnd = p;
        while (lineEnd < end && *lineEnd != '\n' && *lineEnd != '\r')
            ++lineEnd;

        const auto text = juce::String::fromUTF8 (p, (int)(lineEnd - p)).trim();
        if (text.startsWith ("//") || text.startsWith (";"))
        {
            if (const auto mark = markOfLine (text); mark.isMarked())
                return mark;
        }
        else if (text.isNotEmpty())
        {
            break;
        }

        p = lineEnd;
        if (p < end && *p == '\r' && p + 1 < end && p[1] == '\n')
            ++p;
        if (p < end)
            ++p;
    }

    return {};
}
} // namespace

SfzFileMark readFileMark (const juce::String& text)
{
    const auto* start = text.toRawUTF8();
    return markOfHead (start, start + strnlen (start, headBytes));
}

SfzFileMark readFileMark (const juce::File& file)
{
    auto stream = library::openLibraryFile (file);
    if (stream == nullptr)
        return {};

    juce::MemoryBlock head;
    stream->readIntoMemoryBlock (head, (ssize_t)headBytes);
    const auto* bytes = static_cast<const unsigned char*> (head.getData());

    // A UTF-16 file is read as the reader reads it.
    if (head.getSize() >= 2 && ((bytes[0] == 0xff && bytes[1] == 0xfe) || (bytes[0] == 0xfe && bytes[1] == 0xff)))
        return readFileMark (juce::String::createStringFromData (head.getData(), (int)head.getSize()));

    const auto* data = static_cast<const char*> (head.getData());
    return markOfHead (data, data + head.getSize());
}
} // namespace orvella::sfz
