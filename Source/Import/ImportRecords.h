#pragma once

#include "Document/SfzDocument.h"
#include "Samples/Pcm16SampleData.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

namespace orvella::engine
{
/** What a conversion to a plain document returns; the richer conversion results extend this shape. */
struct ConvertedDocument
{
    juce::String name;         // empty when the conversion failed
    sfz::SfzDocument document; // control, group and region sections; source path is the imported file
    juce::String error;        // empty on success
    juce::String warnings;     // lines, each ending in "\n"
    juce::StringArray writtenFiles; // what the conversion wrote beside the instrument, folders last: a failed
                                    // import removes them (removeWrittenFiles)
};

/** A sample that exists only in memory; regions whose resolved sample path equals `path` exactly
    are served from `audio`, or from 16-bit frames where `pcm` names them (a SoundFont's), instead of
    a file. */
struct ImportedSampleRecord
{
    juce::String path;
    juce::AudioBuffer<float> audio; // channels x frames
    double sampleRate = 44100.0;
    Pcm16Sample pcm;
    int keptFrame = -1; // a loop's start, whose frames stay in memory
};
} // namespace orvella::engine
