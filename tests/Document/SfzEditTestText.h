#pragma once

#include "Document/SfzReader.h"

namespace orvella::sfz::testing
{
/** A document from SFZ text written on one line: every " <" starts a new line, where the reader expects a
    header. */
inline SfzDocument documentOf (const juce::String& text, const juce::String& path = "/instruments/Test.sfz")
{
    return parseSfzText (text.replace (" <", "\n<"), path).document;
}

/** The same for a file Orvella wrote, read in its own dialect. */
inline SfzDocument orvellaDocumentOf (const juce::String& text, const juce::String& path = "/instruments/Test.sfz")
{
    auto document = documentOf (text, path);
    document.dialect = SfzDialect::Orvella;
    return document;
}

/** One line per section, "<type> name=value ..." in stored order: short enough to compare whole documents. */
inline juce::String flatten (const SfzDocument& document)
{
    juce::StringArray lines;

    for (const auto& section : document.sections)
    {
        juce::String line = "<" + sectionTypeName (section.type) + ">";

        for (const auto& opcode : section.opcodes)
            line << " " << opcode.name << "=" << opcode.value;

        lines.add (line);
    }

    return lines.joinIntoString ("\n");
}

/** The same for SFZ text, so an expectation can be written as SFZ. */
inline juce::String flattenText (const juce::String& text)
{
    return flatten (documentOf (text));
}
} // namespace orvella::sfz::testing
