#pragma once

#include "Import/ImportRecords.h"
#include "Samples/SampleNameSearch.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace orvella::engine
{
/** One "sample" element of a preset. */
struct DecentSamplerSample
{
    juce::String path;
    int rootNote = 60, lowNote = 0, highNote = 127, lowVelocity = 0, highVelocity = 127;
    int start = 0, end = 0;
    bool hasEnd = false;
    bool loopEnabled = false;
    int loopStart = 0, loopEnd = 0;
    double tuning = 0.0; // semitones
    double volume = 0.0; // dB
    double pan = 0.0;
    bool pitchKeyTrack = true;
    juce::String trigger = "attack"; // lower case
    int sequenceLength = 0, sequencePosition = 0;
};

/** One "group" element with its samples. */
struct DecentSamplerGroup
{
    juce::String name;
    std::optional<double> volume, pan, tuning; // dB, pan, semitones
    std::optional<bool> pitchKeyTrack;
    int sequenceLength = 0, sequencePosition = 0;
    std::vector<DecentSamplerSample> samples;
};

struct DecentSamplerImportResult
{
    juce::String name; // the preset file's name without extension
    std::vector<DecentSamplerGroup> groups;
    juce::String error;
    juce::String warnings;
};

/** A Decent Sampler level: "-6dB" in decibels, any other text a linear gain (0 or less is -96 dB). */
double decentSamplerLevelToDecibels (const juce::String& text);

DecentSamplerImportResult readDecentSamplerPreset (const juce::File& presetFile);

/** The file a sample's "path" names: as given, beside the preset, then by name below the preset's folder;
    the path relative to the preset when nothing exists. */
juce::File resolveDecentSamplerSamplePath (const juce::File& presetFile, const juce::String& samplePath);
juce::File resolveDecentSamplerSamplePath (const juce::File& presetFile, const juce::String& samplePath,
                                           SampleNameSearch& search);

/** A preset, or a library unpacked beside itself first, as group and region sections. */
ConvertedDocument convertDecentSamplerPreset (const juce::File& file);

struct DecentSamplerLimits
{
    static constexpr juce::int64 maxPresetBytes = (juce::int64)64 << 20;
};

namespace decent_sampler_texts
{
inline const juce::String presetNotFound = "Decent Sampler preset was not found.";
inline const juce::String notAPreset = "The selected file is not a valid Decent Sampler preset.";
inline const juce::String noSampleGroups = "The Decent Sampler preset does not contain sample groups.";
inline const juce::String noGroups = "The Decent Sampler preset does not contain groups.";
inline const juce::String noRegions = "No Decent Sampler sample-map regions could be imported.";
} // namespace decent_sampler_texts
} // namespace orvella::engine
