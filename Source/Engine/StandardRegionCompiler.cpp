#include "Engine/StandardRegionCompiler.h"

#include "Engine/RegionCompiler.h"

namespace orvella::sfz
{
engine::CompiledInstrument compileStandardRegions (const SfzDocument& document, const RegionCcRangeTable& ccTable)
{
    // Until the standard opcodes are read here, such a document compiles as it always did.
    return compileOrvellaRegions (document, ccTable);
}
} // namespace orvella::sfz
