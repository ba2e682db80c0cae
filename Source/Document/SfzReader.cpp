#include "Document/SfzReader.h"

#include "Document/SfzText.h"
#include "Library/LibraryFileAccess.h"

#include <cstring>
#include <string_view>
#include <unordered_map>

namespace orvella::sfz
{
namespace
{
// The reader works on the text's UTF-8 bytes; ASCII takes the fast path and anything else is decoded.
class LineReader
{
public:
    LineReader (SfzReadResult& r)
        : result (r)
    {
    }

    void readLine (const char* s, const char* e, int lineNumber)
    {
        while (s < e)
        {
            if (*s == '<')
            {
                const auto* close = static_cast<const char*> (std::memchr (s + 1, '>', (size_t)(e - s - 1)));

                if (close == nullptr)
                {
                    warnOnce (malformedWarned, SfzReaderMessages::malformedHeaders);
                    return;
                }

                result.document.addSection (headerType (s + 1, close), lineNumber);
                s = skipWhitespace (close + 1, e);
                continue;
            }

            if (result.document.sections.empty())
            {
                warnOnce (orphanWarned, SfzReaderMessages::opcodesBeforeHeader);
                return;
            }

            readOpcodes (s, e, lineNumber);
            return;
        }
    }

private:
    static bool isWhitespaceAt (const char* p, const char* e, const char*& next) noexcept
    {
        const auto b = (unsigned char)*p;

        if (b < 0x80)
        {
            next = p + 1;
            return text::isAsciiWhitespace (b);
        }

        juce::juce_wchar c;
        next = text::decodeUtf8 (p, e, c);
        return text::isWhitespace (c);
    }

    static bool isNameAt (const char* p, const char* e, const char*& next) noexcept
    {
        const auto b = (unsigned char)*p;

        if (b < 0x80)
        {
            next = p + 1;
            return text::isAsciiNameCharacter (b);
        }

        juce::juce_wchar c;
        next = text::decodeUtf8 (p, e, c);
        return text::isNameCharacter (c);
    }

    static const char* skipWhitespace (const char* p, const char* e) noexcept
    {
        const char* next;

        while (p < e && isWhitespaceAt (p, e, next))
            p = next;

        return p;
    }

    static const char* endOfName (const char* p, const char* e) noexcept
    {
        const char* next;

        while (p < e && isNameAt (p, e, next))
            p = next;

        return p;
    }

    static bool equalsAsciiLower (const char* s, const char* e, const char* lower) noexcept
    {
        const auto length = std::strlen (lower);

        if ((size_t)(e - s) != length)
            return false;

        for (size_t i = 0; i < length; ++i)
        {
            auto c = (unsigned char)s[i];

            if (c >= 'A' && c <= 'Z')
                c = (unsigned char)(c + ('a' - 'A'));

            if (c != (unsigned char)lower[i])
                return false;
        }

        return true;
    }

    static int headerType (const char* s, const char* e)
    {
        text::trimRange (s, e);

        for (auto* p = s; p < e; ++p)
            if ((unsigned char)*p >= 0x80)
                return sectionTypeFromName (juce::String::fromUTF8 (s, (int)(e - s)));

        if (equalsAsciiLower (s, e, "region"))
            return SfzSectionType::Region;
        if (equalsAsciiLower (s, e, "group"))
            return SfzSectionType::Group;
        if (equalsAsciiLower (s, e, "global"))
            return SfzSectionType::Global;
        if (equalsAsciiLower (s, e, "control"))
            return SfzSectionType::Control;
        if (equalsAsciiLower (s, e, "master"))
            return SfzSectionType::Master;

        return SfzSectionType::Unknown;
    }

    // Where an unquoted value starting at p ends: before the first white space that is followed by name=.
    static const char* endOfUnquotedValue (const char* p, const char* e) noexcept
    {
        const char* next;

        while (p < e)
        {
            if (!isWhitespaceAt (p, e, next))
            {
                p = next;
                continue;
            }

            const auto* spaceStart = p;
            const auto* nameStart = skipWhitespace (p, e);
            const auto* nameEnd = endOfName (nameStart, e);

            if (nameEnd > nameStart)
            {
                const auto* equals = skipWhitespace (nameEnd, e);

                if (equals < e && *equals == '=')
                    return spaceStart;
            }

            p = nameEnd;
        }

        return e;
    }

