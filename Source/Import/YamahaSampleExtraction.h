#pragma once

#include "Import/YamahaReader.h"

#include <optional>

namespace orvella::engine
{
struct YamahaSampleRecord
{
    juce::StringArray samplePaths; // full paths of the WAV files written, one per key bank in order
    juce::String error;
};

/** The folder the waveforms of a library are extracted into: "<name> Samples" beside it. */
juce::File yamahaSampleFolder (const juce::File& libraryFile);

/** Writes each key bank of the waveform (0-based index) as a 16-bit WAV file into the sample folder, named
    after the waveform; nothing is ever written outside that folder. Any thread. */
YamahaSampleRecord extractYamahaSamples (const juce::File& libraryFile, const YamahaWaveform& waveform, int index);

/** Writes a 16-bit PCM WAV file from one or two channel blocks, replacing whatever the file held. */
bool writeYamahaSampleWav (const juce::File& target, const juce::MemoryBlock& first, const juce::MemoryBlock* second,
                           std::uint32_t sampleRate, juce::String& error);

/** The size of the WAV data chunk for the blocks, or none when the blocks are unusable (first under 2 bytes,
    second of another size) or the file could not state its own size. */
std::optional<std::uint32_t> yamahaWavDataSize (std::uint64_t firstSize, std::optional<std::uint64_t> secondSize);

/** The name with \ / : * ? " < > | replaced by "_" and trimmed. */
juce::String sanitizeYamahaSampleName (const juce::String& name);
} // namespace orvella::engine
