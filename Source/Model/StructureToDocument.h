#pragma once

#include "Document/SfzDocument.h"
#include "Model/InstrumentStructure.h"

#include <vector>

namespace orvella::sfz
{
/** Writes the copy's round-robin selection opcodes: "seq_length"/"seq_position" for a sequential
    copy (count 0 takes fallbackLength), "lorand"/"hirand" for a random one; other modes write nothing. */
void writeSelectionOpcodes (SfzSection& section, const InstrumentStructure::RoundRobinCopy& copy, int fallbackLength);

/** Removes "seq_position", "seq_length", "lorand" and "hirand". */
void removeSelectionOpcodes (SfzSection& section);

/** Six decimals without trailing zeros: 0.25, 1, 0, 0.333333. */
juce::String formatRandomBound (double value);

/** True when a group entry or a layer of a note holds a round-robin copy. */
bool hasRoundRobinCopies (const InstrumentStructure& structure);

/** For each region index (position among the regions that define a sample, as the compiler counts
    them), the position of its region section among all region sections of the document. */
std::vector<int> compiledRegionSectionOrdinals (const SfzDocument& document);

/** Rewrites the group and region sections so that they follow the structure: which regions stand under
    which group, labels, round-robin family keys and selection opcodes. Regions no entry lists are
    dropped, and so are group sections no entry names. Without force, a structure without round-robin
    copies leaves the document alone. False, with the document untouched, when an other section stands
    between a group and its regions or the structure orders groups across other sections. */
bool applyInstrumentStructure (SfzDocument& document, const InstrumentStructure& structure, bool force);
} // namespace orvella::sfz
