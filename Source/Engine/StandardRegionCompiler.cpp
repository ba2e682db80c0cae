#include "Engine/StandardRegionCompiler.h"

#include "Document/SfzStandardScopes.h"
#include "Engine/RegionCompiler.h"
#include "Model/StandardSoundOpcodes.h"

namespace orvella::sfz
{
namespace
{
/** How each region sounds, read through the scopes in force at it. */
void readRegionSounds (const SfzDocument& document, engine::CompiledInstrument& result)
{
    // Compiled regions skip sections without a sample: find each one by its section's position.
    std::vector<int> compiledOfSection;
    for (size_t index = 0; index < result.regionSections.size(); ++index)
    {
        const auto section = result.regionSections[index];
        if (section < 0)
            continue;
        if ((size_t)section >= compiledOfSection.size())
            compiledOfSection.resize ((size_t)section + 1, -1);
        compiledOfSection[(size_t)section] = (int)index;
    }

    StandardSoundReader reader;
    forEachStandardRegion (document,
                           [&] (const StandardScopes& scopes, const StandardRegionPlace& place)
                           {
                               if (place.regionOrdinal < 0 || place.regionOrdinal >= (int)compiledOfSection.size())
                                   return;
                               const auto index = compiledOfSection[(size_t)place.regionOrdinal];
                               if (index < 0 || index >= (int)result.regions.size())
                                   return;

                               auto& region = result.regions[(size_t)index];
                               reader.read (scopes, region);

                               if (index < (int)result.structure.regions.size())
                               {
                                   auto& row = result.structure.regions[(size_t)index];
                                   row.volume = juce::jlimit (-96.0, 24.0, region.volume);
                                   row.pan = juce::jlimit (-100.0, 100.0, region.pan);
                               }
                           });
}
} // namespace

engine::CompiledInstrument compileStandardRegions (const SfzDocument& document, const RegionCcRangeTable& ccTable)
{
    // Which regions sound and from which data is still read as Orvella's files are; how they sound is
    // the format's.
    auto result = compileOrvellaRegions (document, ccTable);
    readRegionSounds (document, result);
    return result;
}
} // namespace orvella::sfz
