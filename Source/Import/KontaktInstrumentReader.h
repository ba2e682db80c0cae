#pragma once

#include "Import/ImportRecords.h"
#include "Import/KontaktRecords.h"
#include "Samples/SampleNameSearch.h"

#include <juce_core/juce_core.h>

namespace orvella::engine
{
/** Reads a Kontakt instrument: a legacy XML map when a zlib stream of the file holds one, else the
    container form. Any thread. */
KontaktInstrument readKontaktInstrument (const juce::File& nkiFile);

/** Where a zone's sample reference lies: the reference as given, beside the instrument, then by name
    anywhere below the instrument's folder; the first path when nothing exists. */
juce::File resolveKontaktSamplePath (const juce::File& nkiFile, const juce::String& reference);
juce::File resolveKontaktSamplePath (const juce::File& nkiFile, const juce::String& reference,
                                     SampleNameSearch& search);

/** The instrument as one group section per group and one region per zone whose sample exists. */
ConvertedDocument convertKontaktInstrumentToSfz (const juce::File& nkiFile);

struct KontaktFileLimits
{
    static constexpr juce::int64 maxFileBytes = (juce::int64)1 << 30;
};

namespace kontakt_texts
{
inline const juce::String unreadable = "Kontakt instrument could not be read.";
inline const juce::String unsupportedFile =
    "This NKI is neither a readable legacy Kontakt XML map nor a supported modern Kontakt container.\n\n"
    "Only external sample-map groups and zones can be imported.";
inline const juce::String noRegions = "No Kontakt zone regions could be imported.";
} // namespace kontakt_texts
} // namespace orvella::engine
