#pragma once

#include "Import/ImportRecords.h"

namespace orvella::engine
{
/** Reads an .x7u or .x8u library, extracts its waveforms as WAV files into the " Samples" folder beside it
    and converts them into one group per waveform, one region per key bank. Never throws. Any thread. */
ConvertedDocument convertYamahaInstrumentToSfz (const juce::File& libraryFile);
} // namespace orvella::engine
