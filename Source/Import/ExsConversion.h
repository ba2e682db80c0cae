#pragma once

#include "Import/ExsReader.h"
#include "Import/ImportRecords.h"
#include "Samples/SampleNameSearch.h"

namespace orvella::engine
{
/** The converted document of an EXS instrument; it names its samples on disk. */
struct ExsConversionResult : ConvertedDocument
{
};

/** Reads an .exs file and converts its zones into one group of regions. Never throws. Any thread. */
ExsConversionResult convertExsInstrumentToSfz (const juce::File& exsFile);

/** The regions of an instrument read without error; samples not found directly are looked up in `search`. */
ExsConversionResult writeExsRegions (const ExsInstrument& instrument, const juce::File& exsFile,
                                     SampleNameSearch& search);

/** The sample file of a reference: the folder text as a file, the file name inside that folder, the file name
    beside the .exs file, then the first file below the .exs file's folder whose name matches it; a path beside
    the .exs file (which does not exist) when none is found. Foreign folder texts fall through to the search. */
juce::File resolveExsSamplePath (const ExsSampleReference& reference, const juce::File& exsFile,
                                 SampleNameSearch& search);
} // namespace orvella::engine