    void readOpcodes (const char* p, const char* e, int lineNumber)
    {
        auto& section = result.document.sections.back();
        p = skipWhitespace (p, e);

        // Most regions hold a handful of opcodes; skip the first few regrowths of the list.
        if (section.opcodes.capacity() == 0)
            section.opcodes.reserve (8);

        while (p < e)
        {
            const auto* nameStart = p;
            const auto* nameEnd = endOfName (p, e);

            if (nameEnd == nameStart)
            {
                juce::juce_wchar ignored;
                p = skipWhitespace (text::decodeUtf8 (p, e, ignored), e);
                continue;
            }

            const auto* afterName = skipWhitespace (nameEnd, e);

            if (afterName >= e || *afterName != '=')
            {
                p = afterName; // a stray word
                continue;
            }

            const auto* valueStart = skipWhitespace (afterName + 1, e);
            const char* valueEnd;

            if (valueStart < e && *valueStart == '"')
            {
                ++valueStart;
                const auto* quote = static_cast<const char*> (std::memchr (valueStart, '"', (size_t)(e - valueStart)));
                valueEnd = quote != nullptr ? quote : e;
                p = quote != nullptr ? quote + 1 : e;
            }
            else
            {
                valueEnd = endOfUnquotedValue (valueStart, e);
                p = valueEnd;
            }

            text::trimRange (valueStart, valueEnd);
            section.appendOpcode (nameFor (nameStart, nameEnd),
                                  juce::String::fromUTF8 (valueStart, (int)(valueEnd - valueStart)), lineNumber);
            p = skipWhitespace (p, e);
        }
    }

    // Opcode names repeat across thousands of regions; each distinct spelling is made into a string once.
    // The keys point into the text being parsed, which outlives the reader.
    const juce::String& nameFor (const char* s, const char* e)
    {
        const std::string_view key (s, (size_t)(e - s));
        const auto it = names.find (key);

        if (it != names.end())
            return it->second;

        return names.emplace (key, text::normaliseName (s, e)).first->second;
    }

    void warnOnce (bool& warned, const char* message)
    {
        if (!warned)
            result.warnings << message;

        warned = true;
    }

    SfzReadResult& result;
    std::unordered_map<std::string_view, juce::String> names;
    bool malformedWarned = false, orphanWarned = false;
};
} // namespace

SfzReadResult parseSfzText (const juce::String& text, const juce::String& sourcePath)
{
    SfzReadResult result;
    result.document.sourcePath = sourcePath;
    result.document.dialect = dialectOfText (text);

    LineReader reader (result);
    const auto* p = text.toRawUTF8();
    const auto* end = p + text::utf8Size (text);
    int lineNumber = 1;

    while (p < end)
    {
        const auto* q = p;
        const char* contentEnd = nullptr;

        for (; q < end; ++q)
        {
            const auto c = *q;

            if (c == '\n' || c == '\r')
                break;

            // Comments cut the line wherever they stand, inside quotes too.
            if (contentEnd == nullptr && (c == ';' || (c == '/' && q + 1 < end && q[1] == '/')))
                contentEnd = q;
        }

        const auto* s = p;
        const auto* e = contentEnd != nullptr ? contentEnd : q;
        text::trimRange (s, e);
        reader.readLine (s, e, lineNumber);

        if (q < end && *q == '\r' && q + 1 < end && q[1] == '\n')
            ++q;

        p = q + 1;
        ++lineNumber;
    }

    if (result.document.sections.empty())
        result.error = SfzReaderMessages::noHeaders;

    return result;
}

SfzReadResult readSfzFile (const juce::String& path)
{
    const juce::File file (path);

    if (library::libraryFileExists (file))
    {
        const auto text = library::readLibraryFileAsString (file);

        if (text.isEmpty())
        {
            SfzReadResult result;
            result.error = SfzReaderMessages::fileEmpty;
            return result;
        }

        return parseSfzText (text, path);
    }

    SfzReadResult result;
    result.error = SfzReaderMessages::fileNotFound;
    juce::String package, entry;

    if (library::splitPackageEntryPath (path, package, entry))
    {
        juce::String packageError;

        if (library::getCachedArchive (package, &packageError) == nullptr && packageError.isNotEmpty())
            result.error = packageError;
    }

    return result;
}
} // namespace orvella::sfz
