#pragma once

#include "Model/InstrumentStructure.h"

namespace orvella::test
{
/** One line per Tone group: its label, " family" when it belongs to a round-robin family, and each lane as
    " rr<mode>:<position>/<count>". Equal texts mean equal families. */
inline juce::String roundRobinFamilyText (const InstrumentStructure& structure)
{
    juce::String out;
    for (const auto& group : structure.groups)
    {
        out << group.label << (group.familyName.isNotEmpty() ? " family" : "");
        for (const auto& copy : group.roundRobinCopies)
            out << " rr" << copy.mode << ":" << copy.position << "/" << copy.count;
        out << "\n";
    }
    return out;
}
} // namespace orvella::test
