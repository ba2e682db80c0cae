#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace orvella::library
{
/** XML read from files that other programs or other machines wrote. JUCE's parser follows a
    document type's entity definitions and recurses once per nesting level, so a hostile file could
    expand without bound or overflow the stack. Here only text is parsed (never through an input source
    that could pull in other files), any "<!" that is not a comment or CDATA (a DOCTYPE, an ENTITY) is
    refused, and the nesting depth is counted before the parser runs. Any thread. */

inline constexpr int defaultMaxXmlNesting = 128;

/** The document element of the text, or null when it is not well-formed, holds a DOCTYPE or other
    declaration, or nests deeper than maxNesting. */
std::unique_ptr<juce::XmlElement> parseSafeXml (const juce::String& text, int maxNesting = defaultMaxXmlNesting);

/** Reads a plain file whole and parses it like parseSafeXml; null for a missing file or one larger
    than maxBytes, which is checked before anything is read. */
std::unique_ptr<juce::XmlElement> parseSafeXmlFile (const juce::File& file, juce::int64 maxBytes,
                                                    int maxNesting = defaultMaxXmlNesting);

/** True when the text's elements never nest deeper than maxNesting and it holds no declaration other
    than comments, CDATA and processing instructions. */
bool isXmlShapeSafe (const juce::String& text, int maxNesting);

/** Tag comparison without regard to case, written out: JUCE's hasTagName asserts on a case mismatch. */
bool tagNameEquals (const juce::XmlElement& element, const juce::String& tagName);

/** The first child whose tag equals the name without regard to case, or null. */
juce::XmlElement* findFirstChild (const juce::XmlElement& element, const juce::String& tagName);
} // namespace orvella::library
