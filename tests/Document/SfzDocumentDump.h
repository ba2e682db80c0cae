#pragma once

#include "Document/SfzDocument.h"

#include <map>
#include <string>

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

/** True when the section's index holds exactly its names, each at its last occurrence. */
inline bool indexIsConsistent (const SfzSection& section)
{
    std::map<std::string, int> expected;

    for (size_t i = 0; i < section.opcodes.size(); ++i)
        expected[section.opcodes[i].name.toStdString()] = (int)i;

    if (section.index.size() != expected.size())
        return false;

    for (const auto& [name, position] : expected)
        if (section.index.find (name, section.opcodes) != position)
            return false;

    return true;
}
} // namespace orvella::sfz::testing
