#pragma once

// Instruments on disk for the engine tests: WAV files of the known test signal and SFZ text beside them.

#include "../Samples/SampleTestFiles.h"
#include "Document/SfzWriter.h"
#include "Engine/SamplerEngine.h"

#include <gtest/gtest.h>

namespace orvella::engine
{
/** What the tests reach inside the engine: the audio thread's queue and the editable document. */
struct SamplerEngineTestAccess
{
    static PlayedRegionQueue& playedRegions (SamplerEngine& engine) { return engine.playedRegions; }
    static sfz::SfzDocument& document (SamplerEngine& engine) { return engine.document; }
    static const VoicePool& voices (SamplerEngine& engine) { return engine.voicePool; }
};
} // namespace orvella::engine

namespace orvella::test
{
/** A folder with sample files a.wav, b.wav and c.wav, and SFZ files written into it. */
struct EngineFixture
{
    EngineFixture()
    {
        for (auto name : { "a.wav", "b.wav", "c.wav" })
            writeSampleFile (folder / name, TestFormat::wav, 1, 2000);
    }

    juce::File writeSfz (const juce::String& name, const juce::String& text) const
    {
        const auto file = folder / name;
        file.replaceWithText (text);
        return file;
    }

    /** Two labelled groups of two regions each. */
    juce::File twoGroups (const juce::String& name = "two.sfz") const
    {
        return writeSfz (name, "<group> group_label=Piano\n"
                               "<region> sample=a.wav lokey=0 hikey=59\n"
                               "<region> sample=b.wav lokey=60 hikey=127\n"
                               "<group> group_label=Strings volume=-3\n"
                               "<region> sample=c.wav key=40\n"
                               "<region> sample=a.wav key=41\n");
    }

    /** One group of one region. */
    juce::File oneRegion (const juce::String& name = "one.sfz") const
    {
        return writeSfz (name, "<group> group_label=Solo\n<region> sample=c.wav key=60\n");
    }

    TempFolder folder;
};

inline juce::MidiBuffer midiOf (std::initializer_list<juce::MidiMessage> messages)
{
    juce::MidiBuffer midi;
    int position = 0;
    for (const auto& message : messages)
        midi.addEvent (message, position++);
    return midi;
}

/** One block through the engine, as the audio thread runs it. */
inline void renderOnce (engine::SamplerEngine& engine, juce::MidiBuffer midi = {})
{
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    engine.renderBlock (buffer, midi, {}, true);
}

/** The document as text, with its source path: two equal dumps mean byte-identical documents. */
inline juce::String dump (const sfz::SfzDocument& document)
{
    return document.sourcePath + "\n" + sfz::serialiseSfz (document, {});
}
} // namespace orvella::test
