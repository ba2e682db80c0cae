#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace orvella::engine
{
/** One zone of an EXS instrument: a sample reference with its key and velocity ranges, tuning and loop. */
struct ExsZone
{
    juce::String name;
    int rootKey = 60, fineTune = 0, volume = 0, pan = 0;
    int lowKey = 0, highKey = 127, lowVelocity = 1, highVelocity = 127;
    int sampleStart = 0, sampleEnd = 0, loopStart = 0, loopEnd = 0;
    int sampleIndex = -1; // into the sample references, in the order their chunks appear
    bool oneShot = false, pitchTracking = true, reverse = false, loopOn = false;
};

struct ExsSampleReference
{
    juce::String name;
    juce::String folder;
    juce::String fileName; // the chunk's name when the file-name field is empty or absent
};

struct ExsInstrument
{
    juce::String name;
    std::vector<ExsZone> zones;                       // file order
    std::vector<ExsSampleReference> sampleReferences; // file order
    juce::String error;
    juce::String warnings;
};

/** Reads the zones and sample references of an .exs file. Never throws; sizes in the file are checked against
    the bytes it holds before anything is read. Any thread. */
ExsInstrument readExsInstrument (const juce::File& file);

namespace exs_texts
{
inline const juce::String unreadable = "Could not read EXS instrument.";
inline const juce::String invalidChunkHeader = "Invalid EXS chunk header.";
inline const juce::String endsInsideChunk = "EXS file ends inside a chunk.";
inline const juce::String noZones = "EXS instrument does not contain importable zones.";
inline const juce::String noSampleReferences = "EXS instrument does not contain sample references.";
inline const juce::String noRegions = "EXS instrument does not contain valid sample-map regions.";
inline const juce::String skippedZones =
    " EXS zones were skipped because their sample reference or range is invalid.\n";
inline const juce::String reverseLoop = "Reverse EXS loop directions were imported as forward loops.\n";
inline const juce::String reverseOnly = "Reverse-only EXS zones were imported as forward playback.\n";
} // namespace exs_texts
} // namespace orvella::engine
