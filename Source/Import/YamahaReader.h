#pragma once

#include "Import/ImportBytes.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace orvella::engine
{
/** One key bank of a Yamaha waveform. Frame positions are clamped to 0..2147483647. */
struct YamahaKeyBank
{
    int lowKey = 0, highKey = 127, lowVelocity = 0, highVelocity = 127;
    int level = 255;      // 0..255
    int pan = 64;         // 0..127, 64 the centre
    int keyTrackMode = 0; // 1: the pitch does not follow the key
    int rootKey = 60;
    int coarseTune = 64; // semitones + 64
    int fineTune = 64;   // steps of 1.5625 cents + 64
    int channels = 1;    // 2 is stereo
    std::uint32_t sampleRate = 44100;
    std::int64_t sampleStart = 0, loopStart = 0, loopEnd = 0, sampleEnd = 0;
    int loopMode = 1; // 1 no loop, 2 sustain loop, others continuous
};

struct YamahaWaveform
{
    juce::String name;
    std::vector<YamahaKeyBank> keyBanks;
    std::vector<juce::MemoryBlock> audioBlocks; // one channel of one key bank each, 16-bit little-endian PCM
};

struct YamahaImportResult
{
    juce::String version;
    std::vector<YamahaWaveform> waveforms;
    juce::String error;
    juce::String warnings; // lines ending in "\n"
};

/** Reads through bytes, refusing every read past their end. */
class YamahaByteReader
{
public:
    explicit YamahaByteReader (ImportBytes bytesIn) noexcept
        : bytes (bytesIn)
    {
    }

    size_t remaining() const noexcept { return bytes.size() - position; }
    size_t getPosition() const noexcept { return position; }

    bool skip (std::uint64_t count) noexcept;
    /** Up to `count` of the next bytes as a view, without consuming them. */
    ImportBytes peek (std::uint64_t count) const noexcept;
    bool byte (std::uint8_t& out) noexcept;
    bool u16le (std::uint16_t& out) noexcept;
    bool u32le (std::uint32_t& out) noexcept;
    bool u32be (std::uint32_t& out) noexcept;
    /** The next `count` bytes as a view; false (nothing consumed) when they are not all there. */
    bool block (std::uint64_t count, ImportBytes& out) noexcept;

private:
    ImportBytes bytes;
    size_t position = 0;
};

/** The user waveforms of an .x7u or .x8u file. Never throws; every size and count is checked against the
    file's bytes before anything is copied. Any thread. */
YamahaImportResult readYamahaWaveformMap (const juce::File& file);

bool readYamahaKeyBank (YamahaByteReader& reader, YamahaKeyBank& keyBank, juce::String& error);
bool readYamahaWaveformAudio (ImportBytes audioItem, std::vector<juce::MemoryBlock>& blocks, juce::String& error);
/** A zero-terminated text, each byte an ISO 8859-1 character; the reader ends after the zero. */
juce::String readYamahaCString (YamahaByteReader& reader);

/** u32 x 16 + byte, computed in 64 bits and clamped to 0..2147483647. */
std::int64_t yamahaLoopStart (std::uint32_t coarse, std::uint8_t fine) noexcept;

namespace yamaha_texts
{
inline const juce::String unreadable = "The Yamaha file could not be read.";
inline const juce::String notYsfc = "This is not a Yamaha YSFC file.";
inline const juce::String versionPrefix =
    "Only classic Montage X7U and MODX X8U files are supported. This file uses YSFC version ";
inline const juce::String headerTruncated = "The Yamaha YSFC header is truncated.";
inline const juce::String itemTruncated = "A Yamaha YSFC item is truncated.";
inline const juce::String entryTruncated = "A Yamaha waveform entry is truncated.";
inline const juce::String incompleteMap = "The Yamaha file does not contain a complete embedded waveform map.";
inline const juce::String metadataTruncated = "Yamaha waveform metadata is truncated.";
inline const juce::String keyBankTruncated = "A Yamaha waveform keybank is truncated.";
inline const juce::String compressed = "This Yamaha file uses WXC-compressed samples, which are not supported yet.";
inline const juce::String unsupportedEncoding = "This Yamaha file uses an unsupported sample encoding.";
inline const juce::String encrypted = "This Yamaha library contains encrypted samples and cannot be imported.";
inline const juce::String audioTruncated = "Yamaha waveform audio data is truncated.";
inline const juce::String keyBankCount = "Yamaha waveform keybank count differs from its metadata.\n";
inline const juce::String folderFailed = "Could not create the Yamaha sample folder.";
inline const juce::String missingChannel = "Yamaha waveform audio is missing a sample channel.";
inline const juce::String invalidChannelData = "A Yamaha sample has invalid channel data.";
inline const juce::String cannotCreate = "Could not create extracted Yamaha sample: ";
inline const juce::String cannotWrite = "Could not write extracted Yamaha sample: ";
inline const juce::String noRegions = "No Yamaha waveform regions could be imported.";
} // namespace yamaha_texts
} // namespace orvella::engine
