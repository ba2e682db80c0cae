#pragma once

#include "Document/SfzDocument.h"
#include "Import/Sf2Reader.h"
#include "Model/InstrumentStructure.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace orvella::engine
{
/** One preset offered to the user; `index` is its position in the preset header table. */
struct Sf2PresetInfo
{
    int index = 0;
    juce::String name;
    std::int16_t bank = 0;
    std::int16_t program = 0;
};

struct Sf2PresetList
{
    std::vector<Sf2PresetInfo> presets; // file order
    juce::String error;
    juce::String warnings;
};

/** One sample range of the preset: where its 16-bit frames lie in the file's mapped sample chunk (or
    in a SoundFont 3 sample decoded once), not a copy of them. */
struct Sf2ImportedSample
{
    juce::String name;     // the sample header's name
    juce::String fileName; // unique within the conversion, ends in ".wav"; the regions' "sample" value
    int sampleRate = 0;
    int recordedKey = 60; // 60 when the header's key is 128 or more
    int pitchCorrection = 0;
    Pcm16Sample frames; // one channel, or two for a stereo pair
    int loopStart = -1; // the first region's loop start in the sample's frames, or -1
};

/** A converted preset: the document the regions live in, the structure the editor shows, and the
    samples in the order first used. */
struct ImportedInstrument
{
    juce::String name;
    sfz::SfzDocument document;
    InstrumentStructure structure;
    std::vector<Sf2ImportedSample> samples;
    InstrumentPlaybackMode kind = InstrumentPlaybackMode::Tone; // Drums for bank 128
};

struct Sf2ConversionResult
{
    ImportedInstrument instrument;
    juce::String error;
    juce::String warnings;
};

/** The presets of a file, read without its sample data. Any thread. */
Sf2PresetList listSf2Presets (const juce::File& file);

/** Reads the file with its sample data and converts one preset. Any thread. */
Sf2ConversionResult importSf2PresetAsSfz (const juce::File& file, int presetIndex);

/** Converts one preset of a file read with its sample data. */
Sf2ConversionResult buildSf2PresetInstrument (const Sf2ImportResult& file, int presetIndex);

/** The number of presets in a read file: headers minus the terminal record, never below zero. */
int sf2PresetCount (const Sf2ImportResult& file) noexcept;

/** The file name a sample header's name gives before it is made unique ("Kick #1 (soft)" -> "Kick_1_soft"). */
juce::String makeSf2SafeSampleName (const juce::String& name);

namespace sf2_texts
{
inline const juce::String noImportablePresets = "SF2 file does not contain importable presets.";
inline const juce::String presetOutOfRange = "Selected SF2 preset is out of range.";
inline const juce::String presetNotImportable = "Selected SF2 preset is not importable.";
inline const juce::String presetWithoutRegions = "Selected SF2 preset does not contain importable sample regions.";
inline const juce::String presetTooLarge = "Selected SF2 preset is too large to import.";
inline const juce::String defaultInstrumentName = "Imported SF2";
inline const juce::String undecodableSamplesWarning =
    "Imported SoundFont has Ogg Vorbis samples that could not be decoded; their zones were left out.\n";
} // namespace sf2_texts
} // namespace orvella::engine
