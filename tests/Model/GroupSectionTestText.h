#pragma once

#include "Document/SfzReader.h"

#include <gtest/gtest.h>

namespace orvella::sfz::testing
{
/** A document read from SFZ text; the test fails when the text does not parse. */
inline SfzDocument documentOf (const juce::String& text)
{
    auto result = parseSfzText (text, "/tmp/orvella-structure-test.sfz");
    EXPECT_TRUE (result.error.isEmpty()) << result.error;
    return std::move (result.document);
}

/** Sections as "group(group_label=A)" and "region(sample=a1 seq_position=1)", one per line, with every
    opcode in stored order: the whole shape of a document in one comparable text. */
inline juce::String shapeOf (const SfzDocument& document)
{
    juce::String out;
    for (const auto& section : document.sections)
    {
        out << sectionTypeName (section.type) << "(";
        juce::StringArray parts;
        for (const auto& opcode : section.opcodes)
            parts.add (opcode.name + "=" + opcode.value);
        out << parts.joinIntoString (" ") << ")\n";
    }
    return out;
}
} // namespace orvella::sfz::testing
