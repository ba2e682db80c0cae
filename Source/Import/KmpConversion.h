#pragma once

#include "Import/ImportRecords.h"
#include "Import/KorgReader.h"
#include "Samples/SampleNameSearch.h"

#include <vector>

namespace orvella::engine
{
/** The converted document of Korg sample maps with its samples, held in memory only. */
struct KmpConversionResult : ConvertedDocument
{
    std::vector<ImportedSampleRecord> samples; // one per distinct key that the regions resolve to
};

/** Converts the .kmp files (in the user's order) into one instrument, one group per file; the KSF samples
    are decoded into memory, once per file, and never written. Never throws. Any thread. */
KmpConversionResult convertKmpFiles (const juce::Array<juce::File>& kmpFiles);

/** The KSF file of a region: beside the .kmp file, in the folder named after it, then the first match below
    the .kmp file's folder (names compared ignoring case); none when nothing is found. */
std::optional<juce::File> findKsfFile (const juce::File& kmpFile, const juce::String& ksfName,
                                       SampleNameSearch& search);

/** The region volume in dB for a KMP level, with six decimals ("-6.108782"). */
juce::String kmpVolumeText (int level);
} // namespace orvella::engine
