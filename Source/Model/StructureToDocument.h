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

/** Rewrites the group and region sections so that they follow the structure: which regions stand under
    which group, labels, round-robin family keys and selection opcodes. The structure's region indices
    are positions among the document's region sections. Regions no entry lists are dropped, and so are
    group sections no entry names. Without force, a structure without round-robin copies leaves the
    document alone. False, with the document untouched, when an other section stands between a group and
    its regions or the structure orders groups across other sections. */
bool applyInstrumentStructure (SfzDocument& document, const InstrumentStructure& structure, bool force);

/** The same for a structure indexed by compiled region: entry i of regionSections is the region section
    of compiled region i. A region section that defines no sample stays with the compiled region before
    it in its group (or, leading its group, with the one after it), so an edit never loses or moves it
    apart from its neighbour. */
bool applyInstrumentStructure (SfzDocument& document, const InstrumentStructure& structure, bool force,
                               const std::vector<int>& regionSections);
} // namespace orvella::sfz
