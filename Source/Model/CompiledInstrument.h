#pragma once

#include "Model/GroupRuntimeSettings.h"
#include "Model/InstrumentStructure.h"
#include "Model/MicrotuningScale.h"
#include "Model/StandardPlayback.h"
#include "Model/StandardSound.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

namespace orvella::engine
{
/** One controller condition of a region; lo 0 with hi 127 lets every value through. */
struct CcRange
{
    int cc = 0;
    int lo = 0;
    int hi = 127;
    bool fromGroup = false; // the last value came from a group section
};

/** One region as the compiler leaves it: inherited, parsed, defaulted and clamped, holding no
    reference into the document. */
struct CompiledRegion
{
    juce::String filePath;   // resolved sample file
    juce::String sampleText; // normalised "sample" value
    juce::String groupKey;   // hidden group key, or "Group 1" before any group section
    juce::String groupLabel;
    juce::String roundRobinKey;
    std::int32_t keyLow = 0;
    std::int32_t keyHigh = 127;
    std::int32_t velocityLow = 0;
    std::int32_t velocityHigh = 127;
    std::int32_t keyCenter = 60;
    // Cents of pitch per key the region sets itself (a file Orvella did not write may set any of
    // -1200..1200, -1 among them); noPitchKeytrack where it sets none.
    static constexpr std::int32_t noPitchKeytrack = std::numeric_limits<std::int32_t>::min();
    std::int32_t pitchKeytrack = noPitchKeytrack;
    double transpose = 0.0; // semitones
    double tune = 0.0;      // cents
    double volume = 0.0;    // dB
    double pan = 0.0;
    std::int64_t offset = 0;
    TriggerMode trigger = TriggerMode::Attack;
    std::int32_t seqPosition = 0;
    std::int32_t seqLength = 0;
    bool roundRobinEnabled = false;
    double randomLow = 0.0;
    double randomHigh = 1.0;
    bool randomEnabled = false;
    std::int32_t ccController = -1;
    std::int32_t ccLow = 0;
    std::int32_t ccHigh = 127;
    ControllerCrossfade crossfade; // on ccController
    std::vector<CcRange> ccRanges;
    GroupRuntimeSettings::Envelope ampEnvelope;
    std::array<GroupRuntimeSettings::Envelope, 2> filterEnvelopes{};
    std::array<GroupRuntimeSettings::Filter, 2> filters{};
    bool loopEnabled = false;
    std::int64_t loopStart = 0;
    std::int64_t loopEnd = 0; // exclusive
    // Read only for a region of a file Orvella did not write (playback.used, sound.used); empty otherwise.
    StandardPlayback playback;
    StandardSound sound;
};

/** What compiling a document gives: its regions in document order (a region's position is its
    region index everywhere), the structure for the playback mode and the warning lines. The
    microtuning scale is the instrument's, held once in the structure. */
struct CompiledInstrument
{
    juce::String sourcePath;
    std::vector<CompiledRegion> regions;
    // For each compiled region, the position of its <region> section among all region sections:
    // regions without a sample are skipped, so the two counts differ. Edits going back to the
    // document and records kept per region section are found through it.
    std::vector<int> regionSections;
    InstrumentStructure structure;
    StandardControl control; // a file Orvella did not write: its <control> settings (control.used)
    juce::String warnings;   // each line ends in "\n"
};
} // namespace orvella::engine
