#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace orvella::engine
{
/** One chunk of a Korg file: an identifier and its data. */
struct KorgChunk
{
    juce::String identifier;
    std::vector<std::uint8_t> data;
};

struct KmpRegion
{
    juce::String ksfFileName;
    int rootKey = 60, lowKey = 0, highKey = 127;
    int tune = 0;  // cents
    int level = 0; // used in -99..99
    int pan = 0;   // -64..100, 0 the centre
    bool keyTracking = true;
};

/** A .kmp multisample: its name and its regions in key order. */
struct KmpImportResult
{
    juce::String name;
    std::vector<KmpRegion> regions;
    bool secondStartAllowed = true;
    juce::String error;
};

/** A .ksf sample decoded to one channel of float audio. */
struct KsfSampleRecord
{
    juce::String name;
    juce::AudioBuffer<float> audio;
    double sampleRate = 44100.0;
    int start = 0, secondStart = 0;
    bool secondStartAllowed = true;
    int loopStart = 0, loopEnd = 0;
    bool loops = false;
    juce::String error;
};

/** Reads every chunk of a Korg file; false with the error set when none can be read. Any thread. */
bool readKorgChunks (const juce::File& file, std::vector<KorgChunk>& chunks, juce::String& error);

KmpImportResult readKmpMultisample (const juce::File& kmpFile);
KsfSampleRecord readKsfSample (const juce::File& ksfFile);

/** The file name that Korg messages use for a file. */
juce::String korgFileName (const juce::File& file);

namespace korg_texts
{
inline const juce::String couldNotRead = "Could not read ";
inline const juce::String truncatedChunk = " contains a truncated Korg chunk.";
inline const juce::String noChunks = " contains no Korg chunks.";
inline const juce::String notKmp = " is not a supported KMP multisample.";
inline const juce::String invalidRegionList = " has an invalid KMP region list.";
inline const juce::String noKsfSamples = " does not reference importable KSF samples.";
inline const juce::String notKsf = " is not an uncompressed KSF sample.";
inline const juce::String unsupportedEncoding = " uses an unsupported KSF audio encoding.";
inline const juce::String noFiles = "No KMP files were selected.";
inline const juce::String noRegions = "No KMP sample-map regions could be imported.";
inline const juce::String sampleNotFound = ": sample not found: ";
} // namespace korg_texts
} // namespace orvella::engine
