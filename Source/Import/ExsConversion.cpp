#include "Import/ExsConversion.h"

#include "Import/ImportBytes.h"
#include "Import/ImportOpcodeSetters.h"
#include "Import/ImportSampleText.h"
#include "Library/RegularFileAccess.h"

namespace orvella::engine
{
namespace
{
bool isUsable (const ExsZone& zone, size_t referenceCount)
{
    return zone.sampleIndex >= 0 && (size_t)zone.sampleIndex < referenceCount && zone.lowKey <= zone.highKey &&
           zone.lowVelocity <= zone.highVelocity;
}

void writeRegion (sfz::SfzSection& region, const ExsZone& zone, const ExsSampleReference& reference,
                  const juce::String& sampleText, juce::String& warnings)
{
    region.setOpcode ("sample", sampleText);
    region.setOpcode ("region_label", zone.name.isNotEmpty() ? zone.name : reference.fileName);
    setIntegerUnlessDefault (region, "lokey", zone.lowKey, 0);
    setIntegerUnlessDefault (region, "hikey", zone.highKey, 127);
    setIntegerUnlessDefault (region, "lovel", zone.lowVelocity, 1);
    setIntegerUnlessDefault (region, "hivel", zone.highVelocity, 127);
    setIntegerUnlessDefault (region, "pitch_keycenter", zone.rootKey, 60);
    setIntegerUnlessDefault (region, "tune", zone.fineTune, 0);
    setIntegerUnlessDefault (region, "volume", zone.volume, 0);
    setIntegerUnlessDefault (region, "pan", zone.pan, 0);

    if (zone.sampleStart > 0)
        region.setOpcode ("offset", juce::String (zone.sampleStart));
    if (zone.sampleEnd > zone.sampleStart)
        region.setOpcode ("end", juce::String (zone.sampleEnd));
    if (!zone.pitchTracking)
        region.setOpcode ("pitch_keytrack", "0");

    if (zone.oneShot)
    {
        region.setOpcode ("loop_mode", "one_shot");
    }
    else if (zone.loopOn && zone.loopEnd > zone.loopStart)
    {
        region.setOpcode ("loop_mode", "loop_continuous");
        region.setOpcode ("loop_start", juce::String (zone.loopStart));
        region.setOpcode ("loop_end", juce::String (zone.loopEnd));

        if (zone.reverse)
            warnings += exs_texts::reverseLoop;
    }
    else if (zone.reverse)
    {
        warnings += exs_texts::reverseOnly;
    }
}
} // namespace

juce::File resolveExsSamplePath (const ExsSampleReference& reference, const juce::File& exsFile,
                                 SampleNameSearch& search)
{
    const auto fileName = foreignFileName (reference.fileName);
    const auto folder = localFileOfForeignPath (reference.folder);

    if (folder && library::isRegularFile (*folder))
        return *folder;

    if (folder && fileName.isNotEmpty())
        if (const auto inFolder = findChildIgnoringCase (*folder, fileName))
            return *inFolder;

    if (fileName.isNotEmpty())
        if (const auto beside = findChildIgnoringCase (exsFile.getParentDirectory(), fileName))
            return *beside;

    if (const auto found = search.find (fileName))
        return *found;

    return exsFile.getParentDirectory().getChildFile ("./" + fileName);
}

ExsConversionResult writeExsRegions (const ExsInstrument& instrument, const juce::File& exsFile,
                                     SampleNameSearch& search)
{
    ExsConversionResult result;
    result.name = instrument.name.trim();
    if (result.name.isEmpty())
        result.name = fileBaseName (exsFile);
    result.document.sourcePath = exsFile.getFullPathName();

    int skipped = 0;

    for (const auto& zone : instrument.zones)
    {
        if (!isUsable (zone, instrument.sampleReferences.size()))
        {
            ++skipped;
            continue;
        }

        const auto& reference = instrument.sampleReferences[(size_t)zone.sampleIndex];
        const auto sample = resolveExsSamplePath (reference, exsFile, search);

        if (result.document.sections.empty())
            result.document.addSection (sfz::SfzSectionType::Group, 0).setOpcode ("group_label", "Group 1");

        auto& region = result.document.addSection (sfz::SfzSectionType::Region, 0);
        writeRegion (region, zone, reference, importSampleText (exsFile, sample), result.warnings);
    }

    if (result.document.sections.empty())
        result.error = exs_texts::noRegions;

    if (skipped > 0)
        result.warnings += juce::String (skipped) + exs_texts::skippedZones;

    return result;
}

ExsConversionResult convertExsInstrumentToSfz (const juce::File& exsFile)
{
    ExsConversionResult result;
    const auto instrument = readExsInstrument (exsFile);
    result.warnings = instrument.warnings;

    if (instrument.error.isNotEmpty())
    {
        result.error = instrument.error;
        return result;
    }

    // One walk of the folder tree serves every reference of the instrument.
    SampleNameSearch search (exsFile.getParentDirectory());
    auto written = writeExsRegions (instrument, exsFile, search);
    written.warnings = result.warnings + written.warnings;
    return written;
}
} // namespace orvella::engine
