#pragma once

#include "Document/SfzDocument.h"

namespace orvella::sfz::testing
{
/** One line per section and per opcode ("region@3", "  lokey=[60]@4"), so that a failing comparison shows
    the whole document. */
inline juce::String dumpSections (const SfzDocument& document)
{
    juce::String out;

    for (const auto& section : document.sections)
    {
        out << sectionTypeName (section.type) << "@" << section.line << "\n";

        for (const auto& opcode : section.opcodes)
            out << "  " << opcode.name << "=[" << opcode.value << "]@" << opcode.line << "\n";
    }

    return out;
}

/** True when every section's index maps exactly its names to their last occurrence. */
inline bool indexIsConsistent (const SfzSection& section)
{
    std::unordered_map<std::string, int> expected;

    for (size_t i = 0; i < section.opcodes.size(); ++i)
        expected[section.opcodes[i].name.toStdString()] = (int) i;

    return expected == section.index;
}
} // namespace orvella::sfz::testing
