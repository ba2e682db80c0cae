#pragma once

#include "Samples/Pcm16SampleData.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace orvella::engine
{
struct Sf2PresetHeader
{
    juce::String name;
    std::int16_t program = 0; // the file's preset number
    std::int16_t bank = 0;
    std::uint16_t firstBag = 0;
};

struct Sf2Bag
{
    std::uint16_t firstGenerator = 0;
    std::uint16_t firstModulator = 0;
};

/** One modulator as the file states it: the source words (index, controller flag, direction,
    polarity and curve), the generator it drives, its amount and its transform. */
struct Sf2Modulator
{
    std::uint16_t source = 0;
    std::uint16_t destination = 0;
    std::int16_t amount = 0;
    std::uint16_t amountSource = 0;
    std::uint16_t transform = 0;
};

/** One generator; the amount's two bytes read as a range are `rangeLow` and `rangeHigh`. */
struct Sf2Generator
{
    std::uint16_t op = 0;
    std::int16_t amount = 0;
    std::uint8_t rangeLow = 0;
    std::uint8_t rangeHigh = 0;
};

struct Sf2InstrumentHeader
{
    juce::String name;
    std::uint16_t firstBag = 0;
};

/** Positions are frames of the file's sample data; `end` and `loopEnd` are one past the last frame. */
struct Sf2SampleHeader
{
    juce::String name;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    std::uint32_t loopStart = 0;
    std::uint32_t loopEnd = 0;
    std::uint32_t sampleRate = 0;
    std::uint8_t recordedKey = 60;
    std::int8_t pitchCorrection = 0; // cents
    std::uint16_t sampleLink = 0;
    std::uint16_t sampleType = 0; // 1 mono, 2 right, 4 left, 8 linked; bit 15 marks a ROM sample
};

/** A SoundFont 2 file as read: its version, its seven tables in file order (terminal records included)
    and, when asked for, its sample chunk, mapped (16-bit frames, or in a SoundFont 3 the Ogg Vorbis
    streams its sample headers point into). Nothing is interpreted. A non-empty error means the tables
    must not be used. */
struct Sf2ImportResult
{
    juce::String sourcePath;
    int versionMajor = 0;
    int versionMinor = 0;
    std::shared_ptr<const Pcm16Frames> sampleData;
    std::vector<Sf2PresetHeader> presetHeaders;
    std::vector<Sf2Bag> presetBags;
    std::vector<Sf2Generator> presetGenerators;
    std::vector<Sf2Modulator> presetModulators; // empty when the file's table is malformed
    std::vector<Sf2InstrumentHeader> instrumentHeaders;
    std::vector<Sf2Bag> instrumentBags;
    std::vector<Sf2Generator> instrumentGenerators;
    std::vector<Sf2Modulator> instrumentModulators;
    std::vector<Sf2SampleHeader> sampleHeaders;
    juce::String error;
    juce::String warnings; // lines ending in "\n"
};

/** Reads a .sf2 or .sf3 file; the sample chunk is mapped only when `readSampleData` is set, and read
    only where it is played. Never throws; no size stated in the file makes it allocate more than the file
    holds. Any thread. */
Sf2ImportResult readSf2File (const juce::File& file, bool readSampleData);

namespace sf2_texts
{
inline const juce::String fileMissing = "SF2 file does not exist.";
inline const juce::String cannotOpen = "Could not open SF2 file.";
inline const juce::String notSoundFont = "File is not a SoundFont 2 RIFF/sfbk file.";
inline const juce::String versionMalformed = "SF2 INFO version chunk is malformed.";
inline const juce::String sampleDataSize = "SF2 sample data chunk has an invalid size.";
inline const juce::String sampleDataUnreadable = "SF2 sample data chunk could not be read.";
inline const juce::String presetHeadersMalformed = "SF2 preset header table is malformed.";
inline const juce::String presetBagsMalformed = "SF2 preset bag table is malformed.";
inline const juce::String presetGeneratorsMalformed = "SF2 preset generator table is malformed.";
inline const juce::String instrumentHeadersMalformed = "SF2 instrument table is malformed.";
inline const juce::String instrumentBagsMalformed = "SF2 instrument bag table is malformed.";
inline const juce::String instrumentGeneratorsMalformed = "SF2 instrument generator table is malformed.";
inline const juce::String sampleHeadersMalformed = "SF2 sample header table is malformed.";
inline const juce::String noSampleData = "SF2 file does not contain 16-bit sample data.";
inline const juce::String presetTablesIncomplete = "SF2 preset tables are incomplete.";
inline const juce::String instrumentTablesIncomplete = "SF2 instrument tables are incomplete.";
inline const juce::String sampleTableIncomplete = "SF2 sample table is incomplete.";
inline const juce::String versionWarning = "Imported SF2 has a non-2.x version tag.\n";
inline const juce::String modulatorsMalformedWarning =
    "Imported SF2 has a malformed modulator table; its modulators were left out.\n";
inline const juce::String truncatedWarning =
    "Imported SF2 file ends before the end of its chunks; only what it holds was read.\n";
} // namespace sf2_texts
} // namespace orvella::engine
