#include "Library/SafeXmlReader.h"

#include "Library/RegularFileAccess.h"

#include <cstring>

namespace orvella::library
{
namespace
{
// Every character the scan looks for is ASCII, so it walks the UTF-8 bytes and copies nothing.
struct CharScanner
{
    const char* bytes;
    int length;

    explicit CharScanner (const juce::String& text)
        : bytes (text.toRawUTF8())
        , length ((int)text.getNumBytesAsUTF8())
    {
    }

    int size() const noexcept { return length; }

    char at (int index) const noexcept { return index >= 0 && index < length ? bytes[index] : 0; }

    bool matches (int index, const char* prefix) const noexcept
    {
        for (int k = 0; prefix[k] != 0; ++k)
            if (at (index + k) != prefix[k])
                return false;

        return true;
    }

    // The index just past the terminator, or -1 when it never comes.
    int skipPast (int from, const char* terminator) const noexcept
    {
        for (int k = from; k < size(); ++k)
            if (matches (k, terminator))
                return k + (int)std::strlen (terminator);

        return -1;
    }

    // The index of the '>' that ends the tag opened at index, outside quoted attribute values; -1 if none.
    int tagEnd (int index) const noexcept
    {
        char quote = 0;

        for (int k = index + 1; k < size(); ++k)
        {
            const auto c = bytes[k];

            if (quote != 0)
            {
                if (c == quote)
                    quote = 0;
            }
            else if (c == '"' || c == '\'')
            {
                quote = c;
            }
            else if (c == '>')
            {
                return k;
            }
        }

        return -1;
    }
};
} // namespace

bool isXmlShapeSafe (const juce::String& text, int maxNesting)
{
    const CharScanner scanner (text);
    int depth = 0;

    for (int i = 0; i >= 0 && i < scanner.size();)
    {
        if (scanner.at (i) != '<')
        {
            ++i;
        }
        else if (scanner.matches (i, "<!--"))
        {
            i = scanner.skipPast (i + 4, "-->");
        }
        else if (scanner.matches (i, "<![CDATA["))
        {
            i = scanner.skipPast (i + 9, "]]>");
        }
        else if (scanner.matches (i, "<!"))
        {
            return false; // DOCTYPE, ENTITY and the like
        }
        else if (scanner.matches (i, "<?"))
        {
            i = scanner.skipPast (i + 2, "?>");
        }
        else if (scanner.matches (i, "</"))
        {
            i = scanner.skipPast (i + 2, ">");
            --depth;
        }
        else
        {
            const int end = scanner.tagEnd (i);

            if (end < 0)
                return false;

            if (scanner.at (end - 1) != '/' && ++depth > maxNesting)
                return false;

            i = end + 1;
        }
    }

    return true;
}

std::unique_ptr<juce::XmlElement> parseSafeXml (const juce::String& text, int maxNesting)
{
    if (text.isEmpty() || !isXmlShapeSafe (text, maxNesting))
        return nullptr;

    juce::XmlDocument document (text);
    return document.getDocumentElement();
}

std::unique_ptr<juce::XmlElement> parseSafeXmlFile (const juce::File& file, juce::int64 maxBytes, int maxNesting)
{
    const auto text = readRegularFileAsString (file, maxBytes);
    return parseSafeXml (text, maxNesting);
}

bool tagNameEquals (const juce::XmlElement& element, const juce::String& tagName)
{
    return element.getTagName().equalsIgnoreCase (tagName);
}

juce::XmlElement* findFirstChild (const juce::XmlElement& element, const juce::String& tagName)
{
    for (auto* child : element.getChildIterator())
        if (tagNameEquals (*child, tagName))
            return child;

    return nullptr;
}
} // namespace orvella::library
