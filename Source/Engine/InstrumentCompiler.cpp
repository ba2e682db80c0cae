#include "Engine/InstrumentCompiler.h"

#include "Engine/RegionCompiler.h"
#include "Model/InstrumentStructureBuilder.h"
#include "Model/RoundRobinLanes.h"
#include "Model/StandardGroupSettings.h"

namespace orvella::sfz
{
namespace
{
juce::String roundRobinKeyOf (const InstrumentStructure::GroupEntry& entry)
{
    if (entry.familyName.isNotEmpty())
        return "kelvane_rr_" + entry.familyName;

    if (!entry.memberNames.isEmpty())
        return entry.memberNames[0];

    return entry.name.isNotEmpty() ? entry.name : entry.label;
}

/** Tone: the families' lanes become the regions' round-robin values, whatever opcodes gave them. */
void writeFamiliesIntoRegions (engine::CompiledInstrument& result)
{
    const auto regionAt = [&result] (int index) -> engine::CompiledRegion*
    { return index >= 0 && index < (int)result.regions.size() ? &result.regions[(size_t)index] : nullptr; };

    for (const auto& entry : result.structure.groups)
    {
        if (entry.roundRobinCopies.empty())
            continue;

        if (const auto key = roundRobinKeyOf (entry); key.isNotEmpty())
        {
            for (auto index : entry.regions)
                if (auto* region = regionAt (index))
                    region->roundRobinKey = key;

            for (const auto& copy : entry.roundRobinCopies)
                for (auto index : copy.regions)
                    if (auto* region = regionAt (index))
                        region->roundRobinKey = key;
        }

        if (entry.familyName.isEmpty())
            continue;

        for (const auto& copy : entry.roundRobinCopies)
            for (auto index : copy.regions)
            {
                auto* region = regionAt (index);
                if (region == nullptr)
                    continue;

                region->roundRobinEnabled = copy.mode == 1;
                region->seqPosition = copy.position;
                region->seqLength = copy.count;
                region->randomEnabled = copy.mode == 2;
                region->randomLow = copy.lorand;
                region->randomHigh = copy.hirand;

                if (index < (int)result.structure.regions.size())
                    result.structure.regions[(size_t)index].roundRobinPosition = copy.position;
            }
    }
}
} // namespace

engine::CompiledInstrument compileInstrument (const SfzDocument& document, InstrumentPlaybackMode mode,
                                              juce::String leadingWarnings, bool withStructureWarnings)
{
    // Both the regions and the Tone structure read these; collected once.
    const auto ccTable = collectRegionCcRanges (document);
    const auto scan = collectRoundRobinGroups (document);

    auto result = compileRegions (document, ccTable);
    auto rows = std::move (result.structure.regions);
    const auto scale = result.structure.scale;

    auto tone = buildToneStructure (document, scan, ccTable);

    // Each compiled region is paired with the record of its own region section.
    std::vector<RegionRoundRobinRecord> records;
    records.reserve (result.regions.size());
    for (auto section : result.regionSections)
        if (section >= 0 && section < (int)scan.records.size())
            records.push_back (scan.records[(size_t)section]);
        else
            break;

    const auto modeValue = mode == InstrumentPlaybackMode::Drums ? 1 : 0;
    result.structure = structureForMode (modeValue, result.regions, records, std::move (tone.structure));
    result.structure.regions = std::move (rows);

    if (result.structure.kind == InstrumentPlaybackMode::Tone)
        writeFamiliesIntoRegions (result);

    result.structure.scale = scale;

    if (document.dialect == SfzDialect::Standard)
    {
        if (result.structure.kind == InstrumentPlaybackMode::Tone)
            shareStandardLevelsWithGroups (result);
        markStandardSharedParts (result);
    }

    auto warnings = std::move (leadingWarnings);
    warnings << result.warnings;

    // The warning names the mode the user chose.
    if (withStructureWarnings && tone.warnings.isNotEmpty())
        warnings << (modeValue == 0 ? tone.warnings.replace (multipleCcConditionsWarning, multipleCcConditionsToneWarning)
                                    : tone.warnings)
                 << "\n";

    result.warnings = warnings;
    return result;
}
} // namespace orvella::sfz
