#include "Import/KontaktInstrumentReader.h"

#include "Import/ImportBytes.h"
#include "Import/ImportOpcodeSetters.h"
#include "Import/ImportSampleMapRegion.h"
#include "Import/KontaktContainer.h"
#include "Import/KontaktLegacyReader.h"
#include "Import/KontaktPresetReader.h"
#include "Library/RegularFileAccess.h"

#include <unordered_map>
#include <vector>

namespace orvella::engine
{
namespace
{
bool isExistingFile (const juce::File& file)
{
    return library::isRegularFile (file);
}
} // namespace

KontaktInstrument readKontaktInstrument (const juce::File& nkiFile)
{
    KontaktInstrument instrument;
    juce::MemoryBlock bytes;

    if (!library::readRegularFile (nkiFile, bytes, KontaktFileLimits::maxFileBytes))
    {
        instrument.error = kontakt_texts::unreadable;
        return instrument;
    }

    const auto defaultName = fileBaseName (nkiFile);

    if (auto legacy = findLegacyKontaktXml (bytes.getData(), bytes.getSize()))
        return readLegacyKontaktMap (*legacy, defaultName);

    auto chunk = readKontaktContainerPresetChunk (bytes.getData(), bytes.getSize());
    if (chunk.error.isNotEmpty() || chunk.bytes.getSize() == 0)
    {
        instrument.error = kontakt_texts::unsupportedFile;
        return instrument;
    }

    return readModernKontaktPreset (chunk.bytes.getData(), chunk.bytes.getSize(), defaultName);
}

juce::File resolveKontaktSamplePath (const juce::File& nkiFile, const juce::String& reference, SampleNameSearch& search)
{
    const auto slashed = reference.replaceCharacter ('\\', '/');
    const auto fileName = slashed.fromLastOccurrenceOf ("/", false, false);

    // A path of another machine ("D:/Samples/a.wav") is never one of this one.
    if (auto local = localFileOfForeignPath (slashed); local && isExistingFile (*local))
        return *local;

    const auto base = nkiFile.getParentDirectory();
    // JUCE would read a leading "~" as a home folder; in an instrument it is part of a name.
    const auto candidateA = base.getChildFile (slashed.startsWithChar ('~') ? "./" + slashed : slashed);
    if (slashed.isNotEmpty() && isExistingFile (candidateA))
        return candidateA;
    if (auto differentCase = findChildIgnoringCase (base, slashed))
        return *differentCase;

    if (fileName.isNotEmpty())
    {
        if (const auto candidateB = base.getChildFile (fileName); isExistingFile (candidateB))
            return candidateB;
        if (auto found = search.find (fileName))
            return *found;
    }

    return candidateA;
}

juce::File resolveKontaktSamplePath (const juce::File& nkiFile, const juce::String& reference)
{
    SampleNameSearch search (nkiFile.getParentDirectory());
    return resolveKontaktSamplePath (nkiFile, reference, search);
}

ConvertedDocument convertKontaktInstrumentToSfz (const juce::File& nkiFile)
{
    ConvertedDocument result;
    auto instrument = readKontaktInstrument (nkiFile);

    if (instrument.error.isNotEmpty())
    {
        result.error = instrument.error;
        result.warnings = instrument.warnings;
        return result;
    }

    result.name = instrument.name;
    result.document.setSourcePath (nkiFile.getFullPathName());

    SampleNameSearch search (nkiFile.getParentDirectory());
    int regions = 0;

    // Each group's zones in file order, found once rather than by a pass over every zone per group.
    std::unordered_map<int, std::vector<size_t>> zonesOfGroup;
    for (size_t z = 0; z < instrument.zones.size(); ++z)
        zonesOfGroup[instrument.zones[z].groupIndex].push_back (z);

    for (const auto& group : instrument.groups)
    {
        auto& groupSection = result.document.addSection (sfz::SfzSectionType::Group, 0);
        groupSection.setOpcode ("group_label", group.name);
        setNumberUnlessDefault (groupSection, "volume", group.volume, 0.0);
        setNumberUnlessDefault (groupSection, "pan", group.pan, 0.0);
        setNumberUnlessDefault (groupSection, "tune", group.tune, 0.0);

        const auto found = zonesOfGroup.find (group.index);
        if (found == zonesOfGroup.end())
            continue;

        for (const auto z : found->second)
        {
            const auto& zone = instrument.zones[z];
            const auto sample = resolveKontaktSamplePath (nkiFile, zone.sampleFile, search);
            if (!isExistingFile (sample))
            {
                result.warnings << group.name << ": sample not found: " << zone.sampleFile << "\n";
                continue;
            }

            SampleMapRegion values;
            values.sample = sample;
            values.lowKey = zone.lowKey;
            values.highKey = zone.highKey;
            values.lowVelocity = zone.lowVelocity;
            values.highVelocity = zone.highVelocity;
            values.rootKey = zone.rootKey;
            values.tune = zone.tune;
            values.volume = zone.volume;
            values.pan = zone.pan;
            values.start = zone.sampleStart;
            values.end = zone.sampleEnd;
            values.loopEnabled = zone.loopEnabled;
            values.loopStart = zone.loopStart;
            values.loopEnd = zone.loopEnd;

            auto& region = result.document.addSection (sfz::SfzSectionType::Region, 0);
            writeSampleMapRegionHead (region, values);
            writeSampleMapRegionPositions (region, values);
            ++regions;
        }
    }

    if (regions == 0)
    {
        result.error = kontakt_texts::noRegions;
        result.name.clear();
    }

    return result;
}
} // namespace orvella::engine
