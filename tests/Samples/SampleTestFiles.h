#pragma once

// Writes sample files for the sample tests: a known value at every frame and channel, so any
// loader's output can be checked frame by frame.

#include "../UniqueTempFolder.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace orvella::test
{
/** The value written at a frame of a channel; exact in 16-bit and wider formats. */
inline float sampleValue (int channel, int frame)
{
    return (float)(((frame * 37 + channel * 1000) % 20000) - 10000) / 32768.0f;
}

inline juce::AudioBuffer<float> makeSignal (int channels, int frames)
{
    juce::AudioBuffer<float> buffer (channels, frames);
    for (int ch = 0; ch < channels; ++ch)
        for (int f = 0; f < frames; ++f)
            buffer.setSample (ch, f, sampleValue (ch, f));
    return buffer;
}

enum class TestFormat
{
    wav,
    aiff,
    flac
};

/** Writes frames of the known signal; false when the writer could not be made. */
inline bool writeSampleFile (const juce::File& file, TestFormat format, int channels, int frames, int bits = 16,
                             double rate = 44100.0)
{
    std::unique_ptr<juce::AudioFormat> audioFormat;
    switch (format)
    {
        case TestFormat::wav:
            audioFormat = std::make_unique<juce::WavAudioFormat>();
            break;
        case TestFormat::aiff:
            audioFormat = std::make_unique<juce::AiffAudioFormat>();
            break;
        case TestFormat::flac:
            audioFormat = std::make_unique<juce::FlacAudioFormat>();
            break;
    }

    file.deleteFile();
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return false;

    std::unique_ptr<juce::AudioFormatWriter> writer (
        audioFormat->createWriterFor (stream.get(), rate, (unsigned int)channels, bits, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release();

    const auto signal = makeSignal (channels, frames);
    return writer->writeFromAudioSampleBuffer (signal, 0, frames);
}

/** A temporary folder deleted with its content at the end of a test. */
struct TempFolder
{
    TempFolder() : folder (orvella::test::makeUniqueTempFolder ("orvella-samples")) {}
    ~TempFolder() { folder.deleteRecursively(); }

    juce::File operator/ (const juce::String& name) const { return folder.getChildFile (name); }

    juce::File folder;
};
} // namespace orvella::test
