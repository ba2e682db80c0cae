#pragma once

#include "Document/SfzDocument.h"
#include "Library/LibraryScan.h"

namespace orvella::sfz
{
/** Counts the regions that name a sample and the distinct existing sample files with their total size
    in MiB. A cancelled walk leaves samples and size at 0. Inheritance of "sample" follows group, then
    global; only <control> gives default_path. */
void countRegionsAndSamples (const SfzDocument& document, int& regions, int& samples, double& sizeMb,
                             const library_scan::CancelCheck& isCancelled);

/** Reads a plain or package instrument and counts it, with the type its mark gives; zero counts when it
    does not parse. */
library_scan::InstrumentCounts countInstrumentFile (const juce::File& file,
                                                    const library_scan::CancelCheck& isCancelled);
} // namespace orvella::sfz
