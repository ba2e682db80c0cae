#pragma once

#include "Document/SfzDocument.h"
#include "Model/CcRangeOpcodes.h"
#include "Model/CompiledInstrument.h"

namespace orvella::sfz
{
/** Compiles a document Orvella did not write, as the SFZ format defines it: headers and inheritance
    through StandardScopes, the format's defaults for whatever the file does not set. Pure and
    callable from any thread, like compileOrvellaRegions. */
engine::CompiledInstrument compileStandardRegions (const SfzDocument& document, const RegionCcRangeTable& ccTable);
} // namespace orvella::sfz
