#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace orvella::engine
{
/** One group of a Kontakt sample map; zones name it by `index`. */
struct KontaktGroup
{
    std::int32_t index = 0;
    juce::String name;
    double volume = 0.0; // dB
    double pan = 0.0;    // -100..100
    double tune = 0.0;   // cents
};

/** One zone; the defaults are what a zone holds for a value the file does not give. */
struct KontaktZone
{
    std::int32_t groupIndex = 0;
    juce::String sampleFile; // as the instrument stores it: relative or absolute, either slash
    std::int32_t lowKey = 0, highKey = 127;
    std::int32_t lowVelocity = 0, highVelocity = 127;
    std::int32_t rootKey = 60;
    std::int32_t sampleStart = 0; // frames
    std::optional<std::int32_t> sampleEnd;
    double volume = 0.0, pan = 0.0, tune = 0.0;
    bool loopEnabled = false;
    std::int32_t loopStart = 0, loopEnd = 0; // loop end = start + length
};

/** The neutral sample map every Kontakt reader fills. */
struct KontaktInstrument
{
    juce::String name;
    std::vector<KontaktGroup> groups;
    std::vector<KontaktZone> zones;
    juce::String error; // empty on success
    juce::String warnings;
};

/** 20 x log10 (gain), or -96 dB for a gain of 0 or less. */
double kontaktGainToDecibels (double gain);
/** 1200 x log2 (ratio), or 0 for a ratio of 0 or less. */
double kontaktRatioToCents (double ratio);
/** Legacy pan (0 left, 0.5 centre, 1 right) to -100..100. */
double kontaktLegacyPanToSfz (double pan);

/** The same conversions as the container readers compute them, in single precision. */
double kontaktGainToDecibelsFloat (float gain);
double kontaktRatioToCentsFloat (float ratio);
/** A container pan (-1..1) to -100..100. */
double kontaktPanToSfzFloat (float pan);
} // namespace orvella::engine
