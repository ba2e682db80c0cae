#pragma once

#include "Document/SfzReader.h"

namespace orvella::sfz::testing
{
/** One group section read from opcode text ("cutoff=100 fil_type=lpf_2p"). */
inline SfzSection sectionOf (const juce::String& opcodes)
{
    return parseSfzText ("<group> " + opcodes, {}).document.sections.at (0);
}

/** A section's opcodes as "name=value" words in stored order. */
inline juce::String opcodesOf (const SfzSection& section)
{
    juce::StringArray parts;
    for (const auto& opcode : section.opcodes)
        parts.add (opcode.name + "=" + opcode.value);
    return parts.joinIntoString (" ");
}
} // namespace orvella::sfz::testing
