#pragma once

#include "Document/SfzDocument.h"
#include "Model/CcRangeOpcodes.h"
#include "Model/CompiledInstrument.h"

namespace orvella::sfz
{
constexpr const char* unsupportedHeadersWarning = "Unsupported SFZ headers were ignored during import.\n";
constexpr const char* regionsWithoutSampleWarning = "Some regions were skipped because they do not define a sample.\n";

/** Turns a document into flat region records: every opcode the engine plays is looked up through the
    headers in force, parsed, defaulted and clamped. One edit row per region, the instrument's scale and
    the warnings come beside them; the structure's kind and entries are left to compileInstrument.
    Pure: reads the document, asks the file system which samples exist; callable from any thread. */
engine::CompiledInstrument compileRegions (const SfzDocument& document);

/** The same with the document's CC table already collected. A document in the standard dialect
    goes to compileStandardRegions, one of Orvella's own to compileOrvellaRegions. */
engine::CompiledInstrument compileRegions (const SfzDocument& document, const RegionCcRangeTable& ccTable);

/** Orvella's own reading, exactly as its files were written for. */
engine::CompiledInstrument compileOrvellaRegions (const SfzDocument& document, const RegionCcRangeTable& ccTable);

/** The region table's row of a compiled region: its values, named by its label, else its file. */
RegionEditState makeRegionEditRow (const engine::CompiledRegion& region, const juce::String* label, int regionIndex,
                                   const juce::String& fileBaseName);

/** The range of the region's own last controller, else the first one; nullptr when there are none. */
const engine::CcRange* primaryRange (const RegionCcRanges& record);
} // namespace orvella::sfz
