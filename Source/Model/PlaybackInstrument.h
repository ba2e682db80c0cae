#pragma once

#include "Model/CompiledInstrument.h"

#include <memory>
#include <vector>

namespace orvella::engine
{
class SampleData;

/** A compiled region with the sample it plays; the sample is empty when none could be loaded. */
struct PlaybackRegion : CompiledRegion
{
    std::shared_ptr<const SampleData> sample;
};

/** The immutable playable form of an instrument. Built once by the sample store, shared with
    the audio thread through a pointer to const and never changed after publication; a changed
    instrument is a copy, which shares the sample objects. */
struct PlaybackInstrument
{
    juce::String sourcePath; // package entry path for an instrument inside a package
    std::vector<PlaybackRegion> regions;
    juce::StringArray groupNames; // in order of first appearance
    InstrumentStructure structure;
    StandardControl control;
    bool fromPackage = false;
};
} // namespace orvella::engine
