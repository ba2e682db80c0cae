#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace orvella::engine
{
/** Reads FLAC files through libFLAC for the sample loaders, in place of juce::FlacAudioFormat's reader
    (which left-shifts negative samples). Writes nothing: samples are never written as FLAC here.
    A reader belongs to one thread at a time, as every AudioFormatReader does. */
class FlacSampleFormat : public juce::AudioFormat
{
public:
    FlacSampleFormat();

    juce::Array<int> getPossibleSampleRates() override;
    juce::Array<int> getPossibleBitDepths() override;
    bool canDoStereo() override { return true; }
    bool canDoMono() override { return true; }
    bool isCompressed() override { return true; }

    /** A reader for a FLAC stream, or null when the stream holds none the decoder can read. */
    juce::AudioFormatReader* createReaderFor (juce::InputStream* source, bool deleteStreamIfOpeningFails) override;

    juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int,
                                              const juce::StringPairArray&, int) override
    {
        return nullptr;
    }
    using juce::AudioFormat::createWriterFor;
};
} // namespace orvella::engine
