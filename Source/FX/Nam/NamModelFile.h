#pragma once

#include <juce_core/juce_core.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

namespace orvella::fx
{
/** The contents of a neural amp model file (".nam", JSON): which network it is, its shape and its
    flat weight list. The weights are interpreted by createNamModel. */
struct NamModelFile
{
    juce::String version;
    juce::String architecture;   // "Linear", "ConvNet", "LSTM" or "WaveNet"
    nlohmann::json config;       // the architecture's shape
    std::vector<float> weights;
    double sampleRate = 48000.0; // files without "sample_rate" were made at 48 kHz

    // Informative metadata; none of it changes the sound.
    juce::String name;
    std::optional<double> loudness;
    std::optional<double> inputLevelDbu;
    std::optional<double> outputLevelDbu;
};

/** Larger files are refused before they are read: real models are well under a megabyte. */
constexpr juce::int64 maximumNamFileBytes = 64 * 1024 * 1024;

/** Parses the JSON text of a model file. Returns nothing, with the reason in error, for text that is
    not a model file (missing fields, wrong types, non-finite weights). */
std::optional<NamModelFile> parseNamModel (const std::string& jsonText, juce::String* error = nullptr);

/** Reads and parses a model file; refuses missing and oversized files. */
std::optional<NamModelFile> readNamModelFile (const juce::File& file, juce::String* error = nullptr);
} // namespace orvella::fx
