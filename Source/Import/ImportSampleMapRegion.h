#pragma once

#include "Document/SfzDocument.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace orvella::engine
{
/** What the Decent Sampler and Kontakt conversions write for one sample-map entry. */
struct SampleMapRegion
{
    juce::File sample;
    int lowKey = 0, highKey = 127, lowVelocity = 0, highVelocity = 127, rootKey = 60;
    double tune = 0.0, volume = 0.0, pan = 0.0; // cents, dB, -100..100
    int start = 0;
    std::optional<int> end;
    bool loopEnabled = false;
    int loopStart = 0, loopEnd = 0;
};

/** "sample" (full path), "region_label" and the ranges, root, tune, volume and pan that differ from SFZ's
    defaults, in that order. */
void writeSampleMapRegionHead (sfz::SfzSection& region, const SampleMapRegion& values);

/** "offset" unless 0, "end" only after the start, and a continuous loop only when it has a length. */
void writeSampleMapRegionPositions (sfz::SfzSection& region, const SampleMapRegion& values);
} // namespace orvella::engine
